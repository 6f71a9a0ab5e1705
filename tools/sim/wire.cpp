/*
 * Builds the simulator's frames: answers as the controller sends them and requests as the PC sends
 * them. Frames of both kinds come in two layouts: a short one ending in the check byte, and a
 * longer one with a length byte, a payload and then the check byte.
 */
#include "sim/wire.h"

#include "data/block_table.h"

namespace tvx::sim {

std::uint8_t XorOf(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

namespace {

Frame WithLength(std::uint8_t command, int block, std::uint8_t compartment,
                 const std::vector<std::uint8_t>& payload) {
    Frame f;
    f.reserve(payload.size() + 8);
    f.assign(kPreambleLength, kPreambleByte);
    f.push_back(command);
    f.push_back(static_cast<std::uint8_t>(block));
    f.push_back(compartment);
    // The length is one byte, so only the low 8 bits of a longer payload's size are sent.
    f.push_back(static_cast<std::uint8_t>(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
    // The XOR covers the command through the last payload byte, skipping the three preamble bytes.
    f.push_back(XorOf(f.data() + kPreambleLength, f.size() - kPreambleLength));
    return f;
}

Frame Short(std::uint8_t command, int block, std::uint8_t compartment) {
    Frame f{kPreambleByte, kPreambleByte, kPreambleByte, command, static_cast<std::uint8_t>(block),
            compartment};
    f.push_back(XorOf(f.data() + kPreambleLength, f.size() - kPreambleLength));
    return f;
}

}  // namespace

Frame AnswerFrame(int block, std::uint8_t compartment, const std::vector<std::uint8_t>& payload) {
    return WithLength(kAnswer, block, compartment, payload);
}

// A mode answer carries the mode code in the compartment position and has no payload.
Frame ModeAnswer(std::uint8_t modeCode) { return Short(kAnswer, block::kMode, modeCode); }

Frame QueryFrame(int block, std::uint8_t compartment) { return Short(kQuery, block, compartment); }

Frame SetFrame(int block, std::uint8_t compartment, const std::vector<std::uint8_t>& payload) {
    return WithLength(kSet, block, compartment, payload);
}

}  // namespace tvx::sim
