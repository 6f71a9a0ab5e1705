#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "sim/fault_modes.h"

namespace tvx::test {

// Every request the controller received, in order; optionally loses the sets to one block.
class RequestLog final : public sim::FaultMode {
  public:
    std::string_view Name() const override { return "request log"; }
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        std::lock_guard lock(mutex_);
        seen_.push_back({r.command, r.block, r.payload, r.compartment});
        return !(r.command == frame::kSet && r.block == loseSetsTo_);
    }
    struct Seen {
        std::uint8_t command;
        int block;
        std::vector<std::uint8_t> payload;
        std::uint8_t compartment;
    };
    std::vector<Seen> Since(std::size_t from) const {
        std::lock_guard lock(mutex_);
        return {seen_.begin() + static_cast<std::ptrdiff_t>(std::min(from, seen_.size())),
                seen_.end()};
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    void LoseSetsTo(int block) {
        std::lock_guard lock(mutex_);
        loseSetsTo_ = block;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    int loseSetsTo_ = -1;
};

// Whether the requests hold the steps in this order (other requests, polls and link checks,
// may come between them).
inline bool InOrder(const std::vector<RequestLog::Seen>& seen,
                    const std::vector<std::pair<std::uint8_t, int>>& steps) {
    std::size_t at = 0;
    for (const auto& s : seen) {
        if (at < steps.size() && s.command == steps[at].first && s.block == steps[at].second) ++at;
    }
    return at == steps.size();
}

}  // namespace tvx::test
