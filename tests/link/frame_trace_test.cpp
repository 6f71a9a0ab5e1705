/*
 * Tests for FrameTrace, the bounded record of frames on the line. Frames returns a snapshot of at
 * most kCapacity frames, oldest first, while Total counts every frame ever added. The snapshot
 * must stay consistent while another thread adds frames. ColumnsOf and TraceText turn a frame into
 * named text columns and a tab-separated table. A last test runs a MessageHandler over a scripted
 * line and checks which frames it records, and with what time and check.
 */
#include "link/frame_trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "data/block_table.h"
#include "link/message_handler.h"
#include "link/timing.h"
#include "support/notifiers.h"
#include "support/scripted_backend.h"

namespace tvx {
namespace {

using test::AnswerFrame;
using test::Bytes;
using Direction = TracedFrame::Direction;
using Check = TracedFrame::Check;

// A query frame whose time and block number tell the frames apart.
void AddQuery(FrameTrace& trace, std::int64_t time, std::uint8_t block) {
    const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x51, block, 0, 0};
    trace.Add(time, Direction::kSent, bytes, sizeof bytes, Check::kGood);
}

TEST(FrameTrace, KeepsTheLastFramesOldestFirst) {
    FrameTrace trace(5);
    for (int i = 0; i < 3; ++i) AddQuery(trace, i, static_cast<std::uint8_t>(i));
    std::vector<TracedFrame> frames = trace.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.front().timeMs, 0);

    // With capacity 5, frames 0..12 leave only 8..12 in the snapshot, while Total still counts all
    // 13.
    for (int i = 3; i < 13; ++i) AddQuery(trace, i, static_cast<std::uint8_t>(i));
    frames = trace.Frames();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].timeMs, static_cast<std::int64_t>(8 + k));
        EXPECT_EQ(frames[k].block, 8 + k);
    }
    EXPECT_EQ(trace.Total(), 13u);
}

TEST(FrameTrace, StaysAtItsCapacityWhileAnotherThreadReads) {
    FrameTrace trace;
    std::atomic<bool> done{false};
    // The writer adds 20000 frames while this thread keeps taking snapshots. Every snapshot must
    // be a run of consecutive times no longer than kCapacity, so Frames never sees the ring
    // half-updated.
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) AddQuery(trace, i, static_cast<std::uint8_t>(i));
        done = true;
    });
    bool ordered = true;
    std::size_t largest = 0;
    while (!done) {
        const std::vector<TracedFrame> frames = trace.Frames();
        largest = std::max(largest, frames.size());
        for (std::size_t k = 1; k < frames.size(); ++k)
            ordered = ordered && frames[k].timeMs == frames[k - 1].timeMs + 1;
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_LE(largest, FrameTrace::kCapacity);
    const std::vector<TracedFrame> frames = trace.Frames();
    ASSERT_EQ(frames.size(), FrameTrace::kCapacity);
    EXPECT_EQ(frames.back().timeMs, 19999);
    EXPECT_EQ(trace.Total(), 20000u);
}

TEST(FrameTrace, ColumnsAndTextNameEachField) {
    // Command 0x52 prints as the letter R and compartment '3' as its character, while the length
    // prints in decimal.
    TracedFrame rejected{1500, Direction::kReceived, 0x52, 7, '3', 12, Check::kRejected};
    const TraceColumns c = ColumnsOf(rejected);
    EXPECT_EQ(c.direction, "received");
    EXPECT_EQ(c.command, "R");
    EXPECT_EQ(c.block, "7");
    EXPECT_EQ(c.compartment, "3");
    EXPECT_EQ(c.length, "12");
    EXPECT_EQ(c.check, "rejected");
    // 0x0A and 0xC8 print in hex, block 67 in decimal, and a good check as a dash.
    const TraceColumns odd = ColumnsOf({0, Direction::kSent, 0x0A, 67, 0xC8, 8, Check::kGood});
    EXPECT_EQ(odd.command, "0x0A");
    EXPECT_EQ(odd.compartment, "0xC8");
    EXPECT_EQ(odd.check, "-");

    // TraceText writes a header row and one row per frame, tab-separated and ended by CR LF. The
    // time column is formatted by the callback it is given.
    const std::string text =
        TraceText({rejected}, [](std::int64_t ms) { return std::to_string(ms) + "ms"; });
    EXPECT_EQ(text,
              "time\tdirection\tcommand\tblock\tcompartment\tlength\tcheck\r\n"
              "1500ms\treceived\tR\t7\t3\t12\trejected\r\n");
}

// The handler traces what it writes, what it accepts and the candidates it refuses.
TEST(FrameTrace, HandlerTracesEveryFrameOnTheLine) {
    TCommandList table;
    FillBlockTable(table);
    auto line = std::make_shared<test::ScriptedLine>();
    PortMap ports;
    ports.Assign(0, "/dev/a");
    auto comms =
        std::make_unique<HandleComms>(std::make_unique<test::ScriptedBackend>(line), ports, 0);
    comms->Open(0);
    test::RecordingNotifier notifier;
    FakeClock clock{1000};
    FrameTrace trace;
    LinkCounters counters;
    MessageHandler handler(notifier, table, clock, std::move(comms), &counters, &trace);

    // At 1000 a 7-byte query goes out. The answer with its last byte flipped and the good answer
    // are read together by ReceiveStep at 1040. So both are traced at 1040 with length 14, the
    // first one as rejected.
    ASSERT_TRUE(handler.SendRequest(0, '1', 2000, 1, nullptr, 0, 0x51));
    Bytes bad = AnswerFrame(0, '1', {0, 0, 0x10, 0, 'N', 0});
    bad.back() ^= 0x01;
    line->Queue(bad);
    clock.Advance(40);
    line->Queue(AnswerFrame(0, '1', {0, 0, 0x10, 0, 'N', 0}));
    while (handler.ReceiveStep()) {
    }
    // Three seconds later CheckTimeouts writes the query again, which becomes the fourth frame, at
    // 4040.
    clock.Advance(3000);
    handler.CheckTimeouts();  // the request is written again

    const std::vector<TracedFrame> frames = trace.Frames();
    ASSERT_EQ(frames.size(), 4u);
    const TracedFrame expected[] = {
        {1000, Direction::kSent, 0x51, 0, '1', 7, Check::kGood},
        {1040, Direction::kReceived, 0x52, 0, '1', 14, Check::kRejected},
        {1040, Direction::kReceived, 0x52, 0, '1', 14, Check::kGood},
        {4040, Direction::kSent, 0x51, 0, '1', 7, Check::kGood},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].timeMs, expected[i].timeMs);
        EXPECT_EQ(frames[i].direction, expected[i].direction);
        EXPECT_EQ(frames[i].command, expected[i].command);
        EXPECT_EQ(frames[i].block, expected[i].block);
        EXPECT_EQ(frames[i].compartment, expected[i].compartment);
        EXPECT_EQ(frames[i].length, expected[i].length);
        EXPECT_EQ(frames[i].check, expected[i].check);
    }
}

}  // namespace
}  // namespace tvx
