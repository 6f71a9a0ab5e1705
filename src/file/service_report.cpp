/*
 * Gathers a service report from the catalogue and an optional as-found file, then renders it as
 * text. BuildServiceReport reads identity, the controller clock and serial numbers from head. It
 * turns the present values into calibration entries through BuildCalibrationText, and when
 * as-found bytes are given it compares them with CompareWithFile to list changes and pick the
 * changed tables, whose rows come from both entry sets. Warning levels of each compartment are
 * read from both sets as well. ServiceReportText walks the finished ServiceReport into CR LF lines
 * with TAB-separated columns, and every date uses the YYYY-MM-DD HH:MM:SS form ReportTimeText
 * gives.
 */
#include "file/service_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <utility>

#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "file/calibration_diff.h"
#include "file/calibration_writer.h"
#include "file/vehicle_file_name.h"

namespace tvx {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCellSeparator = " | ";

// Catalogue texts are 8-bit; every text the report keeps passes through here to become UTF-8.
std::string Utf8(std::string_view text) { return Windows1252ToUtf8(std::string(text)); }

// The product list page shows the sealing margins and each compartment's product beside the
// list; every other value of the system is on "System Data".
std::string PageOf(std::uint8_t compartment, std::uint8_t identifier) {
    // Compartment codes are the characters '1' to '9', so code '3' gives "Compartment 3";
    // compartment 0 holds the system's values.
    if (compartment != 0) return "Compartment " + std::string(1, static_cast<char>(compartment));
    const bool productPage =
        identifier == id::kProductList ||
        (identifier >= id::kSealingMarginFirst && identifier <= id::kSealingMarginLast) ||
        (identifier >= id::kProductOfCompartment1 && identifier <= id::kProductOfCompartment1 + 8);
    return productPage ? "K.O.R.T." : "System Data";
}

// An empty side reads kNoValue, "(none)", instead of a blank cell.
std::string OrNone(std::string text) { return text.empty() ? std::string(kNoValue) : text; }

// Two digits of a clock text, or nothing.
std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
    // Needs two characters at `at`: "0512" gives 12 at 2 and nothing at 3, as it also does when
    // ParseWhole rejects the pair.
    if (text.size() < at + 2) return std::nullopt;
    const auto n = ParseWhole(text.substr(at, 2));
    return n ? std::optional<int>(*n) : std::nullopt;
}

