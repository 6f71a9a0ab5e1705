#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/load_plan.h"
#include "link/notifications.h"
#include "link/task_list.h"

namespace tvx {

class DataManagerThread;

// Where a calibration load stands. The comment of each state says what the user is told.
enum class LoadState {
    kWaiting,     // "loading FILE...": the load task waits for the link or for the reader
    kRunning,     // the reader took the file and its tasks run: "writing N records, M tables
                  // cleared and sorted, then reading back", with the tasks' progress
    kTaken,       // every task ran and the controller holds the file's values: "loaded FILE"
    kNotTaken,    // every task ran, but the controller holds some of the file's values
                  // otherwise: the values are listed (controller and file side by side)
    kRefused,     // "the file was not loaded": the reader's reason, or a full task queue;
                  // nothing was sent
    kTaskFailed,  // "the load did not complete": the value nobody gave that kept a record
                  // back (FailureReason), else "the controller stopped answering"
    kLinkLost,    // "the load did not start" or "did not complete" (Started says which):
                  // "the link is lost"
};

// What a load is doing, in the order its tasks run.
enum class LoadPhase {
    kWaiting,  // the load task waits for the link
    kReading,  // the controller is read before the file is taken
    kResets,   // the file's tables are cleared
    kWrites,   // the file's records are written
    kSorts,    // the rewritten tables are sorted
    kCheck,    // everything written is read back
};
// "Writing values", for the user.
const char* PhaseText(LoadPhase phase);

// One progress for the whole load: `done` of `total` steps only grows, the total is known once
// the reader took the file (before that, the read that precedes it).
struct LoadProgress {
    LoadPhase phase = LoadPhase::kWaiting;
    int done = 0;
    int total = 0;
};

// Follows a calibration load step by step, without waiting: the window feeds it each
// notification as its handler gets it, the command line through LoadMonitor. The times given
// are the link clock's milliseconds.
class LoadTracker {
  public:
    // Says, once every task has run, whether the controller now holds the file's values (the
    // tasks end by reading everything back). Called once, on the feeding thread.
    using ValuesTaken = std::function<bool()>;

    // A lost link is ridden through for `linkDownMs` before the load is given up: the tables
    // may already be cleared, so a brief loss is worth waiting out.
    explicit LoadTracker(ValuesTaken valuesTaken, std::int64_t linkDownMs = 2 * 60 * 1000);

    // Sets the file and the scope of its load and queues its load task: kRefused when the
    // queue had no room or no controller is connected (QueueRefusal says which).
    LoadState Start(DataManagerThread& thread, const std::string& path,
                    LoadScope scope = LoadScope::kWholeFile);
    // Why Start's task was not queued; kNone when it was.
    QueueRefusal Refusal() const { return refusal_.refusal; }
    std::string RefusalReason() const { return refusal_.Reason(); }

    // One notification of the worker thread, in the order posted.
    LoadState Feed(const Notification& n, std::int64_t nowMs);
    // Looks on between notifications (from a timer). `tasksEnded` is the thread's
    // AllTasksEnded(), read before the notifications posted so far were all fed: a task posts
    // its failure before it counts as ended, and that failure must be seen first.
    LoadState Update(bool tasksEnded, std::int64_t nowMs);

    LoadState State() const { return state_; }
    LoadProgress Progress() const { return progress_; }
    // True once the state will not change again.
    bool Finished() const { return state_ != LoadState::kWaiting && state_ != LoadState::kRunning; }
    // The reader took the file: its tasks were queued.
    bool Started() const { return started_; }
    // For kTaskFailed: the kind of the task that failed, and its notification's element
    // reference (0, or the value nobody gave; decode with ElementOf).
    TaskKind FailedTask() const { return failedTask_; }
    std::intptr_t FailureReason() const { return failureReason_; }

  private:
    // True once the link has been down for longer than the limit.
    bool LinkLostTooLong(std::int64_t nowMs);
    void TakeProgress(const Notification& n);

    ValuesTaken valuesTaken_;
    DataManagerThread* thread_ = nullptr;
    LoadProgress progress_;
    bool fileTaskSeen_ = false;  // the load task runs: its reads and steps are the load's
    int readBase_ = 0;           // steps done before the read that runs now
    bool written_ = false;       // a write ran: the next table commands are the sorts
    const std::int64_t linkDownMs_;
    LoadState state_ = LoadState::kWaiting;
    bool started_ = false;
    QueueResult refusal_;
    bool down_ = false;
    bool downSeen_ = false;
    std::int64_t downSince_ = 0;
    TaskKind failedTask_ = TaskKind::kIdle;
    std::intptr_t failureReason_ = 0;
};

}  // namespace tvx
