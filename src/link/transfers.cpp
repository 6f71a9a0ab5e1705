// The transfer operations of the worker thread: one element's exchange, and the read, write,
// command and poll lists built on it.
#include <algorithm>
#include <utility>
#include <vector>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/data_manager_thread.h"
#include "link/task_builders.h"
#include "link/timing.h"

namespace tvx {

namespace {
// How often a table or the log whose answer came with a row missing is asked again: on a line
// that loses one frame in thirty, a row of a fifty-row table is then missing from every answer
// about once in a million reads.
constexpr int kIncompleteAnswerRepeats = 3;

// How often an element whose exchange failed on a link that then checked out well is tried
// again.
constexpr int kRecoveries = 2;

// The columns of an array record: each answer row is stored into every one of them.
constexpr int kArrayColumns = 4;

// The rows of a table, or the entries of the log, that the queries of one exchange brought.
// They come one per frame, and a request ends with the last one: a frame lost before it leaves a
// hole that nothing else would notice. Rows carry their numbers, so the queries repeated to fill
// the holes add to what came before, as long as their answers agree on the number of rows.
class RowTally {
  public:
    enum class Verdict { kNotARow, kFresh, kAgain, kDisagrees };

    void NewRound() { firstOfRound_ = true; }
    Verdict Add(const Message& answer) {
        int number = 0, count = 0;
        if (IsArrayBlock(answer.Block())) {
            if (answer.LengthByte() > 0) {
                const ArrayRow r = ArrayRowOf(answer.frame.data());
                number = r.row;
                count = r.rows;
            }
        } else if (answer.Block() == block::kHistory) {
            const HistoryEntry h = HistoryEntryOf(answer.frame.data());
            number = h.entry;
            count = h.entries;
        } else {
            return Verdict::kNotARow;
        }
        const bool first = std::exchange(firstOfRound_, false);
        if (count != count_) {
            // Within one answer every row must tell the same number of rows: one that does not
            // was damaged in a way its check byte missed, and is not taken. A new answer that
            // disagrees with the earlier ones says the table changed: its rows count afresh.
            if (!first) return Verdict::kDisagrees;
            count_ = count;
            seen_.assign(static_cast<std::size_t>(count), false);
        }
        if (number < 1 || number > count) return Verdict::kAgain;
        const bool fresh = !seen_[static_cast<std::size_t>(number - 1)];
        seen_[static_cast<std::size_t>(number - 1)] = true;
        return fresh ? Verdict::kFresh : Verdict::kAgain;
    }
    bool Complete() const {
        return std::all_of(seen_.begin(), seen_.end(), [](bool b) { return b; });
    }
    // The answer said the table holds one row, and row 1 came.
    bool OneRow() const { return count_ == 1 && Complete(); }
    // What was taken is doubted: incomplete until the next answer, which counts afresh.
    void Forget() {
        count_ = -1;
        seen_.assign(1, false);
    }

