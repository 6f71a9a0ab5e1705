/*
 * Turns calibration differences into text a technician reads: a TAB-separated report with CR LF
 * line ends, or one sentence per difference. Keys, labels, values and refusals come from the
 * catalogue in Windows-1252 and are converted to UTF-8 before they join the output. The title and
 * page are taken as they are.
 */
#include "file/comparison_report.h"

#include <algorithm>

#include "data/text_encoding.h"
#include "data/value_codec.h"

namespace tvx {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

// The compartment code is its character, so '3' gives "compartment 3".
std::string PlaceText(std::uint8_t compartment) {
    return compartment == 0 ? std::string("system")
                            : "compartment " + std::string(1, static_cast<char>(compartment));
}

std::string DifferenceInWords(const CalibrationDifference& d, std::string_view page) {
    const std::string rowName = "row " + std::to_string(d.row);
    auto side = [&](const std::string& text) {
        // An empty side reads "no row 7" for a table row and "no value" otherwise.
        if (text.empty()) return std::string(d.row != 0 ? "no " + rowName : "no value");
        std::string words;
        std::size_t begin = 0;
        // Splits at every TAB and joins the trimmed pieces with ", ": "ADBLUE\t0.850\tNO" gives
        // "ADBLUE, 0.850, NO". The loop runs while begin <= size, so a piece after the last TAB,
        // even an empty one, is taken. It ends when begin reaches size + 1.
        while (begin <= text.size()) {
            const std::size_t end = std::min(text.find('\t', begin), text.size());
            if (!words.empty()) words += ", ";
            words += Trim(text.substr(begin, end - begin));
            begin = end + 1;
        }
        return Windows1252ToUtf8(words);
    };
    // The window's label names the field, and the key is used when there is no label.
    const std::string field = Windows1252ToUtf8(!d.label.empty() ? d.label : d.key);
    std::string text = std::string(page) + ", " + field + ": the controller holds " +
                       side(d.controllerText) + "; the file gives " + side(d.fileText);
    if (!d.refusal.empty())
        text += " (the controller keeps its own: " + Windows1252ToUtf8(d.refusal) + ")";
    return text;
}

std::string ComparisonReport(std::string_view title,
                             const std::vector<CalibrationDifference>& differences) {
    std::string text(title);
    text += kLineEnd;
    // With no differences, the report is the title and one line.
    if (differences.empty()) {
        text += "The file would change nothing.";
        text += kLineEnd;
        return text;
    }
    text += std::to_string(differences.size()) +
            (differences.size() == 1 ? " difference" : " differences");
    text += kLineEnd;
    text += kLineEnd;
    // The column header line, so the report opens in a spreadsheet with named columns.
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
        // The refusal note goes at the end of the file's column, the last one on the line.
        text += PlaceText(d.compartment) + '\t' + Windows1252ToUtf8(d.label) + '\t' + cells(d.key) +
                '\t' + cells(d.controllerText) + '\t' + cells(d.fileText) +
                (d.refusal.empty() ? "" : " (not taken: " + Windows1252ToUtf8(d.refusal) + ")");
        text += kLineEnd;
    }
    return text;
}

}  // namespace tvx
