/*
 * Checks how two calibration texts are compared. Each text is parsed against the same activated
 * catalogue into entries, and CompareCalibrations lists where the two differ. Describe then
 * flattens each difference to "compartment|key|controller text|file text", so a whole result can
 * be checked as a list of strings. The cases cover changed values and table rows, blanks around
 * values, lines the load ignores, a text compared with itself, and values that only one side
 * gives.
 */
#include "file/calibration_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_catalogue.h"

namespace tvx {
namespace {

using test::CalibrationFile;

const std::string kLevelHead = "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]";
const std::string kStart1 = "-------- START OF DATA COMPARTMENT - 1 -----";

// Compartment 0 is the system section and prints as '0'. Any other compartment is held as its own
// character and printed as it is, so compartment '1' prints as "1".
std::vector<std::string> Describe(const std::vector<CalibrationDifference>& differences) {
    std::vector<std::string> out;
    for (const CalibrationDifference& d : differences) {
        out.push_back(std::string(1, d.compartment == 0 ? '0' : static_cast<char>(d.compartment)) +
                      "|" + d.key + "|" + d.controllerText + "|" + d.fileText);
    }
    return out;
}

class CalibrationDiffTest : public testing::Test {
  protected:
    // Both sides are parsed against the one fixture catalogue. The controller text and the file
    // text therefore resolve every key through the same elements before CompareCalibrations pairs
    // them up.
    std::vector<std::string> Compare(const std::vector<std::string>& controller,
                                     const std::vector<std::string>& file) {
        return Describe(
            CompareCalibrations(ParseCalibrationEntries(CalibrationFile(controller), *head),
                                ParseCalibrationEntries(CalibrationFile(file), *head)));
    }
    // A freshly activated catalogue for each test, so values parsed in one case cannot leak into
    // the next.
    std::unique_ptr<ElementHead> head = test::ActivatedCatalogue();
};

TEST_F(CalibrationDiffTest, ReportsChangedValuesAndRows) {
    const std::vector<std::string> controller = {"CO. NAME              \tACME           ",
                                                 "UNITS                 \tLitres [L]",
                                                 kStart1,
                                                 "C/HEIGHT [mm]         \t2000",
                                                 "",
                                                 kLevelHead,
                                                 "1           \t   100.0\t   200.0",
                                                 "2           \t   300.0\t   400.0",
                                                 ""};
    const std::vector<std::string> file = {
        "CO. NAME\tACME",  // blanks around a value do not count
        "UNITS                 \tMillimetres [mm]",
        kStart1,
        "C/HEIGHT [mm]         \t2100",
        "",
        kLevelHead,
        "1           \t   100.0\t   250.0",
        "",
        "NOT A KEY\t1"};  // a load ignores it, so does the comparison
    // CO. NAME is absent because trimmed blanks make both sides "ACME". UNITS differs in the
    // system section, and C/HEIGHT differs in compartment 1. Row 1 differs only in its volume. Row
    // 2 has an empty file side because the file's table stops at row 1.
    EXPECT_EQ(Compare(controller, file),
              (std::vector<std::string>{"0|UNITS|Litres [L]|Millimetres [mm]",
                                        "1|C/HEIGHT [mm]|2000|2100",
                                        "1|LEVEL. DATA --> 1|100.0\t200.0|100.0\t250.0",
                                        // the load clears the table before writing one row
                                        "1|LEVEL. DATA --> 2|300.0\t400.0|"}));
}

TEST_F(CalibrationDiffTest, AgreesWithItself) {
    const std::vector<std::string> lines = {"CO. NAME\tACME", kStart1,         "",
                                            kLevelHead,       "1\t 1.0\t 2.0", ""};
    EXPECT_TRUE(Compare(lines, lines).empty());
}

// A value only the controller has is dropped, since loading the file would leave it untouched. A
// value only the file has is listed with an empty controller side, as "0|TRUCK No.||T1".
TEST_F(CalibrationDiffTest, ValuesOnlyTheControllerHasAreNotALoadsBusiness) {
    EXPECT_TRUE(Compare({"CO. NAME\tACME", "TRUCK No.\tT1"}, {"CO. NAME\tACME"}).empty());
    EXPECT_EQ(Compare({"CO. NAME\tACME"}, {"TRUCK No.\tT1"}),
              (std::vector<std::string>{"0|TRUCK No.||T1"}));
}

}  // namespace
}  // namespace tvx
