// The service report's content: what changed between the as-found copy and the controller now,
// the tables that changed side by side, and the text form byte for byte.
#include "file/service_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_writer.h"
#include "file/vehicle_file_name.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

// The host time of the visit. The report shows it as 2026-12-16 21:30:05, and file names take its
// date.
const BackupTime kVisit{2026, 12, 16, 21, 30, 5};

// Flattens each change to "page|field|before|after" so that a case can list its expected changes
// as plain strings.
std::vector<std::string> Changes(const ServiceReport& r) {
    std::vector<std::string> out;
    for (const ReportChange& c : r.changes)
        out.push_back(c.page + "|" + c.field + "|" + c.before + "|" + c.after);
    return out;
}

struct ContentCase {
    const char* name;
    // Whether the text built before `visit` is passed to the report as the as-found copy.
    bool asFoundCopy;
    std::function<void(ElementHead&)> found;  // the controller as found, before the copy
    std::function<void(ElementHead&)> visit;  // what the technician changed after it
    std::vector<std::string> changes;
    // The tables the report must show side by side, in the order it lists them.
    std::vector<std::pair<char, int>> tables;  // (compartment, identifier) shown side by side
};

class ServiceReportContentTest : public testing::TestWithParam<ContentCase> {};

// Sets the controller's date and time to "161226" and "212958" (DDMMYY, HHMMSS). The as-found text
// is built after `found` and before `visit`, so the report's changes are just what `visit` did.
TEST_P(ServiceReportContentTest, ListsWhatChangedSinceTheAsFoundCopy) {
    const ContentCase& c = GetParam();
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    StoreText(*head->Find(id::kDate, 0), "161226");
    StoreText(*head->Find(id::kTime, 0), "212958");
    c.found(*head);
    const std::string asFound = BuildCalibrationText(*head, "1.00");
    c.visit(*head);

    // The as-found bytes start empty. The fields that follow are the copy's name, the technician,
    // the host time and the program version.
    ServiceReportInput input{{}, "TK1_A1_20261216-090500.tvx", "Jo Smith", kVisit, "1.00"};
    if (c.asFoundCopy) input.asFoundBytes = asFound;
    const ServiceReportOutcome outcome = BuildServiceReport(*head, input);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    const ServiceReport& r = outcome.report;

    EXPECT_EQ(Changes(r), c.changes);
    std::vector<std::pair<char, int>> tables;
    for (const ReportTable& t : r.tables) tables.emplace_back(t.compartment, t.identifier);
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(r.asFoundName, c.asFoundCopy ? input.asFoundName : "");
    // Every date of the report is written one way, the as-found copy's from its name.
    EXPECT_EQ(r.controllerClock, "2026-12-16 21:29:58");
    EXPECT_EQ(r.asFoundTime, c.asFoundCopy ? "2026-12-16 09:05:00" : "");
    ASSERT_EQ(r.compartments.size(), 9u);
    EXPECT_EQ(r.compartments[1].serialNumber, "D2");
    // Six warning levels in each of nine compartments, the as-found side only with a copy.
    ASSERT_EQ(r.warningLevels.size(), 54u);
    EXPECT_EQ(r.warningLevels.front().asFound.empty(), !c.asFoundCopy);
    EXPECT_FALSE(r.warningLevels.front().now.empty());
}

// The hook for a case that changes nothing at that stage.
void Nothing(ElementHead&) {}

