#include "link/load_tasks.h"

namespace tvx {

namespace {
constexpr std::intptr_t kLinkEstablished = 2;
constexpr std::intptr_t kLinkFailed = 3;

bool Any(const Notification&) { return true; }
}  // namespace

bool LoadMonitor::Take(const Notification& n) {
    if (n.message == MSG_LINK_STATE && n.lParam == kLinkEstablished) down_ = false;
    if (n.message == MSG_LINK_STATE && n.lParam == kLinkFailed) down_ = true;
    if (n.message == MSG_FILE_LOADED) {
        loaded_ = n.wParam == 1;
        refused_ = n.wParam != 1;
    }
    if (n.message != MSG_TRANSFER_FAILED) return false;
    failedKind_ = static_cast<std::uint8_t>(n.wParam);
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
    if (!thread_.QueueTask(Task(task::kLoadFile))) return LoadStart::kRefused;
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
        if (ended) return {TasksEnd::kDone, 0};
        if (LinkLostTooLong()) return {TasksEnd::kLinkLost, 0};
        if (const auto n = notes_.WaitFor(Any, limits_.poll); n && Take(*n))
            return {TasksEnd::kTaskFailed, failedKind_, failedReason_};
    }
    return {TasksEnd::kTimedOut, 0};
}

}  // namespace tvx
