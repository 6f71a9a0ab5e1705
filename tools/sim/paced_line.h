#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tvx::sim {

// One answer byte and the moment (ms, rounded up) from which the PC can read it.
struct TimedByte {
    std::int64_t atMs = 0;
    std::uint8_t byte = 0;
};

// Both directions of the serial line as seen from the controller. Paced, a byte takes the time of
// its 10 bits at 9600 baud (start, 8 data, stop) and a direction carries one byte at a time;
// unpaced, everything arrives the moment it is sent.
class PacedLine {
  public:
    static constexpr double kByteMs = 10.0 * 1000.0 / 9600.0;

    explicit PacedLine(bool paced) : paced_(paced) {}

    bool Paced() const { return paced_; }

    // When each of `count` bytes that the PC started sending at `sentMs` has arrived.
    std::vector<double> Arrivals(std::size_t count, double sentMs);

    // Queues bytes to send, not starting before `notBeforeMs`.
    void Send(const std::vector<std::uint8_t>& bytes, double notBeforeMs);

    // Bytes readable at `nowMs`, and taking them.
    std::size_t Available(std::int64_t nowMs) const;
    std::optional<std::uint8_t> Take(std::int64_t nowMs);
    // When the next queued byte becomes readable; nothing when none is queued.
    std::optional<std::int64_t> NextAtMs() const;
    // Forgets the queued bytes that have arrived by `nowMs` (the port was closed under them);
    // bytes still on their way come in as they would on a real line.
    void DiscardArrived(std::int64_t nowMs);
    std::size_t Queued() const { return queue_.size(); }

  private:
    bool paced_;
    double inboundFreeMs_ = 0;
    double outboundFreeMs_ = 0;
    std::deque<TimedByte> queue_;
};

}  // namespace tvx::sim