INSTANTIATE_TEST_SUITE_P(
    Visits, ServiceReportContentTest,
    testing::Values(
        ContentCase{"NoChange", true, Nothing, Nothing, {}, {}},
        ContentCase{"OneValueChanged",
                    true,
                    [](ElementHead& h) { StoreReal(*h.Find(id::kWarningLevelFirst, '2'), 1234); },
                    [](ElementHead& h) { StoreReal(*h.Find(id::kWarningLevelFirst, '2'), 4321); },
                    {"Compartment 2|L2 (MAX+) (L)|1234|4321"},
                    {}},
        ContentCase{"TableRowChanged",
                    true,
                    [](ElementHead& h) {
                        // Column 1 then column 2 of row 2. The change shows the whole row as
                        // "100.0 | 200.0", with one decimal.
                        StoreReal(*h.Find(id::kLevelTable, '3', 1, 2), 100);
                        StoreReal(*h.Find(id::kLevelTable, '3', 2, 2), 200);
                    },
                    [](ElementHead& h) { StoreReal(*h.Find(id::kLevelTable, '3', 2, 2), 999.5); },
                    {"Compartment 3|Level Data row 2|100.0 | 200.0|100.0 | 999.5"},
                    {{'3', id::kLevelTable}}},
        ContentCase{"NoAsFoundCopy",
                    false,
                    Nothing,
                    [](ElementHead& h) { StoreText(*h.Find(id::kCompanyName, 0), "OTHER"); },
                    {},
                    {}}),
    [](const testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

TEST(ServiceReportTest, ChangedTableStandsBeforeAndAfterWithTheRowsEitherSideHas) {
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    const std::string asFound = BuildCalibrationText(*head, "1.00");
    // The original row count is the length of the side-by-side table, which holds the rows of
    // whichever side has more.
    const int rows = head->RowCount(id::kThermalDrift, '5');
    StoreReal(*head->Find(id::kThermalDrift, '5', 2, 1), -3.5);
    // Lowering the row count by one drops the last row from the "after" side only.
    StoreUnsigned(*head->Find(id::kThermalDrift, '5'), rows - 1);  // the last row taken away

    ServiceReportInput input{asFound, "copy.tvx", "", kVisit, "1.00"};
    const ServiceReportOutcome outcome = BuildServiceReport(*head, input);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(outcome.report.tables.size(), 1u);
    const ReportTable& t = outcome.report.tables.front();
    EXPECT_EQ(t.compartment, '5');
    EXPECT_EQ(t.name, "Thermal Drift Array");
    EXPECT_EQ(t.columns, (std::vector<std::string>{"TEMP[\u00b0C]", "ERROR[\u00b1mm]"}));
    // The last row keeps its before cells, and its after cells are empty.
    ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(t.rows[0].after.at(1), "-3.5");
    EXPECT_NE(t.rows[0].before.at(1), "-3.5");
    EXPECT_FALSE(t.rows.back().before.empty());
    EXPECT_TRUE(t.rows.back().after.empty());
    // The curves: every row with numbers, the changed error on the after side.
    ASSERT_EQ(t.before.size(), static_cast<std::size_t>(rows));
    // Each curve has one point per row its side holds, so the after curve is one point shorter.
    ASSERT_EQ(t.after.size(), static_cast<std::size_t>(rows - 1));
    EXPECT_EQ(t.after.front().y, -3.5);
}

// The visit as found, then changed by `visit`: the report's changes.
std::vector<ReportChange> ChangesAfter(const std::function<void(ElementHead&)>& visit) {
    // The as-found copy is built from the filled catalogue before `visit` runs, so the only
    // difference is the visit's own.
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    const std::string asFound = BuildCalibrationText(*head, "1.00");
    visit(*head);
    const ServiceReportOutcome outcome =
        BuildServiceReport(*head, {asFound, "copy.tvx", "", kVisit, "1.00"});
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome.report.changes;
}

// The sealing margins are on the product list's page, beside the list.
TEST(ServiceReportTest, ASealingMarginIsListedUnderTheProductPage) {
    const auto changes = ChangesAfter([](ElementHead& h) {
        Element* margin = h.Find(id::kSealingMarginFirst + 2, 0);
        // Always sets a value different from the current one, whatever FillAsRead left there.
        SetFromText(*margin, DisplayText(*margin) == "7" ? "8" : "7");
    });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].page, "K.O.R.T.");
}

// A row the visit added had nothing before it: the report says so rather than leaving it blank.
TEST(ServiceReportTest, AnAddedRowSaysItHadNothingBefore) {
    int added = 0;
    const auto changes = ChangesAfter([&added](ElementHead& h) {
        // Reads the current row count, the cell at column 0, row 0, and appends one row: raising
        // the count first makes the new row part of the table.
        added = *ParseWhole(DisplayText(*h.Find(id::kLevelTable, '3', 0, 0))) + 1;
        StoreUnsigned(*h.Find(id::kLevelTable, '3'), added);
        StoreReal(*h.Find(id::kLevelTable, '3', 1, added), 9000);
        StoreReal(*h.Find(id::kLevelTable, '3', 2, added), 99000);
    });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].field.rfind("Level Data row ", 0), 0u) << changes[0].field;
    EXPECT_EQ(changes[0].before, "(none)");
    // The new row's cells are joined with " | ", with one decimal each.
    EXPECT_EQ(changes[0].after, "9000.0 | 99000.0");
}

TEST(ServiceReportTest, AsFoundTimeFromTheStoresName) {
    // A "-2" after the time stamp is still accepted. Below, a name without a stamp, a seven-digit
    // date and an 'x' in place of the hyphen are each refused.
    const auto t = AsFoundTimeOfName("TK-7_A1_20261216-090500-2.tvx");
    ASSERT_TRUE(t);
    EXPECT_EQ(ReportTimeText(*t), "2026-12-16 09:05:00");
    for (const char* other : {"copy.tvx", "TK-7_A1_2026121-090500.tvx", "a_20261216x090500.tvx"})
        EXPECT_FALSE(AsFoundTimeOfName(other)) << other;
}

TEST(ServiceReportTest, AsFoundCopyTheReaderRefusesIsAnErrorNotAnEmptyReport) {
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    const std::string broken =
        test::CalibrationFile({"-------- START OF DATA COMPARTMENT - 1 -----", "",
                               "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]", "x\t1\t2"});
    const ServiceReportOutcome outcome =
        BuildServiceReport(*head, {broken, "broken.tvx", "", kVisit, "1.00"});
    // The report fails with a message instead of coming back empty.
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
}

