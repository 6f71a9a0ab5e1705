/*
 * Helpers for tests that play the PC against a SimController. PcEnd sends at its own virtual time
 * and drains answers by moving that time to each next arrival. The free functions split the
 * received stream into answer frames and read their payload, check byte and big-endian singles.
 */
#include "pc_end.h"

#include <algorithm>
#include <cstring>

#include "data/value_codec.h"

namespace tvx::sim::test {

std::vector<std::uint8_t> PcEnd::ReadAll() {
    std::vector<std::uint8_t> got;
    while (auto next = sim_.NextAvailableMs()) {
        // Time only moves forward, so a later Send is stamped after the last byte read.
        now_ = std::max(now_, *next);
        const auto bytes = sim_.TakeAll(now_);
        got.insert(got.end(), bytes.begin(), bytes.end());
    }
    return got;
}

std::vector<Frame> PcEnd::Exchange(const Frame& frame) {
    Send(frame);
    return SplitFrames(ReadAll());
}

void PcEnd::EnterMode() { Exchange(QueryFrame(block::kMode, kEnterMode)); }

std::vector<Frame> SplitFrames(const std::vector<std::uint8_t>& b) {
    std::vector<Frame> frames;
    std::size_t i = 0;
    while (i + 7 <= b.size()) {
        if (!(b[i] == 0xFF && b[i + 1] == 0xFF && b[i + 2] == 0xFF && b[i + 3] == kAnswer)) {
            ++i;
            continue;
        }
        // Mode answers are a fixed 7 bytes. Other frames are the 7 header bytes, the payload
        // length from byte 6, and one check byte, so a length of 13 gives 21.
        const std::size_t total = b[i + 4] == block::kMode ? 7 : b[i + 6] + 8u;
        if (i + total > b.size()) break;
        frames.emplace_back(b.begin() + static_cast<long>(i),
                            b.begin() + static_cast<long>(i + total));
        i += total;
    }
    return frames;
}

std::vector<std::uint8_t> PayloadOf(const Frame& f) {
    if (f.size() < 8) return {};
    return {f.begin() + 7, f.end() - 1};
}

bool CheckByteOk(const Frame& f) { return XorOf(f.data() + 3, f.size() - 4) == f.back(); }

std::vector<std::uint8_t> RealBytes(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

float RealAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return ReadReal(bytes.data() + offset);
}

}  // namespace tvx::sim::test
