// Values given to a calibration file without a controller, as `tarnovexa-cli set` gives them:
// checked as a page checks them, saved with the file's backup, and found again on reopening.
#include "edit/document_edit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_diff.h"
#include "file/calibration_writer.h"
#include "support/temp_folder.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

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

class DocumentEditTest : public testing::Test {
  protected:
    std::unique_ptr<CalibrationDocument> Open(const std::string& bytes) {
        OpenedDocument opened = OpenCalibrationBytes(bytes);
        EXPECT_TRUE(opened.document) << opened.error;
        return std::move(opened.document);
    }

    test::TempFolder folder_;
};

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

class EditSaveReopen : public DocumentEditTest, public testing::WithParamInterface<EditCase> {};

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

TEST_F(DocumentEditTest, RefusedRowCellsChangeNoneOfTheRow) {
    const auto document = Open(FullFile());
    ASSERT_TRUE(document);
    const std::string before = document->Text();
    EXPECT_NE(SetDocumentValue(*document, '1', "LEVEL. DATA --> 3", "1200\t-5"), "");
    EXPECT_EQ(document->Text(), before);
}

// Raising the number of compartments of an opened file gives it compartments nobody has values
// for. Their blanks are not the file's values: saved, the file has no section for them, and a
// comparison with a controller says that the controller keeps its own.
TEST_F(DocumentEditTest, ACompartmentAddedToAFileGetsNoValues) {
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

}  // namespace
}  // namespace tvx
