#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tvx {

// One frame on the line as a trace shows it.
struct TracedFrame {
    enum class Direction : std::uint8_t { kSent, kReceived };
    // A received candidate that began like an answer but was refused (length, compartment or
    // check byte) is traced as rejected; every written request and accepted answer as good.
    enum class Check : std::uint8_t { kGood, kRejected };

    std::int64_t timeMs = 0;  // the link's millisecond clock
    Direction direction = Direction::kSent;
    std::uint8_t command = 0;
    std::uint8_t block = 0;
    std::uint8_t compartment = 0;
    int length = 0;  // the whole frame in bytes
    Check check = Check::kGood;
};

// The last frames on the line, for a view of the link's health and for support. Written by the
// worker thread, read by the window: each call takes the trace's own lock for a moment only,
// and the memory stays that of its capacity however long the link runs.
class FrameTrace {
  public:
    static constexpr std::size_t kCapacity = 500;

    explicit FrameTrace(std::size_t capacity = kCapacity);

    // Records a frame from its bytes (at least the preamble, command, block and compartment;
    // fewer leave those fields 0).
    void Add(std::int64_t timeMs, TracedFrame::Direction direction, const std::uint8_t* bytes,
             int count, TracedFrame::Check check);
    // Oldest first.
    std::vector<TracedFrame> Frames() const;
    // Every frame ever added, the ones already dropped included.
    std::uint64_t Total() const;
    std::size_t Capacity() const { return capacity_; }

  private:
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::vector<TracedFrame> ring_;
    std::size_t next_ = 0;  // where the next frame goes once the ring is full
    std::uint64_t total_ = 0;
};

// The columns of a traced frame as text: "sent" or "received"; the command as its letter ("Q",
// "S", "R") or in hexadecimal; block in decimal; compartment "0" or "1".."9" (hexadecimal
// otherwise); length in decimal; "ok", "rejected" ("-" for a sent frame, whose check byte is
// ours).
struct TraceColumns {
    std::string direction;
    std::string command;
    std::string block;
    std::string compartment;
    std::string length;
    std::string check;
};
TraceColumns ColumnsOf(const TracedFrame& frame);

// The trace as text for support: a title line, then one line per frame (time, then the columns
// above), separated by tabs, every line ending in CR LF. `timeText` writes a frame's time.
std::string TraceText(const std::vector<TracedFrame>& frames,
                      const std::function<std::string(std::int64_t)>& timeText);

}  // namespace tvx
