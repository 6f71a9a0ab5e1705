/*
 * Turns one of the controller's tables into an editable grid model, keeping each cell's text
 * beside its element's display text so that `Changed` can paint the difference red. A fill
 * (`FillCompartmentTable` or `FillProductList`) builds the texts, sets the table, compartment and
 * count, resets the model through `Fill`, and then calls `TakeElementTexts`, which needs those
 * members already set. Public row and column numbers start at 1; Qt's indexes start at 0 and are
 * shifted by one in each direction.
 */
#include "ui/arrays/array_table_model.h"

#include <QColor>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"

namespace tvx::ui {
namespace {

// The grid always has this many rows, whatever the header's count; rows past the count stay empty.
constexpr int kThermalDriftRows = 12;
constexpr int kLevelTableRows = 200;
constexpr int kProductRows = 20;

// The controller's texts are Windows-1252; they become UTF-8 before they become a QString.
QString FromDevice(const std::string& text) {
    return QString::fromStdString(Windows1252ToUtf8(text));
}

// The rows in use as the array header tells them; 0 without a header or a number in it.
int HeaderCount(const ElementHead& head, std::uint8_t table, std::uint8_t compartment) {
    // The header is the table's element at column 0, row 0.
    const Element* header = head.Find(table, compartment, 0, 0);
    if (header == nullptr) return 0;
    return ParseWhole(DisplayText(*header)).value_or(0);
}

}  // namespace

ArrayTableModel::ArrayTableModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

bool ArrayTableModel::FillCompartmentTable(const ElementHead& head, std::uint8_t table,
                                           std::uint8_t compartment) {
    const int limit = table == id::kThermalDrift ? kThermalDriftRows : kLevelTableRows;
    const int count = HeaderCount(head, table, compartment);
    // Checked before any member changes, so a refused fill leaves table, count and cells as they
    // were.
    if (count > limit) return false;
    std::vector<QString> titles =
        table == id::kThermalDrift
            ? std::vector<QString>{QStringLiteral("Temperature (°C)"),
                                   QStringLiteral("Offset (mm)")}
            : std::vector<QString>{QStringLiteral("Level (mm)"), QStringLiteral("Volume (L)")};
    // With a level table whose header says 23, the grid gets 200 rows: rows 1 to 23 get a number
    // and two readings, and rows 24 to 200 are empty, with empty row numbers.
    std::vector<QString> numbers(static_cast<std::size_t>(limit));
    std::vector<std::vector<QString>> cells(static_cast<std::size_t>(limit),
                                            std::vector<QString>(2));
    for (int row = 1; row <= count; ++row) {
        const auto r = static_cast<std::size_t>(row - 1);
        numbers[r] = QString::number(row);
        for (int column = 1; column <= 2; ++column) {
            cells[r][static_cast<std::size_t>(column - 1)] =
                FromDevice(head.ReadingText(table, compartment, column, row));
        }
    }
    // Set before `Fill` and `TakeElementTexts`, which looks up elements by `table_` and
    // `compartment_`.
    table_ = table;
    compartment_ = compartment;
    count_ = count;
    Fill(std::move(titles), std::move(numbers), std::move(cells));
    TakeElementTexts(head);
    return true;
}

// Column titles come from the labels of row 1's elements, so a column whose row 1 has no element
// gets an empty title.
bool ArrayTableModel::FillProductList(const ElementHead& head) {
    const int count = HeaderCount(head, id::kProductList, 0);
    if (count > kProductRows) return false;
    std::vector<QString> titles(static_cast<std::size_t>(columns_));
    for (int column = 1; column <= columns_; ++column) {
        if (const Element* e = head.Find(id::kProductList, 0, column, 1)) {
            titles[static_cast<std::size_t>(column - 1)] = FromDevice(e->Label());
        }
    }
    std::vector<QString> numbers(kProductRows);
    std::vector<std::vector<QString>> cells(
        kProductRows, std::vector<QString>(static_cast<std::size_t>(columns_)));
    for (int row = 1; row <= count; ++row) {
        const auto r = static_cast<std::size_t>(row - 1);
        // The row number shown is the element's own text at column 0, not a count.
        if (const Element* e = head.Find(id::kProductList, 0, 0, row)) {
            numbers[r] = FromDevice(DisplayText(*e));
        }
        for (int column = 1; column <= columns_; ++column) {
            if (const Element* e = head.Find(id::kProductList, 0, column, row)) {
                cells[r][static_cast<std::size_t>(column - 1)] = FromDevice(DisplayText(*e));
            }
        }
    }
    table_ = id::kProductList;
    compartment_ = 0;
    count_ = count;
    Fill(std::move(titles), std::move(numbers), std::move(cells));
    TakeElementTexts(head);
    return true;
}

void ArrayTableModel::Fill(std::vector<QString> titles, std::vector<QString> rowNumbers,
                           std::vector<std::vector<QString>> cells) {
    // The model reset makes attached views drop their rows, editors and selection and read
    // everything again.
    beginResetModel();
    titles_ = std::move(titles);
    rowNumbers_ = std::move(rowNumbers);
    cells_ = std::move(cells);
    // A fill ends every unconfirmed mark of the previous contents.
    unconfirmed_.clear();
    endResetModel();
}

void ArrayTableModel::TakeElementTexts(const ElementHead& head) {
    // One slot per cell; a slot with no value means no element, and such a cell is never red
    // because of its text.
    elementTexts_.assign(cells_.size(),
                         std::vector<std::optional<QString>>(static_cast<std::size_t>(columns_)));
    for (std::size_t r = 0; r < cells_.size(); ++r) {
        for (int column = 1; column <= columns_; ++column) {
            if (const Element* e =
                    head.Find(table_, compartment_, column, static_cast<int>(r) + 1)) {
                elementTexts_[r][static_cast<std::size_t>(column - 1)] =
                    FromDevice(DisplayText(*e));
            }
        }
    }
    // Only the colour roles are announced, for the whole table. The step is skipped on an empty
    // grid, where `rowCount() - 1` would be -1.
    if (!cells_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
    }
}

bool ArrayTableModel::InTable(int row, int column) const {
    return row >= 1 && row <= static_cast<int>(cells_.size()) && column >= 1 && column <= columns_;
}

QString ArrayTableModel::CellText(int row, int column) const {
    if (!InTable(row, column)) return {};
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void ArrayTableModel::SetCellText(int row, int column, const QString& text) {
    if (!InTable(row, column)) return;
    cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = text;
    const QModelIndex i = index(row - 1, column - 1);
    emit dataChanged(i, i);
}

bool ArrayTableModel::Changed(int row, int column) const {
    if (!InTable(row, column)) return false;
    // A cell marked unconfirmed stays red even when its text matches its element again.
    if (unconfirmed_.count({row, column}) != 0) return true;
    const auto r = static_cast<std::size_t>(row - 1);
    const auto c = static_cast<std::size_t>(column - 1);
    // The size test covers a call made before `TakeElementTexts` has sized the texts.
    if (r >= elementTexts_.size() || !elementTexts_[r][c]) return false;
    const QString& text = cells_[r][c];
    // An empty cell is never red. With an element showing "12.5", a cell reading "12.50" is red,
    // because the texts are compared exactly.
    return !text.isEmpty() && text != *elementTexts_[r][c];
}

void ArrayTableModel::MarkUnconfirmed(const std::set<std::pair<int, int>>& cells) {
    for (const auto& [row, column] : cells) {
        // Cells outside the grid are skipped without being marked.
        if (!InTable(row, column)) continue;
        unconfirmed_.insert({row, column});
        const QModelIndex i = index(row - 1, column - 1);
        emit dataChanged(i, i);
    }
}

int ArrayTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int ArrayTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ArrayTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return CellText(row, column);
        case Qt::BackgroundRole:
            // A changed cell has a red background and black text; the other cells keep the view's
            // colours.
            if (Changed(row, column)) return QColor(Qt::red);
            return {};
        case Qt::ForegroundRole:
            if (Changed(row, column)) return QColor(Qt::black);
            return {};
        default:
            return {};
    }
}

bool ArrayTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edits are taken. Any valid index returns true, even when `SetCellText` ignores it.
    if (!index.isValid() || role != Qt::EditRole) return false;
    SetCellText(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

Qt::ItemFlags ArrayTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant ArrayTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    // Horizontal sections take the column titles, vertical ones the row numbers; a section past
    // either list shows nothing.
    const auto& texts = orientation == Qt::Horizontal ? titles_ : rowNumbers_;
    if (section >= static_cast<int>(texts.size())) return {};
    return texts[static_cast<std::size_t>(section)];
}

}  // namespace tvx::ui
