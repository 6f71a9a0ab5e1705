/*
 * Converts grid ranges to and from tab-separated and CSV text. Both writers end every row in CR
 * LF, and both parsers accept LF or CR LF and drop the blank rows at the end. The file forms wrap
 * the CSV writer and parser in a conversion between UTF-8 and the cells' 8-bit text, and
 * ParseCsvFile picks the separator from the first line.
 */
#include "file/table_text.h"

#include "data/text_encoding.h"

namespace tvx {

namespace {

void StripCr(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

// A row of only spaces and TABs, or of no cells, counts as blank.
bool BlankRow(const std::vector<std::string>& row) {
    for (const std::string& cell : row) {
        if (cell.find_first_not_of(" \t") != std::string::npos) return false;
    }
    return true;
}

// Only rows at the end go; blank rows between data stay.
void DropTrailingBlankRows(TableCells& cells) {
    while (!cells.empty() && BlankRow(cells.back())) cells.pop_back();
}

std::string CsvField(const std::string& cell, char separator) {
    // Quoted only when needed: with ';' the cell a;b becomes "a;b", and say "hi" becomes "say
    // ""hi""" with its quotes doubled.
    if (cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string TabSeparatedText(const TableCells& cells) {
    std::string text;
    for (const auto& row : cells) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += '\t';
            text += row[i];
        }
        text += "\r\n";
    }
    return text;
}

TableCells ParseTabSeparated(std::string_view text) {
    TableCells cells;
    std::size_t start = 0;
    // A final LF ends the loop without an extra row; each line gives at least one cell, so an
    // empty inner line becomes one empty cell.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        StripCr(line);
        std::vector<std::string> row;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            row.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        cells.push_back(std::move(row));
        start = end + 1;
    }
    DropTrailingBlankRows(cells);
    return cells;
}

char CsvSeparatorFor(char decimalSeparator) { return decimalSeparator == ',' ? ';' : ','; }

std::string CsvText(const TableCells& cells, char separator) {
    std::string text;
    for (const auto& row : cells) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += separator;
            text += CsvField(row[i], separator);
        }
        text += "\r\n";
    }
    return text;
}

ParsedCsv ParseCsv(std::string_view text, char separator) {
    ParsedCsv parsed;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;     // inside quotes
    bool wasQuoted = false;  // the field began with a quote
    // Counts every LF, those inside quotes too, so the unclosed-quote error names the line where
    // the quote opened.
    int line = 1;
    int quoteLine = 0;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        parsed.cells.push_back(std::move(row));
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; elsewhere, and after the closing quote,
        // it is kept as text, so a"b stays a"b.
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == '\n') {
            endRow();
            ++line;
        } else if (c != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            field += c;
        }
    }
    if (quoted) {
        parsed.error = "line " + std::to_string(quoteLine) + ": a quote is never closed";
        parsed.cells.clear();
        return parsed;
    }
    // A last line without a line end is still ended; wasQuoted ends a last field of just two
    // quotes.
    if (!field.empty() || !row.empty() || wasQuoted) endRow();
    DropTrailingBlankRows(parsed.cells);
    parsed.ok = true;
    return parsed;
}

std::string CsvFileBytes(const TableCells& cells, char decimalSeparator) {
    return Windows1252ToUtf8(CsvText(cells, CsvSeparatorFor(decimalSeparator)));
}

ParsedCsv ParseCsvFile(std::string_view bytes) {
    // A UTF-8 byte order mark is skipped before conversion.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::string text = Utf8ToWindows1252(bytes);
    // A spreadsheet of a decimal-comma region separates its fields by ';'.
    const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    const char separator = first.find(';') != std::string_view::npos    ? ';'
                           : first.find('\t') != std::string_view::npos ? '\t'
                                                                        : ',';
    return ParseCsv(text, separator);
}

}  // namespace tvx
