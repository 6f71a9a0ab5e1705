/*
 * Decides whether a text the user gives may be stored in an element. CheckGivenValue stops at the
 * first refusal, in this order: an offered choice for choice lists, a parse for numeric types, the
 * field length for text, the codec's Validate with its rules, and last the sealing-margin limits
 * for block 26.
 */
#include "data/value_check.h"

#include "data/element_ids.h"

namespace tvx {
namespace {

constexpr int kSealingMarginBlock = 26;

// Blanks that pad a text to its field are not characters the user gave.
std::size_t RuledLength(std::string_view text) {
    // Only trailing blanks are dropped: "AB  " counts 2, a text of blanks counts 0, and leading
    // blanks still count.
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? 0 : end + 1;
}

bool IsChoice(const Element& element) {
    return element.Choices() != nullptr && !element.Choices()->Choices().empty();
}

}  // namespace

bool IsSealingMargin(const Element& element) { return element.Block() == kSealingMarginBlock; }

// The margins count litres or millimetres by their label, which activation sets by family.
Validation SealingMarginRule(const Element& element, std::string_view text) {
    const std::string trimmed = Trim(text);
    const std::optional<std::int32_t> number = ParseWhole(trimmed);
    // A text that is no whole number becomes -1, which is below both units' lower limits; a label
    // with neither unit accepts any text.
    const int value = number ? *number : -1;
    bool inRange = true;
    if (element.Label().find("[L]") != std::string::npos) {
        inRange = value >= 5;
    } else if (element.Label().find("[mm]") != std::string::npos) {
        inRange = value >= 1 && value <= 199;
    }
    if (inRange) return {};
    return {false, "'" + trimmed + "' is out of range."};
}

std::string SealingMarginText(std::string_view text) {
    std::string trimmed = Trim(text);
    if (trimmed.size() < 3) trimmed.insert(0, 3 - trimmed.size(), '0');
    return trimmed;
}

Validation CheckGivenValue(const Element& element, std::string_view text) {
    if (IsChoice(element)) {
        std::string offered;
        for (const Choice& c : element.Choices()->Choices()) {
            if (!c.offered) continue;
            // Both sides are trimmed, so padding never decides a match; choices not offered
            // neither match nor appear in the message.
            if (Trim(c.text) == Trim(text)) return {};
            offered += (offered.empty() ? "" : ", ") + Trim(c.text);
        }
        return {false, "'" + Trim(text) + "' is not one of: " + offered};
    }
    const std::uint8_t type = element.ValueType();
    const bool whole = type == vtype::kUnsigned || type == vtype::kSigned16;
    // Every non-text type, hex included, must read as a real; whole types must also read as 32-bit
    // whole numbers, so "2.5" is refused for them.
    const bool number = type != vtype::kText;
    if ((whole && !ParseWhole(text)) || (number && !ParseReal(text))) {
        return {false, "'" + Trim(text) + "' is not a number"};
    }
    // A field has its length; a longer text would lose its end without a word.
    if (!number && RuledLength(text) > static_cast<std::size_t>(element.Length())) {
        return {false, "'" + Trim(text) + "' is longer than " + std::to_string(element.Length()) +
                           " characters"};
    }
    Validation v;
    try {
        v = Validate(element, text);
    } catch (const NumberConversionError&) {
        return {false, "'" + Trim(text) + "' is not a number"};
    }
    if (v.accepted && IsSealingMargin(element)) v = SealingMarginRule(element, text);
    return v;
}

}  // namespace tvx
