#include "link/message_handler.h"

#include <algorithm>
#include <cstring>

#include "data/block_table.h"
#include "link/timing.h"

namespace tvx {

namespace {

// The bytes that begin every answer: preamble and the answer command.
constexpr std::uint8_t kAnswerStart[] = {frame::kPreambleByte, frame::kPreambleByte,
                                         frame::kPreambleByte, frame::kAnswer};

// Bytes of a request frame as written: a query, or a set with its payload.
int RequestFrameLength(const Message& request) {
    return request.Command() == frame::kQuery ? frame::kQueryLength
                                              : request.length + frame::kHeaderLength + 1;
}

// Answers that come one frame per row or entry.
bool IsMultiFrame(std::uint8_t block) { return IsArrayBlock(block) || block == block::kHistory; }

}  // namespace

MessageHandler::MessageHandler(Notifier& notifier, const TCommandList& table, Clock& clock,
                               std::unique_ptr<HandleComms> comms, LinkCounters* counters,
                               FrameTrace* trace)
    : notifier_(notifier),
      table_(table),
      clock_(clock),
      comms_(std::move(comms)),
      counters_(counters != nullptr ? *counters : ownCounters_),
      trace_(trace) {}

MessageHandler::~MessageHandler() {
    DiscardPending();
    comms_.reset();
}

void MessageHandler::ReplaceComms(std::unique_ptr<HandleComms> comms) {
    comms_ = std::move(comms);
    DropPartialFrame();
}

bool MessageHandler::SendRequest(std::uint8_t block, std::uint8_t compartment,
                                 std::int32_t timeoutMs, std::int32_t retries,
                                 const std::uint8_t* payload, int payloadLength,
                                 std::uint8_t command, bool repeatWhenSilent) {
    if (pending_.Count() >= kMaxPending) return false;
    lastCompleted_.reset();
    auto message = std::make_unique<Message>();
    const int frameLength = BuildRequestFrame(command, block, compartment, payload, payloadLength,
                                              message->frame.data());
    if (frameLength == 0) return false;
    message->length = command == frame::kQuery ? 0 : payloadLength;
    message->timeout = timeoutMs;
    message->retriesLeft = retries;
    message->repeatWhenSilent = repeatWhenSilent;
    if (!repeatWhenSilent) {
        message->probeAfterMs =
            std::max(timing::kLongRequestProbeMs, AnswerWaitMs(block, command, payloadLength));
    }
    message->sentTime = clock_.NowMs();
    for (const Message* waiting : pending_.Snapshot()) {
        if (waiting->Block() == block && waiting->Compartment() == compartment) return false;
    }
    const Message& sent = *message;
    pending_.Append(std::move(message));
    // The message now lives in the pending queue, used by this thread only.
    Transmit(sent);
    ++counters_.requests;
    return true;
}

void MessageHandler::Transmit(const Message& request) {
    const int frameLength = RequestFrameLength(request);
    comms_->Write(request.frame.data(), frameLength);
    counters_.bytesSent += frameLength;
    Trace(TracedFrame::Direction::kSent, request.frame.data(), frameLength,
          TracedFrame::Check::kGood);
}

void MessageHandler::Trace(TracedFrame::Direction direction, const std::uint8_t* bytes, int count,
                           TracedFrame::Check check) {
    if (trace_ != nullptr) trace_->Add(clock_.NowMs(), direction, bytes, count, check);
}

std::int32_t MessageHandler::AnswerWaitMs(std::uint8_t block, std::uint8_t command,
                                          int payloadLength) const {
    const int requestBytes =
        command == frame::kQuery ? frame::kQueryLength : payloadLength + frame::kHeaderLength + 1;
    const int payload = block == block::kMode ? -1 : table_.PayloadLength(block);
    const int answerBytes =
        payload < 0 ? frame::kQueryLength
                    : std::min(payload + frame::kHeaderLength + 1, frame::kMaxAnswerLength);
    std::int32_t latency = 0;
    for (std::size_t i = 0; i < std::min(latencyCount_, latencies_.size()); ++i)
        latency = std::max(latency, latencies_[i]);
    // Twice the longest latency seen: a controller's answer time varies with what it is doing.
    return timing::WireMs(requestBytes + answerBytes) +
           std::max(timing::kAnswerLatencyFloorMs, 2 * latency) +
           static_cast<std::int32_t>(2 * timing::kReceivePollMs);
}

void MessageHandler::DiscardPending() { pending_.Clear(); }

void MessageHandler::DropStaleInput() {
    while (ReceiveStep()) {
    }
    // Nothing is pending, so every frame goes unmatched (and settles an owed answer).
    while (received_.Count() > 0) {
        ++counters_.staleFrames;
        PairAnswer();
    }
    DropPartialFrame();
}

bool MessageHandler::SameRequest(const Owed& owed, const Message& request) {
    const auto n =
        static_cast<std::size_t>(request.Command() == frame::kQuery ? 0 : request.length);
    return owed.command == request.Command() && owed.payload.size() == n &&
           std::equal(owed.payload.begin(), owed.payload.end(), request.Payload());
}

bool MessageHandler::SettleOwed(const Message& answer, const Message* pending) {
    const std::int64_t now = clock_.NowMs();
    std::erase_if(owed_, [now](const Owed& o) { return o.untilMs < now; });
    for (auto it = owed_.begin(); it != owed_.end(); ++it) {
        if (it->block != answer.Block() || it->compartment != answer.Compartment()) continue;
        // An owed answer may stand in for the same query asked again, but never for a probe:
        // the probe asks for an answer that comes after the request it waits behind.
        if (pending != nullptr && !pending->isProbe && SameRequest(*it, *pending)) continue;
        // A late answer to a write carries the record as the controller holds it since: what a
        // query of it waits for. Kept from the query, the answers to the query would be taken
        // for the copies of the write still owed, one after the other, and the record (or a
        // table after a lost write of its rows) never read again.
        if (it->command == frame::kSet && pending != nullptr && pending->Command() == frame::kQuery)
            continue;
        // A row's write is answered with that row: it owes no other row's answer.
        if (IsArrayBlock(answer.Block()) && it->command == frame::kSet && !it->payload.empty() &&
            answer.LengthByte() > 0 && answer.Payload()[0] != it->payload[0])
            continue;
        owed_.erase(it);
        ++counters_.lateAnswers;
        return true;
    }
    return false;
}

void MessageHandler::Owe(const Message& request, int copies, std::int64_t untilMs) {
    const std::uint8_t* p = request.Payload();
    const int n = request.Command() == frame::kQuery ? 0 : request.length;
    for (int i = 0; i < copies; ++i) {
        owed_.push_back(Owed{request.Block(), request.Compartment(), request.Command(),
                             std::vector<std::uint8_t>(p, p + n), untilMs});
    }
}

void MessageHandler::WriteProbe() {
    for (const Message* waiting : pending_.Snapshot())
        if (waiting->isProbe) return;
    auto probe = std::make_unique<Message>();
    BuildRequestFrame(frame::kQuery, block::kSoftware, 0, nullptr, 0, probe->frame.data());
    probe->timeout = AnswerWaitMs(block::kSoftware, frame::kQuery, 0);
    // Asked twice: a probe whose answer is lost as well would leave the request to wait out
    // its whole time.
    probe->retriesLeft = 1;
    probe->isProbe = true;
    probe->sentTime = clock_.NowMs();
    const Message& sent = *probe;
    pending_.Append(std::move(probe));
    Transmit(sent);
    ++counters_.probes;
}

void MessageHandler::ProbeAnswered(Message& probe) {
    std::unique_ptr<Message> answered = pending_.Remove(&probe);
    // One copy of the probe answered; the others' answers may follow.
    Owe(*answered, answered->attempts - answered->damagedAnswers - 1,
        clock_.NowMs() + timing::kTransferTimeoutMs);
    for (Message* request : pending_.Snapshot()) {
        if (!request->probedSinceWrite) continue;
        ++request->damagedAnswers;
        request->damagedSinceWrite = true;
    }
}

void MessageHandler::OweProbes() {
    const std::int64_t until = clock_.NowMs() + timing::kTransferTimeoutMs;
    for (Message* m : pending_.Snapshot()) {
        if (!m->isProbe) continue;
        std::unique_ptr<Message> probe = pending_.Remove(m);
        Owe(*probe, probe->attempts - probe->damagedAnswers, until);
    }
}

bool MessageHandler::CheckTimeouts() {
    const std::vector<Message*> waiting = pending_.Snapshot();
    if (waiting.empty()) return true;
    const std::int64_t now = clock_.NowMs();
    for (Message* m : waiting) {
        // A 2000 ms request expires after more than 2 s.
        const bool timedOut = now - m->sentTime > m->timeout;
        if (!timedOut && !m->damagedSinceWrite) {
            if (m->probeAfterMs > 0 && !m->probedSinceWrite &&
                now - m->sentTime > m->probeAfterMs) {
                m->probedSinceWrite = true;
                WriteProbe();
            }
            continue;
        }
        if (timedOut) ++counters_.timeouts;
        const bool again = m->retriesLeft > 0 && (m->damagedSinceWrite || m->repeatWhenSilent);
        std::unique_ptr<Message> due = pending_.Remove(m);
        if (again) {
            // A probe written for the earlier copy tells nothing of this one.
            if (!due->isProbe) OweProbes();
            ++counters_.retries;
            --due->retriesLeft;
            ++due->attempts;
            due->damagedSinceWrite = false;
            due->probedSinceWrite = false;
            due->sentTime = now;
            const Message& repeated = *due;
            pending_.Append(std::move(due));
            Transmit(repeated);
            return false;
        }
        // Given up, but a busy controller may still answer any of the copies written: for the
        // long time a controller may take, an answer of its block is taken for it rather than
        // for a different request.
        const std::int64_t until = now + std::max(due->timeout, timing::kTransferTimeoutMs);
        Owe(*due, due->attempts - due->damagedAnswers, until);
        // An unanswered probe leaves its request waiting for its whole time.
        if (due->isProbe) continue;
        ++counters_.givenUp;
        OweProbes();
        return true;
    }
    return false;
}

void MessageHandler::NoteCompleted(const Message& request, const Message& answer) {
    const std::uint8_t* p = request.Payload();
    const int n = request.Command() == frame::kQuery ? 0 : request.length;
    lastCompleted_ = Completed{request.Block(),   request.Compartment(),
                               request.Command(), std::vector<std::uint8_t>(p, p + n),
                               request.attempts,  request.damagedAnswers,
                               request.sentTime,  request.timeout};
    // The latency is learnt from single answers to a first attempt only: a copy's answer may
    // belong to an earlier copy, and rows restart the clock. Not from a request the controller
    // may take long over either: its work is no answer latency.
    if (request.attempts != 1 || IsMultiFrame(answer.Block()) || !request.repeatWhenSilent) return;
    const auto elapsed = static_cast<std::int32_t>(clock_.NowMs() - request.sentTime);
    const std::int32_t latency =
        std::max(0, elapsed - timing::WireMs(RequestFrameLength(request) + answer.length));
    latencies_[latencyCount_++ % latencies_.size()] = latency;
    const std::size_t learnt = std::min(latencyCount_, latencies_.size());
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < learnt; ++i) sum += latencies_[i];
    counters_.answerLatencyMs = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(learnt));
}

