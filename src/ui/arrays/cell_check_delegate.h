#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace tvx::ui {

// What the window says about a cell's new text.
struct CellVerdict {
    bool accepted = true;
    QString putBack;          // refused: the text that goes back into the cell
    QString message;          // refused or not a number: what the user is told
    bool conversion = false;  // not a number: the cell stays as typed, an error box tells why
};

// Row and column in the table's numbering (from 1), and the text the user typed.
using CellCheck = std::function<CellVerdict(int row, int column, const QString& text)>;
// Shows the verdict's message; called once the edit has ended, never inside it.
using CellTell = std::function<void(const CellVerdict& verdict)>;

// The in-place editor of an array grid: every edit is checked against its element when it ends
// (Tab, Enter, or leaving the cell), and a refused text is put back with a warning. Enter also
// moves one row down unless on the last row.
class CellCheckDelegate : public QStyledItemDelegate {
  public:
    CellCheckDelegate(QTableView& grid, CellCheck check, CellTell tell);

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void RowDown() const;

    QTableView& grid_;
    CellCheck check_;
    CellTell tell_;
};

}  // namespace tvx::ui
