#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "link/clock.h"
#include "link/frame_trace.h"
#include "link/handle_comms.h"
#include "link/message.h"
#include "link/notifier.h"

namespace tvx {

class TCommandList;

// What the link has seen, for a status or trace view.
struct LinkCounters {
    std::atomic<std::uint64_t> bytesSent{0};
    std::atomic<std::uint64_t> bytesReceived{0};
    std::atomic<std::uint64_t> requests{0};  // requests written, repetitions not counted
    std::atomic<std::uint64_t> framesAccepted{0};
    std::atomic<std::uint64_t> candidatesRejected{0};  // bad length, compartment or check byte
    std::atomic<std::uint64_t> timeouts{0};
    // Answers to the waiting request that came with a bad check byte (among the rejected ones).
    std::atomic<std::uint64_t> damagedAnswers{0};
    std::atomic<std::uint64_t> retries{0};  // requests written again after a time-out
    // Link probes written while a request the controller may take long over waited.
    std::atomic<std::uint64_t> probes{0};
    std::atomic<std::uint64_t> givenUp{0};  // requests abandoned after their last time-out
    // Table rows and log entries that a repeated query brought after an earlier one lost them.
    std::atomic<std::uint64_t> rowsMerged{0};
    std::atomic<std::uint64_t> unmatchedAnswers{0};
    // Answers that came after their request had been given up, kept from standing in for a
    // later request of the same block (counted among the unmatched ones too).
    std::atomic<std::uint64_t> lateAnswers{0};
    // Frames that had arrived before a new exchange began: answers to nothing still waiting.
    std::atomic<std::uint64_t> staleFrames{0};
    // The controller's usual answer time beyond the bytes' own: the mean of the last answers
    // to a first attempt (0 until one came).
    std::atomic<std::int32_t> answerLatencyMs{0};
};

// Turns requests into frames on the serial adapter, recognises answer frames in the received
// bytes, pairs them with the requests that wait for them and repeats or abandons requests on
// time-out. Used by the worker thread only; the queue locks keep each queue whole on its own.
class MessageHandler {
  public:
    static constexpr int kMaxPending = 2500;

    // `counters` and `trace` may outlive the handler (the thread replaces handlers, the window
    // reads them); without counters the handler keeps its own, without a trace it traces nothing.
    MessageHandler(Notifier& notifier, const TCommandList& table, Clock& clock,
                   std::unique_ptr<HandleComms> comms, LinkCounters* counters = nullptr,
                   FrameTrace* trace = nullptr);
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Writes one request and keeps it pending. Nothing is sent (false) when 2500 requests
    // wait, when the command or payload cannot be framed, or when a request of the same block
    // and compartment is still pending: that earlier request stands.
    // `repeatWhenSilent` false: a request the controller may take long over is not repeated
    // for its slowness. Its retries are spent on answers that came damaged, and on answers that
    // will not come: when it has waited long, the link probe is written, and the controller
    // answering the probe first shows that it is not at work on the request.
    bool SendRequest(std::uint8_t block, std::uint8_t compartment, std::int32_t timeoutMs,
                     std::int32_t retries, const std::uint8_t* payload, int payloadLength,
                     std::uint8_t command, bool repeatWhenSilent = true);
    void DiscardPending();
    // Drops what arrived while no request waited (a duplicate, a late answer), together with
    // frames accepted but not paired: with one request waiting at a time, none of it can
    // answer the request about to be written. Called before each exchange.
    void DropStaleInput();
    // True when nothing is pending or a request has been abandoned after its last repetition;
    // an expired request with repetitions left is written again. A request whose answer came
    // damaged is due at once: the controller answered, and nothing more will come. A request
    // that may take long gets its link probe here once it has waited long enough.
    bool CheckTimeouts();
    // How long a request may wait for its answer (for a table or the log: for each row) before
    // it is written again: its bytes and those of one answer frame on the line, the controller's
    // observed answer latency, never less than a floor.
    std::int32_t AnswerWaitMs(std::uint8_t block, std::uint8_t command, int payloadLength) const;
    // After a request that had to be written more than once was answered, the other copies may
    // still be answered. Drops the copies' answers that have come, and keeps an answer owed for
    // each copy still unheard (a copy whose answer came damaged was heard), so that it cannot
    // stand in for the answer of a later, different request. A table's or the log's copies
    // (many frames each) are waited out until the line has been quiet for the request's wait.
    void SettleRepeats();
    // Listens until the line has been quiet for `quietMs`, dropping what comes; true when a frame
    // of the given block and compartment came meanwhile.
    bool FramesFollow(std::uint8_t block, std::uint8_t compartment, std::int32_t quietMs);
    // Pairs one received frame with the request it answers; true when it completed that
    // request (a table's or the log's query ends with its last row or entry).
    bool PairAnswer();
    std::unique_ptr<Message> TakeAnswer(const Message* message);
    const Message* AnswerHead() const { return answers_.Head(); }
    int AnswerCount() const { return answers_.Count(); }
    int PendingCount() const { return pending_.Count(); }
    int ReceivedCount() const { return received_.Count(); }
    // The accepted frames not yet paired, oldest first (for a trace view and for tests).
    std::vector<Message*> ReceivedFrames() const { return received_.Snapshot(); }

