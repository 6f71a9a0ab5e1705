/*
 * Checks the calibration text writer against a small hand-built catalogue and against test
 * catalogues. It covers the exact byte layout, which elements are written and in what order, how
 * many compartment sections appear, and which keys each sensor generation writes. SmallCatalogue
 * builds its head through Value and Cell, which place a definition, mark it present and store its
 * value. BuildCalibrationText then reads that head, and one test checks that writing also switches
 * the dielectric choices of each written compartment. Smaller tests cover CalibrationOutput's byte
 * writers and VersionText.
 */
#include "file/calibration_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_output.h"
#include "file/version_text.h"
#include "support/element_definitions.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

// Appends each pair in the order given, so the list maps stored codes to display text. The layout
// test expects the P-SEL code 'Y' to be written as YES, and a UNITS code with no entry, 'X', as
// Undefined(0x58).
std::unique_ptr<TFlagStringList> Choices(std::vector<std::pair<std::string, std::uint8_t>> list) {
    auto choices = std::make_unique<TFlagStringList>();
    for (auto& [text, code] : list) choices->Append(text, code);
    return choices;
}

// A small catalogue in the shapes the real one has: text and choice values, a key of 22
// characters, the product list, sealing margins with and without an order number, and per
// compartment a serial number, the dielectric constant, both generations' conversion factor,
// a hex reading and the thermal drift table.
class SmallCatalogue {
  public:
    // The expected text lists system values by order number, not in the order they are added here:
    // the product list (order 32) is added after sealing margin 1 (order 35) but written before
    // it. TRUCK No. is marked not present, TIME has the clock class, sealing margin 2 has order
    // number 0 and VOLUME is a reading; none of them appears in the expected text.
    SmallCatalogue() {
        Value(8, 3, 0, 0, 15, vtype::kText, cls::kSystemSetting, 1, "CO. NAME", "ACME");
        Value(9, 3, 0, 15, 6, vtype::kText, cls::kSystemSetting, 2, "TRUCK No.", "T1")
            ->SetPresent(false);
        Value(11, 3, 0, 22, 1, vtype::kText, cls::kSystemSetting, 3, "No OF COMP", "2",
              Choices({{"1", '1'}, {"2", '2'}}));
        Value(10, 3, 0, 21, 1, vtype::kText, cls::kSystemSetting, 4, "UNITS", "X",
              Choices({{"Litres [L]", 'L'}, {"Millimetres [mm]", 'M'}}));
        // The key is exactly 22 characters, the width other keys are padded to, so its expected
        // line has no padding before the tab.
        Value(12, 4, 0, 0, 3, vtype::kText, cls::kSystemSetting, 5, "A KEY OF TWENTY-TWO CH",
              "abc");
        Value(7, 2, 0, 7, 6, vtype::kText, cls::kClock, 6, "TIME", "120000");
        Value(66, 26, 0, 0, 3, vtype::kText, cls::kSystemSetting, 35, "SEALING MARGIN 1", "012");
        Value(67, 26, 0, 3, 3, vtype::kText, cls::kSystemSetting, 0, "SEALING MARGIN 2", "034");

        // The table header's own value is the number of rows written: 2 here prints both product
        // rows.
        Value(55, 19, 0, 1, 1, vtype::kUnsigned, cls::kSystemSetting, 32,
              "PRODUCT LIST -->\tNAME\tDENS.[kg/L]\tP-SEL", "2");
        for (int r = 1; r <= 2; ++r) {
            Cell(55, 19, 0, 0, r, 0, 1, vtype::kUnsigned, std::to_string(r));
            Cell(55, 19, 0, 1, r, 2, 7, vtype::kText, r == 1 ? "DIESEL" : "PETROL");
            Cell(55, 19, 0, 2, r, 9, 5, vtype::kDecimalText, r == 1 ? "0.835" : "0.745");
            Cell(55, 19, 0, 3, r, 14, 1, vtype::kText, r == 1 ? "Y" : " ",
                 Choices({{"YES", 'Y'}, {"NO", 'N'}}));
        }

        // Compartment 3 is filled like compartment 1 but lies beyond the two compartments stored
        // above, so none of its values is written and its dielectric choices are not switched.
        for (std::uint8_t c : {'1', '2', '3'}) {
            // Compartments 1 and 3 get the A serial and compartment 2 the D serial. The expected
            // text gives compartment 1 CONV. FACTOR, RECOVERY and dielectric code 0 as 1.7-3, and
            // gives compartment 2 E-CONV. FACTOR and code 0 as 1.4-1.7.
            const bool old = c != '2';
            Value(64, 28, c, 0, 9, vtype::kText, cls::kCompartmentSetting, 33, "QRX500-30 S/N",
                  old ? "A1234567" : "D7654321");
            Value(65, 28, c, 9, 1, vtype::kHex, cls::kCompartmentSetting, 34, "RECOVERY", "\x0A");
            // Stored code 0, which this list shows as "1.7 - 3" until the writer switches the list
            // for the compartment's sensor.
            Value(21, 6, c, 12, 1, vtype::kText, cls::kCompartmentSetting, 13, "DIELECTRIC",
                  std::string(1, '\0'),
                  Choices(
                      {{"1.7 - 3", 0}, {"3-10", 1}, {"10-100", 2}, {"Varies", 3}, {"1.4-1.7", 4}}));
            // Both conversion factors share order number 14; in each compartment the expected text
            // holds only the one that matches its sensor generation.
            Value(26, 9, c, 0, 2, vtype::kUnsigned, cls::kCompartmentSetting, 14, "CONV. FACTOR",
                  "300");
            Value(96, 40, c, 0, 2, vtype::kUnsigned, cls::kCompartmentSetting, 14, "E-CONV. FACTOR",
                  "400");
            Value(0, 0, c, 0, 5, vtype::kText, cls::kVolumeReading, 7, "VOLUME", "123");
            // The header value is the row count: compartment 1 stores 2 and prints both rows,
            // while the others store 0 and print only the header line and the blank after it.
            Value(23, 7, c, 1, 1, vtype::kUnsigned, cls::kCompartmentSetting, 30,
                  "TEMP. DATA -->\tTEMP[\xB0"
                  "C]\tERROR[\xB1mm]",
                  c == '1' ? "2" : "0");
            for (int r = 1; r <= 2; ++r) {
                Cell(23, 7, c, 0, r, 0, 1, vtype::kUnsigned, std::to_string(r));
                // The expected text shows -5 with one decimal as -5.0, right-aligned in eight
                // characters, and shows hash marks in place of 123456789 in this four-byte field.
                Cell(23, 7, c, 1, r, 2, 4, vtype::kReal1, r == 1 ? "-5" : "123456789");
                Cell(23, 7, c, 2, r, 6, 4, vtype::kReal1, r == 1 ? "1.5" : "0");
            }
        }
    }

