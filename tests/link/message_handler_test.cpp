/*
 * Drives MessageHandler over a scripted line and a fake clock. Bytes queued on the line are
 * gathered by ReceiveStep and paired with pending requests by PairAnswer; the answers land in a
 * queue that AnswerHead and TakeAnswer drain. Requests go out through SendRequest, and the line
 * records each frame in writes. CheckTimeouts, called after the test advances the clock, decides
 * retries, probes and giving up. The line, notifier, clock and table belong to the fixture, so
 * tests that loop over cases clear pending requests, answers or stale input between rounds.
 */
#include "link/message_handler.h"

#include <gtest/gtest.h>

#include "data/block_table.h"
#include "link/timing.h"
#include "support/notifiers.h"
#include "support/scripted_backend.h"

namespace tvx {
namespace {

using test::AnswerFrame;
using test::Bytes;
using test::ModeAnswer;

class MessageHandlerTest : public ::testing::Test {
  protected:
    // The scripted backend shares line_ with the fixture, so tests queue input and read writes
    // through the same object. The comms are opened on port 0, which is mapped to a device path,
    // before the handler takes ownership of them.
    MessageHandlerTest() {
        FillBlockTable(table_);
        PortMap ports;
        ports.Assign(0, "/dev/a");
        auto comms =
            std::make_unique<HandleComms>(std::make_unique<test::ScriptedBackend>(line_), ports, 0);
        comms->Open(0);
        handler_ = std::make_unique<MessageHandler>(notifier_, table_, clock_, std::move(comms));
    }

    // Every frame the line holds, gathered and paired as the exchange does it.
    int ReceiveAll() {
        // Stops at the first step that accepts nothing, so the count is the number of whole frames
        // the queued bytes held at that moment.
        int accepted = 0;
        while (handler_->ReceiveStep()) ++accepted;
        return accepted;
    }
    // Copies only the first length bytes of each frame, since the frame buffer can be longer than
    // the message it holds; the loop ends when the queue has no head.
    std::vector<Bytes> AnswersTaken() {
        std::vector<Bytes> out;
        while (const Message* head = handler_->AnswerHead()) {
            auto m = handler_->TakeAnswer(head);
            out.emplace_back(m->frame.begin(), m->frame.begin() + m->length);
        }
        return out;
    }
    // Sends a query with no payload under command 0x51, the command byte that the expected write
    // in QueryIsWrittenOnceAndDuplicatesAreNot carries. With the default of no retries, an
    // unanswered query simply expires.
    bool Query(std::uint8_t block, std::uint8_t compartment,
               std::int32_t timeout = timing::kTransferTimeoutMs, std::int32_t retries = 0) {
        return handler_->SendRequest(block, compartment, timeout, retries, nullptr, 0, 0x51);
    }
    // Keeps only the lParam of each recorded frame-event notification, the field that carries the
    // event kind.
    std::vector<FrameEvent> FrameEvents() const {
        std::vector<FrameEvent> out;
        for (auto [w, l] : notifier_.Of(MSG_FRAME_EVENT)) out.push_back(static_cast<FrameEvent>(l));
        return out;
    }

