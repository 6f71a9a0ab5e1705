/*
 * Tests the table text helpers. CSV must survive a round trip through quoting and report an
 * unclosed quote by line. Tab-separated text parses as a spreadsheet range does.
 */
#include "file/table_text.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(CsvText, QuotedFieldsSurviveTheRoundTrip) {
    const TableCells cells{{"a;b", "say \"hi\"", ""}, {"two\r\nlines", "x", "0,5"}};
    const std::string text = CsvText(cells, ';');
    // Fields holding the separator or a quote are quoted, inner quotes are doubled, and the empty
    // third field leaves a trailing separator.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"a;b\";\"say \"\"hi\"\"\";");
    const ParsedCsv back = ParseCsv(text, ';');
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.cells, cells);
    const ParsedCsv open = ParseCsv("1,2\n\"3,4\n5,6\n", ',');
    EXPECT_FALSE(open.ok);
    EXPECT_NE(open.error.find("line 2"), std::string::npos) << open.error;
}

TEST(TabSeparated, ASpreadsheetsRangeReadsAsRowsOfCells) {
    // Blank lines are dropped, and an empty leading cell is kept.
    EXPECT_EQ(ParseTabSeparated("1\t2\r\n\t4\r\n\r\n"), (TableCells{{"1", "2"}, {"", "4"}}));
    EXPECT_EQ(ParseTabSeparated("5"), (TableCells{{"5"}}));
    EXPECT_TRUE(ParseTabSeparated("\n\n").empty());
    const TableCells cells{{"10,5", "100"}, {"20", "x"}};
    EXPECT_EQ(ParseTabSeparated(TabSeparatedText(cells)), cells);
}

}  // namespace
}  // namespace tvx
