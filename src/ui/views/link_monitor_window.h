#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/views/host_clock.h"

class QLabel;
class QTableView;
class QTimer;

namespace tvx {
class Clock;
class FrameTrace;
struct LinkCounters;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
class TraceTableModel;

// "Link monitor": the link's counters once a second and a scrolling trace of the last frames on
// the line, which can be saved as text for support.
class LinkMonitorWindow : public QWidget {
  public:
    static constexpr int kRefreshMs = 1000;

    // What the window watches: the worker thread's counters and trace, none once it has ended.
    struct Source {
        std::function<const LinkCounters*()> counters;
        std::function<const FrameTrace*()> trace;
    };

    // `linkClock` is the clock the trace's times come from; `hostClock` the time shown for them.
    LinkMonitorWindow(Source source, const Clock& linkClock, HostClock hostClock, Dialogs& dialogs,
                      QWidget* parent = nullptr);

    // Takes the counters and, when frames came, the trace.
    void Refresh();
    // Writes the trace shown as text; false (and a warning) when it could not.
    bool SaveTrace(const QString& path);
    const TraceTableModel& Trace() const { return *model_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString TimeText(std::int64_t linkMs) const;
    void SaveClick();

    Source source_;
    const Clock& linkClock_;
    HostClock hostClock_;
    Dialogs& dialogs_;
    std::uint64_t framesSeen_ = 0;
    // The host's time and the link's clock at the last refresh: a frame's host time is the
    // host's time then, less how long before that the frame went by.
    qint64 hostAtRefresh_ = 0;
    std::int64_t linkAtRefresh_ = 0;
    std::vector<QLabel*> values_;
    TraceTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace tvx::ui
