/*
 * Tests the reader that turns calibration file bytes into values set on an activated catalogue,
 * plus a LoadPlan. The plan holds queues of resets, main writes, sorts and warning-level writes,
 * together with an ok flag and an error text. The fixture keeps one catalogue and a stop flag;
 * LoadBytes passes raw bytes, while Load first wraps the given lines with CalibrationFile. Cases
 * cover plain values and tables, rows given again or out of place, sections placed by their START
 * line, refused values and cells, line endings, whole-file rejections, what a failed read leaves
 * behind, stopping, and how dielectric and undefined choice texts load.
 */
#include "file/calibration_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

using test::CalibrationFile;
using test::Ref;
using test::Refs;

const std::string kLevelHead = "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]";
const std::string kDriftHead =
    "TEMP. DATA -->\tTEMP[\xB0"
    "C]\tERROR[\xB1mm]";
const std::string kProductHead = "PRODUCT LIST -->\tNAME\tDENS.[kg/L]\tP-SEL";

// Builds the START line for a one-character compartment. The two-digit section in the later test
// is written out literally instead.
std::string Start(char c) {
    return std::string("-------- START OF DATA COMPARTMENT - ") + c + " -----";
}

class CalibrationReaderTest : public testing::Test {
  protected:
    LoadPlan LoadBytes(const std::string& bytes) {
        return ReadCalibrationBytes(bytes, *head, stop);
    }
    LoadPlan Load(const std::vector<std::string>& lines) {
        return LoadBytes(CalibrationFile(lines));
    }
    // Columns and rows count from 1 in the cases below, and the defaults of 0 address a plain
    // value. Find's result is dereferenced without a check, so the element must exist in the
    // catalogue.
    std::string Text(std::uint8_t identifier, std::uint8_t c, int column = 0, int row = 0) {
        return DisplayText(*head->Find(identifier, c, column, row));
    }

    std::unique_ptr<ElementHead> head = test::ActivatedCatalogue();
    // Setting it to true before a read makes the read fail without setting anything, as
    // StopsWhenAskedTo shows.
    std::atomic<bool> stop{false};
};

TEST_F(CalibrationReaderTest, ValueLinesSetTheirElementsAndQueueOneWritePerRecord) {
    const LoadPlan plan =
        Load({"CO. NAME              \tACME FUELS     ", "UNITS                 \tMillimetres [mm]",
              "TRUCK No.\tT42", Start('1'), "C/HEIGHT [mm]         \t2000",
              "DATUM MOV.[mm]        \t100", "L2(MAX+) [L]          \t5000",
              "L3 [L]                \t4000", "-------- END OF DATA COMPARTMENT - 1 -------",
              Start('2'), "L3 [L]\t3000"});
    ASSERT_TRUE(plan.ok) << plan.error;
    // RawText keeps the company's trailing blanks as stored. Units and heights are checked through
    // their display text instead.
    EXPECT_EQ(head->RawText(id::kCompanyName, 0), "ACME FUELS     ");
    EXPECT_EQ(Text(id::kUnits, 0), "Millimetres [mm]");
    EXPECT_EQ(Text(id::kCompartmentHeight, '1'), "2000");
    EXPECT_EQ(Text(39, '1'), "4000");
    EXPECT_EQ(Text(39, '2'), "3000");
    // Block 3 once, the volume that each START line brings in, block 6, block 13 per compartment.
    EXPECT_EQ(Refs(plan.mainWrite),
              (std::vector<Ref>{
                  {8, 0, 0}, {0, '1', 0}, {18, '1', 0}, {38, '1', 0}, {0, '2', 0}, {39, '2', 0}}));
    // Warning levels repeat the compartment writes. They do not include the system record or the
    // height's record.
    EXPECT_EQ(Refs(plan.warningLevels),
              (std::vector<Ref>{{0, '1', 0}, {38, '1', 0}, {0, '2', 0}, {39, '2', 0}}));
    EXPECT_TRUE(plan.resets.Empty());
    EXPECT_TRUE(plan.sorts.Empty());
}