void MessageHandler::SettleRepeats() {
    // Copies whose answers came damaged were heard: only the others may still be answered.
    if (!lastCompleted_ || lastCompleted_->attempts - lastCompleted_->damagedAnswers <= 1) {
        lastCompleted_.reset();
        return;
    }
    const Completed done = *lastCompleted_;
    lastCompleted_.reset();
    const bool rows = IsMultiFrame(done.block) && done.command == frame::kQuery;
    int heard = done.damagedAnswers;
    const std::int64_t start = clock_.NowMs();
    std::int64_t lastHeard = start;
    std::uint64_t bytes = counters_.bytesReceived;
    for (;;) {
        while (ReceiveStep()) {
        }
        while (std::unique_ptr<Message> answer = received_.TakeHead()) {
            const bool copy = answer->Block() == done.block &&
                              answer->Compartment() == done.compartment &&
                              !(IsArrayBlock(done.block) && done.command == frame::kSet &&
                                !done.payload.empty() && answer->LengthByte() > 0 &&
                                answer->Payload()[0] != done.payload[0]);
            if (copy) {
                ++heard;
                ++counters_.lateAnswers;
            } else if (!SettleOwed(*answer, nullptr)) {
                ++counters_.unmatchedAnswers;
            }
        }
        const std::int64_t now = clock_.NowMs();
        if (counters_.bytesReceived != bytes) {
            bytes = counters_.bytesReceived;
            lastHeard = now;
        }
        // A copy's single answer that is still to come is owed (below) rather than waited for:
        // it can then only be taken for the answer it is. Waiting would cost every lost answer
        // a second wait on a line that loses them now and then.
        if (!rows || now - std::max(lastHeard, done.lastSentMs) > done.waitMs) break;
        // A line that never falls quiet is not waited on for ever.
        if (now - start > timing::kTransferTimeoutMs || comms_->Lost()) break;
        clock_.SleepMs(timing::kReceivePollMs);
    }
    // A table's or the log's copies answer with many frames each: what was not heard of them
    // by now is left to the start of the next exchange.
    if (rows) return;
    const std::int64_t until = clock_.NowMs() + timing::kTransferTimeoutMs;
    for (int i = heard; i < done.attempts - 1; ++i)
        owed_.push_back(Owed{done.block, done.compartment, done.command, done.payload, until});
}

