#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/load_tracker.h"
#include "link/notification_queue.h"

namespace tvx {

// How long a caller waits on a load. The link's own time-outs bound every step; the patience
// only guards against a thread that hangs, in real time.
struct LoadWaitLimits {
    std::chrono::milliseconds patience = std::chrono::minutes(60);
    // A lost link is waited out this long (on the link's clock) before the load is given up.
    std::int64_t linkDownMs = 2 * 60 * 1000;
    // How often the thread's queue and state are looked at while nothing is posted.
    std::chrono::milliseconds poll = std::chrono::milliseconds(250);
};

// Follows a calibration load by waiting on the notification queue, for a caller without a
// window (the command line, tests): the LoadTracker's steps, fed as the notifications come. It
// consumes the queue it is given: whatever was posted before Start belongs to earlier work and
// is passed over.
class LoadMonitor {
  public:
    LoadMonitor(DataManagerThread& thread, NotificationQueue& notes, const Clock& linkClock,
                LoadTracker::ValuesTaken valuesTaken, LoadWaitLimits limits = {})
        : thread_(thread),
          notes_(notes),
          clock_(linkClock),
          limits_(limits),
          tracker_(std::move(valuesTaken), limits.linkDownMs) {}

    // Queues the load of the calibration file `path` and waits for the reader's verdict:
    // kRunning, kRefused or kLinkLost; nothing when the thread did not take the load within
    // the patience.
    std::optional<LoadState> Start(const std::string& path,
                                   LoadScope scope = LoadScope::kWholeFile);

    // After kRunning: waits until every task queued so far has run, with the tasks those queue
    // in turn (the read-back after a write); the first failed task ends the wait at once.
    // kTaken, kNotTaken, kTaskFailed or kLinkLost; nothing when the patience ran out.
    std::optional<LoadState> AwaitTasks();

    const LoadTracker& Tracker() const { return tracker_; }

  private:
    DataManagerThread& thread_;
    NotificationQueue& notes_;
    const Clock& clock_;
    const LoadWaitLimits limits_;
    LoadTracker tracker_;
};

}  // namespace tvx