// Each table the file gives is reset first, written row by row, then sorted. Here that is a 50-row
// level table and a one-row drift table in compartment 1.
TEST_F(CalibrationReaderTest, ALevelTableIsResetRewrittenRowByRowAndSorted) {
    std::vector<std::string> lines = {Start('1'), "", kLevelHead};
    for (int r = 1; r <= 50; ++r) {
        lines.push_back(std::to_string(r) + "           \t  " + std::to_string(r * 10) + ".0\t  " +
                        std::to_string(r * 100) + ".0");
    }
    lines.insert(lines.end(), {"", kDriftHead, "1           \t   -10.0\t     2.5", ""});
    const LoadPlan plan = Load(lines);
    ASSERT_TRUE(plan.ok) << plan.error;

    EXPECT_EQ(head->RowCount(id::kLevelTable, '1'), 50);
    // Row 50, column 1 holds 50 × 10 = 500.0, and row 7, column 2 holds 7 × 100 = 700.0.
    EXPECT_EQ(Text(id::kLevelTable, '1', 1, 50), "500.0");
    EXPECT_EQ(Text(id::kLevelTable, '1', 2, 7), "700.0");
    EXPECT_EQ(Text(id::kThermalDrift, '1', 1, 1), "-10.0");
    EXPECT_EQ(Refs(plan.resets), (std::vector<Ref>{{59, '1', 0}, {60, '1', 0}}));
    EXPECT_EQ(Refs(plan.sorts), (std::vector<Ref>{{56, '1', 0}, {57, '1', 0}}));
    // Main writes run in order: the START record, the 50 level rows in order, then the single
    // drift row.
    std::vector<Ref> expected = {{0, '1', 0}};
    for (int r = 1; r <= 50; ++r) expected.emplace_back(35, '1', r);
    expected.emplace_back(23, '1', 1);
    EXPECT_EQ(Refs(plan.mainWrite), expected);
}

TEST_F(CalibrationReaderTest, ARowGivenAgainTakesTheLastValuesAndKeepsTheTablesLength) {
    // Row 2 given again overwrites its cells with 25.0 and 250.0 and is queued once. The table
    // stays three rows long rather than growing to four.
    const LoadPlan plan = Load({Start('1'), "", kLevelHead, "1\t 10.0\t 100.0", "2\t 20.0\t 200.0",
                                "3\t 30.0\t 300.0", "2\t 25.0\t 250.0", ""});
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(head->RowCount(id::kLevelTable, '1'), 3);
    EXPECT_EQ(Text(id::kLevelTable, '1', 1, 2), "25.0");
    EXPECT_EQ(Refs(plan.mainWrite),
              (std::vector<Ref>{{0, '1', 0}, {35, '1', 1}, {35, '1', 2}, {35, '1', 3}}));
}

TEST_F(CalibrationReaderTest, ProductRowsAreWrittenWithoutResetOrSort) {
    // The product list is in the system section. Its rows are queued without any START record and
    // without a reset or sort.
    const LoadPlan plan = Load({"", kProductHead, "1           \t  DIESEL\t   0.835\t     YES\t",
                                "2           \t  PETROL\t   0.745\t      NO\t", ""});
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(head->RawText(id::kProductList, 0, 1, 2), "PETROL ");
    // Column 1 holds the name, column 2 the density as given, and column 3 the selection, which
    // reads back as the choice "YES".
    EXPECT_EQ(head->RawText(id::kProductList, 0, 2, 1), "0.835");
    EXPECT_EQ(Text(id::kProductList, 0, 3, 1), "YES");
    EXPECT_EQ(head->RowCount(id::kProductList, 0), 2);
    EXPECT_EQ(Refs(plan.mainWrite), (std::vector<Ref>{{55, 0, 1}, {55, 0, 2}}));
    EXPECT_TRUE(plan.resets.Empty());
    EXPECT_TRUE(plan.sorts.Empty());
}

TEST_F(CalibrationReaderTest, LinesItCannotPlaceAreIgnored) {
    const LoadPlan plan = Load({
        "1           \t  100.0\t  200.0",  // a row before any table head
        "NO SUCH KEY           \t12",
        "FID. TICKS\t5",  // a key of a compartment element, in the system section
        Start('1'), "", kLevelHead, "1           \t  100.0\t  200.0",
        "5\t7",  // two fields: not a row, and a row number is no value's name
        "", Start('2'),
        "1           \t  300.0\t  400.0",  // the table of compartment 1 does not carry over
    });
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(Text(id::kLevelTable, '1', 1, 1), "100.0");
    EXPECT_EQ(head->RowCount(id::kLevelTable, '1'), 1);
    // Row 5 is marked received in neither table, so the two-field line "5\t7" set nothing.
    EXPECT_FALSE(head->Find(id::kThermalDrift, '1', 0, 5)->Received());
    EXPECT_FALSE(head->Find(id::kLevelTable, '1', 0, 5)->Received());
    EXPECT_FALSE(head->Find(id::kLevelTable, '2', 1, 1)->Received());
    // Only compartment 1's START record, its one level row, and compartment 2's START record are
    // queued.
    EXPECT_EQ(Refs(plan.mainWrite), (std::vector<Ref>{{0, '1', 0}, {35, '1', 1}, {0, '2', 0}}));
}

