/*
 * Implements the built-in fault modes and builds them from FaultSettings. The base hooks admit
 * every request, leave it unchanged and leave the reply alone, so each mode overrides only the
 * hook it needs. SilentAfter gates admission, and the other modes rewrite the Reply's chunks, its
 * delay or its power-cut flag. MakeFaultModes adds the modes that are switched on in a fixed
 * order, with silent-after first and reset-after last.
 */
#include "sim/fault_modes.h"

#include <algorithm>

namespace tvx::sim {

bool FaultMode::Admit(const Request&, FaultContext&) { return true; }
void FaultMode::Alter(Request&, FaultContext&) {}
void FaultMode::Shape(const Request&, Reply&, FaultContext&) {}

void DropAnswers::Shape(const Request&, Reply& reply, FaultContext& context) {
    auto& c = reply.chunks;
    // Only frame chunks are dropped; noise chunks are kept.
    c.erase(
        std::remove_if(c.begin(), c.end(),
                       [&](const Chunk& k) { return k.isFrame && context.random.Share(share_); }),
        c.end());
}

void CorruptCheckBytes::Shape(const Request&, Reply& reply, FaultContext& context) {
    for (Chunk& k : reply.chunks) {
        // Only the last byte of a chosen frame is changed; empty frames and noise chunks are
        // passed over.
        if (!k.isFrame || k.bytes.empty() || !context.random.Share(share_)) continue;
        // Any non-zero pattern spoils the XOR.
        k.bytes.back() ^= static_cast<std::uint8_t>(context.random.Between(1, 255));
    }
}

void NoiseBetweenFrames::Shape(const Request&, Reply& reply, FaultContext& context) {
    std::vector<Chunk> out;
    for (Chunk& k : reply.chunks) {
        // The noise chunk goes in front of the frame it was drawn for, with no gap of its own.
        if (k.isFrame && context.random.Share(share_)) {
            Chunk noise;
            noise.isFrame = false;
            const int n = context.random.Between(1, 4);
            // Never 0xFF: a stray 0xFF right before a preamble makes four of them, which the PC
            // cannot synchronise on, and the noise would turn into a lost answer.
            for (int i = 0; i < n; ++i) {
                noise.bytes.push_back(static_cast<std::uint8_t>(context.random.Between(0, 0xFE)));
            }
            out.push_back(std::move(noise));
        }
        out.push_back(std::move(k));
    }
    reply.chunks = std::move(out);
}

// Adds to whatever delay earlier modes have set.
void DelayAnswers::Shape(const Request&, Reply& reply, FaultContext&) { reply.delayMs += delayMs_; }

bool SilentAfter::Admit(const Request&, FaultContext& context) {
    // requestNumber counts from 1, so a limit of 0 loses every request and a limit of N answers
    // exactly N.
    return context.requestNumber <= requests_;
}

void ResetAfter::Shape(const Request&, Reply& reply, FaultContext& context) {
    // Fires on the N-th request only, and the reply to that request still goes out first.
    if (context.requestNumber == requests_) reply.powerCut = true;
}

std::vector<std::unique_ptr<FaultMode>> MakeFaultModes(const FaultSettings& s) {
    std::vector<std::unique_ptr<FaultMode>> modes;
    // Unlike the shares and the delay, a count of 0 still switches this mode on.
    if (s.silentAfter >= 0) modes.push_back(std::make_unique<SilentAfter>(s.silentAfter));
    if (s.dropShare > 0) modes.push_back(std::make_unique<DropAnswers>(s.dropShare));
    if (s.corruptShare > 0) modes.push_back(std::make_unique<CorruptCheckBytes>(s.corruptShare));
    if (s.noiseShare > 0) modes.push_back(std::make_unique<NoiseBetweenFrames>(s.noiseShare));
    if (s.delayMs > 0) modes.push_back(std::make_unique<DelayAnswers>(s.delayMs));
    if (s.resetAfter >= 0) modes.push_back(std::make_unique<ResetAfter>(s.resetAfter));
    return modes;
}

}  // namespace tvx::sim