// A table row's TAB-separated texts as the report shows them in one column.
std::string OneColumn(const std::string& cells) {
    std::string out;
    // Converted to UTF-8 first, then each TAB widened, so "10\t250" becomes "10 | 250".
    for (const char c : Utf8(cells)) {
        if (c == '\t') {
            out += kCellSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t begin = 0;
    while (true) {
        // At the last cell `end` is npos and the length wraps, which substr clamps to the rest of
        // the row; "a\tb" gives "a" and "b", and an empty row gives one empty cell.
        const std::size_t end = row.find('\t', begin);
        cells.push_back(Utf8(row.substr(begin, end - begin)));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return cells;
}

// A cell as a number whichever decimal mark the regional settings gave it.
std::optional<double> Number(std::string text) {
    // "12,5" and "12.5" both give 12.5; from_chars must use the whole cell, so "12.5 mm" or an
    // empty cell gives nothing.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The rows of one side as the curve shows them: those whose first two cells are numbers.
std::vector<CurvePoint> Points(const std::vector<ReportTableRow>& rows, bool before) {
    std::vector<CurvePoint> points;
    for (const ReportTableRow& r : rows) {
        const std::vector<std::string>& cells = before ? r.before : r.after;
        // A side without the row has no cells and is skipped; each point keeps its row number.
        if (cells.size() < 2) continue;
        const auto x = Number(cells[0]);
        const auto y = Number(cells[1]);
        if (x && y) points.push_back({r.row, *x, *y});
    }
    return points;
}

// The column names a table's head key carries after its name: "LEVEL[mm]", "VOLUME[L]".
std::vector<std::string> ColumnsOf(const std::string& headKey) {
    // A key "<name>\tLEVEL[mm]\tVOLUME[L]" gives the last two; Cells always returns at least one
    // cell, so erase has one to remove even for an empty key.
    std::vector<std::string> columns = Cells(headKey);
    columns.erase(columns.begin());
    return columns;
}

ReportTable TableOf(const ElementHead& head, std::uint8_t compartment, std::uint8_t identifier,
                    const CalibrationEntries& asFound, const CalibrationEntries& now) {
    ReportTable table;
    table.compartment = compartment;
    table.identifier = identifier;
    table.name = TableName(identifier);
    // Without the element the key is empty, so the table gets no columns and is looked up under an
    // empty key.
    const Element* e = head.Find(identifier, compartment);
    const std::string key = e != nullptr ? e->FileKey() : std::string();
    table.columns = ColumnsOf(key);
    // A side's row count for this table, 0 when that side lacks it.
    auto rowsOf = [&](const CalibrationEntries& side) {
        auto it = side.tables.find({compartment, key});
        return it != side.tables.end() ? it->second : 0;
    };
    auto cellsOf = [&](const CalibrationEntries& side, int rows, int row) {
        // Rows past a side's count give no cells even if a row entry exists.
        if (row > rows) return std::vector<std::string>();
        auto it = side.rows.find({compartment, key, row});
        return it != side.rows.end() ? Cells(it->second) : std::vector<std::string>();
    };
    const int beforeRows = rowsOf(asFound);
    const int afterRows = rowsOf(now);
    // Rows run to the longer side: 12 rows before and 10 now give 12 rows, rows 11 and 12 with no
    // cells after.
    for (int row = 1; row <= std::max(beforeRows, afterRows); ++row)
        table.rows.push_back(
            {row, cellsOf(asFound, beforeRows, row), cellsOf(now, afterRows, row)});
    table.before = Points(table.rows, true);
    table.after = Points(table.rows, false);
    return table;
}

// A scalar's text on one side, empty when that side lacks the key, as every as-found lookup is
// without an as-found copy.
std::string Text(const CalibrationEntries& side, std::uint8_t compartment, const std::string& key) {
    auto it = side.values.find({compartment, key});
    return it != side.values.end() ? Utf8(it->second) : std::string();
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!line.empty()) line += '\t';
        line += part;
    }
    return line;
}

}  // namespace

std::string AsFoundText(const ServiceReport& r) {
    return r.asFoundTime.empty() ? r.asFoundName
                                 : "taken " + r.asFoundTime + " (copy " + r.asFoundName + ")";
}

std::string VisitText(const ServiceReport& r) {
    return r.visit.empty() ? "not recorded" : "visit " + r.visit;
}

std::string ControllerClockText(std::string_view date, std::string_view time) {
    auto two = [](std::string_view text, std::size_t at) {
        if (text.size() < at + 2) return -1;
        const auto n = ParseWhole(text.substr(at, 2));
        return n ? static_cast<int>(*n) : -1;
    };
    char line[64];
    std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d:%02d", two(date, 0), two(date, 2),
                  two(date, 4), two(time, 0), two(time, 2), two(time, 4));
    return line;
}

std::string ReportTimeText(const BackupTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::optional<BackupTime> AsFoundTimeOfName(std::string_view name) {
    // "_YYYYMMDD-HHMMSS" before ".tvx" or before "-n.tvx".
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string_view::npos || name.size() < underscore + 16) return std::nullopt;
    const std::string_view stamp = name.substr(underscore + 1, 15);
    // Position 8 is the dash between date and time, every other stamp character a digit:
    // "TK-7_A1_20261216-090500-2.tvx" gives 2026-12-16 09:05:00, the "-2" lying past the 15
    // characters read.
    if (stamp[8] != '-') return std::nullopt;
    for (std::size_t i = 0; i < stamp.size(); ++i)
        if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return std::nullopt;
    auto number = [&stamp](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (stamp[i] - '0');
        return v;
    };
    return BackupTime{number(0, 4), number(4, 2),  number(6, 2),
                      number(9, 2), number(11, 2), number(13, 2)};
}

std::string ValuesAfterStatement(const ServiceReport& r) {
    if (r.readForReport)
        return "The values after (Now) were read back from the controller for this report, " +
               ReportTimeText(r.hostTime) + ".";
    return "The values after (Now) are the controller's own answers: read back from it, each "
           "written record answered with what the controller then holds.";
}

