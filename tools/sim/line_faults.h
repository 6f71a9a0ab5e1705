#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "sim/fault_modes.h"

// Named ways a line or a controller goes wrong, aimed at chosen requests: the cases a technician
// meets in the field (a controller too busy to answer in time, a loose connector, a pulled cable).
namespace tvx::sim {

// Which requests a fault acts on: every data request by default; the mode commands only when
// `block` names them.
struct RequestFilter {
    std::optional<std::uint8_t> command;
    std::optional<int> block;
    std::optional<std::uint8_t> compartment;
    long times = -1;  // how many matching requests the fault acts on; -1: all of them

    bool Matches(const Request& request) const;
};

// A fault that acts on the requests its filter names, up to the filter's count.
class TargetedFault : public FaultMode {
  public:
    explicit TargetedFault(RequestFilter filter) : filter_(filter) {}

  protected:
    // True (and counted) when this request is one to act on.
    bool Hit(const Request& request);

  private:
    RequestFilter filter_;
    long hits_ = 0;
};

// Another mode, acting only on the requests the filter names.
class OnlyFor final : public TargetedFault {
  public:
    OnlyFor(RequestFilter filter, std::unique_ptr<FaultMode> inner)
        : TargetedFault(filter), inner_(std::move(inner)) {}
    std::string_view Name() const override { return inner_->Name(); }
    bool Admit(const Request& request, FaultContext& context) override;
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    std::unique_ptr<FaultMode> inner_;
    bool admitted_ = false;  // this request was let through by the filter in Admit
};

// Another mode, acting from the first request of `block` on (a fault that sets in during a
// transfer rather than before it).
class FromBlockOn final : public FaultMode {
  public:
    FromBlockOn(int block, std::unique_ptr<FaultMode> inner)
        : block_(block), inner_(std::move(inner)) {}
    std::string_view Name() const override { return inner_->Name(); }
    bool Admit(const Request& request, FaultContext& context) override;
    void Alter(Request& request, FaultContext& context) override;
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    int block_;
    std::unique_ptr<FaultMode> inner_;
    bool on_ = false;
};

// The controller restarts (as after a power cut: communication mode is left) right after
// answering a request the filter names.
class CutPower final : public TargetedFault {
  public:
    explicit CutPower(RequestFilter filter) : TargetedFault(filter) {}
    std::string_view Name() const override { return "cut-power"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;
};

// The request never reaches the controller (noise on the PC's side of the line), with the
// given share.
class LoseRequests final : public TargetedFault {
  public:
    LoseRequests(double share, RequestFilter filter = {}) : TargetedFault(filter), share_(share) {}
    std::string_view Name() const override { return "lose-requests"; }
    bool Admit(const Request& request, FaultContext& context) override;

  private:
    double share_;
};

// The first attempt of every distinct request is lost; a repetition of it is answered.
class MissFirstAttempt final : public TargetedFault {
  public:
    explicit MissFirstAttempt(RequestFilter filter = {}) : TargetedFault(filter) {}
    std::string_view Name() const override { return "miss-first"; }
    bool Admit(const Request& request, FaultContext& context) override;

  private:
    std::set<std::tuple<std::uint8_t, int, std::uint8_t, std::vector<std::uint8_t>>> seen_;
};

// The answer comes back as one of another block or compartment: a well-formed frame, check byte
// and all, that answers something else.
class ForeignAnswer final : public TargetedFault {
  public:
    struct Retarget {
        std::optional<int> block;
        std::optional<std::uint8_t> compartment;
    };
    ForeignAnswer(Retarget to, RequestFilter filter) : TargetedFault(filter), to_(to) {}
    std::string_view Name() const override { return "foreign"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    Retarget to_;
};

// The answer stops short: its last `cut` bytes never leave (the controller was interrupted).
class TruncateAnswers final : public TargetedFault {
  public:
    TruncateAnswers(int cut, RequestFilter filter = {}) : TargetedFault(filter), cut_(cut) {}
    std::string_view Name() const override { return "truncate"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    int cut_;
};

// The frames of the given rows (array row numbers, or history entry numbers) never leave: a
// table or the log answered with holes.
class DropRows final : public TargetedFault {
  public:
    DropRows(std::set<int> rows, RequestFilter filter)
        : TargetedFault(filter), rows_(std::move(rows)) {}
    std::string_view Name() const override { return "drop-rows"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    std::set<int> rows_;
};

// The answer frame of one row claims another number of rows (or entries), its check byte made
// to fit: damage that passed the check, or a table that changed while it was read.
class MiscountRows final : public TargetedFault {
  public:
    MiscountRows(int row, int claimed, RequestFilter filter)
        : TargetedFault(filter), row_(row), claimed_(claimed) {}
    std::string_view Name() const override { return "miscount-rows"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    int row_;
    int claimed_;
};

// Every answer frame goes out twice, the copy after `gapMs` of silence.
class DuplicateAnswers final : public TargetedFault {
  public:
    explicit DuplicateAnswers(RequestFilter filter = {}, double gapMs = 0)
        : TargetedFault(filter), gapMs_(gapMs) {}
    std::string_view Name() const override { return "duplicate"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    double gapMs_;
};

// The answer comes, but only after `delayMs`: longer than the PC waits, it arrives while the PC
// has moved on to other requests.
class LateAnswers final : public TargetedFault {
  public:
    LateAnswers(int delayMs, RequestFilter filter = {})
        : TargetedFault(filter), delayMs_(delayMs) {}
    std::string_view Name() const override { return "late"; }
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    int delayMs_;
};

// From the first request of `block` on, nothing reaches the controller any more: mode commands
// included, as when the cable is pulled in the middle of a transfer.
class SilentFromBlock final : public FaultMode {
  public:
    explicit SilentFromBlock(int block) : block_(block) {}
    std::string_view Name() const override { return "silent-from-block"; }
    bool Admit(const Request& request, FaultContext& context) override;

  private:
    int block_;
    bool silent_ = false;
};

// Flips the same bit in two payload bytes: the XOR check byte stays right, so the damage passes
// the receiver's check. Acts on the answers, or on the requests as the controller receives them.
class FlipSameBit final : public TargetedFault {
  public:
    enum class Direction { kAnswers, kRequests };
    struct Where {
        Direction direction = Direction::kAnswers;
        int bit = 0;    // 0 to 7
        int first = 0;  // payload byte offsets, both inside the payload
        int second = 1;
    };
    FlipSameBit(Where where, RequestFilter filter) : TargetedFault(filter), where_(where) {}
    std::string_view Name() const override { return "flip-same-bit"; }
    void Alter(Request& request, FaultContext& context) override;
    void Shape(const Request& request, Reply& reply, FaultContext& context) override;

  private:
    Where where_;
};

}  // namespace tvx::sim
