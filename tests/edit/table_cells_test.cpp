/*
 * Tests the table editing helpers. PlaceCells checks a pasted tab-separated range against a
 * table's rows, columns and cell rules, and takes either every cell or none. The whole-table path
 * turns rows into CSV text, parses it back, then checks and stores it into another catalogue. The
 * decimal separator is a process-wide setting, so fixtures set it per case and put '.' back in
 * TearDown so later tests see the default.
 */
#include "edit/table_cells.h"

#include <gtest/gtest.h>

#include <cctype>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/table_text.h"
#include "test_catalogue.h"

namespace tvx::test {
namespace {

struct PasteCase {
    const char* what;
    char decimal;
    TableKind kind;
    int row, column;   // where the range's top left lands
    const char* text;  // as a spreadsheet puts it on the clipboard
    int placed;        // cells taken; -1 when refused
    int badRow, badColumn;
    const char* why;  // part of the reason given
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.what; }

class Paste : public ::testing::TestWithParam<PasteCase> {
  protected:
    void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_P(Paste, TakesTheWholeRangeOrNamesTheFirstBadCell) {
    const PasteCase& c = GetParam();
    SetDecimalSeparator(c.decimal);
    const auto head = ActivatedCatalogue();
    // Every paste targets compartment '2'; the clipboard text is split into cells by
    // ParseTabSeparated first.
    const CellPlacement p =
        PlaceCells(*head, c.kind, '2', c.row, c.column, ParseTabSeparated(c.text));
    if (c.placed >= 0) {
        ASSERT_FALSE(p.problem) << ProblemText(*p.problem);
        EXPECT_EQ(static_cast<int>(p.cells.size()), c.placed);
        return;
    }
    ASSERT_TRUE(p.problem);
    EXPECT_TRUE(p.cells.empty()) << "nothing of a refused paste is taken";
    EXPECT_EQ(p.problem->row, c.badRow);
    EXPECT_EQ(p.problem->column, c.badColumn);
    EXPECT_NE(p.problem->why.find(c.why), std::string::npos) << p.problem->why;
}

const auto kLevel = TableKind::kLevelVolume;
const auto kDrift = TableKind::kThermalDrift;
const auto kProducts = TableKind::kProducts;

// Problem positions are table rows and columns counted from 1. A range pasted at row 5 reports its
// bad second-line cell as row 6. Row 12 of the drift table pushes a second line to row 13. A value
// pasted at column 2 of the two-column level table spills into column 3. Trailing blank lines and
// blank cells past the last column are dropped, while an empty cell inside the range still counts
// as placed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    ::testing::Values(
        PasteCase{"good range", '.', kLevel, 1, 1, "10.5\t100\r\n20\t250.5\r\n\r\n", 4, 0, 0, ""},
        PasteCase{"decimal comma", ',', kLevel, 3, 1, "10,5\t100\n20\t250,5\n", 4, 0, 0, ""},
        PasteCase{"point where a comma is the separator", ',', kLevel, 1, 1, "10.5\t100", -1, 1, 1,
                  "not a number"},
        PasteCase{"one column, lower down", '.', kLevel, 199, 2, "5\n6", 2, 0, 0, ""},
        PasteCase{"bad cell named by its place", '.', kLevel, 5, 1, "1\t2\n3\tx7\n", -1, 6, 2,
                  "not a number"},
        PasteCase{"out of range", '.', kDrift, 1, 1, "20\t1\n80\t1", -1, 2, 1, "out of range"},
        PasteCase{"one row past the drift table", '.', kDrift, 12, 1, "1\t1\n2\t2", -1, 13, 1,
                  "at most 12 rows"},
        PasteCase{"a column too many", '.', kLevel, 1, 2, "1\t2", -1, 1, 3, "2 columns"},
        PasteCase{"blank cells beyond the last column", '.', kLevel, 1, 1, "1\t2\t\t", 2, 0, 0, ""},
        PasteCase{"emptied cell", '.', kLevel, 1, 1, "\t2", 2, 0, 0, ""},
        PasteCase{"products", '.', kProducts, 1, 1, "DIESEL\t0.835\tYES", 3, 0, 0, ""},
        PasteCase{"lower-case name", '.', kProducts, 2, 1, "diesel", -1, 2, 1, "invalid character"},
        PasteCase{"choice not offered", '.', kProducts, 2, 3, "MAYBE", -1, 2, 3, "not one of"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(TablePaste, TooManyRowsIsRefusedBeforeAnyCellIsLookedAt) {
    const auto head = ActivatedCatalogue();
    // This paste has 201 rows of two cells, one more than the level table's 200. The problem names
    // row 201, and the same paste with one row removed is accepted.
    TableCells rows(201, {"1", "1"});
    const CellPlacement p = PlaceCells(*head, kLevel, '1', 1, 1, rows);
    ASSERT_TRUE(p.problem);
    EXPECT_EQ(p.problem->row, 201);
    EXPECT_NE(p.problem->why.find("at most 200 rows"), std::string::npos);
    rows.pop_back();
    EXPECT_FALSE(PlaceCells(*head, kLevel, '1', 1, 1, rows).problem);
}

class WholeTable : public ::testing::TestWithParam<char> {
  protected:
    void SetUp() override { SetDecimalSeparator(GetParam()); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

// Export, then import into another catalogue: the same table, whichever separator the host
// writes numbers with.
TEST_P(WholeTable, ExportedCsvImportsToTheSameTable) {
    const auto from = ActivatedCatalogue();
    FillAsRead(*from);
    // Rows are read back as text from a filled catalogue in compartment '3', and a ColumnTitles
    // row is put ahead of them before the CSV is written.
    const TableCells shown = TableRowsText(*from, kLevel, '3');
    ASSERT_GE(shown.size(), 2u);
    TableCells withTitles{ColumnTitles(kLevel)};
    withTitles.insert(withTitles.end(), shown.begin(), shown.end());
    // The field separator depends on the decimal separator under test, and the same one is used to
    // write and to parse.
    const char separator = CsvSeparatorFor(GetParam());
    const ParsedCsv parsed = ParseCsv(CsvText(withTitles, separator), separator);
    ASSERT_TRUE(parsed.ok);

    const auto into = ActivatedCatalogue();
    // CheckWholeTable receives the parsed cells, title row included. Its checked rows are then
    // stored, and reading them back must give the same text and row count.
    const CheckedTable checked = CheckWholeTable(*into, kLevel, '3', parsed.cells);
    ASSERT_FALSE(checked.problem) << ProblemText(*checked.problem);
    StoreTableRows(*into, kLevel, '3', checked.rows);
    EXPECT_EQ(TableRowsText(*into, kLevel, '3'), shown);
    EXPECT_EQ(into->RowCount(id::kLevelTable, '3'), static_cast<int>(shown.size()));
}

INSTANTIATE_TEST_SUITE_P(Separators, WholeTable, ::testing::Values('.', ','));

TEST(WholeTableImport, AnIncompleteRowIsNamed) {
    const auto head = ActivatedCatalogue();
    // The second row lacks its second value, so the whole table is refused and no rows come back.
    // The message gives the row and column counted from 1.
    const CheckedTable checked =
        CheckWholeTable(*head, kLevel, '1', {{"10", "100"}, {"20", ""}, {"30", "300"}});
    ASSERT_TRUE(checked.problem);
    EXPECT_EQ(ProblemText(*checked.problem),
              "row 2, column 2: empty: every row needs all 2 columns");
    EXPECT_TRUE(checked.rows.empty());
}

}  // namespace
}  // namespace tvx::test