std::string ServiceReportFileName(std::string_view vehicleId, const BackupTime& day,
                                  std::string_view extension) {
    return VehicleFileName("Service report", vehicleId, day, extension);
}

ServiceReportOutcome BuildServiceReport(ElementHead& head, const ServiceReportInput& input) {
    ServiceReportOutcome outcome;
    ServiceReport& report = outcome.report;
    report.programVersion = input.programVersion;
    report.technician = input.technician;
    report.visit = input.visit;
    report.hostTime = input.hostTime;
    // Identity texts come from compartment 0, trimmed and then converted to UTF-8.
    report.vehicleId = Utf8(Trim(head.RawText(id::kVehicleId, 0)));
    report.company = Utf8(Trim(head.RawText(id::kCompanyName, 0)));
    report.software = Utf8(Trim(head.RawText(id::kSoftwareVersion, 0)));
    const Element* date = head.Find(id::kDate, 0);
    const Element* time = head.Find(id::kTime, 0);
    // The clock is reported only when both date and time were received; otherwise controllerClock
    // stays empty and the text says "not read".
    if (date != nullptr && time != nullptr && date->Received() && time->Received()) {
        const std::string d = date->RawText(), t = time->RawText();
        // Date is DDMMYY, time HHMMSS: "161226" and "090500" give 2026-12-16 09:05:00. If any
        // field fails, ControllerClockText's raw form with -1 is shown instead.
        const auto day = TwoDigits(d, 0), month = TwoDigits(d, 2), year = TwoDigits(d, 4);
        const auto hour = TwoDigits(t, 0), minute = TwoDigits(t, 2), second = TwoDigits(t, 4);
        // The controller keeps a two-digit year, of this century.
        report.controllerClock =
            day && month && year && hour && minute && second
                ? ReportTimeText({2000 + *year, *month, *day, *hour, *minute, *second})
                : ControllerClockText(d, t);
    }
    report.readForReport = input.readForReport;

    // The count byte is compared as a character: '3' lists '1' to '3', no more than '9', and a
    // byte below '1' lists none.
    const std::uint8_t count = head.FirstByte(id::kNumberOfCompartments, 0);
    for (std::uint8_t c = '1'; c <= '9' && c <= count; ++c)
        report.compartments.push_back({c, Utf8(Trim(head.RawText(id::kSerialNumber, c)))});

    // The present values go through the text a save writes and are parsed back, so they are keyed
    // as the as-found file's entries are.
    const CalibrationEntries now = ParseCalibrationEntries(BuildCalibrationText(head, ""), head);
    CalibrationEntries asFound;
    if (input.asFoundBytes) {
        // A file the reader refuses returns its error with ok false and the report only partly
        // filled.
        const FileComparison comparison = CompareWithFile(head, *input.asFoundBytes);
        if (!comparison.ok) {
            outcome.error = comparison.error;
            return outcome;
        }
        report.asFoundName = input.asFoundName;
        // A time passed in wins over the one in the name; with neither, asFoundTime stays empty.
        const std::optional<BackupTime> taken =
            input.asFoundTime ? input.asFoundTime : AsFoundTimeOfName(input.asFoundName);
        if (taken) report.asFoundTime = ReportTimeText(*taken);
        asFound = ParseCalibrationEntries(*input.asFoundBytes, head);
        std::set<std::pair<std::uint8_t, std::uint8_t>> changedTables;
        for (const CalibrationDifference& d : comparison.differences) {
            // Before is the file's text, after the controller's; the field is the label or else
            // the file key.
            report.changes.push_back(
                {PageOf(d.compartment, d.identifier), Utf8(d.label.empty() ? d.key : d.label),
                 OrNone(OneColumn(d.fileText)), OrNone(OneColumn(d.controllerText))});
            // Only rows of a compartment's level or drift table mark that table for the full
            // listing; the set keeps one entry when many rows of one table change.
            if (d.row != 0 && d.compartment != 0 &&
                (d.identifier == id::kLevelTable || d.identifier == id::kThermalDrift))
                changedTables.insert({d.compartment, d.identifier});
        }
        // Each compartment's tables in the order its page shows them: drift, then level-volume.
        for (const auto& [compartment, identifier] : changedTables)
            report.tables.push_back(TableOf(head, compartment, identifier, asFound, now));
    }

    // Listed with or without an as-found copy; without one every as-found text is empty.
    for (const ReportCompartment& c : report.compartments) {
        for (std::uint8_t i = id::kWarningLevelFirst; i <= id::kWarningLevelLast; ++i) {
            const Element* e = head.Find(i, c.code);
            // Warning identifiers this compartment lacks, or has but not present, are skipped.
            if (e == nullptr || !e->Present()) continue;
            report.warningLevels.push_back({c.code, Utf8(Trim(e->Label())),
                                            Text(asFound, c.code, e->FileKey()),
                                            Text(now, c.code, e->FileKey())});
        }
    }
    outcome.ok = true;
    return outcome;
}

