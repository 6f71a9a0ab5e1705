#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/block_table.h"
#include "data/element_head.h"
#include "sim/block_server.h"
#include "sim/fault_modes.h"
#include "sim/filling_model.h"
#include "sim/live_readings.h"
#include "sim/paced_line.h"
#include "sim/request_reader.h"
#include "sim/sim_memory.h"
#include "sim/sim_random.h"

namespace tvx::sim {

// A compartment calibrated by fillings: its level follows the liquid let in through its shape.
struct FillingConfig {
    std::uint8_t compartment = '1';
    FillingShape shape;
    FillingBehaviour behaviour;
};

struct SimConfig {
    std::string version = "13.01.02";  // the software version text; selects the family
    int compartments = 4;              // compartments in use, 1 to 9
    std::uint32_t seed = 1;            // contents and fault shares follow from it
    bool paced = true;                 // 9600 baud 8N1 timing in both directions
    // What the controller's clock shows at wire time 0 (seconds since 1970).
    std::int64_t clockEpochSeconds = 1773475200;  // 14 March 2026, 08:00
    FaultSettings faults;
    // Without it every compartment's level moves on its own slow cycle.
    std::optional<FillingConfig> filling;
};

// What went over the line so far.
struct SimStats {
    long requests = 0;        // request frames with a good check byte
    long rejectedFrames = 0;  // bad check byte, impossible length or unknown command
    long lostRequests = 0;    // requests a fault mode kept from the controller
    long framesSent = 0;      // answer frames put on the line
    long powerCuts = 0;
};

// A simulated controller, independent of any transport: it is given the bytes the PC sent with
// the time they were sent (ms), and hands out answer bytes once they have arrived at the PC's end.
// Every public operation is safe to call from several threads.
class SimController {
  public:
    explicit SimController(const SimConfig& config);
    ~SimController();
    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    // --- the line
    void Receive(const std::uint8_t* bytes, std::size_t count, std::int64_t sentMs);
    void Receive(const std::vector<std::uint8_t>& bytes, std::int64_t sentMs);
    // Answer bytes readable at `nowMs`.
    std::size_t Available(std::int64_t nowMs) const;
    std::optional<std::uint8_t> Take(std::int64_t nowMs);
    std::vector<std::uint8_t> TakeAll(std::int64_t nowMs);
    // When the next answer byte becomes readable; nothing when none is on its way.
    std::optional<std::int64_t> NextAvailableMs() const;
    // Forgets the answer bytes that arrived by `nowMs` (the port was closed under them); an
    // answer the controller sends later still arrives.
    void DiscardOutput(std::int64_t nowMs);

    // --- faults: the modes of the configuration, and more added behind them
    void AddFaultMode(std::unique_ptr<FaultMode> mode);

    // --- the filling model (SimConfig::filling); false, and nothing done, without one
    // Lets `litres` into the compartment at wire time `atMs` (a negative amount drains).
    bool AddFilling(double litres, std::int64_t atMs);
    bool EmptyFilling(std::int64_t atMs);
    // The volume let in so far; nothing without a model.
    std::optional<double> FilledLitres() const;

    // --- state
    bool InCommunicationMode() const;
    void SetCommunicationMode(bool on);
    SimStats Stats() const;
    const SimConfig& Config() const { return config_; }
    // The controller's catalogue after activation for its version: layouts, and which elements
    // its software carries (present). Not changed after construction.
    const ElementHead& Catalogue() const { return *catalogue_; }

    // --- memory, as the controller holds it: heights 15 mm below what was written, live readings
    // as at power-on or as last sent
    // The payload of one answer frame: row 0 for a plain block, from 1 an array row or history
    // entry. Empty when there is no such row.
    std::vector<std::uint8_t> Payload(int block, std::uint8_t compartment, int row = 0) const;
    int RowsInUse(int block, std::uint8_t compartment) const;
    // By the catalogue's element (identifier, compartment code, column, row); empty when the
    // element does not exist or lies in no row in use.
    std::vector<std::uint8_t> ElementBytes(std::uint8_t identifier, std::uint8_t compartment,
                                           int column = 0, int row = 0) const;
    std::string ElementText(std::uint8_t identifier, std::uint8_t compartment, int column = 0,
                            int row = 0) const;
    // A 4-byte real element; nothing when the element is not 4 bytes long or not held.
    std::optional<float> ElementReal(std::uint8_t identifier, std::uint8_t compartment,
                                     int column = 0, int row = 0) const;
    bool SetElementBytes(std::uint8_t identifier, std::uint8_t compartment, int column, int row,
                         const std::vector<std::uint8_t>& bytes);

  private:
    void Handle(const Request& request);
    std::vector<Frame> Answer(const Request& request);
    void PowerCut();

    const SimConfig config_;
    mutable std::mutex mutex_;
    TCommandList table_;
    std::unique_ptr<ElementHead> catalogue_;
    SimMemory memory_;
    std::optional<FillingModel> filling_;
    LiveReadings live_;
    BlockServer server_;
    PacedLine line_;
    RequestReader reader_;
    SimRandom faultRandom_;
    std::vector<std::unique_ptr<FaultMode>> faults_;
    bool communicationMode_ = false;
    SimStats stats_;
};

}  // namespace tvx::sim
