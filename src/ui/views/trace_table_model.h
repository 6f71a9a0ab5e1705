#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "link/frame_trace.h"

namespace tvx::ui {

// The frame trace as a table: time, direction, command, block, compartment, length, check.
class TraceTableModel : public QAbstractTableModel {
  public:
    // `timeText` writes a frame's link time as the host's time of day.
    explicit TraceTableModel(std::function<QString(std::int64_t)> timeText,
                             QObject* parent = nullptr);

    void SetFrames(std::vector<TracedFrame> frames);
    const std::vector<TracedFrame>& Frames() const { return frames_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::function<QString(std::int64_t)> timeText_;
    std::vector<TracedFrame> frames_;
};

}  // namespace tvx::ui
