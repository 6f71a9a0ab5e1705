// The array editors: the compartment tables' grid `Array` with ApplyArray and Reset, the product
// list's grid `TvxArray` with PApply and PSort, the check of every cell edit, and the changes
// whose write failed, kept on screen until they are written.
#include <QPushButton>
#include <QTableView>
#include <set>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"
#include "edit/table_apply.h"
#include "ui/application_title.h"
#include "ui/arrays/array_table_model.h"
#include "ui/arrays/cell_check_delegate.h"
#include "ui/arrays/grid_text_actions.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/pages/page_area.h"
#include "ui/text.h"
#include "ui/views/page_curve.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

namespace {

std::vector<GridRow> RowsOf(const ArrayTableModel& model) {
    std::vector<GridRow> rows(static_cast<std::size_t>(model.rowCount()));
    for (int r = 1; r <= model.rowCount(); ++r) {
        for (int c = 1; c <= model.columnCount(); ++c) {
            rows[static_cast<std::size_t>(r - 1)].push_back(ToWire(model.CellText(r, c)));
        }
    }
    return rows;
}

void PutBack(ArrayTableModel& model, const std::vector<GridRow>& rows) {
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const GridRow& cells = rows[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
            const QString text = FromWire(cells[static_cast<std::size_t>(c - 1)]);
            if (model.CellText(r, c) != text) model.SetCellText(r, c, text);
        }
    }
}

// The cells painted red: the changes an apply is about to write, each with its element.
UnconfirmedWrites::Cells ChangedCells(const ArrayTableModel& model, const ElementHead& head) {
    UnconfirmedWrites::Cells cells;
    for (int r = 1; r <= model.rowCount(); ++r) {
        for (int c = 1; c <= model.columnCount(); ++c) {
            if (model.Changed(r, c)) {
                cells[{r, c}] = {model.CellText(r, c).toStdString(),
                                 head.Find(model.Table(), model.Compartment(), c, r)};
            }
        }
    }
    return cells;
}

bool HasRedCells(const ArrayTableModel& model) {
    for (int r = 1; r <= model.rowCount(); ++r) {
        for (int c = 1; c <= model.columnCount(); ++c)
            if (model.Changed(r, c)) return true;
    }
    return false;
}

}  // namespace

