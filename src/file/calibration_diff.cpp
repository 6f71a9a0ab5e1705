#include "file/calibration_diff.h"

#include <algorithm>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_lines.h"
#include "file/calibration_tables.h"
#include "file/calibration_writer.h"

namespace tvx {
namespace {

constexpr std::string_view kCompartmentLinePrefix = "-------- S";

// A table is shown by the part of its head key before the first TAB.
std::string TableName(const std::string& headKey) {
    return Trim(headKey.substr(0, headKey.find('\t')));
}

}  // namespace

CalibrationEntries ParseCalibrationEntries(std::string_view bytes, const ElementHead& head) {
    CalibrationEntries entries;
    LineCursor cursor(bytes);
    std::uint8_t compartment = 0;
    const Element* table = nullptr;
    while (const std::optional<std::string_view> line = cursor.Next()) {
        const Element* headElement = head.FindByFileKey(*line, compartment);
        const bool isHead = headElement != nullptr && IsTable(head, *headElement);
        if (isHead) {
            table = headElement;
            entries.tables.emplace(std::make_pair(compartment, table->FileKey()), 0);
        }
        if (line->substr(0, kCompartmentLinePrefix.size()) == kCompartmentLinePrefix) {
            if (compartment == 0) {
                compartment = '1';
            } else if (compartment < '9') {
                ++compartment;
            }
            table = nullptr;
            continue;
        }
        const LineFields f = SplitFields(*line);
        if (!f.first.empty() && !f.second.empty() && !f.third.empty() && !isHead) {
            if (table == nullptr) continue;
            const std::optional<std::int32_t> row = ParseWhole(f.first);
            if (!row) continue;
            // Compared as the reader takes them: a number's decimal mark made the regional one.
            auto cell = [&](int column, std::string_view given) {
                const Element* e = head.Find(table->Identifier(), compartment, column, *row);
                return Trim(e != nullptr ? InRegionalNumberFormat(*e, given) : std::string(given));
            };
            std::string text = cell(1, f.second);
            int column = 2;
            for (std::string_view more : {f.third, f.fourth}) {
                if (!more.empty()) {
                    text += '\t';
                    text += cell(column, more);
                }
                ++column;
            }
            entries.rows[{compartment, table->FileKey(), *row}] = text;
            int& rows = entries.tables[{compartment, table->FileKey()}];
            rows = std::max(rows, *row);  // a row given twice does not shorten the table
        } else if (!f.first.empty() && !f.second.empty() && f.third.empty()) {
            const Element* e = head.FindByFileKey(f.first, compartment);
            if (e == nullptr) continue;
            entries.values[{compartment, f.first}] = Trim(InRegionalNumberFormat(*e, f.second));
        }
    }
    return entries;
}

std::vector<CalibrationDifference> CompareCalibrations(const CalibrationEntries& controller,
                                                       const CalibrationEntries& file) {
    std::vector<CalibrationDifference> differences;
    for (const auto& [key, fileText] : file.values) {
        auto it = controller.values.find(key);
        const std::string controllerText = it != controller.values.end() ? it->second : "";
        if (controllerText != fileText) {
            differences.push_back({key.first, key.second, 0, controllerText, fileText});
        }
    }
    for (const auto& entry : file.tables) {
        const std::pair<std::uint8_t, std::string>& table = entry.first;
        const int fileRows = entry.second;
        auto it = controller.tables.find(table);
        const int controllerRows = it != controller.tables.end() ? it->second : 0;
        auto rowText = [&table](const CalibrationEntries& side, int rows, int row) {
            if (row > rows) return std::string();
            auto found = side.rows.find({table.first, table.second, row});
            return found != side.rows.end() ? found->second : std::string();
        };
        for (int row = 1; row <= std::max(fileRows, controllerRows); ++row) {
            const std::string controllerText = rowText(controller, controllerRows, row);
            const std::string fileText = rowText(file, fileRows, row);
            if (controllerText != fileText) {
                differences.push_back({table.first,
                                       TableName(table.second) + " " + std::to_string(row), row,
                                       controllerText, fileText});
            }
        }
    }
    std::stable_sort(differences.begin(), differences.end(),
                     [](const CalibrationDifference& a, const CalibrationDifference& b) {
                         return a.compartment < b.compartment;
                     });
    return differences;
}

std::vector<CalibrationDifference> CompareWithFile(ElementHead& head, std::string_view fileBytes) {
    // The header line is never compared, so the version written into it does not matter.
    const std::string controller = BuildCalibrationText(head, "");
    return CompareCalibrations(ParseCalibrationEntries(controller, head),
                               ParseCalibrationEntries(fileBytes, head));
}

std::vector<CalibrationDifference> ValuesNotTaken(ElementHead& head, std::string_view fileBytes) {
    std::vector<CalibrationDifference> notTaken;
    for (CalibrationDifference& d : CompareWithFile(head, fileBytes)) {
        if (d.row == 0) {
            const Element* e = head.FindByFileKey(d.key, d.compartment);
            if (e == nullptr || e->ReadOnly() == readonly::kReadOnly || !e->Present()) continue;
        }
        notTaken.push_back(std::move(d));
    }
    return notTaken;
}

}  // namespace tvx
