#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_controller.h"
#include "sim/wire.h"

namespace tvx::sim::test {

// The PC's end of a line to a simulated controller, in virtual time that the test moves on.
class PcEnd {
  public:
    explicit PcEnd(SimController& sim) : sim_(sim) {}

    void Send(const Frame& frame) { sim_.Receive(frame, now_); }
    // Waits (virtually) until nothing more is on its way and returns everything that came.
    std::vector<std::uint8_t> ReadAll();
    // Sends and returns the answer frames, split as the PC would find them.
    std::vector<Frame> Exchange(const Frame& frame);
    // Enters communication mode.
    void EnterMode();

    std::int64_t Now() const { return now_; }
    void Advance(std::int64_t ms) { now_ += ms; }

  private:
    SimController& sim_;
    std::int64_t now_ = 1000;
};

// Answer frames found in a byte stream; bytes that start no frame are skipped.
std::vector<Frame> SplitFrames(const std::vector<std::uint8_t>& bytes);
// The payload of an ordinary answer frame.
std::vector<std::uint8_t> PayloadOf(const Frame& frame);
bool CheckByteOk(const Frame& frame);

// A PC-side big-endian single.
std::vector<std::uint8_t> RealBytes(float value);
float RealAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);

}  // namespace tvx::sim::test
