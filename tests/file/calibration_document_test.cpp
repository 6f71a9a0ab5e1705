// A calibration file opened without a controller: its own catalogue, edits with the page checks,
// saving with its backup, and reopening.
#include "file/calibration_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/element_ids.h"
#include "data/value_check.h"
#include "data/value_codec.h"
#include "file/calibration_writer.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

using test::CalibrationFile;

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file as a nine-compartment family-13 controller's read gives it.
std::string FullFile() {
    auto head = test::ActivatedCatalogue("13.01.02");
    test::FillAsRead(*head);
    return BuildCalibrationText(*head, "1.00");
}

class CalibrationDocumentTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tvx-document-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::unique_ptr<CalibrationDocument> Open(const std::string& bytes,
                                              std::string_view family = {}) {
        OpenedDocument opened = OpenCalibrationBytes(bytes, family);
        EXPECT_TRUE(opened.document) << opened.error;
        return std::move(opened.document);
    }

    std::filesystem::path folder_;
};

TEST_F(CalibrationDocumentTest, AFileReadAsItIsWouldBeSavedUnchanged) {
    const auto document = Open(FullFile());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->SoftwareVersion(), "13.01.02");
    EXPECT_EQ(document->Compartments(), '9');
    EXPECT_TRUE(document->Refused().empty());
    EXPECT_TRUE(document->ChangesSinceOpened().empty());
}

// Each case changes one thing on a nine-compartment file, saves it and opens it again.
struct EditCase {
    const char* name;
    std::uint8_t compartment;
    const char* key;
    const char* text;
    const char* refusal;  // a part of the reason, or null when the value is taken
    // Where the value is seen after reopening: (identifier, column, row) and its text.
    int identifier, column, row;
    const char* shown;
};

class EditSaveReopen : public CalibrationDocumentTest,
                       public testing::WithParamInterface<EditCase> {};

