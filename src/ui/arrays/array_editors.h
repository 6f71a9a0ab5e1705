#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/table_apply.h"
#include "link/task_list.h"
#include "ui/arrays/unconfirmed_writes.h"

class QTableView;
class QWidget;

namespace tvx::ui {

class ArrayTableModel;
class Dialogs;
class PageArea;
class ValueSource;
struct CellVerdict;

// The array editors: the compartment tables' grid `Array` with ApplyArray and Reset, the product
// list's grid `TvxArray` with PApply and PSort, the check of every cell edit, and the changes
// whose write failed, kept on screen, red, until they are written.
class ArrayEditors {
  public:
    struct Setup {
        QWidget& window;  // the questions' parent
        Dialogs& dialogs;
        PageArea& pages;  // holds the grids and their models
        ValueSource& values;
        // The as-found copy kept before the write; false when the write must not happen.
        std::function<bool()> guardWrite;
        // Queues the tasks of one click together; false (and the user told) when they did not
        // fit.
        std::function<bool(std::vector<Task>)> queueTogether;
        // What a reset's question adds about the as-found copy (nothing for a file); where the
        // table is erased is the values' own name.
        std::function<QString()> resetCopyNote;
        // A write of the kind named (the vehicle record's) is about to set its values: the
        // record keeps what they replace.
        std::function<void(std::string_view kind, std::string subject)> writing;
    };
    explicit ArrayEditors(Setup setup);

    void ApplyArray();
    void Reset();
    // "Erase the level-volume table of compartment 1 in the controller? 23 rows. ..."
    QString ResetQuestion(const ArrayTableModel& model) const;
    // The product grid's changes applied; false when nothing was queued (a bad cell, no room,
    // not connected: the technician was told).
    bool ApplyProductList();
    void Sort();

    // A transfer ended well: the writes it carried are settled.
    void TransferDone();
    // A write failed: what the values source did not take comes back, red, in the grids.
    void WriteFailed();
    // A file is shown in place of the controller: the controller's changes not yet written are
    // kept aside, and come back when the file is closed.
    void PutControllerChangesAside();
    void BringControllerChangesBack();

  private:
    CellVerdict CheckCell(const ArrayTableModel& model, int row, int column, const QString& text,
                          bool trimPutBack);
    void TellCellVerdict(const CellVerdict& verdict);
    bool ApplyTableOutcome(ArrayTableModel& model, QTableView& grid,
                           const std::vector<GridRow>& rows, UnconfirmedWrites::Cells changed,
                           ApplyOutcome outcome);
    // Puts the failed changes of the grid's table back after a fill, marked.
    void ShowUnconfirmed(ArrayTableModel& model);

    QWidget& window_;
    Dialogs& dialogs_;
    PageArea& pages_;
    ValueSource& values_;
    std::function<bool()> guardWrite_;
    std::function<bool(std::vector<Task>)> queueTogether_;
    std::function<QString()> resetCopyNote_;
    std::function<void(std::string_view, std::string)> writing_;
    UnconfirmedWrites unconfirmed_;
    UnconfirmedWrites controllerAside_;  // the controller's changes while a file is shown
};

}  // namespace tvx::ui
