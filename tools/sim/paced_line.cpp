#include "sim/paced_line.h"

#include <algorithm>
#include <cmath>

namespace tvx::sim {

namespace {

// Rounded up, so that a byte is never readable before its last bit has arrived; the small
// allowance keeps whole multiples from being pushed a millisecond late by rounding noise.
std::int64_t ReadableAt(double ms) { return static_cast<std::int64_t>(std::ceil(ms - 1e-9)); }

}  // namespace

std::vector<double> PacedLine::Arrivals(std::size_t count, double sentMs) {
    std::vector<double> at(count, sentMs);
    if (!paced_) return at;
    double t = std::max(sentMs, inboundFreeMs_);
    for (double& a : at) {
        t += kByteMs;
        a = t;
    }
    inboundFreeMs_ = t;
    return at;
}

void PacedLine::Send(const std::vector<std::uint8_t>& bytes, double notBeforeMs) {
    double t = paced_ ? std::max(notBeforeMs, outboundFreeMs_) : notBeforeMs;
    for (std::uint8_t b : bytes) {
        if (paced_) t += kByteMs;
        // Unpaced output may be queued out of time order after a delay; keep the queue sorted.
        const std::int64_t at = std::max(ReadableAt(t), queue_.empty() ? 0 : queue_.back().atMs);
        queue_.push_back(TimedByte{at, b});
    }
    if (paced_) outboundFreeMs_ = t;
}

std::size_t PacedLine::Available(std::int64_t nowMs) const {
    // The queue is in time order.
    const auto end =
        std::upper_bound(queue_.begin(), queue_.end(), nowMs,
                         [](std::int64_t t, const TimedByte& b) { return t < b.atMs; });
    return static_cast<std::size_t>(end - queue_.begin());
}

std::optional<std::uint8_t> PacedLine::Take(std::int64_t nowMs) {
    if (queue_.empty() || queue_.front().atMs > nowMs) return std::nullopt;
    const std::uint8_t b = queue_.front().byte;
    queue_.pop_front();
    return b;
}

std::optional<std::int64_t> PacedLine::NextAtMs() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().atMs;
}

void PacedLine::DiscardArrived(std::int64_t nowMs) {
    while (!queue_.empty() && queue_.front().atMs <= nowMs) queue_.pop_front();
}

}  // namespace tvx::sim
