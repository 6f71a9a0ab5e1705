#include "edit/entry_check.h"

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "data/value_encoding.h"

namespace tvx {
namespace {

constexpr int kSealingMarginBlock = 26;

// Blanks that pad a text to its field are not characters the user gave.
std::size_t RuledLength(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? 0 : end + 1;
}

bool IsChoice(const Element& element) {
    return element.Choices() != nullptr && !element.Choices()->Choices().empty();
}

EntryVerdict Refused(std::string message) {
    return {EntryVerdict::Outcome::kRefused, std::move(message), {}};
}

EntryVerdict NotANumber(std::string_view text) {
    return {EntryVerdict::Outcome::kNotANumber, "'" + Trim(text) + "' is not a number", {}};
}

// The margins count litres or millimetres by their label, which activation sets by family; a
// text that is no whole number is never in range.
bool MarginInRange(const Element& element, std::string_view text) {
    const std::optional<std::int32_t> number = ParseWhole(Trim(text));
    const int value = number ? *number : -1;
    if (element.Label().find("[L]") != std::string::npos) return value >= 5;
    if (element.Label().find("[mm]") != std::string::npos) return value >= 1 && value <= 199;
    return true;
}

EntryVerdict CheckChoice(const Element& element, std::string_view text) {
    std::string offered;
    for (const Choice& c : element.Choices()->Choices()) {
        if (!c.offered) continue;
        if (Trim(c.text) == Trim(text)) return {EntryVerdict::Outcome::kAccepted, {}, {}};
        offered += (offered.empty() ? "" : ", ") + Trim(c.text);
    }
    return Refused("'" + Trim(text) + "' is not one of: " + offered);
}

}  // namespace

bool IsSealingMargin(const Element& element) { return element.Block() == kSealingMarginBlock; }

std::string SealingMarginText(std::string_view text) {
    std::string trimmed = Trim(text);
    if (trimmed.size() < 3) trimmed.insert(0, 3 - trimmed.size(), '0');
    return trimmed;
}

EntryVerdict CheckEntry(const Element& element, std::string_view text) {
    if (IsChoice(element)) {
        EntryVerdict verdict = CheckChoice(element, text);
        if (verdict.Accepted()) verdict.value = std::string(text);
        return verdict;
    }
    const std::uint8_t type = element.ValueType();
    const bool whole = type == vtype::kUnsigned || type == vtype::kSigned16;
    const bool number = type != vtype::kText;
    // A letter in a number field is no number, whatever the field's range would say of it.
    if ((whole && !ParseWhole(text)) || (number && !ParseReal(text))) return NotANumber(text);
    // A field has its length; a longer text would lose its end without a word.
    if (!number && RuledLength(text) > static_cast<std::size_t>(element.Length())) {
        return Refused("'" + Trim(text) + "' is longer than " + std::to_string(element.Length()) +
                       " characters");
    }
    const Validation v = Validate(element, text);
    if (!v.accepted) return Refused(v.message);
    const bool margin = IsSealingMargin(element);
    if (margin && !MarginInRange(element, text)) {
        return Refused("'" + Trim(text) + "' is out of range.");
    }
    std::string value = margin ? SealingMarginText(text) : std::string(text);
    // What the rules let through must also be storable: the codec has the last word.
    const Encoding encoding = EncodeText(element, value);
    if (encoding.outcome == Encoding::Outcome::kRefused) return Refused(encoding.message);
    if (encoding.outcome == Encoding::Outcome::kNotANumber) return NotANumber(text);
    return {EntryVerdict::Outcome::kAccepted, {}, std::move(value)};
}

}  // namespace tvx
