#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"

namespace tvx {

// How long a caller waits on a load. The link's own time-outs bound every step; the patience
// only guards against a thread that hangs, in real time.
struct LoadWaitLimits {
    std::chrono::milliseconds patience = std::chrono::minutes(60);
    // A lost link is waited out this long (on the link's clock) before the load is given up:
    // the tables may already be cleared, so a brief loss is worth riding through.
    std::int64_t linkDownMs = 2 * 60 * 1000;
    // How often the thread's queue and state are looked at while nothing is posted.
    std::chrono::milliseconds poll = std::chrono::milliseconds(250);
};

enum class LoadStart {
    kQueued,      // the file was read and its tasks are queued
    kRefused,     // the reader refused the file, or the queue had no room: nothing was queued
    kLinkLost,    // the link stayed down, so the thread never came to the file
    kNotStarted,  // the thread did not take the load within the patience
};

enum class TasksEnd {
    kDone,        // every queued task has run, and none failed
    kTaskFailed,  // a task reported failure (its kind in `failedKind`)
    kLinkLost,    // the link stayed down longer than the limit
    kTimedOut,    // the thread did not finish within the patience
};

struct TasksOutcome {
    TasksEnd end = TasksEnd::kTimedOut;
    TaskKind failedKind = TaskKind::kIdle;
    std::intptr_t failedReason = 0;  // the failure's lParam (see MSG_TRANSFER_FAILED)
};

// Follows a calibration load through the worker thread's notifications, for a caller without a
// window (the command line, tests). It consumes the notification queue it is given: whatever was
// posted before Start belongs to earlier work and is passed over.
class LoadMonitor {
  public:
    LoadMonitor(DataManagerThread& thread, NotificationQueue& notes, const Clock& linkClock,
                LoadWaitLimits limits = {})
        : thread_(thread), notes_(notes), clock_(linkClock), limits_(limits) {}

    // Queues the load of the calibration file `path` and waits for the reader's verdict.
    LoadStart Start(const std::string& path);

    // After a queued start: waits until every task queued so far has run, with the tasks those
    // queue in turn (the read-back after a write). The first failed task ends the wait at once.
    // Done says only that every step ran; whether the controller took the file's values is for
    // a comparison of the read-back with the file to say.
    TasksOutcome AwaitTasks();

  private:
    // Takes one notification into account; true when it reports a failed task.
    bool Take(const Notification& n);
    // True once the link has been down for longer than the limit.
    bool LinkLostTooLong();

    DataManagerThread& thread_;
    NotificationQueue& notes_;
    const Clock& clock_;
    const LoadWaitLimits limits_;
    bool down_ = false;
    std::optional<std::int64_t> downSince_;
    TaskKind failedKind_ = TaskKind::kIdle;
    std::intptr_t failedReason_ = 0;
    bool loaded_ = false;
    bool refused_ = false;
};

}  // namespace tvx
