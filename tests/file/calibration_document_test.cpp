// A calibration file opened without a controller: its own catalogue, saving with its backup, and
// reopening.
#include "file/calibration_document.h"

#include <gtest/gtest.h>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_writer.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

using test::CalibrationFile;

// A file as a nine-compartment family-13 controller's read gives it.
std::string FullFile() {
    // The text comes from a catalogue filled the way a controller read fills it. Opening it should
    // therefore refuse nothing and find nothing that a save would change.
    auto head = test::ActivatedCatalogue("13.01.02");
    test::FillAsRead(*head);
    return BuildCalibrationText(*head, "1.00");
}

class CalibrationDocumentTest : public testing::Test {
  protected:
    // Fails the test with the open's own error text when no document comes back. With no family
    // given, the file must name its software itself, otherwise the open asks for a family instead.
    std::unique_ptr<CalibrationDocument> Open(const std::string& bytes,
                                              std::string_view family = {}) {
        OpenedDocument opened = OpenCalibrationBytes(bytes, family);
        EXPECT_TRUE(opened.document) << opened.error;
        return std::move(opened.document);
    }
};

TEST_F(CalibrationDocumentTest, AFileReadAsItIsWouldBeSavedUnchanged) {
    const auto document = Open(FullFile());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->SoftwareVersion(), "13.01.02");
    // The compartment count comes back as a character, in the same form as compartment keys such
    // as '1'.
    EXPECT_EQ(document->Compartments(), '9');
    EXPECT_TRUE(document->Refused().empty());
    EXPECT_TRUE(document->ChangesSinceOpened().empty());
}

// The SOFTWARE line decides what the file's catalogue carries.
struct FamilyCase {
    const char* version;
    bool millimetresOffered;
    bool nineOffered;
    bool productListPresent;
    const char* sealingMarginLabel;  // null: no sealing margins
    bool sealedParcelPresent;
};

class FileFamily : public testing::TestWithParam<FamilyCase> {};

TEST_P(FileFamily, ActivatesItsOwnCatalogue) {
    const FamilyCase& c = GetParam();
    OpenedDocument opened = OpenCalibrationBytes(CalibrationFile(
        {std::string("SOFTWARE              \t") + c.version, "CO. NAME              \tACME"}));
    ASSERT_TRUE(opened.document) << opened.error;
    const ElementHead& head = opened.document->Head();
    // Looks a choice up by its display text. A text the list does not contain counts as not
    // offered, so a misspelt text only fails cases that expect it to be offered.
    auto offered = [&](std::uint8_t identifier, const char* text) {
        for (const Choice& choice : head.Find(identifier, 0)->Choices()->Choices()) {
            if (choice.text == text) return choice.offered;
        }
        return false;
    };
    EXPECT_EQ(offered(id::kUnits, "Millimetres [mm]"), c.millimetresOffered);
    EXPECT_EQ(offered(id::kNumberOfCompartments, "9"), c.nineOffered);
    EXPECT_EQ(head.Find(id::kProductList, 0, 1, 1)->Present(), c.productListPresent);
    EXPECT_EQ(head.Find(88, 0)->Present(), c.sealedParcelPresent);
    const Element* margin = head.Find(id::kSealingMarginFirst, 0);
    if (c.sealingMarginLabel == nullptr) {
        EXPECT_EQ(margin, nullptr);
    } else {
        ASSERT_NE(margin, nullptr);
        EXPECT_EQ(margin->Label(), c.sealingMarginLabel);
    }
}

// One row per SOFTWARE version. The two 13.01 rows differ only in whether element 88 is present,
// so activation depends on more than the version's first field.
INSTANTIATE_TEST_SUITE_P(
    Families, FileFamily,
    testing::Values(FamilyCase{"01.00.12", false, true, false, nullptr, false},
                    FamilyCase{"02.03.00", true, true, false, nullptr, false},
                    FamilyCase{"11.02.05", false, false, false, "Sealing Margin 1 [mm]", false},
                    FamilyCase{"13.01.01", false, false, true, "Sealing Margin 1 [L]", false},
                    FamilyCase{"13.01.02", false, false, true, "Sealing Margin 1 [L]", true}));

