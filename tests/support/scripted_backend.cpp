/*
 * Builds the controller's answer frames for scripted lines: three 0xFF bytes, then 0x52, then the
 * fields, then a check byte.
 */
#include "support/scripted_backend.h"

namespace tvx::test {

Bytes AnswerFrame(std::uint8_t block, std::uint8_t compartment, const Bytes& payload) {
    Bytes f{0xFF, 0xFF, 0xFF, 0x52, block, compartment, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    std::uint8_t x = 0;
    // The check byte XORs every byte after the three 0xFF bytes, the length included.
    for (std::size_t i = 3; i < f.size(); ++i) x ^= f[i];
    f.push_back(x);
    return f;
}

Bytes ModeAnswer(std::uint8_t mode) {
    return Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, mode, static_cast<std::uint8_t>(0x52 ^ 0x43 ^ mode)};
}

}  // namespace tvx::test