    ElementHead head;

  private:
    // Adds the definition to head and marks it present before storing the value, then marks it
    // received. Callers can still change presence through the returned pointer, as TRUCK No. does.
    Element* Value(std::uint8_t identifier, std::uint8_t block, std::uint8_t compartment,
                   int offset, int length, std::uint8_t type, std::uint8_t cls, int order,
                   std::string key, const std::string& value,
                   std::unique_ptr<TFlagStringList> choices = nullptr) {
        ElementDefinition definition =
            test::PlacedDefinition(identifier, block, compartment, offset, length, type);
        definition.cls = cls;
        definition.fileKey = std::move(key);
        definition.orderNumber = order;
        definition.choices = std::move(choices);
        Element* e = head.Add(std::move(definition));
        e->SetPresent(true);
        // Hex values copy the first byte of value as it is, so "\x0A" is written as 0A.
        if (type == vtype::kHex) {
            e->Data()[0] = static_cast<std::uint8_t>(value[0]);
        } else if (!value.empty() && value.size() == 1 && e->Choices() != nullptr) {
            StoreText(*e, value);
        } else {
            SetFromText(*e, value);
        }
        e->SetReceived(true);
        return e;
    }

    // Places one table cell at a column and row, with the row number as its file key and the class
    // chosen by whether the compartment is 0. Unlike Value it never calls SetReceived, and it
    // sends any cell with a choice list, whatever its length, through StoreText.
    void Cell(std::uint8_t identifier, std::uint8_t block, std::uint8_t compartment, int column,
              int row, int offset, int length, std::uint8_t type, const std::string& value,
              std::unique_ptr<TFlagStringList> choices = nullptr) {
        ElementDefinition definition =
            test::PlacedDefinition(identifier, block, compartment, offset, length, type);
        definition.column = column;
        definition.row = row;
        definition.cls = compartment == 0 ? cls::kSystemSetting : cls::kCompartmentSetting;
        definition.fileKey = std::to_string(row);
        definition.choices = std::move(choices);
        Element* e = head.Add(std::move(definition));
        e->SetPresent(true);
        if (e->Choices() != nullptr) {
            StoreText(*e, value);
        } else {
            SetFromText(*e, value);
        }
    }
};

