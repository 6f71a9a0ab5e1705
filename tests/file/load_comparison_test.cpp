// What a load would change, compared as the controller holds its values: a trial load on a
// catalogue filled as after a read, against edits of that controller's own file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_diff.h"
#include "file/calibration_writer.h"
#include "file/comparison_report.h"
#include "support/calibration_text.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

using test::WithLastField;
using test::WithoutRowsFrom;

// The prefix of compartment 1's START line and the level table header, used as anchors where edits
// are made.
const std::string kStart1 = "-------- START OF DATA COMPARTMENT - 1";
const std::string kLevelHead = "LEVEL. DATA -->";

// Renders each difference as compartment|key|controller text|file text, with any refusal in
// parentheses. Compartment 0 prints as '0' and any other as its stored byte, so compartment 1
// prints as '1'.
std::vector<std::string> Describe(const std::vector<CalibrationDifference>& differences) {
    std::vector<std::string> out;
    for (const CalibrationDifference& d : differences) {
        out.push_back(std::string(1, d.compartment == 0 ? '0' : static_cast<char>(d.compartment)) +
                      "|" + d.key + "|" + d.controllerText + "|" + d.fileText +
                      (d.refusal.empty() ? "" : " (" + d.refusal + ")"));
    }
    return out;
}

// Text from `from` up to (not including) the next occurrence of `to` after it.
std::string Without(std::string text, const std::string& from, const std::string& to) {
    const std::size_t begin = text.find(from);
    // The search for `to` starts after the end of `from`, so a `to` found inside `from` itself is
    // skipped.
    const std::size_t end = text.find(to, begin + from.size());
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    return text.erase(begin, end - begin);
}

class LoadComparisonTest : public testing::Test {
  protected:
    LoadComparisonTest() {
        test::FillAsRead(*head);
        // A height as the controller sends it: 2000 on the wire reads as 2015.
        Element& height = *head->Find(id::kCompartmentHeight, '1');
        StoreReal(height, 2000);
        NormalizeAfterReceipt(height);
        StoreReal(*head->Find(45, '1'), 5.0);  // VOLUME ADJ. [%], six decimals
        StoreText(*head->Find(id::kPrinterType, 0), "1");
        // Written after the values above are set, this text is the baseline every case edits, and
        // comparing it unedited must find no difference.
        controllerFile = BuildCalibrationText(*head, "1.00");
    }

    std::unique_ptr<ElementHead> head = test::ActivatedCatalogue();
    std::string controllerFile;
};

TEST_F(LoadComparisonTest, ListsWhatTheLoadWouldChangeAndNothingElse) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> edit;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"its own file", [](std::string t) { return t; }, {}},
        {"equal values written otherwise",
         [](std::string t) {
             t = WithLastField(t, kStart1, "VOLUME ADJ. [%]", "5");
             t = WithLastField(t, kLevelHead, "2           ", "1165");
             return WithLastField(t, kStart1, "C/HEIGHT [mm]", " 2015.0 ");
         },
         {}},
        {"a changed value",
         [](std::string t) { return WithLastField(t, kStart1, "C/HEIGHT [mm]", "2100"); },
         {"1|C/HEIGHT [mm]|2015|2100"}},
        {"a changed choice",
         [](std::string t) { return WithLastField(t, "", "PRINTER ", "TM-295"); },
         {"0|PRINTER|NONE|TM-295"}},
        {"a value the codec refuses is listed, though the controller keeps its own",
         [](std::string t) { return WithLastField(t, kStart1, "C/HEIGHT [mm]", "400"); },
         {"1|C/HEIGHT [mm]|2015|400 (400  is out of range.)"}},
        {"a table cell the codec refuses",
         [](std::string t) { return WithLastField(t, kLevelHead, "2           ", "########"); },
         {"1|LEVEL. DATA --> 2|1157.5\t1165.0|1157.5\t######## (not a number)"}},
        {"a read-only value is never written",
         [](std::string t) { return WithLastField(t, kStart1, "RECOVERY", "7F"); },
         {}},
        {"a changed table row",
         [](std::string t) { return WithLastField(t, kLevelHead, "2           ", "   777.0"); },
         {"1|LEVEL. DATA --> 2|1157.5\t1165.0|1157.5\t777.0"}},
        // Sections are counted by their START lines, so only the last ones can be left out.
        {"the last compartment's section left out",
         [](std::string t) {
             return Without(t, "-------- START OF DATA COMPARTMENT - 9", "-------- TARNOVEXA");
         },
         {}},
        {"the system section left out",
         [](std::string t) { return Without(t, "CO. NAME", kStart1); },
         {}},
    };
    // Each edited text must be accepted and must give exactly the expected differences in order.
    for (const Case& c : cases) {
        const FileComparison got = CompareWithFile(*head, c.edit(controllerFile));
        ASSERT_TRUE(got.ok) << c.what << ": " << got.error;
        EXPECT_EQ(Describe(got.differences), c.expected) << c.what;
    }
}

