#pragma once

#include <vector>

#include "sim/live_readings.h"
#include "sim/request_reader.h"
#include "sim/sim_memory.h"
#include "sim/wire.h"

namespace tvx::sim {

// The controller's answer rules for data blocks: which requests it answers, what a query sends
// back (one frame, one frame per array row or history entry, or the empty array answer), what a
// set stores, and the commands (sort, reset, erase). Communication mode is its caller's business.
class BlockServer {
  public:
    BlockServer(SimMemory& memory, LiveReadings& live) : memory_(memory), live_(live) {}

    // The live readings, which the controller answers also outside communication mode.
    static bool AnsweredOutsideMode(int block);

    // The frames that answer a query or set at wire time `nowMs`; none when the request is not
    // one the controller answers (a block it does not know, a compartment code that does not fit
    // the block, a set whose payload does not fit the block's write layout).
    std::vector<Frame> Serve(const Request& request, double nowMs);
    // Brings a block's moving values up to `nowMs`, where the software carries the block.
    void Refresh(int block, std::uint8_t compartment, double nowMs);

  private:
    bool Knows(int block) const;
    bool CompartmentFits(int block, std::uint8_t compartment) const;
    // Whether the connected software carries the block (an element of it is present).
    bool Carries(int block, std::uint8_t compartment) const;

    std::vector<Frame> Query(const Request& request, double nowMs);
    std::vector<Frame> Set(const Request& request, double nowMs);
    std::vector<Frame> Command(const Request& request);
    // Stores a write payload into `record` by the write layout of (block, compartment, row): the
    // record's writable elements in catalogue order, a read-only one leaving no gap and shared
    // bytes sent once. False when the payload's length does not match.
    bool Unpack(int block, std::uint8_t compartment, int row,
                const std::vector<std::uint8_t>& payload, std::vector<std::uint8_t>& record) const;

    SimMemory& memory_;
    LiveReadings& live_;
};

bool IsCommandBlock(int block);

}  // namespace tvx::sim
