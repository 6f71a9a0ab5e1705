#pragma once

#include <cstdint>

namespace tvx {

class TCommandList;

// The wire format shared by both directions: three 0xFF bytes, command, block, compartment
// code, then either the check byte (query, mode answer) or a payload length, the payload and
// the check byte.
namespace frame {
inline constexpr std::uint8_t kPreambleByte = 0xFF;
inline constexpr int kPreambleLength = 3;
inline constexpr std::uint8_t kQuery = 0x51;   // "Q"
inline constexpr std::uint8_t kAnswer = 0x52;  // "R"
inline constexpr std::uint8_t kSet = 0x53;     // "S"
inline constexpr std::uint8_t kSetAlt = 0x0A;  // laid out like a set frame; never sent
inline constexpr std::uint8_t kEnterMode = '1';
inline constexpr std::uint8_t kLeaveMode = '0';
// Preamble, command, block, compartment and the length (or check) byte.
inline constexpr int kHeaderLength = 7;
inline constexpr int kBufferLength = 128;
// Payload of a request: what fits in the buffer besides header and check byte.
inline constexpr int kMaxRequestPayload = 120;
// An answer frame longer than this is never accepted.
inline constexpr int kMaxAnswerLength = 127;
// Block numbers at or below this are ordinary answers; above it only the mode answer exists.
inline constexpr int kHighestAnswerBlock = 48;
inline constexpr int kQueryLength = 7;
}  // namespace frame

// XOR of bytes[from] .. bytes[to - 1].
std::uint8_t XorBytes(const std::uint8_t* bytes, int from, int to);

// Builds a request into `out` (frame::kBufferLength bytes). Returns the frame's length, or 0
// when the command is not one we send or the payload does not fit.
int BuildRequestFrame(std::uint8_t command, std::uint8_t block, std::uint8_t compartment,
                      const std::uint8_t* payload, int payloadLength, std::uint8_t* out);

// Builds an answer as the controller would send it into `out` (frame::kBufferLength bytes).
// Returns the frame's length, or 0 when the payload does not fit.
int BuildAnswerFrame(std::uint8_t block, std::uint8_t compartment, const std::uint8_t* payload,
                     int payloadLength, std::uint8_t* out);

// What the bytes gathered so far (starting with FF FF FF 52) can still become.
enum class FrameVerdict {
    kIncomplete,  // a frame may still complete
    kAccepted,    // exactly one whole acceptable frame
    kRejected,    // no byte that follows can make these bytes an acceptable frame
};
FrameVerdict ExamineAnswer(const TCommandList& table, const std::uint8_t* bytes, int count);

// Fields of accepted answers, for the pairing rules.
struct ArrayRow {
    int row;
    int rows;
};
// Row number and number of rows of an array answer (payload bytes 0 and 1).
ArrayRow ArrayRowOf(const std::uint8_t* frame);
struct HistoryEntry {
    int entry;    // counted from 1
    int entries;  // in the log
};
// Entry number and number of entries of a history answer (two 16-bit numbers, high byte first).
HistoryEntry HistoryEntryOf(const std::uint8_t* frame);

}  // namespace tvx
