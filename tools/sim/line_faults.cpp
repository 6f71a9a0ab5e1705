/*
 * Implements the targeted faults. Each request is checked against a RequestFilter and counted by
 * TargetedFault::Hit. A fault that hits acts in one of three places: in Alter on the request as
 * the controller receives it, in Admit by letting the request through or dropping it, or in Shape
 * on the reply's chunks. Faults that edit answer frames find fields at fixed offsets after the
 * preamble, then rewrite the XOR check byte so the frame still passes. OnlyFor and FromBlockOn
 * keep per-request or latched state, so they rely on Alter, Admit and Shape coming in that order
 * for each request.
 */
#include "sim/line_faults.h"

#include "sim/wire.h"

namespace tvx::sim {

namespace {

constexpr int kModeBlock = 0x43;
// Offsets in an answer frame: after the preamble, command, block, compartment, length byte.
constexpr std::size_t kBlockAt = 4;
constexpr std::size_t kCompartmentAt = 5;
constexpr std::size_t kPayloadAt = 7;

constexpr int kHistoryBlock = 31;

// Recomputes the last byte as the XOR of everything between the preamble and it, so an edited
// frame still passes the receiver's check; frames shorter than a payload start are left alone.
void FixCheckByte(Frame& f) {
    if (f.size() < kPayloadAt) return;
    f.back() = XorOf(f.data() + kPreambleLength, f.size() - kPreambleLength - 1);
}

// The row (entry) number of an answer frame, and where its count of rows stands; nothing for a
// frame that carries no row.
struct RowField {
    int number = 0;
    std::size_t countAt = 0;
    bool wide = false;  // the log counts in 16 bits, high byte first
};
// The history block needs two number bytes, two count bytes and the check byte after the payload
// start, while the array blocks need one of each; for example history payload bytes 0x01 0x2C give
// row 300.
std::optional<RowField> RowOf(const Frame& f) {
    if (f.size() < kPayloadAt + 3) return std::nullopt;
    const int block = f[kBlockAt];
    if (block == kHistoryBlock && f.size() >= kPayloadAt + 5)
        return RowField{f[kPayloadAt] * 256 + f[kPayloadAt + 1], kPayloadAt + 2, true};
    if (block == 7 || block == 11 || block == 19) return RowField{f[kPayloadAt], kPayloadAt + 1};
    return std::nullopt;
}

}  // namespace

bool RequestFilter::Matches(const Request& r) const {
    // With no block set, any block matches except the mode block, so mode commands are spared
    // unless a filter names them.
    if (block ? r.block != *block : r.block == kModeBlock) return false;
    if (command && r.command != *command) return false;
    if (compartment && r.compartment != *compartment) return false;
    return true;
}

bool TargetedFault::Hit(const Request& request) {
    if (!filter_.Matches(request)) return false;
    // A negative count never runs out; otherwise hits stop once the count is reached, and a
    // refused request is not counted.
    if (filter_.times >= 0 && hits_ >= filter_.times) return false;
    ++hits_;
    return true;
}

bool OnlyFor::Admit(const Request& request, FaultContext& context) {
    // The filter counts each request once, here; Shape follows for the same request.
    admitted_ = Hit(request);
    // A request outside the filter passes untouched; one inside is left to the inner mode's Admit.
    return !admitted_ || inner_->Admit(request, context);
}

void OnlyFor::Shape(const Request& request, Reply& reply, FaultContext& context) {
    if (admitted_) inner_->Shape(request, reply, context);
}

void FromBlockOn::Alter(Request& request, FaultContext& context) {
    // Alter comes first for every request the controller receives.
    on_ = on_ || request.block == block_;
    if (on_) inner_->Alter(request, context);
}

bool FromBlockOn::Admit(const Request& request, FaultContext& context) {
    return !on_ || inner_->Admit(request, context);
}

void FromBlockOn::Shape(const Request& request, Reply& reply, FaultContext& context) {
    if (on_) inner_->Shape(request, reply, context);
}

void CutPower::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (Hit(request)) reply.powerCut = true;
}

bool LoseRequests::Admit(const Request& request, FaultContext& context) {
    // The random draw is made for every request, matching or not, and Hit runs only when the draw
    // says lose, so the filter's count limits the requests actually lost.
    return !(context.random.Share(share_) && Hit(request));
}