TEST_F(CalibrationDocumentTest, AFileWithoutSoftwareAsksForItsFamily) {
    const std::string file = CalibrationFile({"CO. NAME              \tACME"});
    // With no SOFTWARE line and no family given, the open returns no document and sets
    // needsFamily, so the caller can ask for a family and open again.
    const OpenedDocument asked = OpenCalibrationBytes(file);
    EXPECT_FALSE(asked.document);
    EXPECT_TRUE(asked.needsFamily);

    // FamilyVersionText turns family "11" into the version used for activation, 11.00.05. The
    // sealing margin label then matches family 11's row in the table above.
    const auto document = Open(file, *FamilyVersionText("11"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->SoftwareVersion(), "11.00.05");
    EXPECT_EQ(document->Head().Find(id::kSealingMarginFirst, 0)->Label(), "Sealing Margin 1 [mm]");
    // The family stood in for the activation only: the file is not made to claim it.
    EXPECT_EQ(document->Text().find("11.00.05"), std::string::npos);
    // An unknown family gives no version, and a full version text is returned unchanged.
    EXPECT_FALSE(FamilyVersionText("7"));
    EXPECT_EQ(FamilyVersionText("13.02.01"), "13.02.01");
}

TEST_F(CalibrationDocumentTest, RefusedValuesAreListedWithTheirLines) {
    const std::string file = CalibrationFile({
        "SOFTWARE              \t13.01.02",  // line 3
        "No OF COMP            \t1", "-------- START OF DATA COMPARTMENT - 1 -----",
        "C/HEIGHT [mm]         \t400",  // line 6
        "RECOVERY              \t0A", "", "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]",
        "1           \t     100\t     200",
        "2           \t  100000\t     400",  // line 11
    });
    const auto document = Open(file);
    ASSERT_TRUE(document);
    const std::vector<RefusedValue>& refused = document->Refused();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].line, 6);
    EXPECT_EQ(refused[0].key, "C/HEIGHT [mm]");
    EXPECT_EQ(refused[0].compartment, '1');
    EXPECT_NE(refused[0].reason.find("out of range"), std::string::npos);
    EXPECT_EQ(refused[1].line, 11);
    EXPECT_EQ(refused[1].key, "LEVEL. DATA --> 2");
    // The controller's own counter is kept as the file gives it.
    EXPECT_EQ(DisplayText(*document->Head().Find(id::kRecoveries, '1')), "0A");
    // Saving as it is would not keep the refused values: that shows before anything is written.
    EXPECT_FALSE(document->ChangesSinceOpened().empty());
}

TEST_F(CalibrationDocumentTest, AFileTheLoadRefusesIsRefusedWithItsLine) {
    const OpenedDocument opened = OpenCalibrationBytes(CalibrationFile({
        "SOFTWARE              \t13.01.02",
        "-------- START OF DATA COMPARTMENT - 1 -----",
        "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]",
        "one         \t     100\t     200",
    }));
    EXPECT_FALSE(opened.document);
    EXPECT_FALSE(opened.needsFamily);
    EXPECT_EQ(opened.error.rfind("line 6: ", 0), 0u) << opened.error;
}

// CompareFiles compares two file texts, with a as the first side and b as the second. Unlike the
// CompareCalibrations cases, a value only a gives is listed too. TRUCK No. and level row 1 appear
// with an empty second side.
TEST(CompareFiles, ListsWhatEitherFileGivesOtherwise) {
    const std::string level = "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]";
    const std::string start = "-------- START OF DATA COMPARTMENT - 1 -----";
    const std::string a = CalibrationFile(
        {"CO. NAME              \tACME", "TRUCK No.             \tT1", start,
         "L3 [L]                \t100", "", level, "1           \t     100\t     200"});
    const std::string b =
        CalibrationFile({"CO. NAME              \tACME", "UNITS                 \tLitres [L]",
                         start, "L3 [L]                \t150"});
    std::vector<std::string> seen;
    for (const CalibrationDifference& d : CompareFiles(a, b)) {
        seen.push_back(std::string(1, d.compartment == 0 ? '0' : static_cast<char>(d.compartment)) +
                       "|" + d.key + "|" + d.controllerText + "|" + d.fileText);
    }
    const std::vector<std::string> expected = {"0|TRUCK No.|T1|", "0|UNITS||Litres [L]",
                                               "1|L3 [L]|100|150", "1|LEVEL. DATA --> 1|100\t200|"};
    EXPECT_EQ(seen, expected);
    // A file compared with itself yields no differences.
    EXPECT_TRUE(CompareFiles(a, a).empty());
}

}  // namespace
}  // namespace tvx
