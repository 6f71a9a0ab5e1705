#include "file/calibration_diff.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <tuple>

#include "data/activation.h"
#include "data/catalogue_snapshot.h"
#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/value_codec.h"
#include "data/warning_level_check.h"
#include "file/calibration_lines.h"
#include "file/calibration_reader.h"
#include "file/calibration_tables.h"
#include "file/calibration_writer.h"

namespace tvx {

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
        if (IsCompartmentLine(*line)) {
            // The reader refuses a section out of order before any comparison is made.
            compartment = SectionCompartment(*line, compartment).value_or(compartment);
            table = nullptr;
            continue;
        }
        const LineFields f = SplitFields(*line);
        if (!f.first.empty() && !f.second.empty() && !f.third.empty() && !isHead) {
            if (table == nullptr) continue;
            const std::optional<std::int32_t> row = ParseWhole(f.first);
            if (!row) continue;
            // A product without a name is an empty place in the list, as a load leaves the
            // products beyond a file's: no product, on either side.
            if (table->Identifier() == id::kProductList && Trim(f.second).empty()) continue;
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
            differences.push_back({key.first, key.second, 0, controllerText, fileText, 0, {}, {}});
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
                                       HeadKeyName(table.second) + " " + std::to_string(row),
                                       row,
                                       controllerText,
                                       fileText,
                                       0,
                                       {},
                                       {}});
            }
        }
    }
    std::stable_sort(differences.begin(), differences.end(),
                     [](const CalibrationDifference& a, const CalibrationDifference& b) {
                         return a.compartment < b.compartment;
                     });
    return differences;
}

namespace {

bool Writable(const Element& e) { return e.Present() && e.ReadOnly() != readonly::kReadOnly; }

// The value's or table's element, its window label, and whether a load can change it at all.
void Describe(const ElementHead& head, CalibrationDifference& d, bool& changeable) {
    const Element* e = nullptr;
    if (d.row == 0) {
        e = head.FindByFileKey(d.key, d.compartment);
    } else {
        const std::string name = d.key.substr(0, d.key.rfind(' '));
        for (const Element* candidate : head.Elements()) {
            if (candidate->Compartment() == d.compartment && IsTable(head, *candidate) &&
                HeadKeyName(candidate->FileKey()) == name) {
                e = candidate;
                break;
            }
        }
    }
    // A table's head is marked read-only (its header is the controller's row count), its rows
    // are written.
    changeable = e == nullptr || (d.row != 0 ? e->Present() : Writable(*e));
    if (e == nullptr) return;
    d.identifier = e->Identifier();
    d.label = Trim(e->Label());
    if (d.row != 0) d.label += " row " + std::to_string(d.row);
}

// The codec's reason when it would not take `text` for the element (which then keeps its
// value); nothing when it would. The element is left as it was.
std::optional<std::string> Refusal(Element& e, const std::string& text) {
    const std::vector<std::uint8_t> bytes(e.Data(), e.Data() + e.Length());
    const bool received = e.Received();
    std::optional<std::string> refusal;
    try {
        const std::string shown = SetFromText(e, text);
        // A real given no number comes back unchanged; a refusal otherwise as its message.
        if (shown != DisplayText(e)) refusal = shown == text ? "not a number" : Trim(shown);
    } catch (const NumberConversionError&) {
        refusal = "'" + text + "' is not a number";
    }
    e.CopyRawBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    e.SetReceived(received);
    return refusal;
}

// The file's values and table cells the codec would refuse, each as a difference from the
// controller's `held` text, with the file's text as it stands.
std::vector<CalibrationDifference> Refusals(ElementHead& head, const CalibrationEntries& held,
                                            const CalibrationEntries& given) {
    std::vector<CalibrationDifference> refusals;
    for (const auto& [key, text] : given.values) {
        Element* e = head.FindByFileKey(key.second, key.first);
        // The dielectric constant is named by its sensor's choices and never half taken.
        if (e == nullptr || e->Row() != 0 || !Writable(*e) ||
            (e->Identifier() == id::kDielectricConstant && key.first != 0)) {
            continue;
        }
        if (auto why = Refusal(*e, text)) {
            auto it = held.values.find(key);
            refusals.push_back({key.first, key.second, 0,
                                it != held.values.end() ? it->second : std::string(), text, 0, "",
                                std::move(*why)});
        }
    }
    for (const auto& [key, text] : given.rows) {
        const auto& [compartment, tableKey, row] = key;
        const Element* table = head.FindByFileKey(tableKey, compartment);
        if (table == nullptr) continue;
        std::size_t begin = 0;
        for (int column = 1; begin <= text.size(); ++column) {
            const std::size_t end = std::min(text.find('\t', begin), text.size());
            Element* cell = head.Find(table->Identifier(), compartment, column, row);
            auto why =
                cell != nullptr ? Refusal(*cell, text.substr(begin, end - begin)) : std::nullopt;
            if (why) {
                auto it = held.rows.find(key);
                refusals.push_back({compartment, HeadKeyName(tableKey) + " " + std::to_string(row),
                                    row, it != held.rows.end() ? it->second : std::string(), text,
                                    0, "", std::move(*why)});
                break;
            }
            begin = end + 1;
        }
    }
    return refusals;
}

// System first, then by compartment; within one, the values by key, then each table's rows.
bool InReportOrder(const CalibrationDifference& a, const CalibrationDifference& b) {
    auto order = [](const CalibrationDifference& d) {
        return std::make_tuple(d.compartment, d.row != 0,
                               d.row != 0 ? d.key.substr(0, d.key.rfind(' ')) : d.key, d.row);
    };
    return order(a) < order(b);
}

// A compartment the controller reports no sensor on (one it has just been given) holds the
// values of whichever sensor generation the file gives, and a load names its dielectric constant
// by the file's sensor: its values are compared as that sensor's, not as a first-generation one's.
void TakeFileSensors(ElementHead& head, const CalibrationEntries& given) {
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        Element* serial = head.Find(id::kSerialNumber, c);
        if (serial == nullptr || ReportsSensor(head, c)) continue;
        const auto it = given.values.find({c, serial->FileKey()});
        if (it != given.values.end()) SetFromText(*serial, it->second);
    }
}

