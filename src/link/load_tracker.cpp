#include "link/load_tracker.h"

#include <algorithm>

#include "link/data_manager_thread.h"

namespace tvx {

LoadTracker::LoadTracker(ValuesTaken valuesTaken, std::int64_t linkDownMs)
    : valuesTaken_(std::move(valuesTaken)), linkDownMs_(linkDownMs) {}

const char* PhaseText(LoadPhase phase) {
    switch (phase) {
        case LoadPhase::kWaiting:
            return "Waiting for the controller";
        case LoadPhase::kReading:
            return "Reading the controller first";
        case LoadPhase::kResets:
            return "Clearing tables";
        case LoadPhase::kWrites:
            return "Writing values";
        case LoadPhase::kSorts:
            return "Sorting tables";
        case LoadPhase::kCheck:
            return "Checking by reading back";
    }
    return "";
}

LoadState LoadTracker::Start(DataManagerThread& thread, const std::string& path, LoadScope scope) {
    thread_ = &thread;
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

void LoadTracker::TakeProgress(const Notification& n) {
    LoadProgress& p = progress_;
    if (n.message == MSG_FILE_TASK) {
        fileTaskSeen_ = true;
        p.phase = LoadPhase::kReading;
        return;
    }
    if (n.message == MSG_FILE_LOADED && started_ && thread_ != nullptr) {
        p.total = p.done + thread_->LastLoadFigures().steps;
        return;
    }
    // Work queued before the load is not the load's.
    if (n.message != MSG_PROGRESS || !fileTaskSeen_) return;
    if (Is(n, ProgressKind::kTask) && started_) {
        switch (static_cast<TaskKind>(n.lParam)) {
            case TaskKind::kCommandList:
                p.phase = written_ ? LoadPhase::kSorts : LoadPhase::kResets;
                break;
            case TaskKind::kWrite:
            case TaskKind::kWriteAndReread:
                p.phase = LoadPhase::kWrites;
                written_ = true;
                break;
            case TaskKind::kRead:
                p.phase = LoadPhase::kCheck;
                break;
            default:
                break;
        }
    } else if (!started_ && (Is(n, ProgressKind::kBegin) || Is(n, ProgressKind::kMaximum))) {
        // The read before the file is taken: its own count until the plan is known.
        if (Is(n, ProgressKind::kBegin)) readBase_ = p.done;
        p.total = readBase_ + static_cast<int>(n.lParam);
    } else if (Is(n, ProgressKind::kStep)) {
        ++p.done;
    }
    // A count that was an estimate (a record the controller does not carry after all, a value
    // read again because another changed) never runs the bar past its end.
    p.total = std::max(p.total, p.done);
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
            TakeProgress(n);
            return state_;
        }
        TakeProgress(n);
        // The load task waits in the queue while the link is down: a link that does not come
        // back must not leave the user waiting for it.
        if (LinkLostTooLong(nowMs)) state_ = LoadState::kLinkLost;
        return state_;
    }
    TakeProgress(n);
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