    // Gathers bytes from the adapter until one frame is accepted (true) or no byte waits
    // (false); a frame not yet complete is kept for the next call.
    bool ReceiveStep();
    // Drops the bytes gathered towards a frame not yet complete: an exchange starts afresh.
    void DropPartialFrame();
    // The acceptance test; an accepted frame goes to the received queue.
    bool AcceptFrame(const std::uint8_t* bytes, int count);

    HandleComms& Comms() { return *comms_; }
    void ReplaceComms(std::unique_ptr<HandleComms> comms);
    const LinkCounters& Counters() const { return counters_; }

  private:
    // A request given up after its last time-out: the controller may still answer it, late.
    struct Owed {
        std::uint8_t block = 0;
        std::uint8_t compartment = 0;
        std::uint8_t command = 0;
        std::vector<std::uint8_t> payload;
        std::int64_t untilMs = 0;  // a later answer is no longer taken for this one
    };

    // The request that completed last, for SettleRepeats.
    struct Completed {
        std::uint8_t block = 0;
        std::uint8_t compartment = 0;
        std::uint8_t command = 0;
        std::vector<std::uint8_t> payload;
        int attempts = 1;
        int damagedAnswers = 0;  // copies whose answer was heard damaged, or will not come
        std::int64_t lastSentMs = 0;
        std::int32_t waitMs = 0;
    };

    // The waiting request an answer frame is for: its own (same block and compartment, and for
    // an array row's write the same row), or a compartment's table query that the controller
    // answered for the system. No request when the frame answers none that waits.
    struct Match {
        enum class How { kItsOwn, kForTheSystem };
        Message* request = nullptr;
        How how = How::kItsOwn;
    };
    Match RequestAnsweredBy(const Message& answer) const;
    // Whether the answer ends its request: a table's or the log's query runs until its last row
    // or entry (or the empty table); every other answer ends its request at once.
    static bool AnswerCompletes(const Message& request, const Message& answer);
    // Writes a request's frame to the adapter.
    void Transmit(const Message& request);
    void Trace(TracedFrame::Direction direction, const std::uint8_t* bytes, int count,
               TracedFrame::Check check);
    void NoteCompleted(const Message& request, const Message& answer);
    // Takes one byte into the candidate frame; true when that completed an accepted frame.
    bool Gather(std::uint8_t byte);
    // A candidate that failed its check is still the controller's answer to a waiting request
    // when its header names that request: that copy was heard.
    void NoteDamagedAnswer(const std::uint8_t* bytes, int count);
    // Settles an owed answer of the answer's block and compartment. With `pending` given, only
    // one that asked for something else than `pending` (whose answer would be wrong for it).
    bool SettleOwed(const Message& answer, const Message* pending);
    static bool SameRequest(const Owed& owed, const Message& request);
    // Writes the link probe, unless one is already waiting.
    void WriteProbe();
    // The probe was answered: the controller answers in order, so the requests written before it
    // that are still unanswered will not be answered; they are due again at once.
    void ProbeAnswered(Message& probe);
    // The probes still waiting tell nothing more (their request ended or was written again);
    // their answers are owed, so they can only be taken for what they are.
    void OweProbes();
    void Owe(const Message& request, int copies, std::int64_t untilMs);

    Notifier& notifier_;
    const TCommandList& table_;
    Clock& clock_;
    std::unique_ptr<HandleComms> comms_;
    MessageQueue pending_;
    MessageQueue received_;
    MessageQueue answers_;
    LinkCounters ownCounters_;
    LinkCounters& counters_;
    FrameTrace* trace_;
    std::vector<Owed> owed_;
    std::optional<Completed> lastCompleted_;
    // Answer latencies (ms beyond the bytes' own time) of the last requests answered at the
    // first attempt; the longest sets the wait.
    std::array<std::int32_t, 16> latencies_{};
    std::size_t latencyCount_ = 0;

    std::uint8_t buffer_[frame::kBufferLength] = {};
    int gathered_ = 0;
    // Bytes of a rejected candidate that may still hold the start of the next frame.
    std::deque<std::uint8_t> replay_;
};

}  // namespace tvx