bool MessageHandler::FramesFollow(std::uint8_t block, std::uint8_t compartment,
                                  std::int32_t quietMs) {
    bool followed = false;
    const std::int64_t start = clock_.NowMs();
    std::int64_t lastHeard = start;
    std::uint64_t bytes = counters_.bytesReceived;
    for (;;) {
        while (ReceiveStep()) {
        }
        while (std::unique_ptr<Message> frame = received_.TakeHead()) {
            ++counters_.staleFrames;
            followed = followed || (frame->Block() == block && frame->Compartment() == compartment);
        }
        const std::int64_t now = clock_.NowMs();
        if (counters_.bytesReceived != bytes) {
            bytes = counters_.bytesReceived;
            lastHeard = now;
        }
        if (now - lastHeard > quietMs) return followed;
        // A line that never falls quiet is not listened to for ever.
        if (now - start > timing::kTransferTimeoutMs || comms_->Lost()) return followed;
        clock_.SleepMs(timing::kReceivePollMs);
    }
}

MessageHandler::Match MessageHandler::RequestAnsweredBy(const Message& answer) const {
    for (Message* request : pending_.Snapshot()) {
        if (request->Block() == answer.Block() && request->Compartment() == answer.Compartment()) {
            // A set of an array row is acknowledged with that row: another row's answer is a
            // late one of an earlier write.
            const bool otherRow = request->Command() == frame::kSet &&
                                  IsArrayBlock(answer.Block()) && request->length > 0 &&
                                  answer.LengthByte() > 0 &&
                                  answer.Payload()[0] != request->Payload()[0];
            if (otherRow) return {};
            return {request, Match::How::kItsOwn};
        }
        // Some controllers answer an array query of a compartment for the system: that query
        // is taken as answered. Only a query of the same table: any other request would take a
        // late table row for its own answer (a write for its acknowledgement).
        if (IsArrayBlock(answer.Block()) && answer.Compartment() == 0 &&
            request->Block() == answer.Block() && request->Command() == frame::kQuery) {
            return {request, Match::How::kForTheSystem};
        }
        // One exchange waits at a time, but the link probe may wait behind its request.
    }
    return {};
}

