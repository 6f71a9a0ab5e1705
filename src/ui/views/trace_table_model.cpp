/*
 * Presents a list of traced frames as a flat, read-only Qt table. SetFrames swaps the whole list
 * inside a model reset, so attached views rebuild. data formats each cell from ColumnsOf for the
 * frame, except the time column, which goes through the timeText callback given at construction.
 * Rejected frames are drawn in red, and the Block, Compartment and Length columns are
 * right-aligned.
 */
#include "ui/views/trace_table_model.h"

#include <QBrush>
#include <QColor>

namespace tvx::ui {

namespace {

// The order fixes the column indices; kTitles and the switch in data must follow it, and kColumns
// counts the columns.
enum Column { kTime, kDirection, kCommand, kBlock, kCompartment, kLength, kCheck, kColumns };

const char* const kTitles[kColumns] = {"Time",        "Direction", "Command", "Block",
                                       "Compartment", "Length",    "Check"};

}  // namespace

TraceTableModel::TraceTableModel(std::function<QString(std::int64_t)> timeText, QObject* parent)
    : QAbstractTableModel(parent), timeText_(std::move(timeText)) {}

void TraceTableModel::SetFrames(std::vector<TracedFrame> frames) {
    beginResetModel();
    frames_ = std::move(frames);
    endResetModel();
}

int TraceTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(frames_.size());
}

int TraceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TraceTableModel::data(const QModelIndex& index, int role) const {
    // Rejects an index that points past the current frames, such as one from before a reset.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TracedFrame& f = frames_[static_cast<std::size_t>(index.row())];
    // Checked before the column, so the whole row of a rejected frame turns red.
    if (role == Qt::ForegroundRole && f.check == TracedFrame::Check::kRejected)
        return QBrush(QColor(200, 0, 0));
    // Columns 3 to 5: Block, Compartment and Length.
    if (role == Qt::TextAlignmentRole && index.column() >= kBlock && index.column() <= kLength)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // Computed afresh for each display cell; nothing is cached.
    const TraceColumns c = ColumnsOf(f);
    switch (index.column()) {
        case kTime:
            // The text depends on the callback's state at paint time, so one frame's time can read
            // differently after its owner's clock pairing changes.
            return timeText_(f.timeMs);
        case kDirection:
            return QString::fromStdString(c.direction);
        case kCommand:
            return QString::fromStdString(c.command);
        case kBlock:
            return QString::fromStdString(c.block);
        case kCompartment:
            return QString::fromStdString(c.compartment);
        case kLength:
            return QString::fromStdString(c.length);
        case kCheck:
            return QString::fromStdString(c.check);
        default:
            return {};
    }
}

QVariant TraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles; anything else gets an empty variant.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumns)
        return {};
    return QString::fromLatin1(kTitles[section]);
}

}  // namespace tvx::ui
