// The array editors: the compartment tables' grid `Array` with ApplyArray and Reset, the product
// list's grid `TvxArray` with PApply and PSort, the check of every cell edit, and the changes
// whose write failed, kept on screen until they are written.
#include "ui/arrays/array_editors.h"

#include <QPushButton>
#include <QTableView>
#include <set>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/entry_check.h"
#include "edit/table_apply.h"
#include "records/record_types.h"
#include "ui/application_title.h"
#include "ui/arrays/array_table_model.h"
#include "ui/arrays/cell_check_delegate.h"
#include "ui/arrays/grid_text_actions.h"
#include "ui/dialogs.h"
#include "ui/pages/page_area.h"
#include "ui/records/visit_recorder.h"
#include "ui/text.h"
#include "ui/value_source.h"
#include "ui/views/page_curve.h"

namespace tvx::ui {

namespace {

// Copies the 1-based model cells into wire-text rows, with model row r landing in rows[r-1]; a
// grid of 3 rows by 2 columns gives three GridRows of two cells each.
std::vector<GridRow> RowsOf(const ArrayTableModel& model) {
    std::vector<GridRow> rows(static_cast<std::size_t>(model.rowCount()));
    for (int r = 1; r <= model.rowCount(); ++r) {
        for (int c = 1; c <= model.columnCount(); ++c) {
            rows[static_cast<std::size_t>(r - 1)].push_back(ToWire(model.CellText(r, c)));
        }
    }
    return rows;
}

// Lays wire rows back into the model as display text. It sets only the cells whose text differs
// and leaves cells beyond the rows' sizes untouched.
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
                // Keyed by (row, column), while Find takes column before row; the element is null
                // when the head has none at that cell.
                cells[{r, c}] = {model.CellText(r, c).toStdString(),
                                 head.Find(model.Table(), model.Compartment(), c, r)};
            }
        }
    }
    return cells;
}

// Stops at the first changed cell and is false for an empty grid.
bool HasRedCells(const ArrayTableModel& model) {
    for (int r = 1; r <= model.rowCount(); ++r) {
        for (int c = 1; c <= model.columnCount(); ++c)
            if (model.Changed(r, c)) return true;
    }
    return false;
}

}  // namespace

