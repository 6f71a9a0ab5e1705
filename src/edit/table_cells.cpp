/*
 * Converts between the catalogue's three tables and rows of cell texts. LayoutOf fixes each kind's
 * identifier, row and column limits and name, and every other function reads those limits. Tables
 * are read out as trimmed texts; incoming cells, whether a pasted block or a whole file that may
 * start with a title row, pass the layout limits and the shared entry check before anything is
 * accepted, and a whole file must fill every cell. Checked rows are then stored back with their
 * row numbers and the header's row count.
 */
#include "edit/table_cells.h"

#include <algorithm>
#include <cctype>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"

namespace tvx {

namespace {

std::uint8_t CompartmentOf(TableKind kind, std::uint8_t compartment) {
    // The product list belongs to no compartment, so its lookups always use compartment 0.
    return kind == TableKind::kProducts ? 0 : compartment;
}

std::string Lower(std::string_view text) {
    std::string s(Trim(text));
    // The cast keeps 8-bit characters from reaching tolower as negative values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsTitleRow(TableKind kind, const std::vector<std::string>& row) {
    const std::vector<std::string> titles = ColumnTitles(kind);
    // Extra cells after the titles are allowed; case and surrounding blanks are ignored, so "
    // level (MM)" matches "Level (mm)".
    if (row.size() < titles.size()) return false;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (Lower(row[i]) != Lower(titles[i])) return false;
    }
    return true;
}

// Why a cell of the table cannot be taken at all: outside the table, or not carried.
std::optional<std::string> OutsideTable(const ElementHead& head, TableKind kind,
                                        std::uint8_t compartment, int row, int column) {
    const TableLayout& t = LayoutOf(kind);
    // Checked in the order rows, columns, element, so a cell outside both limits is reported by
    // its row.
    if (row < 1 || row > t.maxRows) {
        return "the table holds at most " + std::to_string(t.maxRows) + " rows";
    }
    if (column < 1 || column > t.columns) {
        return "the table has " + std::to_string(t.columns) + " columns";
    }
    const Element* e = head.Find(t.identifier, compartment, column, row);
    if (e == nullptr || !e->Present()) return std::string("the controller has no such table");
    return std::nullopt;
}

}  // namespace

const TableLayout& LayoutOf(TableKind kind) {
    static const TableLayout kLevel{id::kLevelTable, 200, 2, "level"};
    static const TableLayout kDrift{id::kThermalDrift, 12, 2, "drift"};
    static const TableLayout kProducts{id::kProductList, 20, 3, "products"};
    switch (kind) {
        case TableKind::kLevelVolume:
            return kLevel;
        case TableKind::kThermalDrift:
            return kDrift;
        case TableKind::kProducts:
            break;
    }
    // Any kind not matched above gets the product layout; limits: level 200 rows of 2 columns,
    // drift 12 of 2, products 20 of 3.
    return kProducts;
}

std::optional<TableKind> TableKindNamed(std::string_view name) {
    for (TableKind k : {TableKind::kLevelVolume, TableKind::kThermalDrift, TableKind::kProducts}) {
        // Names match exactly and case-sensitively: "level", "drift", "products".
        if (name == LayoutOf(k).name) return k;
    }
    return std::nullopt;
}

std::optional<TableKind> TableKindOf(std::uint8_t identifier) {
    for (TableKind k : {TableKind::kLevelVolume, TableKind::kThermalDrift, TableKind::kProducts}) {
        if (identifier == LayoutOf(k).identifier) return k;
    }
    return std::nullopt;
}

std::vector<std::string> ColumnTitles(TableKind kind) {
    switch (kind) {
        case TableKind::kLevelVolume:
            return {"Level (mm)", "Volume (L)"};
        case TableKind::kThermalDrift:
            return {
                "Temperature (\xB0"
                "C)",
                "Offset (mm)"};
        case TableKind::kProducts:
            break;
    }
    return {"Name", "Density (kg/L)", "Preselection Flag"};
}