// The header and footer carry VersionText(3, 0, 4), that is 3.04. Keys are padded to 22 characters
// before a tab, row numbers to 12, and table fields are right-aligned in eight. Product rows end
// in a tab and temperature rows do not, the system section closes with three empty lines, and the
// footer has no line end.
TEST(CalibrationWriter, WritesTheExactLayout) {
    SmallCatalogue small;
    const std::string expected =
        "-------- TARNOVEXA 3.04 Calibration File --\r\n"
        "\r\n"
        "CO. NAME              \tACME           \r\n"
        "No OF COMP            \t2\r\n"
        "UNITS                 \tUndefined(0x58)\r\n"
        "A KEY OF TWENTY-TWO CH\tabc\r\n"
        "\r\n"
        "PRODUCT LIST -->\tNAME\tDENS.[kg/L]\tP-SEL\r\n"
        "1           \t DIESEL \t   0.835\t     YES\t\r\n"
        "2           \t PETROL \t   0.745\t########\t\r\n"
        "\r\n"
        "SEALING MARGIN 1      \t012\r\n"
        "\r\n\r\n\r\n"
        "-------- START OF DATA COMPARTMENT - 1 -----\r\n"
        "\r\n"
        "DIELECTRIC            \t1.7-3\r\n"
        "CONV. FACTOR          \t300\r\n"
        "\r\n"
        "TEMP. DATA -->\tTEMP[\xB0"
        "C]\tERROR[\xB1mm]\r\n"
        "1           \t    -5.0\t     1.5\r\n"
        "2           \t########\t     0.0\r\n"
        "\r\n"
        "QRX500-30 S/N         \tA1234567 \r\n"
        "RECOVERY              \t0A\r\n"
        "\r\n"
        "-------- END OF DATA COMPARTMENT - 1 -------\r\n"
        "\r\n"
        "-------- START OF DATA COMPARTMENT - 2 -----\r\n"
        "\r\n"
        "DIELECTRIC            \t1.4-1.7\r\n"
        "E-CONV. FACTOR        \t400\r\n"
        "\r\n"
        "TEMP. DATA -->\tTEMP[\xB0"
        "C]\tERROR[\xB1mm]\r\n"
        "\r\n"
        "QRX500-30 S/N         \tD7654321 \r\n"
        "\r\n"
        "-------- END OF DATA COMPARTMENT - 2 -------\r\n"
        "\r\n"
        "\r\n"
        "-------- TARNOVEXA 3.04 Calibration File --";
    EXPECT_EQ(BuildCalibrationText(small.head, VersionText(3, 0, 4)), expected);
}

// DisplayText after the build shows each written compartment's switched choice text for the same
// stored code 0.
TEST(CalibrationWriter, GivesEachCompartmentItsSensorsDielectricChoices) {
    SmallCatalogue small;
    BuildCalibrationText(small.head, "1.00");
    EXPECT_EQ(DisplayText(*small.head.Find(id::kDielectricConstant, '1')), "1.7-3");
    EXPECT_EQ(DisplayText(*small.head.Find(id::kDielectricConstant, '2')), "1.4-1.7");
    // Beyond the number of compartments nothing is written, and nothing is switched.
    EXPECT_EQ(DisplayText(*small.head.Find(id::kDielectricConstant, '3')), "1.7 - 3");
}

// A stored '0' gives no compartment section, '3' gives three, and 'X', which is no digit, gives
// nine.
TEST(CalibrationWriter, CompartmentSectionsFollowTheNumberOfCompartmentsUpToNine) {
    struct Case {
        char stored;
        int sections;
    } cases[] = {{'0', 0}, {'1', 1}, {'3', 3}, {'X', 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SmallCatalogue small;
        // Writes the byte straight into the data without the choice list, so a code such as 'X'
        // that no choice has can be stored.
        small.head.Find(id::kNumberOfCompartments, 0)->Data()[0] =
            static_cast<std::uint8_t>(c.stored);
        const std::string text = BuildCalibrationText(small.head, "1.00");
        int sections = 0;
        // Each search starts one past the last hit, so each START line is counted once.
        for (std::size_t at = text.find("START OF DATA"); at != std::string::npos;
             at = text.find("START OF DATA", at + 1)) {
            ++sections;
        }
        EXPECT_EQ(sections, c.sections);
    }
}

// Splits on CRLF. The text after the last CRLF is kept as a final line, which is empty when the
// text ends in CRLF; with end at npos the substr length runs past the end and takes the rest.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 2;
    }
}