TEST_P(EditSaveReopen, KeepsWhatWasTakenAndNothingElse) {
    const EditCase& c = GetParam();
    const std::string original = FullFile();
    const auto document = Open(original);
    ASSERT_TRUE(document);
    const std::filesystem::path path = folder_ / "truck.tvx";
    std::ofstream(path, std::ios::binary) << original;

    const std::string refusal = SetDocumentValue(*document, c.compartment, c.key, c.text);
    if (c.refusal != nullptr) {
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_TRUE(document->ChangesSinceOpened().empty());
        return;
    }
    ASSERT_EQ(refusal, "");
    const std::vector<CalibrationDifference> changes = document->ChangesSinceOpened();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].compartment, c.compartment);

    ASSERT_TRUE(document->Save(path).ok);
    EXPECT_EQ(Contents(folder_ / "truck.BAK"), original);
    const auto reopened = Open(Contents(path));
    ASSERT_TRUE(reopened);
    const Element* e = reopened->Head().Find(static_cast<std::uint8_t>(c.identifier), c.compartment,
                                             c.column, c.row);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Trim(DisplayText(*e)), c.shown);
    EXPECT_TRUE(reopened->ChangesSinceOpened().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditSaveReopen,
    testing::Values(
        EditCase{"SystemValue", 0, "CO. NAME", "NEW OWNER", nullptr, id::kCompanyName, 0, 0,
                 "NEW OWNER"},
        EditCase{"CompartmentValue", '4', "L3 [L]", "4321", nullptr, 39, 0, 0, "4321"},
        EditCase{"LevelVolumeRow", '2', "LEVEL. DATA --> 3", "1200\t5000", nullptr, id::kLevelTable,
                 2, 3, "5000.0"},
        EditCase{"LevelTableGrowsByOneRow", '1', "LEVEL. DATA --> 22", "2600\t9100", nullptr,
                 id::kLevelTable, 0, 0, "22"},
        EditCase{"Product", 0, "PRODUCT LIST --> 2", "ADBLUE\t0.900\tNO", nullptr, id::kProductList,
                 1, 2, "ADBLUE"},
        EditCase{"SealingMarginGetsItsZeros", 0, "SEALING MARGIN 3", "7", nullptr, 68, 0, 0, "007"},
        EditCase{"SealingMarginBelowItsLitres", 0, "SEALING MARGIN 3", "4", "out of range", 0, 0, 0,
                 ""},
        EditCase{"OutOfRange", '1', "C/HEIGHT [mm]", "400", "out of range", 0, 0, 0, ""},
        EditCase{"NotANumber", '1', "L3 [L]", "lots", "not a number", 0, 0, 0, ""},
        EditCase{"HiddenChoice", 0, "UNITS", "Millimetres [mm]", "not one of", 0, 0, 0, ""},
        EditCase{"RowWithAGap", '1', "LEVEL. DATA --> 30", "2600\t9100", "comes first", 0, 0, 0,
                 ""},
        EditCase{"RowWithACellOutOfRange", '1', "LEVEL. DATA --> 3", "1200\t-5", "out of range", 0,
                 0, 0, ""},
        EditCase{"ReadOnly", '1', "QRX500-30 S/N", "X", "cannot be changed", 0, 0, 0, ""},
        EditCase{"TooLong", 0, "TRUCK No.", "ABCDEFG", "longer than 6", 0, 0, 0, ""},
        EditCase{"UnknownKey", '1', "CO. NAME", "X", "has no value", 0, 0, 0, ""}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(CalibrationDocumentTest, RefusedRowCellsChangeNoneOfTheRow) {
    const auto document = Open(FullFile());
    ASSERT_TRUE(document);
    const std::string before = document->Text();
    EXPECT_NE(SetDocumentValue(*document, '1', "LEVEL. DATA --> 3", "1200\t-5"), "");
    EXPECT_EQ(document->Text(), before);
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

INSTANTIATE_TEST_SUITE_P(
    Families, FileFamily,
    testing::Values(FamilyCase{"01.00.12", false, true, false, nullptr, false},
                    FamilyCase{"02.03.00", true, true, false, nullptr, false},
                    FamilyCase{"11.02.05", false, false, false, "Sealing Margin 1 [mm]", false},
                    FamilyCase{"13.01.01", false, false, true, "Sealing Margin 1 [L]", false},
                    FamilyCase{"13.01.02", false, false, true, "Sealing Margin 1 [L]", true}));

TEST_F(CalibrationDocumentTest, AFileWithoutSoftwareAsksForItsFamily) {
    const std::string file = CalibrationFile({"CO. NAME              \tACME"});
    const OpenedDocument asked = OpenCalibrationBytes(file);
    EXPECT_FALSE(asked.document);
    EXPECT_TRUE(asked.needsFamily);

    const auto document = Open(file, *FamilyVersionText("11"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->SoftwareVersion(), "11.00.05");
    EXPECT_EQ(document->Head().Find(id::kSealingMarginFirst, 0)->Label(), "Sealing Margin 1 [mm]");
    // The family stood in for the activation only: the file is not made to claim it.
    EXPECT_EQ(document->Text().find("11.00.05"), std::string::npos);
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

TEST(CheckGivenValue, SealingMarginsByTheirUnit) {
    for (const char* version : {"13.01.02", "11.02.05"}) {
        const auto head = test::ActivatedCatalogue(version);
        const Element& margin = *head->Find(id::kSealingMarginFirst, 0);
        const bool litres = std::string(version) == "13.01.02";
        const std::pair<const char*, bool> cases[] = {
            {"4", !litres}, {"5", true},     {"0", false},   {"7", true},
            {"199", true},  {"200", litres}, {"abc", false}, {"", false}};
        for (const auto& [text, accepted] : cases) {
            EXPECT_EQ(CheckGivenValue(margin, text).accepted, accepted) << version << " " << text;
        }
    }
    EXPECT_EQ(SealingMarginText("7"), "007");
    EXPECT_EQ(SealingMarginText("1234"), "1234");
}

// Raising the number of compartments of an opened file gives it compartments nobody has values
// for. Their blanks are not the file's values: saved, the file has no section for them, and a
// comparison with a controller says that the controller keeps its own.
TEST_F(CalibrationDocumentTest, ACompartmentAddedToAFileGetsNoValues) {
    auto controller = test::ActivatedCatalogue("13.01.02");
    test::FillAsRead(*controller);
    SetFromText(*controller->Find(id::kNumberOfCompartments, 0), "2");
    const auto document = Open(BuildCalibrationText(*controller, "1.00"));
    ASSERT_TRUE(document);
    ASSERT_EQ(SetDocumentValue(*document, 0, "No OF COMP", "3"), "");

    const std::string text = document->Text();
    EXPECT_NE(text.find("START OF DATA COMPARTMENT - 2"), std::string::npos);
    EXPECT_EQ(text.find("START OF DATA COMPARTMENT - 3"), std::string::npos);
    const std::vector<CalibrationDifference> changes = document->ChangesSinceOpened();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "No OF COMP");

    const FileComparison comparison = CompareWithFile(*controller, text);
    ASSERT_TRUE(comparison.ok) << comparison.error;
    const std::vector<std::string> notes = {
        "The file sets 3 compartments, the controller has 2: the number of compartments is "
        "written first, then the values of compartment 3.",
        "The file gives no values for compartment 3: the controller keeps its own."};
    EXPECT_EQ(comparison.notes, notes);
    ASSERT_EQ(comparison.differences.size(), 1u);
    EXPECT_EQ(comparison.differences[0].key, "No OF COMP");
}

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
    EXPECT_TRUE(CompareFiles(a, a).empty());
}

}  // namespace
}  // namespace tvx
