#include "ui/arrays/cell_check_delegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace tvx::ui {

CellCheckDelegate::CellCheckDelegate(QTableView& grid, CellCheck check, CellTell tell)
    : QStyledItemDelegate(&grid), grid_(grid), check_(std::move(check)), tell_(std::move(tell)) {
    grid_.setItemDelegate(this);
    grid_.installEventFilter(this);
}

void CellCheckDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
    const QString text = edit->text();
    if (text == model->data(index, Qt::EditRole).toString()) return;  // nothing was changed
    const CellVerdict verdict = check_(index.row() + 1, index.column() + 1, text);
    model->setData(index, verdict.accepted || verdict.conversion ? text : verdict.putBack,
                   Qt::EditRole);
    if (verdict.accepted) return;
    // The box waits until the editor has gone: a modal box inside the commit would take the
    // focus from the editor and commit it a second time.
    QTimer::singleShot(0, &grid_, [tell = tell_, verdict] { tell(verdict); });
}

bool CellCheckDelegate::eventFilter(QObject* object, QEvent* event) {
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (object == &grid_) {
        // Keys reach the grid itself only while no editor is open.
        if (enter) {
            RowDown();
            return true;
        }
        return false;
    }
    if (enter) {
        auto* editor = qobject_cast<QWidget*>(object);
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        RowDown();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CellCheckDelegate::RowDown() const {
    const QModelIndex current = grid_.currentIndex();
    if (!current.isValid() || current.row() + 1 >= grid_.model()->rowCount()) return;
    grid_.setCurrentIndex(grid_.model()->index(current.row() + 1, current.column()));
}

}  // namespace tvx::ui
