#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sim/request_reader.h"
#include "sim/sim_random.h"

namespace tvx::sim {

// A run of bytes on its way to the PC: an answer frame, or bytes that are not one (noise).
struct Chunk {
    std::vector<std::uint8_t> bytes;
    bool isFrame = true;
    double gapMs = 0;  // silence on the line before it
};

// Everything the controller is about to send for one request.
struct Reply {
    std::vector<Chunk> chunks;
    double delayMs = 0;     // extra wait before the first byte
    bool powerCut = false;  // the controller restarts once the reply has gone out
};

// What a fault mode knows besides the request.
struct FaultContext {
    SimRandom& random;
    long requestNumber = 0;  // 1 for the first good request frame the controller received
};

// One named way for the controller to misbehave. A mode can lose a request before the controller
// acts on it, or change the reply on its way out (drop, alter, add or delay chunks, cut the
// power). Modes are applied in the order they were added.
class FaultMode {
  public:
    virtual ~FaultMode() = default;
    virtual std::string_view Name() const = 0;
    // False: the request is lost on the line, and nothing in the controller changes.
    virtual bool Admit(const Request& request, FaultContext& context);
    // Changes the request as the controller receives it (damage that its check byte missed).
    virtual void Alter(Request& request, FaultContext& context);
    virtual void Shape(const Request& request, Reply& reply, FaultContext& context);
};

// The settings of the built-in modes; zero or negative means off.
struct FaultSettings {
    double dropShare = 0;     // share of answer frames that never leave
    double corruptShare = 0;  // share of answer frames whose check byte is spoiled
    double noiseShare = 0;    // share of answer frames preceded by a few noise bytes
    int delayMs = 0;          // added before every answer
    long silentAfter = -1;    // answers the first N requests, then nothing more
    long resetAfter = -1;     // after answering the N-th request, restarts as after a power cut
};

class DropAnswers final : public FaultMode {
  public:
    explicit DropAnswers(double share) : share_(share) {}
    std::string_view Name() const override { return "drop"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    double share_;
};

class CorruptCheckBytes final : public FaultMode {
  public:
    explicit CorruptCheckBytes(double share) : share_(share) {}
    std::string_view Name() const override { return "corrupt"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    double share_;
};

class NoiseBetweenFrames final : public FaultMode {
  public:
    explicit NoiseBetweenFrames(double share) : share_(share) {}
    std::string_view Name() const override { return "noise"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    double share_;
};

class DelayAnswers final : public FaultMode {
  public:
    explicit DelayAnswers(int delayMs) : delayMs_(delayMs) {}
    std::string_view Name() const override { return "delay"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    int delayMs_;
};

class SilentAfter final : public FaultMode {
  public:
    explicit SilentAfter(long requests) : requests_(requests) {}
    std::string_view Name() const override { return "silent-after"; }
    bool Admit(const Request& request, FaultContext& context) override;

  private:
    long requests_;
};

class ResetAfter final : public FaultMode {
  public:
    explicit ResetAfter(long requests) : requests_(requests) {}
    std::string_view Name() const override { return "reset-after"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    long requests_;
};

// The modes that are switched on, in the order they act.
std::vector<std::unique_ptr<FaultMode>> MakeFaultModes(const FaultSettings& settings);

}  // namespace tvx::sim