bool MessageHandler::AnswerCompletes(const Message& request, const Message& answer) {
    if (request.Command() != frame::kQuery) return true;
    if (IsArrayBlock(answer.Block())) {
        // An empty answer says the table has no rows: the request is answered in full.
        if (answer.LengthByte() == 0) return true;
        const ArrayRow row = ArrayRowOf(answer.frame.data());
        return row.row == row.rows;
    }
    if (answer.Block() == block::kHistory) {
        const HistoryEntry entry = HistoryEntryOf(answer.frame.data());
        return entry.entry >= entry.entries;
    }
    return true;
}

bool MessageHandler::PairAnswer() {
    std::unique_ptr<Message> answer = received_.TakeHead();
    if (!answer) return false;
    const Match match = RequestAnsweredBy(*answer);
    if (match.request == nullptr) {
        SettleOwed(*answer, nullptr);
        ++counters_.unmatchedAnswers;
        return false;
    }
    Message* request = match.request;
    if (match.how == Match::How::kForTheSystem) {
        pending_.Remove(request);
        return true;
    }
    if (SettleOwed(*answer, request)) {
        ++counters_.unmatchedAnswers;
        return false;
    }
    if (request->isProbe) {
        ProbeAnswered(*request);
        return false;
    }
    if (request->Command() == frame::kQuery && answer->Block() == block::kHistory) {
        const HistoryEntry entry = HistoryEntryOf(answer->frame.data());
        notifier_.Post(entry.entry == 1 ? ProgressNote(ProgressKind::kBegin, entry.entries)
                                        : ProgressNote(ProgressKind::kStep));
    }
    const bool completed = AnswerCompletes(*request, *answer);
    if (completed) {
        // An owed answer of the same request would have done as well: it is no longer waited
        // for.
        std::erase_if(owed_, [request](const Owed& o) {
            return o.block == request->Block() && o.compartment == request->Compartment() &&
                   SameRequest(o, *request);
        });
        NoteCompleted(*request, *answer);
        pending_.Remove(request);
        OweProbes();
    } else {
        // Rows keep coming: each one restarts the wait for the next.
        request->sentTime = clock_.NowMs();
    }
    answers_.Append(std::move(answer));
    return completed;
}

