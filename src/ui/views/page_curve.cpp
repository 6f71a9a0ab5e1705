/*
 * Reads the two-column calibration grid as curve points and compares them with the catalogue's
 * copy of the same table. GridPoints stops at the first row with an empty cell and skips rows that
 * do not parse. ConfirmTableOrder runs CheckCurve on those points for the level and thermal-drift
 * tables and asks the user before an Apply. TakePageCurve gathers grid points, catalogue points,
 * edited rows and faults into a PageCurve. Rows and columns are counted from 1 here; CellText
 * shifts them to the model's 0-based indices.
 */
#include "ui/views/page_curve.h"

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "ui/arrays/array_table_model.h"
#include "ui/dialogs.h"

namespace tvx::ui {

namespace {

// Converted to Windows-1252 so the text can be compared with the catalogue's reading text and
// parsed as the catalogue's values are.
std::string CellText(const ArrayTableModel& grid, int row, int column) {
    return Utf8ToWindows1252(
        grid.data(grid.index(row - 1, column - 1), Qt::DisplayRole).toString().toStdString());
}

}  // namespace

std::vector<CurvePoint> GridPoints(const ArrayTableModel& grid) {
    std::vector<CurvePoint> points;
    for (int row = 1; row <= grid.rowCount(); ++row) {
        const std::string x = CellText(grid, row, 1);
        const std::string y = CellText(grid, row, 2);
        // An empty cell ends the table; rows after it are ignored even if filled.
        if (x.empty() || y.empty()) break;
        const auto px = ParseReal(x);
        const auto py = ParseReal(y);
        // Keeps the grid's row number with the point so faults can name the row.
        if (px && py) points.push_back({row, *px, *py});
    }
    return points;
}

bool ConfirmTableOrder(const ArrayTableModel& grid, Dialogs& dialogs, QWidget* parent) {
    // Other tables are applied without a check.
    if (grid.Table() != id::kLevelTable && grid.Table() != id::kThermalDrift) return true;
    const std::vector<CurveFault> faults = CheckCurve(CurveKindOf(grid.Table()), GridPoints(grid));
    if (faults.empty()) return true;
    return dialogs.Confirm(parent, QString::fromStdString(ApplyAnywayQuestion(faults)));
}

PageCurve TakePageCurve(const ElementHead& head, const ArrayTableModel* grid, std::uint8_t table,
                        std::uint8_t compartment) {
    PageCurve curve;
    curve.table = table;
    curve.compartment = compartment;
    curve.applied = CurvePointsOf(head, table, compartment);
    const bool onPage =
        grid != nullptr && grid->Table() == table && grid->Compartment() == compartment;
    if (!onPage) {
        // The grid shows some other table or compartment: page equals applied, and no row counts
        // as edited.
        curve.page = curve.applied;
    } else {
        curve.page = GridPoints(*grid);
        // Uses the same stopping rule as GridPoints, so edited rows lie within the rows an Apply
        // takes.
        for (int row = 1; row <= grid->rowCount(); ++row) {
            const std::string x = CellText(*grid, row, 1);
            const std::string y = CellText(*grid, row, 2);
            if (x.empty() || y.empty()) break;
            // Compares text, not numbers, so "1.0" against "1" counts as edited; a row that does
            // not parse can be edited yet missing from page.
            if (x != head.ReadingText(table, compartment, 1, row) ||
                y != head.ReadingText(table, compartment, 2, row)) {
                curve.editedRows.push_back(row);
            }
        }
    }
    curve.faults = CheckCurve(CurveKindOf(table), curve.page);
    return curve;
}

}  // namespace tvx::ui
