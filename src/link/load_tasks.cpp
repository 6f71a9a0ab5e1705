#include "link/load_tasks.h"

namespace tvx {

namespace {
bool Any(const Notification&) { return true; }
}  // namespace

std::optional<LoadState> LoadMonitor::Start(const std::string& path, LoadScope scope) {
    while (notes_.WaitFor(Any, std::chrono::milliseconds(0))) {
    }
    if (tracker_.Start(thread_, path, scope) == LoadState::kRefused) return LoadState::kRefused;
    const auto deadline = std::chrono::steady_clock::now() + limits_.patience;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto n = notes_.WaitFor(Any, limits_.poll);
        const LoadState state =
            n ? tracker_.Feed(*n, clock_.NowMs()) : tracker_.Update(false, clock_.NowMs());
        if (state != LoadState::kWaiting) return state;
    }
    return std::nullopt;
}

std::optional<LoadState> LoadMonitor::AwaitTasks() {
    const auto deadline = std::chrono::steady_clock::now() + limits_.patience;
    while (std::chrono::steady_clock::now() < deadline) {
        // The counts are looked at before the notifications are taken: a task posts its failure
        // before it is counted as ended, and the failure must be seen before it passes for done.
        const bool ended = thread_.AllTasksEnded();
        while (const auto n = notes_.WaitFor(Any, std::chrono::milliseconds(0))) {
            if (tracker_.Feed(*n, clock_.NowMs()) != LoadState::kRunning) return tracker_.State();
        }
        if (tracker_.Update(ended, clock_.NowMs()) != LoadState::kRunning) return tracker_.State();
        if (const auto n = notes_.WaitFor(Any, limits_.poll);
            n && tracker_.Feed(*n, clock_.NowMs()) != LoadState::kRunning)
            return tracker_.State();
    }
    return std::nullopt;
}

}  // namespace tvx
