#pragma once

#include <cstdint>
#include <vector>

#include "data/curve_check.h"

class QAbstractItemModel;
class QWidget;

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

class ArrayTableModel;
class Dialogs;

// One calibration table of a compartment as the page has it: the values in the grid, edits not
// yet applied included, beside the values the controller last gave.
struct PageCurve {
    std::uint8_t table = 0;
    std::uint8_t compartment = 0;
    std::vector<CurvePoint> page;     // what an Apply would write
    std::vector<CurvePoint> applied;  // what the catalogue holds
    std::vector<int> editedRows;      // rows whose cells differ from the catalogue
    std::vector<CurveFault> faults;   // of the page's values
};

// The grid's rows as an Apply takes them: up to the first row with an empty cell; a row with a
// cell that is not a number is left out.
std::vector<CurvePoint> GridPoints(const ArrayTableModel& grid);

// Before an Apply writes the calibration table the grid shows: when a row is out of order, asks
// "Row 12's volume is below row 11's: apply anyway?" (caption "Confirmation"). False when the
// user says No: nothing is to be set or written.
bool ConfirmTableOrder(const ArrayTableModel& grid, Dialogs& dialogs, QWidget* parent);

// The table from the catalogue, and from the grid when the grid shows this table of this
// compartment: its rows up to the first with an empty cell, as an Apply takes them (a cell that
// is not a number leaves its row out). The caller holds the catalogue lock.
PageCurve TakePageCurve(const ElementHead& head, const ArrayTableModel* grid, std::uint8_t table,
                        std::uint8_t compartment);

}  // namespace tvx::ui