TEST_F(CalibrationReaderTest, SectionsBeyondTheNinthLoadIntoTheNinth) {
    std::vector<std::string> lines;
    for (char c = '1'; c <= '9'; ++c) lines.push_back(Start(c));
    lines.push_back("-------- START OF DATA COMPARTMENT - 10 -----");
    // Ten START lines are given; the height after the tenth, 3000, lands in compartment '9'.
    lines.push_back("C/HEIGHT [mm]\t3000");
    const LoadPlan plan = Load(lines);
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(Text(id::kCompartmentHeight, '9'), "3000");
}

// A section goes into the compartment its START line names: a file that leaves one out must not
// shift the sections after it into the wrong compartments, and one given twice or out of order
// would overwrite a compartment with another's values.
TEST_F(CalibrationReaderTest, SectionsLoadIntoTheCompartmentTheirStartLineNames) {
    // Compartment 2 gets a height before the read. Its keeping 1800 shows that a file with no
    // section 2 moved nothing into it.
    SetFromText(*head->Find(id::kCompartmentHeight, '2'), "1800");
    const LoadPlan gap =
        Load({Start('1'), "C/HEIGHT [mm]\t2000", Start('3'), "C/HEIGHT [mm]\t3000"});
    ASSERT_TRUE(gap.ok) << gap.error;
    EXPECT_EQ(Text(id::kCompartmentHeight, '1'), "2000");
    EXPECT_EQ(Text(id::kCompartmentHeight, '2'), "1800");
    EXPECT_EQ(Text(id::kCompartmentHeight, '3'), "3000");

    struct Case {
        const char* what;
        std::vector<char> sections;
    };
    // Both orders fail on the START line that repeats or goes back to a compartment. The error
    // names that line and says "out of order".
    for (const Case& c : {Case{"given twice", {'1', '2', '2'}}, Case{"out of order", {'2', '1'}}}) {
        std::vector<std::string> lines = {"CO. NAME\tACME"};
        for (char section : c.sections) {
            lines.push_back(Start(section));
            lines.push_back("C/HEIGHT [mm]\t2500");
        }
        const LoadPlan plan = Load(lines);
        EXPECT_FALSE(plan.ok) << c.what;
        // The header, a blank line and the company come first; the last START line is refused.
        const std::size_t refused = 3 + 2 * c.sections.size() - 1;
        // For "given twice" there are three sections, so 3 + 2 × 3 − 1 = 8, the second START 2.
        // For "out of order", 3 + 4 − 1 = 6, the START 1 line.
        EXPECT_EQ(plan.error.rfind("line " + std::to_string(refused) + ": ", 0), 0u)
            << c.what << ": " << plan.error;
        EXPECT_NE(plan.error.find("out of order"), std::string::npos) << plan.error;
    }
}

TEST_F(CalibrationReaderTest, ARefusedValueKeepsTheElementsValueAndIsStillWritten) {
    SetFromText(*head->Find(id::kCompartmentHeight, '1'), "1800");
    SetFromText(*head->Find(id::kLevelTable, '1', 1, 1), "250");
    // A height of 400 is below its range, and "########" is not a number. Both keep the earlier
    // 1800 and 250.0, while column 2 still takes 900.0. Each record is queued anyway.
    const LoadPlan plan = Load(
        {Start('1'), "C/HEIGHT [mm]\t400", "", kLevelHead, "1           \t########\t   900.0", ""});
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(Text(id::kCompartmentHeight, '1'), "1800");  // below its range
    EXPECT_EQ(Text(id::kLevelTable, '1', 1, 1), "250.0");
    EXPECT_EQ(Text(id::kLevelTable, '1', 2, 1), "900.0");
    EXPECT_EQ(Refs(plan.mainWrite), (std::vector<Ref>{{0, '1', 0}, {18, '1', 0}, {35, '1', 1}}));
}

