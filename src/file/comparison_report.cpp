#include "file/comparison_report.h"

#include "data/text_encoding.h"

namespace tvx {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

std::string PlaceText(std::uint8_t compartment) {
    return compartment == 0 ? std::string("system")
                            : "compartment " + std::string(1, static_cast<char>(compartment));
}

std::string ComparisonReport(std::string_view title,
                             const std::vector<CalibrationDifference>& differences) {
    std::string text(title);
    text += kLineEnd;
    if (differences.empty()) {
        text += "The file would change nothing.";
        text += kLineEnd;
        return text;
    }
    text += std::to_string(differences.size()) +
            (differences.size() == 1 ? " difference" : " differences");
    text += kLineEnd;
    text += kLineEnd;
    text += "Place\tField\tKey\tController\tFile";
    text += kLineEnd;
    for (const CalibrationDifference& d : differences) {
        // A table row's cells are TAB-separated themselves; in the report they stay in one
        // column each side.
        auto cells = [](const std::string& side) {
            std::string out;
            for (const char c : Windows1252ToUtf8(side)) {
                if (c == '\t') {
                    out += " | ";
                } else {
                    out += c;
                }
            }
            return out;
        };
        text += PlaceText(d.compartment) + '\t' + Windows1252ToUtf8(d.label) + '\t' + cells(d.key) +
                '\t' + cells(d.controllerText) + '\t' + cells(d.fileText) +
                (d.refusal.empty() ? "" : " (not taken: " + Windows1252ToUtf8(d.refusal) + ")");
        text += kLineEnd;
    }
    return text;
}

}  // namespace tvx