TEST(ServiceReportTest, TextFormByteForByte) {
    ServiceReport r;
    r.programVersion = "1.00";
    r.vehicleId = "TK 7";
    r.company = "ACME";
    r.software = "13.01.02";
    r.controllerClock = "2026-12-16 21:29:58";
    r.hostTime = kVisit;
    // The non-ASCII name is written through unchanged.
    r.technician = "J\u00f6 Smith";
    r.visit = "12";
    r.asFoundName = "TK-7_A1_20261216-090500.tvx";
    r.asFoundTime = "2026-12-16 09:05:00";
    r.compartments = {{'1', "A1"}, {'2', "D2"}};
    r.changes = {{"System Data", "Company Name", "ACE", "ACME"},
                 {"Compartment 2", "Level Data row 2", "10.0 | 20.0", "(none)"}};
    ReportTable t;
    t.compartment = '2';
    t.name = "Level Volume Array";
    t.columns = {"LEVEL[mm]", "VOLUME[L]"};
    // Each row holds its number, then its before and after cells. An empty after side prints as
    // "(none)" followed by an empty cell.
    t.rows = {{1, {"5.0", "6.0"}, {"5.0", "6.0"}}, {2, {"10.0", "20.0"}, {}}};
    r.tables = {t};
    r.warningLevels = {{'1', "L2 (MAX+) (L)", "900", "950"}};
    EXPECT_EQ(ServiceReportText(r),
              "Tarnovexa service report\r\n"
              "\r\n"
              "Vehicle identification:\tTK 7\r\n"
              "Company:\tACME\r\n"
              "Controller software:\t13.01.02\r\n"
              "Sensor serial number, compartment 1:\tA1\r\n"
              "Sensor serial number, compartment 2:\tD2\r\n"
              "Date and time of this computer:\t2026-12-16 21:30:05\r\n"
              "Date and time of the controller:\t2026-12-16 21:29:58\r\n"
              "Technician:\tJ\u00f6 Smith\r\n"
              "Vehicle record:\tvisit 12\r\n"
              "Program:\tTarnovexa 1.00\r\n"
              "As found:\ttaken 2026-12-16 09:05:00 (copy TK-7_A1_20261216-090500.tvx)\r\n"
              "\r\n"
              "Values changed: 2\r\n"
              "Page\tField\tBefore\tAfter\r\n"
              "System Data\tCompany Name\tACE\tACME\r\n"
              "Compartment 2\tLevel Data row 2\t10.0 | 20.0\t(none)\r\n"
              "The values after (Now) are the controller's own answers: read back from it, each "
              "written record answered with what the controller then holds.\r\n"
              "\r\n"
              "Compartment 2, Level Volume Array, before and after\r\n"
              "Row\tBefore LEVEL[mm]\tBefore VOLUME[L]\tAfter LEVEL[mm]\tAfter VOLUME[L]\r\n"
              "1\t5.0\t6.0\t5.0\t6.0\r\n"
              "2\t10.0\t20.0\t(none)\t\r\n"
              "\r\n"
              "Warning levels\r\n"
              "Compartment\tLevel\tAs found\tNow\r\n"
              "1\tL2 (MAX+) (L)\t900\t950\r\n"
              "\r\n"
              "Customer's signature: ______________________________   Date: ______________\r\n");

    // Without an as-found copy nothing can be called changed, and the report says so.
    r.asFoundName.clear();
    // With no as-found name, no changes, an empty controller clock and readForReport set, the text
    // switches to the wording checked below.
    r.changes.clear();
    r.tables.clear();
    // An empty as-found value drops the "As found" column from the warning-level table.
    r.warningLevels = {{'1', "L2 (MAX+) (L)", "", "950"}};
    r.controllerClock.clear();
    r.readForReport = true;
    const std::string text = ServiceReportText(r);
    for (const char* expected :
         {"As found:\tno as-found copy of this vehicle; the values shown are those found now\r\n",
          "Values changed: not known without an as-found copy\r\n",
          "Date and time of the controller:\tnot read\r\n",
          "The values after (Now) were read back from the controller for this report, "
          "2026-12-16 21:30:05.\r\n",
          "Compartment\tLevel\tNow\r\n1\tL2 (MAX+) (L)\t950\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST(ServiceReportTest, FileNameAndClockText) {
    // The vehicle name is trimmed, and its space and slash each become a hyphen; only the date of
    // kVisit is used.
    EXPECT_EQ(ServiceReportFileName(" TK 7/A ", kVisit, ".pdf"),
              "Service report TK-7-A 2026-12-16.pdf");
    // An empty vehicle name leaves just the prefix and the date.
    EXPECT_EQ(VehicleFileName("History", "", kVisit, ".his"), "History 2026-12-16.his");
    // DDMMYY and HHMMSS are laid out as DD/MM/YY HH:MM:SS.
    EXPECT_EQ(ControllerClockText("161226", "213005"), "16/12/26 21:30:05");
    // A field the input is too short to supply comes out as -1.
    EXPECT_EQ(ControllerClockText("16", ""), "16/-1/-1 -1:-1:-1");
}

}  // namespace
}  // namespace tvx
