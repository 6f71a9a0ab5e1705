#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// A range of table cells as text, row by row: what a grid copies to the clipboard or a
// spreadsheet pastes, and what a CSV file holds.
using TableCells = std::vector<std::vector<std::string>>;

// Tab-separated text, one row a line (CR LF), as spreadsheets put a range on the clipboard.
std::string TabSeparatedText(const TableCells& cells);
// The rows of tab-separated text. Line ends may be CR LF or LF; the empty lines a spreadsheet
// leaves after the range are dropped.
TableCells ParseTabSeparated(std::string_view text);

// The field separator of a CSV file: where numbers are written with a decimal comma, fields are
// separated by semicolons, as spreadsheets of such regions write them.
char CsvSeparatorFor(char decimalSeparator);
// CSV text, lines ending in CR LF; a field holding the separator, a quote or a line end is
// quoted, its quotes doubled.
std::string CsvText(const TableCells& cells, char separator);

struct ParsedCsv {
    bool ok = false;
    TableCells cells;
    std::string error;  // one line for the user when not ok
};
// The rows of CSV text with the given separator; a quoted field may hold separators, doubled
// quotes and line ends. An unclosed quote is an error: the rest of the file would be one field.
ParsedCsv ParseCsv(std::string_view text, char separator);

// A CSV file as a spreadsheet opens it: UTF-8 text (the cells are 8-bit text), the separator
// CsvSeparatorFor gives.
std::string CsvFileBytes(const TableCells& cells, char decimalSeparator);
// The rows of a CSV file a spreadsheet saved: UTF-8, with or without its byte order mark, fields
// separated by ';', TAB or ',' (whichever its first line holds, in that order of preference);
// the cells as 8-bit text.
ParsedCsv ParseCsvFile(std::string_view bytes);

}  // namespace tvx
