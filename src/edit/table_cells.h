#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/element_head.h"
#include "file/table_text.h"

namespace tvx {

// The three tables a technician keeps in a spreadsheet as well: per compartment the level to
// volume table and the thermal drift table, and the system's product list. Their cells are
// numbered as the grids number them: rows from 1, columns from 1 (column 0 is the row number,
// which is never given as a cell).
enum class TableKind { kLevelVolume, kThermalDrift, kProducts };

struct TableLayout {
    std::uint8_t identifier;
    int maxRows;
    int columns;
    const char* name;  // as the command line names it: "level", "drift", "products"
};
const TableLayout& LayoutOf(TableKind kind);
std::optional<TableKind> TableKindNamed(std::string_view name);
// The table whose cells carry the identifier; nothing for any other element.
std::optional<TableKind> TableKindOf(std::uint8_t identifier);
// The table's column titles as the grids show them (8-bit text).
std::vector<std::string> ColumnTitles(TableKind kind);

// The rows in use of a table as the grid shows them, blanks at the ends removed. The product
// list's compartment is 0 whatever is given. The caller holds the catalogue lock.
TableCells TableRowsText(const ElementHead& head, TableKind kind, std::uint8_t compartment);

// A cell that cannot be taken, and why.
struct CellProblem {
    int row = 0;
    int column = 0;
    std::string why;
};
// "row 3, column 2: '12x' is not a number"
std::string ProblemText(const CellProblem& problem);

struct PlacedCell {
    int row = 0;
    int column = 0;
    std::string text;  // as given, blanks at the ends removed; empty clears the cell
};
struct CellPlacement {
    std::vector<PlacedCell> cells;       // empty when there is a problem
    std::optional<CellProblem> problem;  // the first cell that cannot be taken
};
// Cells pasted with their top left at (firstRow, firstColumn): each must land in the table and
// pass the check a typed cell passes. One bad cell and nothing is placed, so a paste never
// leaves half a range behind. The caller holds the catalogue lock.
CellPlacement PlaceCells(const ElementHead& head, TableKind kind, std::uint8_t compartment,
                         int firstRow, int firstColumn, const TableCells& cells);

struct CheckedTable {
    TableCells rows;  // complete rows, checked; empty when there is a problem
    std::optional<CellProblem> problem;
};
// A whole table as a CSV file or a spreadsheet gives it: a first row of column titles is
// skipped; every row must have every column, as the controller's table has no gaps; a table
// without a row is refused (the wrong file, far more likely than a wish to empty the table).
CheckedTable CheckWholeTable(const ElementHead& head, TableKind kind, std::uint8_t compartment,
                             const TableCells& cells);

// Stores checked rows as the table's whole contents (rows 1 to n, and n in its header): what a
// controller holds after its table was cleared and these rows written. The caller holds the
// catalogue lock.
void StoreTableRows(ElementHead& head, TableKind kind, std::uint8_t compartment,
                    const TableCells& rows);

}  // namespace tvx