std::string ServiceReportText(const ServiceReport& r) {
    std::string text;
    auto line = [&text](const std::string& content) {
        text += content;
        text += kLineEnd;
    };
    // A report counts as compared only when it names an as-found copy; that choice changes the As
    // found line, the changes section and the warning-level columns.
    const bool compared = !r.asFoundName.empty();
    line("Tarnovexa service report");
    line("");
    line("Vehicle identification:\t" + r.vehicleId);
    line("Company:\t" + r.company);
    line("Controller software:\t" + r.software);
    for (const ReportCompartment& c : r.compartments)
        line("Sensor serial number, compartment " + std::string(1, static_cast<char>(c.code)) +
             ":\t" + c.serialNumber);
    line("Date and time of this computer:\t" + ReportTimeText(r.hostTime));
    line("Date and time of the controller:\t" +
         (r.controllerClock.empty() ? std::string("not read") : r.controllerClock));
    line("Technician:\t" + r.technician);
    line("Vehicle record:\t" + VisitText(r));
    line("Program:\tTarnovexa " + r.programVersion);
    line("As found:\t" + (compared ? AsFoundText(r)
                                   : std::string("no as-found copy of this vehicle; the values "
                                                 "shown are those found now")));
    line("");

    if (!compared) {
        line("Values changed: not known without an as-found copy");
    } else if (r.changes.empty()) {
        line("Values changed: none");
    } else {
        line("Values changed: " + std::to_string(r.changes.size()));
        line("Page\tField\tBefore\tAfter");
        for (const ReportChange& c : r.changes)
            line(c.page + '\t' + c.field + '\t' + c.before + '\t' + c.after);
    }
    line(ValuesAfterStatement(r));

    for (const ReportTable& t : r.tables) {
        line("");
        line("Compartment " + std::string(1, static_cast<char>(t.compartment)) + ", " + t.name +
             ", before and after");
        // "Row", then every column prefixed "Before ", then again "After ": five headings for
        // LEVEL[mm] and VOLUME[L].
        std::vector<std::string> head = {"Row"};
        for (const char* side : {"Before ", "After "})
            for (const std::string& column : t.columns) head.push_back(side + column);
        line(Joined(head));
        for (const ReportTableRow& row : t.rows) {
            std::vector<std::string> cells = {std::to_string(row.row)};
            for (const std::vector<std::string>* side : {&row.before, &row.after})
                for (std::size_t i = 0; i < t.columns.size(); ++i)
                    cells.push_back(i < side->size()          ? (*side)[i]
                                    : i == 0 && side->empty() ? std::string(kNoValue)
                                                              : std::string());
            line(Joined(cells));
        }
    }

    line("");
    line("Warning levels");
    // Without an as-found copy the As found column is left out.
    line(compared ? "Compartment\tLevel\tAs found\tNow" : "Compartment\tLevel\tNow");
    for (const ReportWarningLevel& w : r.warningLevels) {
        const std::string place(1, static_cast<char>(w.compartment));
        line(compared ? Joined({place, w.label, w.asFound, w.now})
                      : Joined({place, w.label, w.now}));
    }
    line("");
    line("Customer's signature: ______________________________   Date: ______________");
    return text;
}

}  // namespace tvx