std::string CompartmentsText(int n) {
    return std::to_string(n) + (n == 1 ? " compartment" : " compartments");
}

// The number of compartments as a file or the controller gives it: 1 to 9, or 0.
int CompartmentCount(std::string_view text) {
    return text.size() == 1 && text[0] >= '1' && text[0] <= '9' ? text[0] - '0' : 0;
}

// "compartment 2", "compartments 2 to 4".
std::string CompartmentRange(int first, int last) {
    return first == last ? "compartment " + std::to_string(first)
                         : "compartments " + std::to_string(first) + " to " + std::to_string(last);
}

std::vector<std::string> LoadNotes(const ElementHead& head, const CalibrationEntries& given) {
    std::vector<std::string> notes;
    const Element* count = head.Find(id::kNumberOfCompartments, 0);
    if (count == nullptr) return notes;
    const int held = CompartmentCount(Trim(DisplayText(*count)));
    const auto it = given.values.find({0, count->FileKey()});
    const int file = it != given.values.end() ? CompartmentCount(it->second) : held;
    if (file != held && file > 0 && held > 0) {
        std::string note = "The file sets " + CompartmentsText(file) + ", the controller has " +
                           std::to_string(held) + ": the number of compartments is written first";
        if (file > held) {
            note += ", then the values of " + CompartmentRange(held + 1, file) + ".";
        } else {
            note += "; the values of " + CompartmentRange(file + 1, held) +
                    " stay in the controller, unused.";
        }
        notes.push_back(std::move(note));
    }
    for (int n = 1; n <= file; ++n) {
        const auto c = static_cast<std::uint8_t>('0' + n);
        const bool gives = std::any_of(given.values.begin(), given.values.end(),
                                       [c](const auto& v) { return v.first.first == c; });
        if (!gives) {
            notes.push_back("The file gives no values for compartment " + std::to_string(n) +
                            ": the controller keeps its own.");
            continue;
        }
        const Element* serial = head.Find(id::kSerialNumber, c);
        if (serial == nullptr || ReportsSensor(head, c)) continue;
        const auto fileSerial = given.values.find({c, serial->FileKey()});
        if (fileSerial == given.values.end() || fileSerial->second.empty()) continue;
        notes.push_back("The controller reports no sensor on compartment " + std::to_string(n) +
                        ": its values are written and checked for the file's sensor (serial "
                        "number " +
                        fileSerial->second + ").");
    }
    return notes;
}

}  // namespace

namespace {

std::vector<std::uint8_t> CompartmentsGiven(std::string_view fileBytes, const ElementHead& head) {
    const CalibrationEntries given = ParseCalibrationEntries(fileBytes, head);
    std::vector<std::uint8_t> compartments;
    auto add = [&compartments](std::uint8_t c) {
        if (c != 0 && std::find(compartments.begin(), compartments.end(), c) == compartments.end())
            compartments.push_back(c);
    };
    for (const auto& entry : given.values) add(entry.first.first);
    for (const auto& entry : given.tables) add(entry.first.first);
    return compartments;
}

}  // namespace