void TForm1::ConnectArrayEditors() {
    new CellCheckDelegate(
        pages_->ArrayGrid(),
        [this](int row, int column, const QString& text) {
            return CheckCell(pages_->ArrayModel(), row, column, text, true);
        },
        [this](const CellVerdict& v) { TellCellVerdict(v); });
    new CellCheckDelegate(
        pages_->ProductGrid(),
        [this](int row, int column, const QString& text) {
            return CheckCell(pages_->ProductModel(), row, column, text, false);
        },
        [this](const CellVerdict& v) { TellCellVerdict(v); });
    const GridTextActions::WithHead withHead = [this](const auto& f) {
        if (!HaveValues()) return false;
        WithValues([&](ElementHead& head) { f(head); });
        return true;
    };
    new GridTextActions(pages_->ArrayGrid(), pages_->ArrayModel(), dialogs_, withHead);
    new GridTextActions(pages_->ProductGrid(), pages_->ProductModel(), dialogs_, withHead);
    auto button = [this](const char* name) {
        return client_->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    connect(button("ApplyArray"), &QPushButton::clicked, this, &TForm1::ApplyArrayClick);
    connect(button("Reset"), &QPushButton::clicked, this, &TForm1::ResetClick);
    connect(button("PApply"), &QPushButton::clicked, this, &TForm1::PApplyClick);
    connect(button("PSort"), &QPushButton::clicked, this, &TForm1::PSortClick);
    pages_->SetGridFilled([this](ArrayTableModel& model) { ShowUnconfirmed(model); });
}

CellVerdict TForm1::CheckCell(const ArrayTableModel& model, int row, int column,
                              const QString& text, bool trimPutBack) {
    CellVerdict verdict;
    // An emptied cell ends the table there; the apply decides what that means.
    if (text.trimmed().isEmpty() || !HaveValues()) return verdict;
    WithValues([&](ElementHead& head) {
        const Element* e = head.Find(model.Table(), model.Compartment(), column, row);
        if (e == nullptr) return;
        const EntryVerdict entry = CheckEntry(*e, ToWire(text));
        if (entry.Accepted()) return;
        verdict.accepted = false;
        verdict.message = FromWire(entry.message);
        verdict.conversion = entry.outcome == EntryVerdict::Outcome::kNotANumber;
        const std::string shown = DisplayText(*e);
        verdict.putBack = FromWire(trimPutBack ? Trim(shown) : shown);
    });
    return verdict;
}

void TForm1::TellCellVerdict(const CellVerdict& verdict) {
    if (verdict.conversion) {
        dialogs_.Message(this, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         verdict.message);
    } else {
        dialogs_.Warning(this, verdict.message);
    }
}

void TForm1::ApplyArrayClick() {
    if (!HaveValues()) return;
    ArrayTableModel& model = pages_->ArrayModel();
    // A row out of order is almost always a typing error: asked about before anything is kept.
    if (!ConfirmTableOrder(model, dialogs_, this) || !GuardWrite()) return;
    const std::uint8_t table = model.Table();
    const std::uint8_t compartment = model.Compartment();
    // The table to write, as the grid holds it, before anything is set or queued.
    std::vector<GridRow> rows = RowsOf(model);
    UnconfirmedWrites::Cells changed;
    ApplyOutcome outcome = WithValues([&](ElementHead& head) {
        changed = ChangedCells(model, head);
        ApplyOutcome o = CompartmentTableApply(head, table, compartment, rows);
        if (!o.problem) model.TakeElementTexts(head);
        return o;
    });
    ApplyTableOutcome(model, pages_->ArrayGrid(), rows, std::move(changed), std::move(outcome));
}

void TForm1::PApplyClick() { ApplyProductList(); }

bool TForm1::ApplyProductList() {
    if (!HaveValues() || !GuardWrite()) return false;
    ArrayTableModel& model = pages_->ProductModel();
    std::vector<GridRow> rows = RowsOf(model);
    UnconfirmedWrites::Cells changed;
    ApplyOutcome outcome = WithValues([&](ElementHead& head) {
        changed = ChangedCells(model, head);
        ApplyOutcome o = ProductListApply(head, model.Count(), rows);
        if (!o.problem) model.TakeElementTexts(head);
        return o;
    });
    return ApplyTableOutcome(model, pages_->ProductGrid(), rows, std::move(changed),
                             std::move(outcome));
}

bool TForm1::ApplyTableOutcome(ArrayTableModel& model, QTableView& grid,
                               const std::vector<GridRow>& rows, UnconfirmedWrites::Cells changed,
                               ApplyOutcome outcome) {
    if (outcome.problem) {
        const ApplyProblem& p = *outcome.problem;
        grid.setCurrentIndex(model.index(p.row - 1, std::max(p.column, 1) - 1));
        TellCellVerdict({false, QString(), FromWire(p.message), p.conversion});
        return false;
    }
    PutBack(model, rows);
    std::vector<std::shared_ptr<const WriteReceipt>> receipts;
    for (Task& task : outcome.tasks)
        if (auto receipt = TrackWrite(task)) receipts.push_back(std::move(receipt));
    if (QueueTogether(std::move(outcome.tasks))) {
        unconfirmedCells_.Started(model.Table(), model.Compartment(), std::move(changed),
                                  std::move(receipts));
        return true;
    }
    // The elements hold the new values already: when the tasks find no room, the changes stay
    // marked as not written.
    unconfirmedCells_.Refused(model.Table(), model.Compartment(), std::move(changed));
    ArraysWriteFailed();
    return false;
}

void TForm1::ResetClick() {
    if (!HaveValues()) return;
    const ArrayTableModel& model = pages_->ArrayModel();
    // The reset empties the table at once, with nothing pending to cancel: asked first.
    if (!dialogs_.Confirm(this, ResetQuestion(model)) || !GuardWrite()) return;
    const std::uint8_t table = model.Table();
    const std::uint8_t compartment = model.Compartment();
    unconfirmedCells_.Forget(table, compartment);
    QueueTogether(WithValues(
        [&](ElementHead& head) { return CompartmentTableResetTasks(head, table, compartment); }));
}

QString TForm1::ResetQuestion(const ArrayTableModel& model) const {
    const QString table = model.Table() == id::kLevelTable ? QStringLiteral("level-volume table")
                                                           : QStringLiteral("thermal drift table");
    QString text = QStringLiteral("Erase the %1 of compartment %2 in the %3? %4 rows.")
                       .arg(table)
                       .arg(model.Compartment() - '0')
                       .arg(CurrentFile() ? QStringLiteral("file") : QStringLiteral("controller"))
                       .arg(model.Count());
    if (CurrentFile()) return text;
    return text + (guard_->HasCopy() ? QStringLiteral(" The as-found copy holds them.")
                                     : QStringLiteral(" No as-found copy holds them."));
}

void TForm1::PSortClick() {
    if (!HaveValues()) return;
    // The sort reads the list back into the grid: a typed row not yet applied would be thrown
    // away without a word.
    if (HasRedCells(pages_->ProductModel())) {
        switch (dialogs_.AskYesNoCancel(
            this, QStringLiteral("Confirmation"),
            QStringLiteral("The product list has changes that are not applied yet. Sorting "
                           "reads the list back from the Sondrelix and would discard them.\n\n"
                           "Apply them before sorting? (No discards them.)"))) {
            case Dialogs::Reply::kYes:
                if (!ApplyProductList()) return;
                break;
            case Dialogs::Reply::kNo:
                break;
            case Dialogs::Reply::kCancel:
                return;
        }
    }
    if (!GuardWrite()) return;
    const std::uint8_t compartment = pages_->CurrentCompartment();
    QueueTogether(WithValues(
        [compartment](ElementHead& head) { return ProductSortTasks(head, compartment); }));
}

bool TForm1::QueueTogether(std::vector<Task> tasks) {
    const QueueResult queued = QueueWrites(std::move(tasks));
    if (queued.Queued()) return true;
    TellNotQueued(queued, QStringLiteral("Not connected: nothing was sent to the Sondrelix."),
                  QStringLiteral("The Sondrelix is still busy with earlier work: nothing was "
                                 "sent. Try again in a moment."));
    return false;
}

void TForm1::ShowUnconfirmed(ArrayTableModel& model) {
    const UnconfirmedWrites::Cells* cells =
        unconfirmedCells_.FailedCells(model.Table(), model.Compartment());
    if (cells == nullptr) return;
    std::set<std::pair<int, int>> marked;
    for (const auto& [cell, text] : *cells) {
        model.SetCellText(cell.first, cell.second, QString::fromStdString(text.text));
        marked.insert(cell);
    }
    model.MarkUnconfirmed(marked);
}

void TForm1::ArraysTransferDone() { unconfirmedCells_.Settle(); }

void TForm1::ArraysWriteFailed() {
    unconfirmedCells_.Settle();
    ShowUnconfirmed(pages_->ArrayModel());
    ShowUnconfirmed(pages_->ProductModel());
}

}  // namespace tvx::ui