// A refused cell keeps what the controller holds; a row beyond the controller's table holds
// nothing to keep, so such a file is refused rather than written with blank bytes in the table.
TEST_F(CalibrationReaderTest, ARefusedCellBeyondTheControllersTableRefusesTheFile) {
    struct Case {
        const char* name;
        int heldRows;  // -1: the controller's table was never read
        int refusedRow;
        bool loads;
    };
    // A refused cell loads only where the controller holds that row. With no level table read at
    // all, the file still loads.
    const Case cases[] = {
        {"in a row the controller holds", 2, 2, true},
        {"in a row beyond the controller's table", 2, 3, false},
        {"in a table the controller holds empty", 0, 1, false},
        {"in a catalogue never read (checked before connecting)", -1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head = test::ActivatedCatalogue();
        if (c.heldRows >= 0) {
            // Storing a number on the table element itself sets how many rows the controller
            // holds. Those rows are then filled with 100, 200 and so on.
            StoreUnsigned(*head->Find(id::kLevelTable, '1'), c.heldRows);
            for (int r = 1; r <= c.heldRows; ++r)
                SetFromText(*head->Find(id::kLevelTable, '1', 1, r), std::to_string(r * 100));
        }
        std::vector<std::string> lines = {Start('1'), "", kLevelHead};
        for (int r = 1; r <= 3; ++r) {
            lines.push_back(std::to_string(r) + "\t" +
                            (r == c.refusedRow ? "########" : std::to_string(r * 10)) + "\t" +
                            std::to_string(r * 1000));
        }
        lines.push_back("");
        const LoadPlan plan = Load(lines);
        EXPECT_EQ(plan.ok, c.loads) << plan.error;
        if (c.loads) continue;
        EXPECT_NE(plan.error.find("line " + std::to_string(5 + c.refusedRow) + ": '########'"),
                  std::string::npos)
            << plan.error;
        EXPECT_TRUE(plan.mainWrite.Empty());
    }
}

TEST_F(CalibrationReaderTest, EveryKindOfLineEndReadsTheSame) {
    const std::vector<std::string> lines = {
        "CO. NAME\tLF FUELS", Start('1'),       "C/HEIGHT [mm]\t2500", "",
        kDriftHead,           "1\t 20.0\t 1.5", "2\t 30.0\t 2.5",      ""};
    std::string crlf = CalibrationFile(lines);
    // Rewrites each CR LF pair in the built file to the given line end. The extra index step skips
    // the LF that was just replaced.
    auto with = [&](const std::string& end) {
        std::string out;
        for (std::size_t i = 0; i < crlf.size(); ++i) {
            if (crlf.compare(i, 2, "\r\n") == 0) {
                out += end;
                ++i;
            } else {
                out += crlf[i];
            }
        }
        return out;
    };
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF");
        head = test::ActivatedCatalogue();
        const LoadPlan plan = LoadBytes(with(end));
        ASSERT_TRUE(plan.ok) << plan.error;
        // The company is padded to 15 characters in every case, so "LF FUELS" gains seven blanks,
        // just as "ACME FUELS" gains five above.
        EXPECT_EQ(head->RawText(id::kCompanyName, 0), "LF FUELS       ");
        EXPECT_EQ(Text(id::kCompartmentHeight, '1'), "2500");
        EXPECT_EQ(Text(id::kThermalDrift, '1', 2, 2), "2.5");
        EXPECT_EQ(
            Refs(plan.mainWrite),
            (std::vector<Ref>{{8, 0, 0}, {0, '1', 0}, {18, '1', 0}, {23, '1', 1}, {23, '1', 2}}));
    }
}

// One file that must be refused: a test name, its bytes, and text that the error must contain.
struct Rejected {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the error line
};

class RejectedFileTest : public CalibrationReaderTest,
                         public testing::WithParamInterface<Rejected> {};

