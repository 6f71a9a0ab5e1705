/*
 * Builds and checks frames of the link's wire format. Both builders write the three preamble
 * bytes, command, block and compartment, then either a check byte alone (query) or a length byte,
 * the payload and a check byte, where the check byte is the XOR of every byte from the command up
 * to it. ExamineAnswer is called on the bytes gathered so far. It uses the command table's
 * compartment flag and payload length for the block to decide whether they can still complete,
 * already form, or can never form an acceptable answer. ArrayRowOf and HistoryEntryOf read fields
 * only from frames already accepted.
 */
#include "link/frame.h"

#include <cstring>

#include "data/block_table.h"

namespace tvx {

// An empty range (from >= to) yields 0; for bytes 0x51 0x01 0x00 the result is 0x50.
std::uint8_t XorBytes(const std::uint8_t* bytes, int from, int to) {
    std::uint8_t x = 0;
    for (int i = from; i < to; ++i) x ^= bytes[i];
    return x;
}

int BuildRequestFrame(std::uint8_t command, std::uint8_t block, std::uint8_t compartment,
                      const std::uint8_t* payload, int payloadLength, std::uint8_t* out) {
    out[0] = out[1] = out[2] = frame::kPreambleByte;
    out[3] = command;
    out[4] = block;
    out[5] = compartment;
    // A query carries no length byte: its check byte sits at index 6 over bytes 3..5, giving a
    // frame of exactly kQueryLength bytes.
    if (command == frame::kQuery) {
        out[6] = XorBytes(out, 3, 6);
        return frame::kQueryLength;
    }
    if (command != frame::kSet && command != frame::kSetAlt) return 0;
    // The largest payload of 120 makes a frame of 7 + 120 + 1 = 128 bytes, exactly the buffer.
    if (payloadLength < 0 || payloadLength > frame::kMaxRequestPayload) return 0;
    if (payloadLength > 0 && payload == nullptr) return 0;
    out[6] = static_cast<std::uint8_t>(payloadLength);
    if (payloadLength > 0) std::memcpy(out + frame::kHeaderLength, payload, payloadLength);
    // With a 2-byte payload the check byte lands at index 9 and the frame is 10 bytes long.
    const int checkAt = frame::kHeaderLength + payloadLength;
    out[checkAt] = XorBytes(out, 3, checkAt);
    return checkAt + 1;
}

int BuildAnswerFrame(std::uint8_t block, std::uint8_t compartment, const std::uint8_t* payload,
                     int payloadLength, std::uint8_t* out) {
    // The limit 127 - 7 - 1 = 119 keeps the whole answer within kMaxAnswerLength.
    if (payloadLength < 0 || payloadLength > frame::kMaxAnswerLength - frame::kHeaderLength - 1)
        return 0;
    if (payloadLength > 0 && payload == nullptr) return 0;
    out[0] = out[1] = out[2] = frame::kPreambleByte;
    out[3] = frame::kAnswer;
    out[4] = block;
    out[5] = compartment;
    out[6] = static_cast<std::uint8_t>(payloadLength);
    if (payloadLength > 0) std::memcpy(out + frame::kHeaderLength, payload, payloadLength);
    const int checkAt = frame::kHeaderLength + payloadLength;
    out[checkAt] = XorBytes(out, 3, checkAt);
    return checkAt + 1;
}

namespace {

// `total` counts the check byte. Surplus bytes reject rather than wait, since an acceptable result
// must be exactly one frame.
FrameVerdict ExpectWhole(const std::uint8_t* bytes, int count, int total) {
    if (total > frame::kMaxAnswerLength) return FrameVerdict::kRejected;
    if (count < total) return FrameVerdict::kIncomplete;
    if (count > total) return FrameVerdict::kRejected;
    return XorBytes(bytes, 3, total - 1) == bytes[total - 1] ? FrameVerdict::kAccepted
                                                             : FrameVerdict::kRejected;
}

}  // namespace

FrameVerdict ExamineAnswer(const TCommandList& table, const std::uint8_t* bytes, int count) {
    // Bytes 3 to 6 are read below, so nothing is judged before the header is in.
    if (count < frame::kHeaderLength) return FrameVerdict::kIncomplete;
    if (bytes[3] != frame::kAnswer) return FrameVerdict::kRejected;
    // Read as signed, so block bytes of 0x80 and above become negative and fall into the mode
    // branch.
    const int blockNumber = static_cast<std::int8_t>(bytes[4]);
    if (blockNumber < 0 || blockNumber > frame::kHighestAnswerBlock) {
        // Only the mode answer lives up here; it is complete at its seventh byte.
        const bool modeAnswer = count == frame::kHeaderLength && bytes[4] == block::kMode &&
                                (bytes[5] == frame::kEnterMode || bytes[5] == frame::kLeaveMode) &&
                                bytes[6] == XorBytes(bytes, 3, 6);
        return modeAnswer ? FrameVerdict::kAccepted : FrameVerdict::kRejected;
    }
    // A controller with no rows in an array answers with an empty frame, whatever the
    // block's usual length.
    if (IsArrayBlock(blockNumber) && bytes[6] == 0) {
        // An empty array answer is the header plus the check byte: 8 bytes.
        return ExpectWhole(bytes, count, frame::kHeaderLength + 1);
    }
    const std::uint8_t flag = table.CompartmentFlag(blockNumber);
    const int compartment = static_cast<std::int8_t>(bytes[5]);
    // Flag 0 blocks accept compartment 0 only; flag 1 accepts codes 0 through the character '9'.
    if (flag == 0 && compartment != 0) return FrameVerdict::kRejected;
    if (flag == 1 && (compartment < 0 || compartment > '9')) return FrameVerdict::kRejected;
    const int payloadLength = table.PayloadLength(blockNumber);
    // A negative length from the table rejects the block outright; otherwise the length byte must
    // match the table exactly.
    if (payloadLength < 0 || bytes[6] != payloadLength) return FrameVerdict::kRejected;
    return ExpectWhole(bytes, count, frame::kHeaderLength + payloadLength + 1);
}

// Needs an accepted array answer with at least two payload bytes.
ArrayRow ArrayRowOf(const std::uint8_t* f) {
    return ArrayRow{f[frame::kHeaderLength], f[frame::kHeaderLength + 1]};
}

HistoryEntry HistoryEntryOf(const std::uint8_t* f) {
    const std::uint8_t* p = f + frame::kHeaderLength;
    // Payload bytes 0x01 0x02 give 258.
    return HistoryEntry{(p[0] << 8) | p[1], (p[2] << 8) | p[3]};
}

}  // namespace tvx