TableCells TableRowsText(const ElementHead& head, TableKind kind, std::uint8_t compartment) {
    const TableLayout& t = LayoutOf(kind);
    const std::uint8_t c = CompartmentOf(kind, compartment);
    // No more than the layout's rows are read even if the catalogue counts more; a missing cell
    // element gives an empty text.
    const int count = std::min(head.RowCount(t.identifier, c), t.maxRows);
    TableCells rows;
    for (int r = 1; r <= count; ++r) {
        std::vector<std::string> row;
        for (int column = 1; column <= t.columns; ++column) {
            const Element* e = head.Find(t.identifier, c, column, r);
            row.push_back(e != nullptr ? Trim(DisplayText(*e)) : std::string());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string ProblemText(const CellProblem& p) {
    return "row " + std::to_string(p.row) + ", column " + std::to_string(p.column) + ": " + p.why;
}

CellPlacement PlaceCells(const ElementHead& head, TableKind kind, std::uint8_t compartment,
                         int firstRow, int firstColumn, const TableCells& cells) {
    const TableLayout& t = LayoutOf(kind);
    const std::uint8_t c = CompartmentOf(kind, compartment);
    CellPlacement placement;
    auto refuse = [&](int row, int column, std::string why) {
        // A refusal discards the cells placed so far, so a placement carries cells or a problem,
        // not both.
        placement.cells.clear();
        placement.problem = CellProblem{row, column, std::move(why)};
        return placement;
    };
    // Too many rows is said once, before any cell of them is looked at.
    const int lastRow = firstRow + static_cast<int>(cells.size()) - 1;
    // Example: 10 rows pasted from row 195 end at 204, past the level table's 200, so the problem
    // names row 201.
    if (!cells.empty() && lastRow > t.maxRows) {
        return refuse(t.maxRows + 1, firstColumn,
                      std::to_string(cells.size()) + " rows do not fit: the table holds at most " +
                          std::to_string(t.maxRows) + " rows");
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = firstRow + static_cast<int>(i);
        for (std::size_t j = 0; j < cells[i].size(); ++j) {
            const int column = firstColumn + static_cast<int>(j);
            const std::string text = Trim(cells[i][j]);
            if (const auto why = OutsideTable(head, kind, c, row, column)) {
                // Blanks a spreadsheet carries beyond the table's last column are no data.
                if (text.empty() && column > t.columns) continue;
                return refuse(row, column, *why);
            }
            if (!text.empty()) {
                // OutsideTable has just confirmed this element exists and is present.
                const EntryVerdict v = CheckEntry(*head.Find(t.identifier, c, column, row), text);
                if (!v.Accepted()) return refuse(row, column, v.message);
            }
            placement.cells.push_back(PlacedCell{row, column, text});
        }
    }
    return placement;
}

CheckedTable CheckWholeTable(const ElementHead& head, TableKind kind, std::uint8_t compartment,
                             const TableCells& cells) {
    const TableLayout& t = LayoutOf(kind);
    CheckedTable checked;
    const bool titled = !cells.empty() && IsTitleRow(kind, cells.front());
    // Problem rows count from the first data row, so with a title row, row 1 is the file's second
    // line.
    const TableCells data(cells.begin() + (titled ? 1 : 0), cells.end());
    // An empty file is far more likely the wrong file than a wish to clear the table.
    if (data.empty()) {
        checked.problem = CellProblem{1, 1, "no rows: the table would be emptied"};
        return checked;
    }
    const CellPlacement placed = PlaceCells(head, kind, compartment, 1, 1, data);
    if (placed.problem) {
        checked.problem = placed.problem;
        return checked;
    }
    // Every row gets all columns, so a short row leaves empty cells that the scan below reports.
    checked.rows.assign(data.size(), std::vector<std::string>(static_cast<std::size_t>(t.columns)));
    for (const PlacedCell& p : placed.cells) {
        checked.rows[static_cast<std::size_t>(p.row - 1)][static_cast<std::size_t>(p.column - 1)] =
            p.text;
    }
    for (std::size_t r = 0; r < checked.rows.size(); ++r) {
        for (std::size_t col = 0; col < checked.rows[r].size(); ++col) {
            if (!checked.rows[r][col].empty()) continue;
            checked.problem =
                CellProblem{static_cast<int>(r + 1), static_cast<int>(col + 1),
                            "empty: every row needs all " + std::to_string(t.columns) + " columns"};
            checked.rows.clear();
            return checked;
        }
    }
    return checked;
}

void StoreTableRows(ElementHead& head, TableKind kind, std::uint8_t compartment,
                    const TableCells& rows) {
    const TableLayout& t = LayoutOf(kind);
    const std::uint8_t c = CompartmentOf(kind, compartment);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i + 1);
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            if (Element* e = head.Find(t.identifier, c, static_cast<int>(j + 1), row)) {
                SetFromText(*e, rows[i][j]);
            }
        }
        // Column 0 takes the row number and the header (0, 0) the row count: storing 12 rows gives
        // a header of 12.
        if (Element* number = head.Find(t.identifier, c, 0, row)) StoreUnsigned(*number, row);
    }
    if (Element* header = head.Find(t.identifier, c, 0, 0)) {
        StoreUnsigned(*header, static_cast<std::int64_t>(rows.size()));
    }
}

}  // namespace tvx
