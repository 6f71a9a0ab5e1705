/*
 * Keeps the most recent frame summaries in a bounded ring under a mutex and renders them as text.
 * Add fills the vector up to capacity, then overwrites the oldest slot at next_ and advances it.
 * Once the ring is full, next_ therefore always points at the oldest entry, and Frames unrolls
 * from there to return oldest first. Total counts every frame ever added. ColumnsOf turns one
 * summary into text columns, and TraceText joins them into tab-separated CR LF lines.
 */
#include "link/frame_trace.h"

#include <cstdio>

#include "link/frame.h"

namespace tvx {

namespace {

constexpr int kCommandAt = 3;
constexpr int kBlockAt = 4;
constexpr int kCompartmentAt = 5;

std::string Hex(std::uint8_t byte) {
    // "0xNN" is four characters plus the terminator.
    char text[5];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

// A zero capacity becomes 1, so the modulo when advancing next_ never divides by zero.
FrameTrace::FrameTrace(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {
    ring_.reserve(capacity_);
}

void FrameTrace::Add(std::int64_t timeMs, TracedFrame::Direction direction,
                     const std::uint8_t* bytes, int count, TracedFrame::Check check) {
    TracedFrame f;
    f.timeMs = timeMs;
    f.direction = direction;
    f.length = count;
    f.check = check;
    // Index 5 must exist; shorter candidates keep command, block and compartment at 0.
    if (count > kCompartmentAt) {
        f.command = bytes[kCommandAt];
        f.block = bytes[kBlockAt];
        f.compartment = bytes[kCompartmentAt];
    }
    // The summary is built before locking so the lock covers only the ring update.
    std::lock_guard lock(mutex_);
    ++total_;
    if (ring_.size() < capacity_) {
        ring_.push_back(f);
        return;
    }
    ring_[next_] = f;
    // With capacity 3, a fourth frame overwrites slot 0 and next_ becomes 1, so Frames yields
    // slots 1, 2, 0.
    next_ = (next_ + 1) % capacity_;
}

std::vector<TracedFrame> FrameTrace::Frames() const {
    std::lock_guard lock(mutex_);
    std::vector<TracedFrame> frames;
    frames.reserve(ring_.size());
    // While filling, next_ stays 0: this copies everything and the next insert copies nothing.
    frames.insert(frames.end(), ring_.begin() + static_cast<std::ptrdiff_t>(next_), ring_.end());
    frames.insert(frames.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(next_));
    return frames;
}

std::uint64_t FrameTrace::Total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

TraceColumns ColumnsOf(const TracedFrame& frame) {
    TraceColumns c;
    const bool sent = frame.direction == TracedFrame::Direction::kSent;
    c.direction = sent ? "sent" : "received";
    switch (frame.command) {
        case frame::kQuery:
        case frame::kAnswer:
        case frame::kSet:
            c.command = std::string(1, static_cast<char>(frame.command));
            break;
        // kSetAlt and any unknown command appear in hexadecimal.
        default:
            c.command = Hex(frame.command);
    }
    c.block = std::to_string(frame.block);
    const std::uint8_t code = frame.compartment;
    c.compartment = code == 0                      ? "0"
                    : (code >= '0' && code <= '9') ? std::string(1, static_cast<char>(code))
                                                   : Hex(code);
    c.length = std::to_string(frame.length);
    // A sent frame always shows "-", whatever its check field holds.
    c.check = sent ? "-" : frame.check == TracedFrame::Check::kGood ? "ok" : "rejected";
    return c;
}

std::string TraceText(const std::vector<TracedFrame>& frames,
                      const std::function<std::string(std::int64_t)>& timeText) {
    std::string text = "time\tdirection\tcommand\tblock\tcompartment\tlength\tcheck\r\n";
    for (const TracedFrame& f : frames) {
        const TraceColumns c = ColumnsOf(f);
        text += timeText(f.timeMs) + '\t' + c.direction + '\t' + c.command + '\t' + c.block + '\t' +
                c.compartment + '\t' + c.length + '\t' + c.check + "\r\n";
    }
    return text;
}

}  // namespace tvx
