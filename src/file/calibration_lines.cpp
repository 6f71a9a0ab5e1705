/*
 * Cuts calibration files into lines and TAB-separated fields and handles the lines that open
 * compartment sections. LineCursor walks the bytes one complete line at a time and SplitFields
 * splits a line. The compartment helpers recognise, build and number section lines, refusing a
 * section that repeats or goes back. InRegionalNumberFormat sets a number's decimal mark to this
 * PC's before the number is parsed.
 */
#include "file/calibration_lines.h"

#include <algorithm>

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

std::optional<std::string_view> LineCursor::Next() {
    std::size_t end = position_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    // A line counts only once its end is found: "A\r\nB" gives "A" and then nothing, with "B" left
    // in Rest.
    if (end == bytes_.size()) return std::nullopt;
    const std::string_view line = bytes_.substr(position_, end - position_);
    position_ = end + 1;
    // CR LF is taken as one line end, and a lone CR or LF ends a line too, so "A\r\rB\n" gives
    // "A", "", "B".
    if (bytes_[end] == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n') {
        ++position_;
    }
    ++lineNumber_;
    return line;
}

LineFields SplitFields(std::string_view line) {
    LineFields fields;
    const std::size_t tab1 = line.find('\t');
    // Without a TAB the first field stays empty, so the reader takes the line as neither a value
    // nor a row.
    if (tab1 == std::string_view::npos) {
        fields.second = line;
        return fields;
    }
    fields.first = Trim(line.substr(0, tab1));
    std::string_view rest = line.substr(tab1 + 1);
    std::string_view* others[] = {&fields.second, &fields.third, &fields.fourth};
    // At most three more fields are filled: "5\t1.0\t2.0" gives "5", "1.0", "2.0" and an empty
    // fourth, and after a fourth TAB the loop stops.
    for (std::string_view* field : others) {
        const std::size_t tab = rest.find('\t');
        *field = rest.substr(0, tab);
        if (tab == std::string_view::npos) break;
        rest = rest.substr(tab + 1);
    }
    return fields;
}

namespace {

constexpr std::string_view kCompartmentLinePrefix = "-------- S";
constexpr std::string_view kStartText = "-------- START OF DATA COMPARTMENT - ";

// The compartment a START line names, when it names one the controller can have.
std::optional<std::uint8_t> NamedCompartment(std::string_view line) {
    if (line.substr(0, kStartText.size()) != kStartText) return std::nullopt;
    const std::string_view rest = line.substr(kStartText.size());
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const std::string_view number = rest.substr(0, digits);
    // Only one digit names a compartment: "3 -----" gives '3', while "10 -----" and "0 -----" name
    // none.
    if (number.size() != 1 || number[0] < '1') return std::nullopt;
    return static_cast<std::uint8_t>(number[0]);
}

}  // namespace

bool IsCompartmentLine(std::string_view line) {
    return line.substr(0, kCompartmentLinePrefix.size()) == kCompartmentLinePrefix;
}

std::string CompartmentLine(std::uint8_t compartment) {
    return std::string(kStartText) + static_cast<char>(compartment) + " -----";
}

std::optional<std::uint8_t> SectionCompartment(std::string_view line, std::uint8_t current) {
    if (const std::optional<std::uint8_t> named = NamedCompartment(line)) {
        // With `current` at '3', a line naming '3' or '2' gives nothing; before the first section
        // any named compartment is taken.
        if (current != 0 && *named <= current) return std::nullopt;
        return named;
    }
    // Beyond the ninth, or a line that names no compartment: the next one, the ninth at most.
    if (current == 0) return std::uint8_t{'1'};
    return current < '9' ? static_cast<std::uint8_t>(current + 1) : current;
}

std::string InRegionalNumberFormat(const Element& element, std::string_view text) {
    std::string out(text);
    switch (element.ValueType()) {
        case vtype::kReal0:
        case vtype::kReal1:
        case vtype::kReal6:
        case vtype::kDecimalText:
            break;
        default:
            return out;
    }
    // Texts of elements with a non-empty choice list are left untouched.
    if (element.Choices() != nullptr && !element.Choices()->Empty()) return out;
    const char regional = DecimalSeparator();
    const char other = regional == ',' ? '.' : ',';
    // Every opposite mark is swapped: with ',' as the regional mark, "12.5" becomes "12,5".
    std::replace(out.begin(), out.end(), other, regional);
    return out;
}

}  // namespace tvx
