/*
 * Keeps the worker's notifications in posting order and lets one consumer wait for the next one
 * that matches. Post hands each notification to the observer outside the lock, then appends it and
 * wakes every waiter. WaitFor reads forward from a shared cursor, so each notification is offered
 * to at most one WaitFor call.
 */
#include "link/notification_queue.h"

namespace tvx {

void NotificationQueue::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const Notification n{message, wParam, lParam};
    // The observer is copied under the lock and run after releasing it, so the observer may itself
    // post or replace the observer without blocking on mutex_.
    std::function<void(const Notification&)> observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    // The observer sees each notification before any waiter can: what it shows or records is
    // done by the time a waiter acts on the notification (a progress line comes before the
    // result it leads to).
    if (observer) observer(n);
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(n);
    }
    arrived_.notify_all();
}

void NotificationQueue::SetObserver(std::function<void(const Notification&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::optional<Notification> NotificationQueue::WaitFor(const Match& match,
                                                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A notification that does not match is still consumed: waiting for IsTransferEnd passes
        // over progress notes, and a later WaitFor will not see them.
        while (consumed_ < posted_.size()) {
            const Notification n = posted_[consumed_++];
            if (match(n)) return n;
        }
        // The deadline is fixed before the loop, so spurious wake-ups do not lengthen the wait;
        // one that arrived by the deadline is still examined.
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout &&
            consumed_ == posted_.size())
            return std::nullopt;
    }
}

std::vector<Notification> NotificationQueue::All() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

NotificationQueue::Match IsMessage(std::uint32_t message) {
    return [message](const Notification& n) { return n.message == message; };
}

NotificationQueue::Match IsLinkState(LinkState state) {
    return [state](const Notification& n) { return Is(n, state); };
}

NotificationQueue::Match IsTransferEnd() {
    return [](const Notification& n) {
        return n.message == MSG_TRANSFER_DONE || n.message == MSG_TRANSFER_FAILED;
    };
}

NotificationQueue::Match IsDetectionReport() {
    return [](const Notification& n) {
        return n.message == MSG_CONTROLLER_FOUND || n.message == MSG_CONTROLLER_NOT_FOUND;
    };
}

}  // namespace tvx