// Takes the text up to the first space or tab, so a line keyed CONV. FACTOR gives CONV., which is
// why the generation test compares first words.
std::string KeyOf(const std::string& line) { return line.substr(0, line.find_first_of(" \t")); }

// The 13.01.02 catalogue writes eight sealing margins last in its system section, while the
// 11.02.05 catalogue writes none.
TEST(CalibrationWriter, SystemSectionEndsWithTheSealingMarginsThatHaveAnOrderNumber) {
    for (const char* version : {"13.01.02", "11.02.05"}) {
        SCOPED_TRACE(version);
        auto head = test::ActivatedCatalogue(version);
        // Two compartments are stored, so compartment 1's START line follows the system section.
        StoreText(*head->Find(id::kNumberOfCompartments, 0), "2");
        const std::vector<std::string> lines = Lines(BuildCalibrationText(*head, "1.00"));
        std::vector<std::string> margins;
        std::size_t lastMargin = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("SEALING MARGIN", 0) == 0) {
                margins.push_back(lines[i].substr(0, 16));
                lastMargin = i;
            }
        }
        if (std::string(version) == "11.02.05") {
            EXPECT_TRUE(margins.empty());  // present, but their order number is 0
            continue;
        }
        ASSERT_EQ(margins.size(), 8u);
        EXPECT_EQ(margins.front(), "SEALING MARGIN 1");
        EXPECT_EQ(margins.back(), "SEALING MARGIN 8");
        // Then the three line ends that close the system section.
        EXPECT_EQ(lines[lastMargin + 1], "");
        EXPECT_EQ(lines[lastMargin + 3], "");
        EXPECT_EQ(lines[lastMargin + 4], "-------- START OF DATA COMPARTMENT - 1 -----");
    }
}

// Keys are gathered between START lines; END lines and blank lines land in the lists too, as
// -------- and empty keys, but match none of the keys checked.
TEST(CalibrationWriter, EachSensorGenerationSavesItsOwnDigitalParameters) {
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);  // odd compartments first generation, even ones second
    const std::vector<std::string> lines = Lines(BuildCalibrationText(*head, "1.00"));
    std::vector<std::string> first, second;
    bool inFirst = false, inSecond = false;
    for (const std::string& line : lines) {
        // Both flags are reset on every START line, so compartment 3 and later turn both off.
        if (line.rfind("-------- START", 0) == 0) {
            inFirst = line == "-------- START OF DATA COMPARTMENT - 1 -----";
            inSecond = line == "-------- START OF DATA COMPARTMENT - 2 -----";
        } else if (inFirst) {
            first.push_back(KeyOf(line));
        } else if (inSecond) {
            second.push_back(KeyOf(line));
        }
    }
    auto has = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (const char* key : {"CONV.", "WINDOW", "THRESHOLD", "SCALE", "RANGE", "GAIN", "RECOVERY"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(has(first, key));
        EXPECT_FALSE(has(second, key));
    }
    for (const char* key :
         {"E-CONV.", "E-WINDOW", "E-THRESHOLD", "E-SCALE", "e.FID.", "e.SENSITIVITY"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(has(first, key));
        EXPECT_TRUE(has(second, key));
    }
}

// Bytes are kept as given, including one above 0x7F, and WriteTabs(0) adds nothing.
TEST(CalibrationOutput, WritesTextLineEndsAndTabsAsBytes) {
    CalibrationOutput out;
    out.WriteText("A\xB0");
    out.WriteTabs(2);
    out.WriteLineEnds(2);
    out.WriteTabs(0);
    EXPECT_EQ(out.Bytes(), "A\xB0\t\t\r\n\r\n");
}

TEST(VersionText, JoinsMinorAndRelease) {
    EXPECT_EQ(VersionText(3, 0, 4), "3.04");
    EXPECT_EQ(VersionText(1, 0, 0), "1.00");
    EXPECT_EQ(ProgramVersionText(), VersionText(TARNOVEXA_VERSION_MAJOR, TARNOVEXA_VERSION_MINOR,
                                                TARNOVEXA_VERSION_PATCH));
}

}  // namespace
}  // namespace tvx
