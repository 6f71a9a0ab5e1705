#include "link/load_tracker.h"

#include "link/data_manager_thread.h"

namespace tvx {

LoadTracker::LoadTracker(ValuesTaken valuesTaken, std::int64_t linkDownMs)
    : valuesTaken_(std::move(valuesTaken)), linkDownMs_(linkDownMs) {}

LoadState LoadTracker::Start(DataManagerThread& thread, const std::string& path, LoadScope scope) {
    thread.SetLoadFileName(path);
    thread.SetLoadScope(scope);
    std::vector<Task> load;
    load.emplace_back(TaskKind::kLoadFile);
    refusal_ = thread.Queue(std::move(load));
    if (!refusal_.Queued()) state_ = LoadState::kRefused;
    return state_;
}

bool LoadTracker::LinkLostTooLong(std::int64_t nowMs) {
    if (!down_) {
        downSeen_ = false;
    } else if (!downSeen_) {
        downSeen_ = true;
        downSince_ = nowMs;
    }
    return downSeen_ && nowMs - downSince_ > linkDownMs_;
}

LoadState LoadTracker::Feed(const Notification& n, std::int64_t nowMs) {
    if (Finished()) return state_;
    if (Is(n, LinkState::kEstablished)) down_ = false;
    if (Is(n, LinkState::kFailed)) down_ = true;
    if (state_ == LoadState::kWaiting) {
        // A task that failed before the load began was not the load's.
        if (n.message == MSG_FILE_LOADED) {
            started_ = FileLoaded(n);
            state_ = started_ ? LoadState::kRunning : LoadState::kRefused;
            return state_;
        }
        // The load task waits in the queue while the link is down: a link that does not come
        // back must not leave the user waiting for it.
        if (LinkLostTooLong(nowMs)) state_ = LoadState::kLinkLost;
        return state_;
    }
    if (n.message == MSG_TRANSFER_FAILED) {
        failedTask_ = FailedTaskOf(n);
        failureReason_ = n.lParam;
        state_ = LoadState::kTaskFailed;
    }
    return state_;
}

LoadState LoadTracker::Update(bool tasksEnded, std::int64_t nowMs) {
    if (Finished()) return state_;
    if (state_ == LoadState::kRunning && tasksEnded) {
        // Done says only that every step ran; whether the controller took the file's values is
        // for the read-back to say.
        state_ = !valuesTaken_ || valuesTaken_() ? LoadState::kTaken : LoadState::kNotTaken;
        return state_;
    }
    if (LinkLostTooLong(nowMs)) state_ = LoadState::kLinkLost;
    return state_;
}

}  // namespace tvx