    std::shared_ptr<test::ScriptedLine> line_ = std::make_shared<test::ScriptedLine>();
    test::RecordingNotifier notifier_;
    // Time is in whole milliseconds and moves only when a test advances it, so no request times
    // out on its own.
    FakeClock clock_{1000};
    TCommandList table_;
    // Declared last so it is destroyed first, before the notifier, clock and table it was given
    // references to.
    std::unique_ptr<MessageHandler> handler_;
};

// Byte streams as they may arrive, and the frames the receive step must find in them.
struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> frames;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An answer of block 0, compartment '1', with a six-byte payload, reused by the stream cases and
// the latency test.
const Bytes kBlock0 = AnswerFrame(0, '1', {0, 0, 0x10, 0, 'N', 0});

// Flips the low bit of the last byte, the check byte, so the frame keeps its full length but fails
// its check.
Bytes WithBadCheck(Bytes f) {
    f.back() ^= 0x01;
    return f;
}

class ReceiveStepTest : public MessageHandlerTest,
                        public ::testing::WithParamInterface<StreamCase> {};

// Each round pairs exactly one received frame against a fresh query of block 0, compartment '1',
// and keeps whatever comes out in the answer queue. The loop ends once nothing received remains.
TEST_P(ReceiveStepTest, FindsExactlyTheGoodFrames) {
    line_->Queue(GetParam().stream);
    ReceiveAll();
    std::vector<Bytes> accepted;
    while (handler_->ReceivedCount() > 0) {
        // Pair against a pending request so each frame comes out in the answer queue.
        Query(static_cast<std::uint8_t>(0), '1');
        handler_->PairAnswer();
        for (Bytes& b : AnswersTaken()) accepted.push_back(b);
        // Clears the query if the frame did not end it, so the next round's Query is not refused
        // as a duplicate.
        handler_->DiscardPending();
    }
    EXPECT_EQ(accepted, GetParam().frames);
}

// Covered here: noise before the preamble is skipped, and a fourth 0xFF is tolerated. A failed
// check byte drops that frame but not the frame after it. A candidate cut short by a new frame
// start yields the inner frame. A frame whose payload is one byte shorter than kBlock0's is never
// accepted. Two adjacent frames both come out.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReceiveStepTest,
    ::testing::Values(
        StreamCase{"CleanFrame", kBlock0, {kBlock0}},
        StreamCase{
            "NoiseBeforePreambleIsDropped", Concat({{0x00, 0x13, 0xFF, 0x52}, kBlock0}), {kBlock0}},
        StreamCase{"FourthPreambleByteIsTolerated", Concat({{0xFF}, kBlock0}), {kBlock0}},
        StreamCase{
            "FrameAfterBadCheckByteIsFound", Concat({WithBadCheck(kBlock0), kBlock0}), {kBlock0}},
        StreamCase{"FrameInsideCutCandidateIsFound",
                   Concat({{0xFF, 0xFF, 0xFF, 0x52, 0x00, '1'}, kBlock0}),
                   {kBlock0}},
        StreamCase{"WrongLengthByteNeverAccepted", AnswerFrame(0, '1', {0, 0, 0, 0, 0}), {}},
        StreamCase{"TwoFramesBackToBack", Concat({kBlock0, kBlock0}), {kBlock0, kBlock0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nine bytes are less than the frame, so the first step accepts nothing but keeps them. Once the
// rest arrives, the next step completes the frame from both parts.
TEST_F(MessageHandlerTest, IncompleteFrameStaysBufferedUntilTheRestArrives) {
    line_->Queue(Bytes(kBlock0.begin(), kBlock0.begin() + 9));
    handler_->DropPartialFrame();
    EXPECT_FALSE(handler_->ReceiveStep());
    line_->Queue(Bytes(kBlock0.begin() + 9, kBlock0.end()));
    EXPECT_TRUE(handler_->ReceiveStep());
    EXPECT_EQ(handler_->ReceivedCount(), 1);
}

// The same split as above, but the DropPartialFrame call between the halves discards the first
// nine bytes, so the rest alone never forms a frame.
TEST_F(MessageHandlerTest, ResetDropsWhatWasGathered) {
    line_->Queue(Bytes(kBlock0.begin(), kBlock0.begin() + 9));
    handler_->DropPartialFrame();
    EXPECT_FALSE(handler_->ReceiveStep());
    line_->Queue(Bytes(kBlock0.begin() + 9, kBlock0.end()));
    handler_->DropPartialFrame();
    EXPECT_FALSE(handler_->ReceiveStep());
    EXPECT_EQ(handler_->ReceivedCount(), 0);
}

// The step stops at the seventh byte and leaves the trailing 0xFF unread, and exactly one
// kFrameAccepted event is posted.
TEST_F(MessageHandlerTest, ModeAnswerIsAcceptedAtItsSeventhByte) {
    line_->Queue(Concat({ModeAnswer('1'), {0xFF}}));
    handler_->DropPartialFrame();
    EXPECT_TRUE(handler_->ReceiveStep());
    EXPECT_EQ(line_->incoming.size(), 1u) << "bytes after the frame stay on the line";
    EXPECT_EQ(FrameEvents(), (std::vector<FrameEvent>{FrameEvent::kFrameAccepted}));
}

// A request for a block and compartment already pending is refused and not written. Three calls
// therefore give two writes and two pending requests.
TEST_F(MessageHandlerTest, QueryIsWrittenOnceAndDuplicatesAreNot) {
    EXPECT_TRUE(Query(3, 0));
    EXPECT_FALSE(Query(3, 0));
    EXPECT_TRUE(Query(3, '1')) << "another compartment is another request";
    ASSERT_EQ(line_->writes.size(), 2u);
    // Three 0xFF, the command, the block and the compartment, then a check byte equal to 0x51 ^ 3
    // ^ 0.
    EXPECT_EQ(line_->writes[0], (Bytes{0xFF, 0xFF, 0xFF, 0x51, 3, 0, 0x52}));
    EXPECT_EQ(handler_->PendingCount(), 2);
}

// With the port closed the write is skipped, yet the request is still queued, so it can only end
// by timing out.
TEST_F(MessageHandlerTest, NothingIsSentWhenThePortIsClosed) {
    handler_->Comms().Close();
    Query(3, 0);
    EXPECT_TRUE(line_->writes.empty());
    EXPECT_EQ(handler_->PendingCount(), 1) << "the request waits and then expires";
}

// The clock moves one millisecond per round, so each write shows up at the first millisecond past
// its wait, 2001 ms after the last. After the third write the same wait ends the request:
// CheckTimeouts returns true and nothing stays pending. The 20000 ms bound only stops the loop if
// that never happens.
TEST_F(MessageHandlerTest, UnansweredModeCommandIsWrittenThreeTimesEachAfterMoreThanTwoSeconds) {
    ASSERT_TRUE(Query(0x43, '1', timing::kModeTimeoutMs, timing::kModeRetries));
    std::vector<std::int64_t> writtenAt{clock_.NowMs()};
    bool abandoned = false;
    while (!abandoned && clock_.NowMs() < 20000) {
        clock_.Advance(1);
        const std::size_t before = line_->writes.size();
        abandoned = handler_->CheckTimeouts();
        if (line_->writes.size() > before) writtenAt.push_back(clock_.NowMs());
    }
    ASSERT_TRUE(abandoned);
    ASSERT_EQ(line_->writes.size(), 3u);
    EXPECT_EQ(writtenAt[1] - writtenAt[0], 2001);
    EXPECT_EQ(writtenAt[2] - writtenAt[1], 2001);
    EXPECT_EQ(clock_.NowMs() - writtenAt[2], 2001);
    EXPECT_EQ(handler_->PendingCount(), 0);
}

// Each row arrives 15000 ms after the last and restarts the timeout, so nothing expires. The
// second payload byte gives the row count, 3. Only the third row's PairAnswer reports completion,
// yet all three rows are stored as answers.
TEST_F(MessageHandlerTest, ArrayRowsRestartTheTimeoutAndTheLastCompletes) {
    Query(7, '1');
    for (std::uint8_t row = 1; row <= 3; ++row) {
        clock_.Advance(15000);
        line_->Queue(AnswerFrame(7, '1', {row, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
        ASSERT_TRUE(handler_->ReceiveStep());
        EXPECT_FALSE(handler_->CheckTimeouts()) << "row " << int(row) << " came in time";
        EXPECT_EQ(handler_->PairAnswer(), row == 3) << "row " << int(row);
    }
    EXPECT_EQ(handler_->PendingCount(), 0);
    EXPECT_EQ(AnswersTaken().size(), 3u);
}

// A table answer with an empty payload ends the query at once; no rows are waited for.
TEST_F(MessageHandlerTest, EmptyArrayAnswerCompletesTheQuery) {
    Query(11, '4');
    line_->Queue(AnswerFrame(11, '4', {}));
    ReceiveAll();
    EXPECT_TRUE(handler_->PairAnswer());
    EXPECT_EQ(handler_->PendingCount(), 0);
}

// A table row answered for the system (compartment 0) ends a query of that table in a
// compartment; to any other request it is a late row, never its answer.
TEST_F(MessageHandlerTest, ArrayAnswerForTheSystemEndsOnlyAQueryOfItsTable) {
    // completes tells whether PairAnswer must end the request; in every case the answer itself
    // must not be stored.
    struct Case {
        const char* name;
        std::uint8_t block, compartment, command;
        Bytes payload;
        Bytes answer;
        bool completes;
    };
    // A table row that reads as row 3 of 5, in the same form as the rows of
    // ArrayRowsRestartTheTimeoutAndTheLastCompletes.
    const Bytes row3{3, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"QueryOfTheSameTable", 19, '2', 0x51, {}, AnswerFrame(19, 0, Bytes(15, 0)), true},
        {"QueryOfAnotherTable", 7, '1', 0x51, {}, AnswerFrame(19, 0, Bytes(15, 0)), false},
        {"WriteOfARecord", 13, '2', 0x53, Bytes(24, 0x11), AnswerFrame(19, 0, Bytes(15, 0)), false},
        {"WriteOfARowOfTheSameTable", 7, '1', 0x53, row3, AnswerFrame(7, 0, row3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty pending queue, so a request the last case left unended
        // cannot match or block this one.
        handler_->DiscardPending();
        ASSERT_TRUE(handler_->SendRequest(c.block, c.compartment, 20000, 0, c.payload.data(),
                                          static_cast<int>(c.payload.size()), c.command));
        line_->Queue(c.answer);
        ReceiveAll();
        EXPECT_EQ(handler_->PairAnswer(), c.completes);
        EXPECT_EQ(handler_->PendingCount(), c.completes ? 0 : 1);
        EXPECT_EQ(handler_->AnswerCount(), 0) << "that answer is not stored";
    }
}

// An answer of block 1 matches no pending request. The query of block 3 stays pending, nothing is
// stored, and unmatchedAnswers rises by one.
TEST_F(MessageHandlerTest, AnswerOfAnotherBlockIsDropped) {
    Query(3, 0);
    line_->Queue(AnswerFrame(1, 0, Bytes(12, '1')));
    ReceiveAll();
    EXPECT_FALSE(handler_->PairAnswer());
    EXPECT_EQ(handler_->PendingCount(), 1);
    EXPECT_EQ(handler_->AnswerCount(), 0);
    EXPECT_EQ(handler_->Counters().unmatchedAnswers, 1u);
}

// Each entry carries its number in byte 1 and the total, 5, in byte 3. The first entry posts a
// begin with count 5, and each of the four after it posts one step. Only the fifth ends the query.
TEST_F(MessageHandlerTest, HistoryOfFiveEntriesReportsProgressAndCompletesAtTheFifth) {
    Query(31, 0);
    for (std::uint8_t entry = 1; entry <= 5; ++entry) {
        Bytes payload(34, ' ');
        payload[0] = 0;
        payload[1] = entry;
        payload[2] = 0;
        payload[3] = 5;
        line_->Queue(AnswerFrame(31, 0, payload));
    }
    ReceiveAll();
    std::vector<bool> completions;
    while (handler_->ReceivedCount() > 0) completions.push_back(handler_->PairAnswer());
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false, false, true}));
    const Notification begin = ProgressNote(ProgressKind::kBegin, 5);
    const Notification step = ProgressNote(ProgressKind::kStep);
    using P = std::pair<std::uintptr_t, std::intptr_t>;
    // The pairs are wParam and lParam, the form that notifier_.Of returns for each recorded
    // notification.
    const P b{begin.wParam, begin.lParam}, s{step.wParam, step.lParam};
    EXPECT_EQ(notifier_.Of(MSG_PROGRESS), (std::vector<P>{b, s, s, s, s}));
}

// A 24-byte payload goes out as a 32-byte frame. An answer that echoes the payload ends the write,
// and the handler itself posts only the accepted-frame event.
TEST_F(MessageHandlerTest, SetAnswerCompletesTheWrite) {
    const Bytes payload(24, 0x11);
    ASSERT_TRUE(handler_->SendRequest(13, '2', 20000, 0, payload.data(), 24, 0x53));
    EXPECT_EQ(line_->writes.at(0).size(), 32u);
    line_->Queue(AnswerFrame(13, '2', payload));
    ReceiveAll();
    EXPECT_TRUE(handler_->PairAnswer());
    // The exchange, not the handler, tells of the request written and ended: once each.
    EXPECT_EQ(FrameEvents(), (std::vector<FrameEvent>{FrameEvent::kFrameAccepted}));
}

// One retry after a 2000 ms wait: 2001 ms later the same bytes are written again. CheckTimeouts
// reports nothing ended, since the retried request stays pending.
TEST_F(MessageHandlerTest, RetryRepeatsTheSetPayload) {
    const Bytes payload{'P'};
    handler_->SendRequest(18, '1', 2000, 1, payload.data(), 1, 0x53);
    clock_.Advance(2001);
    EXPECT_FALSE(handler_->CheckTimeouts());
    ASSERT_EQ(line_->writes.size(), 2u);
    EXPECT_EQ(line_->writes[1], line_->writes[0]);
}

TEST_F(MessageHandlerTest, WaitForAnAnswerFollowsItsBytesAndTheLatencySeen) {
    // Block 0: a query (7 bytes) and its 14-byte answer; block 13: a 24-byte record written and
    // answered (32 bytes each way).
    const std::int32_t floor = timing::kAnswerLatencyFloorMs + 2 * timing::kReceivePollMs;
    // Beyond the floor, the wait grows with the bytes on the wire each way: 21 bytes give 22 ms,
    // 64 give 67, and the mode exchange's 14 give 15.
    EXPECT_EQ(handler_->AnswerWaitMs(0, 0x51, 0), floor + 22);
    EXPECT_EQ(handler_->AnswerWaitMs(13, 0x53, 24), floor + 67);
    EXPECT_EQ(handler_->AnswerWaitMs(0x43, 0x51, 0), floor + 15) << "the mode answer";

    // A controller that takes 400 ms beyond the bytes' time: the wait allows twice that.
    Query(0, '1', 1000, 0);
    // The answer comes 422 ms after the query, 22 ms for its bytes plus 400 ms extra. The new wait
    // keeps the byte time, doubles the 400 ms and adds two polls, with no floor.
    clock_.Advance(22 + 400);
    line_->Queue(kBlock0);
    ReceiveAll();
    ASSERT_TRUE(handler_->PairAnswer());
    EXPECT_EQ(handler_->AnswerWaitMs(0, 0x51, 0), 22 + 800 + 2 * timing::kReceivePollMs);
}

// A write asked again after its wait: each copy may be answered. The copies' answers that come
// while the line settles are dropped; one that never came is owed, and when it does come late it
// does not acknowledge the next write of the same record.
TEST_F(MessageHandlerTest, AnswersToTheCopiesOfARepeatedWriteNeverAcknowledgeTheNextWrite) {
    const Bytes a(24, 0x11), b(24, 0x22);
    // Both rounds run on the same fixture. Round one ends with its answers taken and settled, so
    // round two starts with nothing received or pending.
    for (const bool copyAnsweredInTime : {true, false}) {
        SCOPED_TRACE(copyAnsweredInTime ? "copy answered while settling" : "copy answered late");
        // One retry after 300 ms; advancing the clock 301 ms writes the copy.
        ASSERT_TRUE(handler_->SendRequest(13, '2', 300, 1, a.data(), 24, 0x53));
        clock_.Advance(301);
        EXPECT_FALSE(handler_->CheckTimeouts());
        line_->Queue(AnswerFrame(13, '2', a));
        // In the first round the copy's answer also arrives before pairing, so two frames are
        // received.
        if (copyAnsweredInTime) line_->Queue(AnswerFrame(13, '2', a));
        ASSERT_EQ(ReceiveAll(), copyAnsweredInTime ? 2 : 1);
        ASSERT_TRUE(handler_->PairAnswer());
        AnswersTaken();
        // Afterwards nothing received remains. In the first round the copy's answer has been
        // dropped; in the second round that answer is still owed.
        handler_->SettleRepeats();
        EXPECT_EQ(handler_->ReceivedCount(), 0);

        const std::uint64_t late = handler_->Counters().lateAnswers;
        // The next write of the same record, with different content b.
        ASSERT_TRUE(handler_->SendRequest(13, '2', 300, 1, b.data(), 24, 0x53));
        if (!copyAnsweredInTime) {
            // The owed answer still carries a's content and arrives after b is written. It is
            // counted as late and does not end b.
            line_->Queue(AnswerFrame(13, '2', a));
            ReceiveAll();
            EXPECT_FALSE(handler_->PairAnswer()) << "the first write's late answer";
            EXPECT_EQ(handler_->Counters().lateAnswers, late + 1);
        }
        line_->Queue(AnswerFrame(13, '2', b));
        ReceiveAll();
        EXPECT_TRUE(handler_->PairAnswer());
        AnswersTaken();
        handler_->SettleRepeats();
    }
}

// A table reset may keep the controller busy, so its silence is not taken for a loss. After a
// while the link probe (a query of the software version) is written: the controller answers in
// order, so the probe answered first means the reset's answer was lost and the reset goes out
// again at once; the reset answered first means the controller was at work, and nothing is
// repeated into it.
TEST_F(MessageHandlerTest, LongRequestIsWrittenAgainOnlyWhenTheProbeIsAnsweredFirst) {
    // A write of block 17 with no payload. Its check byte, like the probe's, is the XOR of every
    // byte after the preamble.
    const Bytes reset = {0xFF, 0xFF, 0xFF, 0x53, 17, '1', 0, 0x53 ^ 17 ^ '1'};
    const Bytes probe = {0xFF, 0xFF, 0xFF, 0x51, 1, 0, 0x51 ^ 1};
    const Bytes version = AnswerFrame(1, 0, Bytes(12, '1'));
    const Bytes resetAnswer = AnswerFrame(17, '1', {});
    // kAnswerLost: the probe is answered first. kBusy: the reset's answer arrives before the
    // probe's. kSilent: nothing ever comes.
    enum class Controller { kAnswerLost, kBusy, kSilent };
    struct Case {
        const char* name;
        Controller controller;
        std::vector<Bytes> writes;
        std::uint64_t retries;
    };
    const Case cases[] = {
        {"AnswerLost", Controller::kAnswerLost, {reset, probe, reset}, 1},
        {"Busy", Controller::kBusy, {reset, probe, probe}, 1},
        {"Silent", Controller::kSilent, {reset, probe, probe}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line_->writes.clear();
        const std::uint64_t retries0 = handler_->Counters().retries;
        const std::int64_t start = clock_.NowMs();
        ASSERT_TRUE(
            handler_->SendRequest(17, '1', timing::kTransferTimeoutMs, 3, nullptr, 0, 0x53, false));
        // At exactly kLongRequestProbeMs after the write no probe goes out; one millisecond more
        // sends it.
        clock_.Advance(timing::kLongRequestProbeMs);
        EXPECT_FALSE(handler_->CheckTimeouts());
        EXPECT_EQ(line_->writes.size(), 1u) << "no probe before its time";
        clock_.Advance(1);
        EXPECT_FALSE(handler_->CheckTimeouts());
        bool completed = false;
        switch (c.controller) {
            case Controller::kAnswerLost:
                line_->Queue(version);
                ReceiveAll();
                EXPECT_FALSE(handler_->PairAnswer()) << "the probe's answer ends no exchange";
                EXPECT_FALSE(handler_->CheckTimeouts());
                line_->Queue(resetAnswer);
                ReceiveAll();
                completed = handler_->PairAnswer();
                break;
            case Controller::kBusy:
                // Both probes go unanswered while the controller works: that ends nothing.
                for (int i = 0; i < 500; ++i) {
                    // 500 rounds of 10 ms each, 5000 ms in all, with no answer.
                    clock_.Advance(10);
                    ASSERT_FALSE(handler_->CheckTimeouts());
                }
                line_->Queue(resetAnswer);
                line_->Queue(version);
                ReceiveAll();
                completed = handler_->PairAnswer();
                EXPECT_FALSE(handler_->PairAnswer()) << "the probe's answer comes after it";
                EXPECT_EQ(handler_->PendingCount(), 0);
                break;
            case Controller::kSilent:
                while (!handler_->CheckTimeouts()) clock_.Advance(10);
                // The request ends only after kTransferTimeoutMs has passed since the reset was
                // first written.
                EXPECT_GT(clock_.NowMs() - start, timing::kTransferTimeoutMs)
                    << "silence is waited out";
                break;
        }
        EXPECT_EQ(completed, c.controller != Controller::kSilent);
        EXPECT_EQ(line_->writes, c.writes);
        EXPECT_EQ(handler_->Counters().retries - retries0, c.retries);
        // Answers, pending requests and unread input are cleared, so the next case starts from an
        // empty queue and line.
        AnswersTaken();
        handler_->DiscardPending();
        handler_->DropStaleInput();
    }
}

// The probe written while a busy controller worked on a reset is answered after the reset. That
// late answer must not pass for the probe of the next command: it would have that command
// written again into a controller still at work on it.
TEST_F(MessageHandlerTest, ALateProbeAnswerNeverPassesTheNextCommand) {
    const Bytes version = AnswerFrame(1, 0, Bytes(12, '1'));
    const Bytes sort{'V'};
    ASSERT_TRUE(
        handler_->SendRequest(17, '1', timing::kTransferTimeoutMs, 3, nullptr, 0, 0x53, false));
    // The reset's probe goes out, but the reset's answer arrives first, so this probe's answer is
    // still to come.
    clock_.Advance(timing::kLongRequestProbeMs + 1);
    EXPECT_FALSE(handler_->CheckTimeouts());
    line_->Queue(AnswerFrame(17, '1', {}));
    ReceiveAll();
    ASSERT_TRUE(handler_->PairAnswer());
    AnswersTaken();

    // The sort, block 18 with a one-byte payload, waits long enough for its own probe to be
    // written.
    ASSERT_TRUE(
        handler_->SendRequest(18, '1', timing::kTransferTimeoutMs, 3, sort.data(), 1, 0x53, false));
    clock_.Advance(timing::kLongRequestProbeMs + 1);
    EXPECT_FALSE(handler_->CheckTimeouts());
    const std::size_t written = line_->writes.size();
    line_->Queue(version);  // the first probe's answer, late
    ReceiveAll();
    EXPECT_FALSE(handler_->PairAnswer());
    EXPECT_FALSE(handler_->CheckTimeouts());
    EXPECT_EQ(line_->writes.size(), written) << "the sort is not written again";
    line_->Queue(version);  // the second probe's answer: the sort's answer was lost
    ReceiveAll();
    EXPECT_FALSE(handler_->PairAnswer());
    EXPECT_FALSE(handler_->CheckTimeouts());
    ASSERT_EQ(line_->writes.size(), written + 1);
    // Byte 4, after the three-byte preamble and the command, is the block; the frame repeated is
    // the sort's.
    EXPECT_EQ(line_->writes.back()[4], 18);
}

// A write given up is owed its answer, but not by a query of the same record: whichever of the
// two the answer belongs to, it tells what the controller holds now.
TEST_F(MessageHandlerTest, AnswerOwedToAGivenUpWriteStillAnswersAQueryOfItsRecord) {
    // With no retries the write is given up at 301 ms. A query of the same record then takes the
    // owed answer as its own, and lateAnswers does not move.
    const Bytes a(24, 0x11);
    ASSERT_TRUE(handler_->SendRequest(13, '2', 300, 0, a.data(), 24, 0x53));
    clock_.Advance(301);
    ASSERT_TRUE(handler_->CheckTimeouts());
    const std::uint64_t late = handler_->Counters().lateAnswers;
    ASSERT_TRUE(Query(13, '2'));
    line_->Queue(AnswerFrame(13, '2', a));
    ASSERT_EQ(ReceiveAll(), 1);
    EXPECT_TRUE(handler_->PairAnswer());
    EXPECT_EQ(AnswersTaken().size(), 1u);
    EXPECT_EQ(handler_->Counters().lateAnswers, late);
}

// The pairs i % 256 and i / 256 are all distinct, so none is refused as a duplicate and the queue
// fills to kMaxPending. One more request is refused until the queue is emptied.
TEST_F(MessageHandlerTest, PendingQueueRefusesBeyondItsLimit) {
    for (int i = 0; i < MessageHandler::kMaxPending; ++i)
        ASSERT_TRUE(handler_->SendRequest(static_cast<std::uint8_t>(i % 256),
                                          static_cast<std::uint8_t>(i / 256), 20000, 0, nullptr, 0,
                                          0x51));
    EXPECT_FALSE(Query(200, 200));
    handler_->DiscardPending();
    EXPECT_TRUE(Query(200, 200));
}

}  // namespace
}  // namespace tvx
