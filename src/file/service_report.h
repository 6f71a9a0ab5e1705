#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/curve_check.h"
#include "data/element_head.h"
#include "file/as_found_store.h"

namespace tvx {

// The record of a service visit a technician hands the customer: who the controller is, what
// was found, what was left. One content for every form (text, PDF), built once here so that the
// window and the command line report alike. Its texts are UTF-8.

// A value whose as-found and present texts differ. A table row's cells are separated by " | ".
struct ReportChange {
    std::string page;   // as the window's tabs name it: "System Data", "K.O.R.T.", "Compartment 3"
    std::string field;  // the window's label, "Level Volume Array row 4" for a table row
    std::string before;
    std::string after;
};

// One row of a changed table, both sides; a side without the row has no cells.
struct ReportTableRow {
    int row = 0;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// A compartment's level-volume or thermal-drift table in which some row changed.
struct ReportTable {
    std::uint8_t compartment = 0;  // '1'..'9'
    std::uint8_t identifier = 0;
    std::string name;                  // "Level Volume Array"
    std::vector<std::string> columns;  // "LEVEL[mm]", "VOLUME[L]"
    std::vector<ReportTableRow> rows;  // every row either side has, in row order
    std::vector<CurvePoint> before;    // the rows whose two cells are numbers, for the curve
    std::vector<CurvePoint> after;
};

// A warning level of one compartment; `asFound` is empty without an as-found copy.
struct ReportWarningLevel {
    std::uint8_t compartment = 0;
    std::string label;
    std::string asFound;
    std::string now;
};

struct ReportCompartment {
    std::uint8_t code = 0;  // '1'..'9'
    std::string serialNumber;
};

struct ServiceReport {
    std::string programVersion;  // "1.00"
    std::string vehicleId;
    std::string company;
    std::string software;  // the controller's software version
    // "YYYY-MM-DD HH:MM:SS" as every date of the report; empty when the clock was never read.
    std::string controllerClock;
    BackupTime hostTime;
    std::string technician;
    // The visit of the vehicle record the report belongs to ("12"); empty when not recorded.
    std::string visit;
    // Where the "before" comes from: the as-found copy's name, or empty when there is none and
    // the report shows the values as found now.
    std::string asFoundName;
    // When the as-found copy was taken, "YYYY-MM-DD HH:MM:SS"; empty when not known.
    std::string asFoundTime;
    // The values "after" were read from the controller for this report (else they are the
    // controller's answers from the reads and writes of the visit).
    bool readForReport = false;
    std::vector<ReportCompartment> compartments;
    std::vector<ReportChange> changes;
    std::vector<ReportTable> tables;
    std::vector<ReportWarningLevel> warningLevels;
};

struct ServiceReportInput {
    std::optional<std::string> asFoundBytes;  // the as-found copy's file, when there is one
    std::string asFoundName;                  // its name, as the report shows it
    std::string technician;                   // UTF-8
    BackupTime hostTime;
    std::string programVersion;
    // When the copy was taken; without it, the time its name carries when it is an as-found
    // store's name ("..._YYYYMMDD-HHMMSS.tvx").
    std::optional<BackupTime> asFoundTime = std::nullopt;
    bool readForReport = false;  // see ServiceReport
    std::string visit = {};      // see ServiceReport
};

struct ServiceReportOutcome {
    bool ok = false;
    std::string error;  // why the as-found copy cannot be compared (a file the reader refuses)
    ServiceReport report;
};

// The report for the controller whose values `head` holds now (as a full read left them). The
// as-found copy is compared with them as a load of it would be, so only real changes are listed.
// Callers hold the catalogue lock; each compartment's dielectric choices are those of its sensor
// afterwards, as after a save.
ServiceReportOutcome BuildServiceReport(ElementHead& head, const ServiceReportInput& input);

// The report as plain text for systems that archive text: UTF-8, lines ending in CR LF, tables
// with TAB-separated columns.
std::string ServiceReportText(const ServiceReport& report);

// "taken 2026-12-16 09:05:00 (copy TK-7_A1_20261216-090500.tvx)", or the name alone when
// the time is not known.
std::string AsFoundText(const ServiceReport& report);

// "visit 12", or "not recorded" when the vehicle record could not be written.
std::string VisitText(const ServiceReport& report);

// The name offered for a report: "Service report <vehicle> <YYYY-MM-DD>" and the extension
// (".pdf"), the vehicle as the as-found copies' names hold it.
std::string ServiceReportFileName(std::string_view vehicleId, const BackupTime& day,
                                  std::string_view extension);

// The controller's clock texts "DDMMYY" and "HHMMSS" as "DD/MM/YY HH:MM:SS" (a field that is not
// two digits shows as -1).
std::string ControllerClockText(std::string_view date, std::string_view time);

// A date and time as every part of the report writes it: "YYYY-MM-DD HH:MM:SS".
std::string ReportTimeText(const BackupTime& time);

// The time an as-found store's name carries ("TK-7_A1_20261216-090500.tvx", also with "-2" for a
// second copy in that second); nothing for another name.
std::optional<BackupTime> AsFoundTimeOfName(std::string_view name);

// What the report says of the values after: "(none)" where a side has no row or no value.
inline constexpr std::string_view kNoValue = "(none)";
// The sentence that says where the values "after" come from.
std::string ValuesAfterStatement(const ServiceReport& report);

}  // namespace tvx