// However far a rejected file got before its fault, all four queues stay empty.
TEST_P(RejectedFileTest, QueuesNothingAndSaysWhy) {
    const LoadPlan plan = LoadBytes(GetParam().bytes);
    EXPECT_FALSE(plan.ok);
    EXPECT_NE(plan.error.find(GetParam().reason), std::string::npos) << plan.error;
    EXPECT_TRUE(plan.resets.Empty());
    EXPECT_TRUE(plan.mainWrite.Empty());
    EXPECT_TRUE(plan.sorts.Empty());
    EXPECT_TRUE(plan.warningLevels.Empty());
}

// Cuts the file right after "0.8" in the density. This drops the rest of the row and the closing
// line, so the read finds the file incomplete.
std::string Truncated() {
    const std::string whole =
        CalibrationFile({"CO. NAME\tACME", "", kProductHead, "1\t  DIESEL\t   0.835\t     YES\t"});
    return whole.substr(0, whole.find("0.835") + 3);
}

// Each case name becomes the test's suffix through the final lambda. The strings built with an
// explicit length keep their zero bytes, where a plain C string would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedFileTest,
    testing::Values(
        Rejected{"RowNumberNotWhole",
                 CalibrationFile({Start('1'), "", kLevelHead, "1.5\t 100.0\t 200.0"}),
                 "line 6: row number '1.5' is not a whole number"},
        Rejected{"DensityNotANumber",
                 CalibrationFile({"", kProductHead, "1\t  DIESEL\t    abc\t     YES\t"}),
                 "'abc' is not a number (row 1)"},
        Rejected{"WholeNumberValueNotANumber", CalibrationFile({Start('1'), "CONV. FACTOR\t12x"}),
                 "'12x' is not a number (CONV. FACTOR)"},
        Rejected{"SixDecimalValueNotANumber", CalibrationFile({Start('2'), "VOLUME ADJ. [%]\tten"}),
                 "'ten' is not a number"},
        // A gap would let the controller take rows the file does not give as part of its table.
        Rejected{"LevelTableWithAGap",
                 CalibrationFile({Start('1'), "", kLevelHead, "1\t 100.0\t 200.0",
                                  "2\t 200.0\t 400.0", "4\t 400.0\t 800.0", ""}),
                 "the table above has no row 3 although it goes up to row 4"},
        Rejected{"ProductListNotStartingAtRow1",
                 CalibrationFile({"", kProductHead, "2\t  DIESEL\t   0.835\t     YES\t"}),
                 "has no row 1"},
        Rejected{"RowBeyondTheTable",
                 CalibrationFile({Start('1'), "", kDriftHead, "13\t 20.0\t 1.0"}),
                 "row 13 does not exist in this table"},
        Rejected{"CutShort", Truncated(), "incomplete"},
        Rejected{"ClosingLineMissing", test::HeaderLine() + "\r\n\r\nCO. NAME\tACME\r\n",
                 "incomplete"},
        Rejected{"HeaderOnly", test::HeaderLine(), "incomplete"},
        Rejected{"Empty", "", "not a calibration file"},
        Rejected{"NoSettings", CalibrationFile({Start('1'), "NO SUCH KEY\t1", "", "junk"}),
                 "the file gives no settings"},
        Rejected{"ZeroByteBetweenHeaderAndClosingLine",
                 CalibrationFile({std::string("CO. NAME\tAC\0ME", 14)}), "binary data"},
        Rejected{"Binary",
                 std::string("\x7F"
                             "ELF\x02\x01\x01\0\0\0\r\n\x03\0",
                             14),
                 "not a calibration file"}),
    [](const testing::TestParamInfo<Rejected>& info) { return info.param.name; });

TEST_F(CalibrationReaderTest, AFailureLeavesTheValuesItAlreadySet) {
    // The company line sets EARLY before CONV. FACTOR "none" fails the read. That value is not
    // undone, though the plan is still refused.
    const LoadPlan plan = Load({"CO. NAME\tEARLY", Start('1'), "CONV. FACTOR\tnone"});
    EXPECT_FALSE(plan.ok);
    EXPECT_EQ(head->RawText(id::kCompanyName, 0), "EARLY          ");
}

TEST_F(CalibrationReaderTest, AFileCutShortChangesNothing) {
    // A cut-short file sets nothing at all, unlike a value error midway through. Incompleteness is
    // therefore found before any line is applied.
    const LoadPlan plan = LoadBytes(Truncated());
    EXPECT_FALSE(plan.ok);
    EXPECT_FALSE(head->Find(id::kCompanyName, 0)->Received());
}

