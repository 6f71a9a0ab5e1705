#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "link/notifier.h"

namespace tvx::test {

struct Posted {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Keeps every notification in order, from whichever thread posted it.
class RecordingNotifier final : public Notifier {
  public:
    void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        posted_.push_back({message, wParam, lParam});
    }
    std::vector<Posted> All() const {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    // The (wParam, lParam) pairs of one message number; wParam left out for MSG_FRAME_EVENT,
    // whose wParam is the clock.
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> Of(std::uint32_t message) const {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::uintptr_t, std::intptr_t>> out;
        for (const Posted& p : posted_)
            if (p.message == message) out.emplace_back(p.wParam, p.lParam);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        posted_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
};

// Listens to nothing: for a handler whose notifications the test does not look at.
class SilentNotifier final : public Notifier {
  public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

}  // namespace tvx::test
