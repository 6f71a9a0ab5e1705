#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The controller's side of the frame format: three 0xFF bytes, a command, a block number, a
// compartment code, then either a check byte (query, mode answer) or a length byte, the payload
// and a check byte. The check byte is the XOR of everything after the preamble.
namespace tvx::sim {

using Frame = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kPreambleByte = 0xFF;
inline constexpr int kPreambleLength = 3;
inline constexpr std::uint8_t kQuery = 0x51;      // "Q"
inline constexpr std::uint8_t kAnswer = 0x52;     // "R"
inline constexpr std::uint8_t kSet = 0x53;        // "S"
inline constexpr std::uint8_t kConfigure = 0x0A;  // laid out as a set; the controller ignores it
inline constexpr std::uint8_t kEnterMode = '1';
inline constexpr std::uint8_t kLeaveMode = '0';
// The largest request payload: a request frame has to fit the PC's 128-byte frame buffer.
inline constexpr int kMaxRequestPayload = 120;

std::uint8_t XorOf(const std::uint8_t* bytes, std::size_t count);

// Answers, as the controller sends them.
Frame AnswerFrame(int block, std::uint8_t compartment, const std::vector<std::uint8_t>& payload);
Frame ModeAnswer(std::uint8_t modeCode);

// Requests, as the PC sends them (the far end of the simulator's own tests and tools).
Frame QueryFrame(int block, std::uint8_t compartment);
Frame SetFrame(int block, std::uint8_t compartment, const std::vector<std::uint8_t>& payload);

}  // namespace tvx::sim
