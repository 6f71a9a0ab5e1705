#include "link/load_tasks.h"

namespace tvx {

namespace {
bool Any(const Notification&) { return true; }
}  // namespace

bool LoadMonitor::Take(const Notification& n) {
    if (Is(n, LinkState::kEstablished)) down_ = false;
    if (Is(n, LinkState::kFailed)) down_ = true;
    if (n.message == MSG_FILE_LOADED) {
        loaded_ = FileLoaded(n);
        refused_ = !loaded_;
    }
    if (n.message != MSG_TRANSFER_FAILED) return false;
    failedKind_ = FailedTaskOf(n);
    failedReason_ = n.lParam;
    return true;
}

bool LoadMonitor::LinkLostTooLong() {
    const std::int64_t now = clock_.NowMs();
    if (!down_) {
        downSince_.reset();
    } else if (!downSince_) {
        downSince_ = now;
    }
    return downSince_ && now - *downSince_ > limits_.linkDownMs;
}

LoadStart LoadMonitor::Start(const std::string& path) {
    while (notes_.WaitFor(Any, std::chrono::milliseconds(0))) {
    }
    thread_.SetLoadFileName(path);
    if (!thread_.QueueTask(Task(TaskKind::kLoadFile))) return LoadStart::kRefused;
    // The load task waits in the queue while the link is down: a link that does not come back
    // must not leave the caller waiting for it.
    const auto deadline = std::chrono::steady_clock::now() + limits_.patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto n = notes_.WaitFor(Any, limits_.poll)) {
            // A task that failed before the load began was not the load's.
            Take(*n);
            if (loaded_) return LoadStart::kQueued;
            if (refused_) return LoadStart::kRefused;
        }
        if (LinkLostTooLong()) return LoadStart::kLinkLost;
    }
    return LoadStart::kNotStarted;
}

TasksOutcome LoadMonitor::AwaitTasks() {
    const auto deadline = std::chrono::steady_clock::now() + limits_.patience;
    while (std::chrono::steady_clock::now() < deadline) {
        // The counts are looked at before the notifications are taken: a task posts its failure
        // before it is counted as ended, and the failure must be seen before it passes for done.
        const bool ended = thread_.AllTasksEnded();
        while (const auto n = notes_.WaitFor(Any, std::chrono::milliseconds(0))) {
            if (Take(*n)) return {TasksEnd::kTaskFailed, failedKind_, failedReason_};
        }
        if (ended) return {TasksEnd::kDone, {}};
        if (LinkLostTooLong()) return {TasksEnd::kLinkLost, {}};
        if (const auto n = notes_.WaitFor(Any, limits_.poll); n && Take(*n))
            return {TasksEnd::kTaskFailed, failedKind_, failedReason_};
    }
    return {TasksEnd::kTimedOut, {}};
}

}  // namespace tvx
