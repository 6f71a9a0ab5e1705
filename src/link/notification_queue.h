#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "link/notifier.h"

namespace tvx {

// A window-less receiver of the worker's notifications: keeps them in order and lets one
// consumer wait for the next that matters (the command line, the in-process tests).
class NotificationQueue final : public Notifier {
  public:
    using Match = std::function<bool(const Notification&)>;

    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Seen on the posting thread as each notification arrives, before any waiter sees it
    // (progress display).
    void SetObserver(std::function<void(const Notification&)> observer);

    // The next notification after the last one returned that matches, waiting up to `timeout`
    // of real time; nothing when none came.
    std::optional<Notification> WaitFor(const Match& match, std::chrono::milliseconds timeout);

    std::vector<Notification> All() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Notification> posted_;
    std::size_t consumed_ = 0;
    std::function<void(const Notification&)> observer_;
};

// Matchers for the notifications a caller usually waits for.
NotificationQueue::Match IsMessage(std::uint32_t message);
NotificationQueue::Match IsLinkState(LinkState state);
// The end of a read or write task: done, or failed.
NotificationQueue::Match IsTransferEnd();
NotificationQueue::Match IsDetectionReport();

}  // namespace tvx
