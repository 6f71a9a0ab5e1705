#include "edit/entry_check.h"

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "data/value_encoding.h"
#include "edit/table_cells.h"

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

// The typed text in quotes, trimmed. Messages start from it and append (GCC 12 warns falsely,
// -Wrestrict, on "'" + std::string once inlined).
std::string Quoted(std::string_view text) { return std::string("'").append(Trim(text)) + "'"; }

EntryVerdict NotANumber(std::string_view text) {
    return {EntryVerdict::Outcome::kNotANumber, Quoted(text) + " is not a number", {}};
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

// Whether a whole number survives the store unchanged: the store keeps only the bits the element
// has, so 300 in a one-byte field would reach the controller as 44.
bool WholeFits(const Element& element, std::int32_t value) {
    if (element.ValueType() == vtype::kSigned16) return value >= -32768 && value <= 32767;
    if (element.Length() == 2) return value >= 0 && value <= 65535;
    if (element.Length() == 1) return value >= 0 && (value & ~std::int32_t{element.Mask()}) == 0;
    return true;
}

std::string OfferedChoices(const Element& element) {
    std::string offered;
    for (const Choice& c : element.Choices()->Choices()) {
        if (c.offered) offered += (offered.empty() ? "" : ", ") + Trim(c.text);
    }
    return offered;
}

EntryVerdict CheckChoice(const Element& element, std::string_view text) {
    for (const Choice& c : element.Choices()->Choices()) {
        if (c.offered && Trim(c.text) == Trim(text)) {
            return {EntryVerdict::Outcome::kAccepted, {}, {}};
        }
    }
    return Refused(Quoted(text) + " is not one of: " + OfferedChoices(element));
}

// The name the user knows the field by: its label; a table cell by its grid's column and row.
std::string FieldCaption(const Element& element) {
    const std::optional<TableKind> table = TableKindOf(element.Identifier());
    if (element.Row() <= 0 || element.Column() <= 0 || !table) return Trim(element.Label());
    const std::vector<std::string> titles = ColumnTitles(*table);
    const auto column = static_cast<std::size_t>(element.Column() - 1);
    const std::string title = column < titles.size() ? titles[column] : Trim(element.Label());
    return title + ", row " + std::to_string(element.Row());
}

// What the field takes, in the words of a second line under a refusal. A refusal for a character
// has listed the allowed characters already: the line then gives the length alone.
std::string AllowedValues(const Element& element, bool charactersListed) {
    if (IsChoice(element)) return "one of " + OfferedChoices(element);
    if (IsSealingMargin(element)) {
        if (element.Label().find("[L]") != std::string::npos) return "a whole number of at least 5";
        if (element.Label().find("[mm]") != std::string::npos) {
            return "a whole number from 1 to 199";
        }
    }
    const TBoundaryControl* rule = element.Rule();
    switch (element.ValueType()) {
        case vtype::kText: {
            std::string allowed = "at most " + std::to_string(element.Length()) + " characters";
            if (rule != nullptr && rule->IsCharacters() && !charactersListed) {
                allowed += " from '" + rule->AllowedCharacters() + "'";
            }
            return allowed;
        }
        case vtype::kSigned16:
            return "a whole number from -32768 to 32767";
        case vtype::kUnsigned: {
            if (element.Length() == 2) return "a whole number from 0 to 65535";
            const int mask = element.Mask();
            const int step = mask & -mask;
            std::string allowed = "a whole number from 0 to " + std::to_string(mask);
            if (step > 1) allowed += " in steps of " + std::to_string(step);
            return allowed;
        }
        default:
            break;
    }
    if (rule == nullptr || !rule->IsRange()) return "a number";
    // A typed value is compared in single precision, in which some limits (99.9, 0.6525) fall
    // just outside themselves: such a limit is not offered as a value the field takes.
    const std::string lower = FormatGeneral(rule->Lower());
    const std::string upper = FormatGeneral(rule->Upper());
    const bool lowerTaken = RangeCheck(*rule, static_cast<float>(rule->Lower()));
    const bool upperTaken = RangeCheck(*rule, static_cast<float>(rule->Upper()));
    std::string allowed = "a number ";
    if (lowerTaken) {
        allowed += (upperTaken ? "from " : "at least ") + lower;
    } else {
        allowed += "above " + lower;
    }
    if (upperTaken) {
        allowed += (lowerTaken ? " to " : " and up to ") + upper;
    } else {
        allowed += " and below " + upper;
    }
    // The extra value is taken besides the range; inside it, it needs no mention.
    if (rule->Extra() < rule->Lower() || rule->Extra() > rule->Upper()) {
        allowed += ", or " + FormatGeneral(rule->Extra());
    }
    return allowed;
}

EntryVerdict Judge(const Element& element, std::string_view text, bool& charactersListed) {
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
    if (whole && !WholeFits(element, *ParseWhole(text))) return Refused(OutOfRangeMessage(text));
    // A field has its length; a longer text would lose its end without a word.
    if (!number && RuledLength(text) > static_cast<std::size_t>(element.Length())) {
        return Refused(Quoted(text) + " is longer than " + std::to_string(element.Length()) +
                       " characters");
    }
    const Validation v = Validate(element, text);
    if (!v.accepted) {
        // A text field's only rule is its characters, whose message lists them.
        charactersListed = !number;
        return Refused(v.message);
    }
    const bool margin = IsSealingMargin(element);
    if (margin && !MarginInRange(element, text)) {
        return Refused(Quoted(text) + " is out of range.");
    }
    std::string value = margin ? SealingMarginText(text) : std::string(text);
    // What the rules let through must also be storable: the codec has the last word.
    const Encoding encoding = EncodeText(element, value);
    if (encoding.outcome == Encoding::Outcome::kRefused) return Refused(encoding.message);
    if (encoding.outcome == Encoding::Outcome::kNotANumber) return NotANumber(text);
    return {EntryVerdict::Outcome::kAccepted, {}, std::move(value)};
}

}  // namespace

bool IsSealingMargin(const Element& element) { return element.Block() == kSealingMarginBlock; }

std::string SealingMarginText(std::string_view text) {
    std::string trimmed = Trim(text);
    if (trimmed.size() < 3) trimmed.insert(0, 3 - trimmed.size(), '0');
    return trimmed;
}

EntryVerdict CheckEntry(const Element& element, std::string_view text) {
    bool charactersListed = false;
    EntryVerdict verdict = Judge(element, text, charactersListed);
    // The rule's own text stays the first line; the second says which field and what it takes.
    if (!verdict.Accepted()) {
        verdict.message.append("\n")
            .append(FieldCaption(element))
            .append(": ")
            .append(AllowedValues(element, charactersListed));
    }
    return verdict;
}

}  // namespace tvx