bool MissFirstAttempt::Admit(const Request& r, FaultContext&) {
    // The payload is part of the key, so the same command with different data counts as a distinct
    // request, and a repeat is never counted against the filter.
    const auto key = std::make_tuple(r.command, r.block, r.compartment, r.payload);
    if (seen_.count(key) != 0 || !Hit(r)) return true;
    seen_.insert(key);
    return false;
}

void ForeignAnswer::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (!Hit(request)) return;
    for (Chunk& k : reply.chunks) {
        if (!k.isFrame || k.bytes.size() < kPayloadAt) continue;
        if (to_.block) k.bytes[kBlockAt] = static_cast<std::uint8_t>(*to_.block);
        if (to_.compartment) k.bytes[kCompartmentAt] = *to_.compartment;
        FixCheckByte(k.bytes);
    }
}

// Only the first frame chunk is cut: with a cut of 3, a 12-byte frame keeps 9 bytes, and a frame
// of 3 bytes or fewer keeps 1.
void TruncateAnswers::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (!Hit(request)) return;
    for (Chunk& k : reply.chunks) {
        if (!k.isFrame) continue;
        const std::size_t keep =
            k.bytes.size() > static_cast<std::size_t>(cut_) ? k.bytes.size() - cut_ : 1;
        k.bytes.resize(keep);
        // What was sent is no longer a frame.
        k.isFrame = false;
        break;
    }
}

void DropRows::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (!Hit(request)) return;
    std::erase_if(reply.chunks, [this](const Chunk& k) {
        const auto row = k.isFrame ? RowOf(k.bytes) : std::nullopt;
        return row && rows_.count(row->number) != 0;
    });
}

// A wide count is written high byte first, so a claim of 300 becomes 0x01 0x2C; a one-byte count
// keeps only the low byte, 44.
void MiscountRows::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (!Hit(request)) return;
    for (Chunk& k : reply.chunks) {
        const auto row = k.isFrame ? RowOf(k.bytes) : std::nullopt;
        if (!row || row->number != row_) continue;
        if (row->wide) {
            k.bytes[row->countAt] = static_cast<std::uint8_t>(claimed_ >> 8);
            k.bytes[row->countAt + 1] = static_cast<std::uint8_t>(claimed_);
        } else {
            k.bytes[row->countAt] = static_cast<std::uint8_t>(claimed_);
        }
        FixCheckByte(k.bytes);
    }
}

// The first copy keeps its own gap and only the second gets gapMs_; chunks that are not frames go
// out once.
void DuplicateAnswers::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (!Hit(request)) return;
    std::vector<Chunk> out;
    for (Chunk& k : reply.chunks) {
        out.push_back(k);
        if (!k.isFrame) continue;
        k.gapMs = gapMs_;
        out.push_back(std::move(k));
    }
    reply.chunks = std::move(out);
}

void LateAnswers::Shape(const Request& request, Reply& reply, FaultContext&) {
    // The delay is added to any delay already set, so stacked late faults sum.
    if (Hit(request)) reply.delayMs += delayMs_;
}

bool SilentFromBlock::Admit(const Request& request, FaultContext&) {
    // The request that names the block is itself dropped, and so is every request after it.
    silent_ = silent_ || request.block == block_;
    return !silent_;
}

void FlipSameBit::Alter(Request& request, FaultContext&) {
    if (where_.direction != Direction::kRequests) return;
    const auto n = static_cast<int>(request.payload.size());
    // Offsets beyond the request's payload leave it unchanged and uncounted. Flipping the same bit
    // in both bytes cancels out in the XOR; bit 3, for example, gives mask 0x08.
    if (where_.first >= n || where_.second >= n || !Hit(request)) return;
    const auto mask = static_cast<std::uint8_t>(1u << where_.bit);
    request.payload[static_cast<std::size_t>(where_.first)] ^= mask;
    request.payload[static_cast<std::size_t>(where_.second)] ^= mask;
}

void FlipSameBit::Shape(const Request& request, Reply& reply, FaultContext&) {
    if (where_.direction != Direction::kAnswers || !Hit(request)) return;
    const auto mask = static_cast<std::uint8_t>(1u << where_.bit);
    for (Chunk& k : reply.chunks) {
        if (!k.isFrame) continue;
        const std::size_t a = kPayloadAt + static_cast<std::size_t>(where_.first);
        const std::size_t b = kPayloadAt + static_cast<std::size_t>(where_.second);
        // Both inside the payload, never the check byte.
        if (b + 1 >= k.bytes.size() || a + 1 >= k.bytes.size()) continue;
        k.bytes[a] ^= mask;
        k.bytes[b] ^= mask;
    }
}

}  // namespace tvx::sim
