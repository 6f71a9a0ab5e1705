/*
 * Moves an array grid's cells to and from text: copy to the clipboard as tab-separated text, paste
 * from it, and export to or import from a CSV file. The actions are put on the grid's context
 * menu, and an event filter catches the copy and paste keys. Text coming in is checked against the
 * catalogue through `withHead_` before anything lands. Cells that pass are written into the model
 * by `Take`, where they show red until applied. The table's kind comes from the model's table
 * identifier, and with no kind the paste, export and import do nothing.
 */
#include "ui/arrays/grid_text_actions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>

#include "data/value_codec.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/file_save.h"
#include "file/table_text.h"
#include "ui/application_title.h"
#include "ui/arrays/array_table_model.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

const QStringList kCsvFilter{QStringLiteral("CSV file (*.csv)")};

// Matched against the platform's standard key sequences, not fixed keys.
bool IsCopy(QKeyEvent* key) { return key->matches(QKeySequence::Copy); }
bool IsPaste(QKeyEvent* key) { return key->matches(QKeySequence::Paste); }

}  // namespace

GridTextActions::GridTextActions(QTableView& grid, ArrayTableModel& model, Dialogs& dialogs,
                                 WithHead withHead)
    : QObject(&grid),
      grid_(grid),
      model_(model),
      dialogs_(dialogs),
      withHead_(std::move(withHead)) {
    // Each action belongs to the grid and is added to the grid's action list, which
    // `ActionsContextMenu` below turns into the right-click menu.
    auto add = [this](const QString& text, QKeySequence::StandardKey key, auto slot) {
        auto* action = new QAction(text, &grid_);
        if (key != QKeySequence::UnknownKey) {
            // Shown in the menu; the keys themselves are taken by the event filter, so that the
            // view's own copy of one cell never runs instead.
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        connect(action, &QAction::triggered, this, slot);
        grid_.addAction(action);
        return action;
    };
    add(QStringLiteral("Copy"), QKeySequence::Copy, [this] { Copy(); });
    add(QStringLiteral("Paste"), QKeySequence::Paste, [this] { Paste(); });
    // Separates the clipboard actions from the file actions in the menu.
    auto* separator = new QAction(&grid_);
    separator->setSeparator(true);
    grid_.addAction(separator);
    add(QStringLiteral("Export to CSV file..."), QKeySequence::UnknownKey, [this] { ExportCsv(); });
    add(QStringLiteral("Import from CSV file..."), QKeySequence::UnknownKey,
        [this] { ImportCsv(); });
    grid_.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid_.installEventFilter(this);
}

bool GridTextActions::eventFilter(QObject* object, QEvent* event) {
    if (object != &grid_) return false;
    // Accepting the override stops the key from acting as a shortcut, so it comes back as a
    // KeyPress to this filter.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsCopy(key) || IsPaste(key)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsCopy(key)) {
            Copy();
            return true;
        }
        if (IsPaste(key)) {
            Paste();
            return true;
        }
    }
    return false;
}

std::optional<TableKind> GridTextActions::Kind() const { return TableKindOf(model_.Table()); }

void GridTextActions::Copy() {
    const QModelIndexList selected = grid_.selectionModel() != nullptr
                                         ? grid_.selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    QModelIndexList cells = selected;
    // With nothing selected, the current cell alone is copied.
    if (cells.isEmpty() && grid_.currentIndex().isValid()) cells.push_back(grid_.currentIndex());
    if (cells.isEmpty()) return;
    // The copy is the rectangle that bounds the selection. Cells (0,0) and (2,1) give 3 rows of 2
    // cells, with unselected cells inside the rectangle included.
    int top = cells.front().row(), bottom = top, left = cells.front().column(), right = left;
    for (const QModelIndex& i : cells) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    TableCells range;
    for (int r = top; r <= bottom; ++r) {
        std::vector<std::string> row;
        // `CellText` numbers from 1, the view's indexes from 0.
        for (int c = left; c <= right; ++c) row.push_back(ToWire(model_.CellText(r + 1, c + 1)));
        range.push_back(std::move(row));
    }
    QGuiApplication::clipboard()->setText(FromWire(TabSeparatedText(range)));
}

bool GridTextActions::Paste() { return PasteText(QGuiApplication::clipboard()->text()); }

bool GridTextActions::PasteText(const QString& text) {
    const std::optional<TableKind> kind = Kind();
    const TableCells cells = ParseTabSeparated(ToWire(text));
    // Unreadable or empty clipboard text, or a table without a kind, pastes nothing and tells
    // nothing.
    if (!kind || cells.empty()) return false;
    // The top left of the selection, as a spreadsheet pastes; the current cell without one.
    QModelIndex at = grid_.currentIndex();
    // The lowest row wins, then the leftmost column within it: between (3,1) and (2,4) the paste
    // starts at (2,4).
    if (grid_.selectionModel() != nullptr) {
        for (const QModelIndex& i : grid_.selectionModel()->selectedIndexes()) {
            if (!at.isValid() || i.row() < at.row() ||
                (i.row() == at.row() && i.column() < at.column()))
                at = i;
        }
    }
    // With no current cell and no selection, the paste starts at the top left.
    if (!at.isValid()) at = model_.index(0, 0);
    CellPlacement placed;
    // `withHead_` is false when no values are shown; then nothing is pasted.
    const bool haveValues = withHead_([&](const ElementHead& head) {
        placed =
            PlaceCells(head, *kind, model_.Compartment(), at.row() + 1, at.column() + 1, cells);
    });
    if (!haveValues) return false;
    // One cell that cannot be placed stops the whole paste.
    if (placed.problem) {
        Refuse(*placed.problem, QStringLiteral("Nothing was pasted."));
        return false;
    }
    Take(placed);
    return true;
}