std::unique_ptr<Message> MessageHandler::TakeAnswer(const Message* message) {
    return answers_.Remove(message);
}

void MessageHandler::DropPartialFrame() {
    gathered_ = 0;
    replay_.clear();
}

bool MessageHandler::ReceiveStep() {
    for (;;) {
        std::uint8_t byte = 0;
        if (!replay_.empty()) {
            byte = replay_.front();
            replay_.pop_front();
        } else {
            if (comms_->BytesWaiting() <= 0) return false;
            // A line that claims bytes but yields none is treated as empty, not spun on.
            if (comms_->ReadByte(&byte) <= 0) return false;
            ++counters_.bytesReceived;
        }
        if (Gather(byte)) return true;
    }
}

bool MessageHandler::Gather(std::uint8_t byte) {
    buffer_[gathered_++] = byte;
    FrameVerdict verdict = FrameVerdict::kIncomplete;
    if (gathered_ <= static_cast<int>(sizeof kAnswerStart)) {
        if (byte != kAnswerStart[gathered_ - 1]) verdict = FrameVerdict::kRejected;
    } else {
        verdict = ExamineAnswer(table_, buffer_, gathered_);
    }
    switch (verdict) {
        case FrameVerdict::kIncomplete:
            return false;
        case FrameVerdict::kAccepted:
            AcceptFrame(buffer_, gathered_);
            gathered_ = 0;
            return true;
        case FrameVerdict::kRejected:
            break;
    }
    // The candidate can no longer become a frame; the next one may begin inside it (noise
    // before a preamble, a fourth 0xFF, a frame cut short by the next), so its bytes after the
    // first are looked at again.
    if (gathered_ > frame::kHeaderLength - 1) {
        ++counters_.candidatesRejected;
        Trace(TracedFrame::Direction::kReceived, buffer_, gathered_, TracedFrame::Check::kRejected);
        NoteDamagedAnswer(buffer_, gathered_);
    }
    replay_.insert(replay_.begin(), buffer_ + 1, buffer_ + gathered_);
    gathered_ = 0;
    return false;
}

void MessageHandler::NoteDamagedAnswer(const std::uint8_t* bytes, int count) {
    if (count < frame::kHeaderLength) return;
    for (Message* request : pending_.Snapshot()) {
        if (request->Block() != bytes[4] || request->Compartment() != bytes[5]) continue;
        // A table or the log answers with many frames: one damaged row is no end of the answer
        // (the rows that came are kept, and the query repeated for the missing ones).
        if (request->Command() == frame::kQuery && IsMultiFrame(request->Block())) return;
        ++request->damagedAnswers;
        request->damagedSinceWrite = true;
        ++counters_.damagedAnswers;
        return;
    }
}

bool MessageHandler::AcceptFrame(const std::uint8_t* bytes, int count) {
    if (count < frame::kHeaderLength || count > frame::kMaxAnswerLength) return false;
    if (ExamineAnswer(table_, bytes, count) != FrameVerdict::kAccepted) return false;
    auto message = std::make_unique<Message>();
    std::memcpy(message->frame.data(), bytes, count);
    message->length = count;
    received_.Append(std::move(message));
    ++counters_.framesAccepted;
    Trace(TracedFrame::Direction::kReceived, bytes, count, TracedFrame::Check::kGood);
    notifier_.Post(FrameEventNote(clock_.NowMs(), FrameEvent::kFrameAccepted));
    return true;
}

}  // namespace tvx