FileComparison CompareWithFile(ElementHead& head, std::string_view fileBytes) {
    FileComparison comparison;
    const CatalogueSnapshot snapshot(head);
    const std::vector<WarningLevelBreach> heldLevels =
        CheckAllWarningLevels(head, CompartmentsGiven(fileBytes, head));
    const CalibrationEntries givenValues = ParseCalibrationEntries(fileBytes, head);
    comparison.notes = LoadNotes(head, givenValues);
    TakeFileSensors(head, givenValues);
    // The header line is never compared, so the version written into it does not matter.
    const std::string before = BuildCalibrationText(head, "");
    const std::atomic<bool> stop{false};
    const LoadPlan plan = ReadCalibrationBytes(fileBytes, head, stop);
    const std::string after = plan.ok ? BuildCalibrationText(head, "") : std::string();
    // The warning levels are checked together as the load would leave them, in the
    // compartments the file gives: the others keep what the controller holds.
    if (plan.ok) {
        comparison.warningLevels = CheckAllWarningLevels(head, CompartmentsGiven(fileBytes, head));
        comparison.warningLevelsBrought = BreachesBrought(heldLevels, comparison.warningLevels);
    }
    snapshot.Restore(head);
    if (!plan.ok) {
        comparison.error = plan.error;
        return comparison;
    }
    comparison.ok = true;
    // Only what the file names can change: its values and its tables as the load leaves them.
    CalibrationEntries loaded = ParseCalibrationEntries(after, head);
    const CalibrationEntries given = ParseCalibrationEntries(fileBytes, head);
    std::erase_if(loaded.values,
                  [&given](const auto& entry) { return !given.values.contains(entry.first); });
    // The load clears each table the file names and writes the file's rows, at the file's row
    // numbers: the rows as the codec took them, where the file gives one, and nothing elsewhere.
    loaded.tables = given.tables;
    std::erase_if(loaded.rows,
                  [&given](const auto& entry) { return !given.rows.contains(entry.first); });
    const CalibrationEntries held = ParseCalibrationEntries(before, head);
    std::vector<CalibrationDifference> found = CompareCalibrations(held, loaded);
    // A refused value or cell is kept by the controller: no change the trial load could see,
    // but not what the file says either. A row that changes otherwise too is listed once.
    for (CalibrationDifference& r : Refusals(head, held, given)) {
        auto same = std::find_if(found.begin(), found.end(), [&r](const auto& d) {
            return d.compartment == r.compartment && d.key == r.key;
        });
        if (same != found.end()) {
            same->fileText = r.fileText;
            same->refusal = r.refusal;
        } else {
            found.push_back(std::move(r));
        }
    }
    std::stable_sort(found.begin(), found.end(), InReportOrder);
    for (CalibrationDifference& d : found) {
        bool changeable = true;
        Describe(head, d, changeable);
        if (changeable) comparison.differences.push_back(std::move(d));
    }
    return comparison;
}

std::vector<CalibrationDifference> ValuesNotTaken(ElementHead& head, std::string_view fileBytes) {
    FileComparison again = CompareWithFile(head, fileBytes);
    if (!again.ok) return {{0, again.error, 0, "", "", 0, again.error, ""}};
    return std::move(again.differences);
}

std::vector<CalibrationDifference> CompareFiles(std::string_view first, std::string_view second) {
    // Keys are recognised whatever software either file was written for.
    const std::unique_ptr<ElementHead> head = BuildActivatedCatalogue(kRichestVersionText);
    const CalibrationEntries a = ParseCalibrationEntries(first, *head);
    const CalibrationEntries b = ParseCalibrationEntries(second, *head);
    std::vector<CalibrationDifference> differences = CompareCalibrations(a, b);
    // What only the first file gives; the comparison above walks the second file's entries.
    for (const auto& [key, text] : a.values) {
        if (b.values.count(key) == 0) {
            differences.push_back({key.first, key.second, 0, text, "", 0, {}, {}});
        }
    }
    for (const auto& [table, rows] : a.tables) {
        if (b.tables.count(table) != 0) continue;
        for (int row = 1; row <= rows; ++row) {
            auto found = a.rows.find({table.first, table.second, row});
            differences.push_back({table.first,
                                   HeadKeyName(table.second) + " " + std::to_string(row),
                                   row,
                                   found != a.rows.end() ? found->second : "",
                                   "",
                                   0,
                                   {},
                                   {}});
        }
    }
    // As a comparison with a controller lists them: by compartment, values by key, then rows.
    auto order = [](const CalibrationDifference& d) {
        const std::string table = d.row == 0 ? d.key : d.key.substr(0, d.key.rfind(' '));
        return std::make_tuple(d.compartment, d.row != 0, table, d.row);
    };
    std::stable_sort(differences.begin(), differences.end(),
                     [&](const CalibrationDifference& x, const CalibrationDifference& y) {
                         return order(x) < order(y);
                     });
    return differences;
}

}  // namespace tvx