void GridTextActions::Take(const CellPlacement& placement) {
    // An empty placement leaves the selection and current cell as they were.
    if (placement.cells.empty()) return;
    QItemSelection range;
    for (const PlacedCell& cell : placement.cells) {
        model_.SetCellText(cell.row, cell.column, FromWire(cell.text));
        const QModelIndex i = model_.index(cell.row - 1, cell.column - 1);
        range.select(i, i);
    }
    if (grid_.selectionModel() != nullptr) {
        // The selection is replaced by exactly the cells just written.
        grid_.selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    }
    const PlacedCell& first = placement.cells.front();
    grid_.setCurrentIndex(model_.index(first.row - 1, first.column - 1));
}

void GridTextActions::Refuse(const CellProblem& problem, const QString& what) {
    const QModelIndex i = model_.index(problem.row - 1, problem.column - 1);
    // The problem cell is brought into view when it lies inside the grid.
    if (i.isValid()) grid_.scrollTo(i);
    dialogs_.Warning(&grid_, FromWire(ProblemText(problem)) + QStringLiteral(". ") + what);
}

void GridTextActions::ExportCsv() {
    const std::optional<TableKind> kind = Kind();
    if (!kind) return;
    // What the grid shows, pending changes included: the rows up to the last with any text.
    int last = 0;
    // Trailing rows whose cells are all blank are left out: with texts in rows 1 to 23 of 200, the
    // file has 23 rows after its title line.
    for (int r = 1; r <= model_.rowCount(); ++r) {
        for (int c = 1; c <= model_.columnCount(); ++c)
            if (!model_.CellText(r, c).trimmed().isEmpty()) last = r;
    }
    // The first line holds the kind's column titles, not the grid's headers.
    TableCells lines{ColumnTitles(*kind)};
    for (int r = 1; r <= last; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= model_.columnCount(); ++c)
            row.push_back(Trim(ToWire(model_.CellText(r, c))));
        lines.push_back(std::move(row));
    }
    const QString name = dialogs_.SaveFileName(
        &grid_, {QStringLiteral("Export table"), kCsvFilter, QStringLiteral("csv")});
    if (name.isEmpty()) return;
    // The file uses the decimal separator from `DecimalSeparator()`, and an existing file is
    // replaced.
    const SaveOutcome saved = SaveFileReplacing(PathFromUtf8(name.toStdString()),
                                                CsvFileBytes(lines, DecimalSeparator()));
    if (!saved.ok) {
        dialogs_.Message(&grid_, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         QString::fromStdString(saved.error));
    }
}

bool GridTextActions::ImportCsv() {
    const std::optional<TableKind> kind = Kind();
    if (!kind) return false;
    const QString name = dialogs_.OpenFileName(
        &grid_, {QStringLiteral("Import table"), kCsvFilter, QStringLiteral("csv")});
    if (name.isEmpty()) return false;
    std::string bytes, error;
    ParsedCsv parsed;
    // `error` ends up holding the read's message, or the parser's when the bytes were read.
    if (ReadFileBytes(PathFromUtf8(name.toStdString()), bytes, error)) {
        parsed = ParseCsvFile(bytes);
        error = parsed.error;
    }
    if (!parsed.ok) {
        dialogs_.Message(&grid_, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         FromWire(error));
        return false;
    }
    CheckedTable checked;
    // The whole file is checked before any cell changes; one problem refuses it all.
    if (!withHead_([&](const ElementHead& head) {
            checked = CheckWholeTable(head, *kind, model_.Compartment(), parsed.cells);
        })) {
        return false;
    }
    if (checked.problem) {
        Refuse(*checked.problem, QStringLiteral("Nothing was imported."));
        return false;
    }
    CellPlacement placement;
    // Every grid cell is rewritten: grid rows past the file's rows get empty text. A 10-row file
    // in a 200-row grid clears rows 11 to 200, and cleared cells are not red unless marked
    // unconfirmed.
    for (int r = 1; r <= model_.rowCount(); ++r) {
        for (int c = 1; c <= model_.columnCount(); ++c) {
            const auto i = static_cast<std::size_t>(r - 1);
            placement.cells.push_back({r, c,
                                       i < checked.rows.size()
                                           ? checked.rows[i][static_cast<std::size_t>(c - 1)]
                                           : std::string()});
        }
    }
    Take(placement);
    return true;
}

}  // namespace tvx::ui
