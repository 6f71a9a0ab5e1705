#include "file/calibration_lines.h"

#include "data/element.h"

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

}  // namespace tvx