// Each grid gets its own cell check: the array grid trims the value it puts back, the product grid
// does not. Both send their verdicts through TellCellVerdict.
ArrayEditors::ArrayEditors(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      pages_(setup.pages),
      values_(setup.values),
      guardWrite_(std::move(setup.guardWrite)),
      queueTogether_(std::move(setup.queueTogether)),
      resetCopyNote_(std::move(setup.resetCopyNote)),
      writing_(std::move(setup.writing)) {
    new CellCheckDelegate(
        pages_.ArrayGrid(),
        [this](int row, int column, const QString& text) {
            return CheckCell(pages_.ArrayModel(), row, column, text, true);
        },
        [this](const CellVerdict& v) { TellCellVerdict(v); });
    new CellCheckDelegate(
        pages_.ProductGrid(),
        [this](int row, int column, const QString& text) {
            return CheckCell(pages_.ProductModel(), row, column, text, false);
        },
        [this](const CellVerdict& v) { TellCellVerdict(v); });
    // Returns false when no controller values are loaded, so the text actions can tell that there
    // was nothing to act on.
    const GridTextActions::WithHead withHead = [this](const auto& f) {
        if (!values_.Have()) return false;
        values_.With([&](ElementHead& head) { f(head); });
        return true;
    };
    new GridTextActions(pages_.ArrayGrid(), pages_.ArrayModel(), dialogs_, withHead);
    new GridTextActions(pages_.ProductGrid(), pages_.ProductModel(), dialogs_, withHead);
    // Each time a grid is filled, the failed writes for its table are laid back over it, so they
    // stay visible until written.
    pages_.SetGridFilled([this](ArrayTableModel& model) { ShowUnconfirmed(model); });
}

// Returns the default verdict for a blank cell, for no loaded values, or when the cell has no
// element. Otherwise CheckEntry decides, and a rejection carries the element's current displayed
// value as the text to put back.
CellVerdict ArrayEditors::CheckCell(const ArrayTableModel& model, int row, int column,
                                    const QString& text, bool trimPutBack) {
    CellVerdict verdict;
    // An emptied cell ends the table there; the apply decides what that means.
    if (text.trimmed().isEmpty() || !values_.Have()) return verdict;
    values_.With([&](ElementHead& head) {
        const Element* e = head.Find(model.Table(), model.Compartment(), column, row);
        if (e == nullptr) return;
        const EntryVerdict entry = CheckEntry(*e, ToWire(text));
        if (entry.Accepted()) return;
        verdict.accepted = false;
        verdict.message = FromWire(entry.message);
        // Only a value that is not a number counts as a conversion failure, which TellCellVerdict
        // shows as an error rather than a warning.
        verdict.conversion = entry.outcome == EntryVerdict::Outcome::kNotANumber;
        const std::string shown = DisplayText(*e);
        verdict.putBack = FromWire(trimPutBack ? Trim(shown) : shown);
    });
    return verdict;
}

void ArrayEditors::TellCellVerdict(const CellVerdict& verdict) {
    // Conversion failures get the error box with the application title; every other rejection is
    // shown as a warning.
    if (verdict.conversion) {
        dialogs_.Message(&window_, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         verdict.message);
    } else {
        dialogs_.Warning(&window_, verdict.message);
    }
}

void ArrayEditors::ApplyArray() {
    if (!values_.Have()) return;
    ArrayTableModel& model = pages_.ArrayModel();
    // A row out of order is almost always a typing error: asked about before anything is kept.
    if (!ConfirmTableOrder(model, dialogs_, &window_) || !guardWrite_()) return;
    const std::uint8_t table = model.Table();
    const std::uint8_t compartment = model.Compartment();
    // The table to write, as the grid holds it, before anything is set or queued.
    std::vector<GridRow> rows = RowsOf(model);
    writing_(records::kind::kArray, VisitRecorder::TableName(table, compartment));
    UnconfirmedWrites::Cells changed;
    ApplyOutcome outcome = values_.With([&](ElementHead& head) {
        // The red cells must be collected before TakeElementTexts refreshes the model from the
        // elements.
        changed = ChangedCells(model, head);
        ApplyOutcome o = CompartmentTableApply(head, table, compartment, rows);
        if (!o.problem) model.TakeElementTexts(head);
        return o;
    });
    ApplyTableOutcome(model, pages_.ArrayGrid(), rows, std::move(changed), std::move(outcome));
}

// Returns true only when the tasks were queued, which lets Sort stop when the apply fails. Unlike
// ApplyArray, it asks no order question.
bool ArrayEditors::ApplyProductList() {
    if (!values_.Have() || !guardWrite_()) return false;
    ArrayTableModel& model = pages_.ProductModel();
    std::vector<GridRow> rows = RowsOf(model);
    writing_(records::kind::kProductList, "");
    UnconfirmedWrites::Cells changed;
    ApplyOutcome outcome = values_.With([&](ElementHead& head) {
        changed = ChangedCells(model, head);
        ApplyOutcome o = ProductListApply(head, model.Count(), rows);
        if (!o.problem) model.TakeElementTexts(head);
        return o;
    });
    return ApplyTableOutcome(model, pages_.ProductGrid(), rows, std::move(changed),
                             std::move(outcome));
}

bool ArrayEditors::ApplyTableOutcome(ArrayTableModel& model, QTableView& grid,
                                     const std::vector<GridRow>& rows,
                                     UnconfirmedWrites::Cells changed, ApplyOutcome outcome) {
    if (outcome.problem) {
        const ApplyProblem& p = *outcome.problem;
        // The column is clamped to at least 1: a problem at row 3, column 0 selects index (2, 0),
        // the first cell of that row.
        grid.setCurrentIndex(model.index(p.row - 1, std::max(p.column, 1) - 1));
        TellCellVerdict({false, QString(), FromWire(p.message), p.conversion});
        return false;
    }
    // Reached only when the apply succeeded: the typed rows go back over the texts taken from the
    // elements, changing only the cells that differ.
    PutBack(model, rows);
    std::vector<std::shared_ptr<const WriteReceipt>> receipts;
    // Only tasks that TrackWrite returns a receipt for are followed for confirmation.
    for (Task& task : outcome.tasks)
        if (auto receipt = TrackWrite(task)) receipts.push_back(std::move(receipt));
    // queueTogether_ returns false when the queue refuses the tasks.
    if (queueTogether_(std::move(outcome.tasks))) {
        unconfirmed_.Started(model.Table(), model.Compartment(), std::move(changed),
                             std::move(receipts));
        return true;
    }
    // The elements hold the new values already: when the tasks find no room, the changes stay
    // marked as not written.
    unconfirmed_.Refused(model.Table(), model.Compartment(), std::move(changed));
    WriteFailed();
    return false;
}

void ArrayEditors::Reset() {
    if (!values_.Have()) return;
    const ArrayTableModel& model = pages_.ArrayModel();
    // The reset empties the table at once, with nothing pending to cancel: asked first.
    if (!dialogs_.Confirm(&window_, ResetQuestion(model)) || !guardWrite_()) return;
    const std::uint8_t table = model.Table();
    const std::uint8_t compartment = model.Compartment();
    // Any failed marks for this table are dropped, since the reset empties it anyway; the queue
    // result is not checked here.
    unconfirmed_.Forget(table, compartment);
    writing_(records::kind::kReset, VisitRecorder::TableName(table, compartment));
    queueTogether_(values_.With(
        [&](ElementHead& head) { return CompartmentTableResetTasks(head, table, compartment); }));
}

QString ArrayEditors::ResetQuestion(const ArrayTableModel& model) const {
    // The level table is named as such, and any other id is called the thermal drift table.
    const QString table = model.Table() == id::kLevelTable ? QStringLiteral("level-volume table")
                                                           : QStringLiteral("thermal drift table");
    QString text = QStringLiteral("Erase the %1 of compartment %2 in the %3? %4 rows.")
                       .arg(table)
                       .arg(model.Compartment() - '0')
                       .arg(values_.About().name)
                       .arg(model.Count());
    return text + resetCopyNote_();
}

void ArrayEditors::Sort() {
    if (!values_.Have()) return;
    // The sort reads the list back into the grid: a typed row not yet applied would be thrown
    // away without a word.
    if (HasRedCells(pages_.ProductModel())) {
        // Yes applies first and stops the sort if that apply fails, No sorts and discards the
        // typed rows, and Cancel stops.
        switch (dialogs_.AskYesNoCancel(
            &window_, QStringLiteral("Confirmation"),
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
    if (!guardWrite_()) return;
    // The compartment comes from the page rather than from the product model.
    const std::uint8_t compartment = pages_.CurrentCompartment();
    writing_(records::kind::kSort, "");
    queueTogether_(values_.With(
        [compartment](ElementHead& head) { return ProductSortTasks(head, compartment); }));
}

void ArrayEditors::ShowUnconfirmed(ArrayTableModel& model) {
    const UnconfirmedWrites::Cells* cells =
        unconfirmed_.FailedCells(model.Table(), model.Compartment());
    // Nothing to do when this table and compartment have no failed writes; otherwise each failed
    // cell gets its text back and is marked.
    if (cells == nullptr) return;
    std::set<std::pair<int, int>> marked;
    for (const auto& [cell, text] : *cells) {
        model.SetCellText(cell.first, cell.second, QString::fromStdString(text.text));
        marked.insert(cell);
    }
    model.MarkUnconfirmed(marked);
}

void ArrayEditors::TransferDone() { unconfirmed_.Settle(); }

// Settles the record first, then repaints both grids, so each shows whatever failed cells it
// belongs to.
void ArrayEditors::WriteFailed() {
    unconfirmed_.Settle();
    ShowUnconfirmed(pages_.ArrayModel());
    ShowUnconfirmed(pages_.ProductModel());
}

void ArrayEditors::PutControllerChangesAside() {
    // The pending record is moved aside and a fresh one started, so changes made meanwhile are
    // tracked apart.
    controllerAside_ = std::move(unconfirmed_);
    unconfirmed_ = UnconfirmedWrites();
}

void ArrayEditors::BringControllerChangesBack() {
    // Replaces whatever was gathered since PutControllerChangesAside, then empties the aside slot
    // so a second call restores nothing stale.
    unconfirmed_ = std::move(controllerAside_);
    controllerAside_ = UnconfirmedWrites();
}

}  // namespace tvx::ui
