#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "edit/table_cells.h"

class QAction;
class QTableView;

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

class ArrayTableModel;
class Dialogs;

// A grid's ranges as text, to and from a spreadsheet: Copy and Paste of the selected cells as
// tab-separated text (Ctrl+C, Ctrl+V and the grid's context menu), and the whole table as a CSV
// file. What comes in passes the check a typed cell passes and lands as pending changes, red
// until applied; one cell that cannot be taken is named and nothing of the text is taken.
class GridTextActions : public QObject {
  public:
    // Runs the function with the values the grid shows (under the catalogue lock); false when
    // there are none.
    using WithHead = std::function<bool(const std::function<void(const ElementHead&)>&)>;

    GridTextActions(QTableView& grid, ArrayTableModel& model, Dialogs& dialogs, WithHead withHead);

    // The selected range's cells on the clipboard.
    void Copy();
    // The clipboard's range with its top left at the current cell; whether it was taken.
    bool Paste();
    bool PasteText(const QString& text);
    // The table's rows in use, as the grid shows them, to a CSV file the user chooses.
    void ExportCsv();
    // A CSV file's rows as the table's whole contents: rows beyond them are cleared.
    bool ImportCsv();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    std::optional<TableKind> Kind() const;
    // Puts the placed cells into the grid and selects them.
    void Take(const CellPlacement& placement);
    void Refuse(const CellProblem& problem, const QString& what);

    QTableView& grid_;
    ArrayTableModel& model_;
    Dialogs& dialogs_;
    WithHead withHead_;
};

}  // namespace tvx::ui