TEST_F(CalibrationReaderTest, StopsWhenAskedTo) {
    // With stop already set, the read fails before the company line is applied.
    stop = true;
    const LoadPlan plan = Load({"CO. NAME\tACME"});
    EXPECT_FALSE(plan.ok);
    EXPECT_FALSE(head->Find(id::kCompanyName, 0)->Received());
}

TEST_F(CalibrationReaderTest, AFileThatCannotBeOpenedQueuesNothing) {
    // When the path cannot be opened, the error quotes it and nothing is queued.
    const LoadPlan plan = ReadCalibrationFile("/nonexistent/folder/a.tvx", *head, stop);
    EXPECT_FALSE(plan.ok);
    EXPECT_NE(plan.error.find("cannot open '/nonexistent/folder/a.tvx'"), std::string::npos);
    EXPECT_TRUE(plan.mainWrite.Empty());
}

// The dielectric constant is saved with the texts of the compartment's sensor generation.
struct DielectricCase {
    const char* serialInFile;    // decides the generation when the controller's is unknown
    const char* serialReceived;  // the controller's sensor, when it has been read
    const char* text;
    int code;  // -1: the value stays as it was
};

class DielectricTest : public CalibrationReaderTest,
                       public testing::WithParamInterface<DielectricCase> {};

TEST_P(DielectricTest, LoadsTheCodeOfTheReceivingSensor) {
    const DielectricCase& c = GetParam();
    Element& dielectric = *head->Find(id::kDielectricConstant, '1');
    // 0x42 marks the byte before the read, so the cases with code −1 can show that the value was
    // left alone.
    dielectric.Data()[0] = 0x42;
    if (c.serialReceived != nullptr)
        StoreText(*head->Find(id::kSerialNumber, '1'), c.serialReceived);
    // The serial line comes after the dielectric text yet still picks the generation. A serial
    // received from the controller takes precedence over the file's serial.
    const LoadPlan plan = Load({Start('1'), std::string("DIELECTRIC            \t") + c.text,
                                std::string("QRX500-30 S/N         \t") + c.serialInFile});
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(dielectric.Data()[0], c.code < 0 ? 0x42 : c.code);
    // Every case queues the same three records, including those where the dielectric byte stays
    // unchanged.
    EXPECT_EQ(Refs(plan.mainWrite), (std::vector<Ref>{{0, '1', 0}, {21, '1', 0}, {64, '1', 0}}));
}

// The A and D serials select different generations. The same text maps to different codes in each:
// "1.4-1.7" is 4 with an A serial and 0 with a D serial.
INSTANTIATE_TEST_SUITE_P(Generations, DielectricTest,
                         testing::Values(DielectricCase{"A0000001", nullptr, "1.7-3", 0},
                                         DielectricCase{"A0000001", nullptr, "1.4-1.7", 4},
                                         DielectricCase{"A0000001", nullptr, "Varies", 3},
                                         DielectricCase{"D0000001", nullptr, "1.4-1.7", 0},
                                         DielectricCase{"D0000001", nullptr, "1.7-3", 1},
                                         DielectricCase{"D0000001", nullptr, "10-100", 3},
                                         DielectricCase{"D0000001", nullptr, "Undefined(0x07)", 7},
                                         // The same range goes to a controller whose sensor is of
                                         // the other kind under that sensor's own code.
                                         DielectricCase{"D0000001", "A0000009", "1.4-1.7", 4},
                                         DielectricCase{"A0000001", "D0000009", "1.7-3", 1},
                                         // Texts no generation uses leave the value alone.
                                         DielectricCase{"D0000001", nullptr, "Varies", -1},
                                         DielectricCase{"A0000001", nullptr, "1.7 - 3", -1},
                                         DielectricCase{"A0000001", nullptr, "2", -1}));

// An "Undefined(0x..)" text loads back as the code it carries. For the printer baud only the upper
// four bits are compared.
TEST_F(CalibrationReaderTest, AnUndefinedChoiceLoadsBackAsItsCode) {
    const LoadPlan plan = Load({"UNITS\tUndefined(0x58)", "PRINT BAUD\tUndefined(0x30)"});
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(head->FirstByte(id::kUnits, 0), 0x58);
    EXPECT_EQ(head->FirstByte(id::kPrinterBaud, 0) & 0xF0, 0x30);
}

}  // namespace
}  // namespace tvx