TEST_F(LoadComparisonTest, RowsAddedAndRemoved) {
    // Compartment 1's level table holds 21 rows.
    const FileComparison fewer =
        CompareWithFile(*head, WithoutRowsFrom(controllerFile, kLevelHead, 20));
    ASSERT_TRUE(fewer.ok) << fewer.error;
    // The load clears the table and writes only the file's rows.
    EXPECT_EQ(Describe(fewer.differences),
              (std::vector<std::string>{"1|LEVEL. DATA --> 20|2507.5\t2515.0|",
                                        "1|LEVEL. DATA --> 21|2582.5\t2590.0|"}));

    std::string more = controllerFile;
    // Finds the level header, then the CRLF before row 21, then the CRLF that ends row 21, and
    // inserts row 22 just after it.
    more.insert(more.find("\r\n", more.find("\r\n21          ", more.find(kLevelHead)) + 2) + 2,
                "22          \t    50.0\t    60.0\r\n");
    const FileComparison added = CompareWithFile(*head, more);
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(Describe(added.differences),
              (std::vector<std::string>{"1|LEVEL. DATA --> 22||50.0\t60.0"}));
    // An added row's label gives the table's name and the row number.
    EXPECT_EQ(added.differences.back().label, "Level Data row 22");
}

TEST_F(LoadComparisonTest, LeavesTheCatalogueAsItWas) {
    std::string file = WithLastField(controllerFile, kStart1, "C/HEIGHT [mm]", "3000");
    file = WithLastField(file, "", "TRUCK No.", "OTHER");
    file = WithoutRowsFrom(file, kLevelHead, 3);
    ASSERT_TRUE(CompareWithFile(*head, file).ok);
    // The trial load leaves the catalogue as it was, so writing it again gives the original text.
    EXPECT_EQ(BuildCalibrationText(*head, "1.00"), controllerFile);
    // A file refused halfway leaves no value of its first half behind either.
    std::string refused = file;
    // A row numbered 2x, inserted right after the level header line, is refused, and the error
    // starts with the word line.
    refused.insert(refused.find("\r\n", refused.find(kLevelHead)) + 2, "2x\t1.0\t2.0\r\n");
    const FileComparison got = CompareWithFile(*head, refused);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error.rfind("line ", 0), 0u) << got.error;
    EXPECT_EQ(BuildCalibrationText(*head, "1.00"), controllerFile);
}

// Sealing margin 8 goes last in the system section, just before compartment 1's START line; only
// the catalogue that saves margins counts it as a change.
TEST(LoadComparisonVersionTest, SealingMarginsTheControllerDoesNotCarryAreNoChange) {
    // Family 1 has none; family 11 keeps them unsaved; family 13 saves and writes them.
    for (const auto& [version, changes] : std::vector<std::pair<std::string, std::size_t>>{
             {"01.12.00", 0}, {"11.05.00", 0}, {"13.01.02", 1}}) {
        auto head = test::ActivatedCatalogue(version);
        test::FillAsRead(*head);
        std::string file = BuildCalibrationText(*head, "1.00");
        // Last in the system section, so that it is the line a load takes.
        file.insert(file.find("-------- START OF DATA COMPARTMENT - 1"),
                    "SEALING MARGIN 8      \t123\r\n");
        const FileComparison got = CompareWithFile(*head, file);
        ASSERT_TRUE(got.ok) << version << ": " << got.error;
        EXPECT_EQ(got.differences.size(), changes) << version;
    }
}

// The report gives the title and the count, then a tab-separated header, then one line per
// difference with place, field label, key and both texts. With no differences it says the file
// would change nothing.
TEST_F(LoadComparisonTest, ReportNamesEachDifferenceOnItsLine) {
    const std::string file = WithLastField(controllerFile, kStart1, "C/HEIGHT [mm]", "2100");
    const FileComparison got = CompareWithFile(*head, file);
    ASSERT_EQ(got.differences.size(), 1u);
    EXPECT_EQ(ComparisonReport("T1 with a.tvx", got.differences),
              "T1 with a.tvx\r\n1 difference\r\n\r\nPlace\tField\tKey\tController\tFile\r\n"
              "compartment 1\tCompartment Height (mm)\tC/HEIGHT [mm]\t2015\t2100\r\n");
    EXPECT_EQ(ComparisonReport("T1", {}), "T1\r\nThe file would change nothing.\r\n");
}

}  // namespace
}  // namespace tvx
