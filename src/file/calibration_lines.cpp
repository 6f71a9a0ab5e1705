#include "file/calibration_lines.h"

#include <algorithm>

#include "data/element.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

std::optional<std::string_view> LineCursor::Next() {
    std::size_t end = position_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    if (end == bytes_.size()) return std::nullopt;
    const std::string_view line = bytes_.substr(position_, end - position_);
    position_ = end + 1;
    if (bytes_[end] == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n') {
        ++position_;
    }
    ++lineNumber_;
    return line;
}

LineFields SplitFields(std::string_view line) {
    LineFields fields;
    const std::size_t tab1 = line.find('\t');
    if (tab1 == std::string_view::npos) {
        fields.second = line;
        return fields;
    }
    fields.first = Trim(line.substr(0, tab1));
    std::string_view rest = line.substr(tab1 + 1);
    std::string_view* others[] = {&fields.second, &fields.third, &fields.fourth};
    for (std::string_view* field : others) {
        const std::size_t tab = rest.find('\t');
        *field = rest.substr(0, tab);
        if (tab == std::string_view::npos) break;
        rest = rest.substr(tab + 1);
    }
    return fields;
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
    if (element.Choices() != nullptr && !element.Choices()->Empty()) return out;
    const char regional = DecimalSeparator();
    const char other = regional == ',' ? '.' : ',';
    std::replace(out.begin(), out.end(), other, regional);
    return out;
}

}  // namespace tvx