  private:
    int count_ = -1;
    bool firstOfRound_ = true;
    std::vector<bool> seen_;
};
}  // namespace

bool DataManagerThread::ElementExchange(Element* element, std::uint8_t command,
                                        const std::uint8_t* payload, int payloadLength,
                                        Patience patience) {
    if (element == nullptr) return false;
    probedCompartment_.reset();
    // Whatever the answer, the controller may now hold something the catalogue does not.
    if (command == frame::kSet) valuesCurrent_ = false;
    const std::int32_t timeout =
        patience == Patience::kLong
            ? timing::kTransferTimeoutMs
            : handler_->AnswerWaitMs(element->Block(), command, payloadLength);
    // A request the controller may take long over is written again only when its answer came
    // damaged, or the link probe shows that its answer will not come: silence alone may be the
    // controller still at work.
    const bool repeatWhenSilent = patience == Patience::kShort;
    RowTally rows;
    for (int round = 0;; ++round) {
        handler_->DropStaleInput();
        // Once per exchange: a repetition of the request on time-out is no new exchange.
        if (handler_->SendRequest(element->Block(), element->Compartment(), timeout,
                                  timing::kTransferRepeats, payload, payloadLength, command,
                                  repeatWhenSilent)) {
            Post(FrameEventNote(clock_.NowMs(), FrameEvent::kRequestWritten));
        }
        const Awaited outcome = AwaitAnswer(OnTerminate::kStop);
        if (outcome == Awaited::kTerminated) return true;
        if (outcome == Awaited::kExpired) return false;
        Post(FrameEventNote(clock_.NowMs(), FrameEvent::kRequestEnded));
        rows.NewRound();
        while (const Message* head = handler_->AnswerHead()) {
            std::unique_ptr<Message> answer = handler_->TakeAnswer(head);
            Post(FrameEventNote(clock_.NowMs(), FrameEvent::kAnswerTaken));
            if (answer->Command() == frame::kAnswer) {
                const RowTally::Verdict verdict =
                    command == frame::kQuery ? rows.Add(*answer) : RowTally::Verdict::kNotARow;
                if (verdict == RowTally::Verdict::kDisagrees) continue;
                if (verdict == RowTally::Verdict::kFresh && round > 0) ++counters_.rowsMerged;
                StoreAnswer(*answer);
                Post(FrameEventNote(clock_.NowMs(), FrameEvent::kAnswerStored));
            }
            if (terminate_) break;
        }
        handler_->SettleRepeats();
        // A table of one row ends with its first frame. Were that frame row 1 of many, damaged
        // in a way its check byte missed, the other rows would follow at once: then the table
        // is asked again, and nothing of this answer is taken for complete.
        if (rows.OneRow() &&
            handler_->FramesFollow(element->Block(), element->Compartment(), timeout)) {
            rows.Forget();
        }
        clock_.SleepMs(exchangePauseMs_);
        if (terminate_ || rows.Complete()) return true;
        // The rows that did come are the controller's and stay stored. The line works, only a
        // frame of many was lost: the table is asked again at once, a few times, before the
        // exchange counts as failed (and the caller checks the link).
        if (round == kIncompleteAnswerRepeats) return false;
    }
}

void DataManagerThread::StoreAnswer(const Message& answer) {
    const int blockNumber = answer.Block();
    const std::uint8_t compartment = answer.Compartment();
    const std::uint8_t* bytes = answer.frame.data();
    std::lock_guard lock(catalogueMutex_);
    if (IsArrayBlock(blockNumber)) {
        if (answer.LengthByte() == 0) {
            // The controller holds no rows: the header says so, or a table emptied by a reset
            // would go on being shown and saved with the rows it had before.
            const std::uint8_t noRowsHeader[] = {0, 0};  // row 0 of 0 rows
            std::uint8_t noRows[frame::kBufferLength];
            const int length = BuildAnswerFrame(answer.Block(), compartment, noRowsHeader,
                                                sizeof noRowsHeader, noRows);
            head_->StoreBlock(blockNumber, compartment, 0, 0, noRows, length);
            return;
        }
        head_->StoreBlock(blockNumber, compartment, 0, 0, bytes, answer.length);
        const int row = ArrayRowOf(bytes).row;
        for (int column = 0; column < kArrayColumns; ++column)
            head_->StoreBlock(blockNumber, compartment, column, row, bytes, answer.length);
    } else if (blockNumber == block::kHistory) {
        head_->StoreBlock(blockNumber, compartment, 0, 0, bytes, answer.length);
        head_->StoreBlock(blockNumber, compartment, 1, HistoryEntryOf(bytes).entry, bytes,
                          answer.length);
    } else {
        head_->StoreBlock(blockNumber, compartment, 0, 0, bytes, answer.length);
    }
}

bool DataManagerThread::ExchangeWithRecovery(Element* element, std::uint8_t command,
                                             const std::uint8_t* payload, int payloadLength,
                                             bool& lost, Patience patience) {
    lost = false;
    for (int recovery = 0;; ++recovery) {
        if (ElementExchange(element, command, payload, payloadLength, patience)) return true;
        if (terminate_ || recovery == kRecoveries) return false;
        // The controller may have restarted, which leaves communication mode. The probe of a
        // compartment (its volume) is answered outside that mode as well, so the check would
        // pass while every write went unheard: the mode is entered again rather than taken for
        // granted.
        modeEntered_ = false;
        if (!LinkCheck(Check::kReported, timing::kTaskLinkCheckBudget)) {
            lost = true;
            return false;
        }
        // The link is back: the element gets another chance rather than being passed over, so
        // a lost answer never turns into a value silently not written (or not read).
    }
}

void DataManagerThread::TakeNumberOfCompartments() {
    std::lock_guard lock(catalogueMutex_);
    const Element* n = head_->Find(id::kNumberOfCompartments, 0);
    if (n == nullptr) return;
    const std::string text = DisplayText(*n);
    const char first = text.empty() ? '\0' : text[0];
    compartments_ = first >= '1' && first <= '9' ? static_cast<std::uint8_t>(first) : '1';
}

int DataManagerThread::CountReadable(const ElementList& list) const {
    int count = 0;
    for (const Element* e : list.Items())
        if (e != nullptr && e->Compartment() <= compartments_) ++count;
    return count;
}

bool DataManagerThread::ReadList(const ElementList& list) {
    bool allRead = true;
    for (Element* e : list.Items()) {
        if (terminate_) return false;
        if (e == nullptr) continue;
        {
            std::lock_guard lock(catalogueMutex_);
            if (!e->Present()) continue;
        }
        const std::uint8_t compartment = e->Compartment();
        // Compartment codes compare as characters, so the system (0) always passes.
        if (compartment > compartments_) continue;
        Post(ProgressItemNote(e));
        bool lost = false;
        if (!ExchangeWithRecovery(e, frame::kQuery, nullptr, 0, lost)) {
            if (lost) return false;
            allRead = false;
        }
        Post(ProgressNote(ProgressKind::kStep));
        if (compartment == 0 && e->Block() == block::kVehicle) {
            TakeNumberOfCompartments();
            Post(ProgressNote(ProgressKind::kMaximum, CountReadable(list)));
        }
    }
    return allRead && !terminate_;
}

bool DataManagerThread::WriteList(const ElementList& list) {
    unknownValue_ = nullptr;
    std::uint8_t lastCompartment = 0;
    bool allWritten = true;
    for (Element* e : list.Items()) {
        if (terminate_) return false;
        if (e == nullptr) continue;
        bool writable = false;
        {
            std::lock_guard lock(catalogueMutex_);
            writable = e->ReadOnly() != readonly::kReadOnly && e->Present();
        }
        if (writable) {
            if (e->Compartment() != lastCompartment) {
                lastCompartment = e->Compartment();
                currentCompartment_ = lastCompartment;
                // The pass's own link check, just before the task, probed the compartment on
                // screen: when the write is to that compartment, a second probe tells nothing new.
                if (probedCompartment_ != lastCompartment) LinkCheck(Check::kQuiet);
            }
            std::uint8_t payload[frame::kMaxRequestPayload] = {};
            const int capacity = table_.PayloadLength(e->Block());
            int length = -1;
            if (capacity >= 0 && capacity <= frame::kMaxRequestPayload) {
                std::lock_guard lock(catalogueMutex_);
                // A record goes out whole: a value of it that nobody gave would reach the
                // controller as blanks. Such a record is not sent, and the task names the value.
                if (const Element* unknown = UnknownInRecord(*head_, *e)) {
                    if (unknownValue_ == nullptr) unknownValue_ = unknown;
                } else {
                    length = PackWritePayload(*head_, *e, payload, capacity);
                }
            }
            Post(ProgressItemNote(e));
            bool written = false;
            // A record that does not fit its block is not sent at all: a cut record would
            // overwrite the controller's neighbouring values.
            if (length >= 0) {
                bool lost = false;
                written = ExchangeWithRecovery(e, frame::kSet, payload, length, lost);
                if (lost || terminate_) return false;
            }
            if (written) {
                std::lock_guard lock(catalogueMutex_);
                for (Element* sameBlock : head_->InBlock(e->Block())) sameBlock->SetHeld(false);
                if (receipt_) receipt_->Acknowledge(*e);
            } else {
                allWritten = false;
            }
            Post(ProgressNote(ProgressKind::kStep));
        }
        if (state_ == TaskKind::kWrite) {
            std::vector<Element*> dependents;
            {
                std::lock_guard lock(catalogueMutex_);
                dependents = dependencies_.Lookup(e);
            }
            if (!dependents.empty()) {
                Task reread(TaskKind::kRead);
                for (Element* d : dependents) reread.AddElement(d);
                tasks_.Append(std::move(reread));
            }
        }
    }
    if (state_ == TaskKind::kWriteAndReread) {
        std::lock_guard lock(catalogueMutex_);
        tasks_.Append(FullReadTask(*head_));
    }
    return allWritten;
}

bool DataManagerThread::CommandList(const ElementList& list) {
    bool allAnswered = true;
    for (Element* e : list.Items()) {
        if (terminate_) break;
        if (e == nullptr) continue;
        Post(ProgressItemNote(e));
        std::uint8_t payload[frame::kMaxRequestPayload] = {};
        int length = 0;
        std::uint8_t command = frame::kQuery;
        Patience patience = Patience::kShort;
        if (e->Class() == cls::kCommand) {
            // Resets, sorts and the erase of the log may keep the controller busy for long.
            patience = Patience::kLong;
            command = frame::kSet;
            std::lock_guard lock(catalogueMutex_);
            // The sort commands carry the letter of the table they sort.
            const char* letter = e->Identifier() == id::kSortLevelTable     ? "V"
                                 : e->Identifier() == id::kSortThermalDrift ? "T"
                                 : e->Identifier() == id::kSortProductList  ? "P"
                                                                            : nullptr;
            if (letter != nullptr) SetFromText(*e, letter);
            length = std::min(e->Length(), frame::kMaxRequestPayload);
            for (int i = 0; i < length; ++i) payload[i] = e->Data()[i];
        }
        // A reset whose answer was lost may never have reached the controller (one that
        // restarted drops what it hears before it is back in communication mode): it is sent
        // again once the link is back, or the rows it should have cleared would stay under the
        // new ones unnoticed. Resets and sorts may safely be done twice.
        bool lost = false;
        if (!ExchangeWithRecovery(e, command, payload, length, lost, patience)) {
            if (lost) return false;
            allAnswered = false;
        }
        Post(ProgressNote(ProgressKind::kStep));
    }
    return allAnswered && !terminate_;
}

bool DataManagerThread::PollLoop(const ElementList& list) {
    const std::vector<Element*>& items = list.Items();
    if (items.empty()) return true;
    for (std::size_t i = 0;; i = (i + 1) % items.size()) {
        if (!tasks_.Empty() || terminate_ || held_) return true;
        if (!ElementExchange(items[i], frame::kQuery, nullptr, 0) && !LinkCheck(Check::kQuiet))
            return false;
    }
}

bool DataManagerThread::PollClosedMode(const ElementList& list) {
    const Element* first = list.First();
    if (first == nullptr) return true;
    // Wetleg states are answered in communication mode; the other readings only outside it.
    const bool wetleg = first->Block() == block::kWetleg;
    if (!wetleg) LeaveMode(timing::kClosedModePollBudget);
    const bool ok = PollLoop(list);
    if (!wetleg && !terminate_) EnterMode(timing::kClosedModePollBudget);
    return ok;
}

}  // namespace tvx
