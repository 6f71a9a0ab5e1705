/*
 * Estimates how long a load plan takes by replaying its exchanges against a running millisecond
 * tally, each costing the wire time of its request and answer bytes plus the measured answer
 * latency and the pause after it. EstimateLoadMs walks the plan in the order a load runs: an
 * optional read first, resets, main writes, a full read, sorts, warning-level writes, then
 * read-back. LinkFiguresOf gathers the figures from the thread, and AboutText rounds a result for
 * display.
 */
#include "link/load_estimate.h"

#include <algorithm>

#include "data/element_ids.h"
#include "link/data_manager_thread.h"
#include "link/frame.h"
#include "link/task_builders.h"
#include "link/timing.h"

namespace tvx {
namespace {

// Holds references only, so the head, table and figures must outlive the tally.
class Tally {
  public:
    Tally(const ElementHead& head, const TCommandList& table, const LinkFigures& link)
        : head_(head), table_(table), link_(link) {}

    std::int64_t Ms() const { return ms_; }

    void Exchange(int requestBytes, int answerBytes) {
        ms_ += timing::WireMs(requestBytes + answerBytes) + link_.answerLatencyMs +
               link_.exchangePauseMs;
    }
    int AnswerFrame(int block) const {
        // A negative payload length counts as none, so such a block's frame is the header plus one
        // byte.
        return std::max(0, table_.PayloadLength(block)) + frame::kHeaderLength + 1;
    }
    // A query: one answer frame, or one per row of a table (an empty table answers once).
    void Query(const Element& e) {
        const int block = e.Block();
        int frames = 1;
        if (IsArrayBlock(block))
            frames = std::max(1, head_.RowCount(e.Identifier(), e.Compartment()));
        Exchange(frame::kQueryLength, frames * AnswerFrame(block));
    }
    // The software version query of the link check before each task.
    void LinkCheck() { Exchange(frame::kQueryLength, AnswerFrame(block::kSoftware)); }
    void NewTask() { LinkCheck(); }
    void Commands(const ElementList& list) {
        if (list.Empty()) return;
        NewTask();
        // A reset goes without payload, a sort with its letter; the answer is an empty frame.
        for (std::size_t i = 0; i < list.Size(); ++i)
            Exchange(frame::kHeaderLength + 2, frame::kHeaderLength + 1);
    }
    void Writes(const ElementList& list) {
        if (list.Empty()) return;
        NewTask();
        std::uint8_t last = 0;
        for (const Element* e : list.Items()) {
            // Absent and read-only elements are skipped and cost nothing.
            if (!e->Present() || e->ReadOnly() == readonly::kReadOnly) continue;
            // Each change of compartment from the previous written element costs an extra link
            // check; since last starts at 0, the first element costs one unless its compartment is
            // 0.
            if (e->Compartment() != last) {
                last = e->Compartment();
                LinkCheck();
            }
            Exchange(AnswerFrame(e->Block()), AnswerFrame(e->Block()));
        }
    }
    void Reads(const ElementList& list) {
        if (list.Empty()) return;
        NewTask();
        for (const Element* e : list.Items()) {
            // Elements in compartments beyond the covered count are skipped.
            if (e->Compartment() <= link_.compartments) Query(*e);
        }
    }
    void FullRead() {
        const Task all = FullReadTask(head_);
        if (all.elements) Reads(*all.elements);
    }

  private:
    const ElementHead& head_;
    const TCommandList& table_;
    const LinkFigures& link_;
    std::int64_t ms_ = 0;
};

}  // namespace

std::int64_t EstimateLoadMs(const LoadPlan& plan, const ElementHead& head,
                            const TCommandList& table, const LinkFigures& link) {
    Tally t(head, table, link);
    const bool changedOnly = plan.scope == LoadScope::kChangedOnly;
    // A changed-only load whose values are not current reads everything first.
    if (changedOnly && !link.valuesCurrent) t.FullRead();
    t.Commands(plan.resets);
    t.Writes(plan.mainWrite);
    // A whole-file load reads everything again after each non-empty write list.
    if (!changedOnly && !plan.mainWrite.Empty()) t.FullRead();
    t.Commands(plan.sorts);
    t.Writes(plan.warningLevels);
    if (!changedOnly && !plan.warningLevels.Empty()) t.FullRead();
    if (changedOnly && !plan.readBack.empty()) {
        const Task readBack = ReadBackTask(head, plan.readBack);
        if (readBack.elements) t.Reads(*readBack.elements);
    }
    return t.Ms();
}

LinkFigures LinkFiguresOf(const DataManagerThread& thread) {
    // The latency is an atomic counter read once, so it may change just after.
    return {thread.ExchangePauseMs(), thread.Counters().answerLatencyMs.load(),
            thread.NumberOfCompartments(), thread.ValuesCurrent()};
}

std::string AboutText(std::int64_t ms) {
    // Rounds to the nearest second with a floor of 1: 89400 ms gives "about 89 s", while 90000 ms
    // gives 90 s and so "about 2 min".
    const std::int64_t seconds = std::max<std::int64_t>(1, (ms + 500) / 1000);
    if (seconds < 90) return "about " + std::to_string(seconds) + " s";
    return "about " + std::to_string((seconds + 30) / 60) + " min";
}

}  // namespace tvx
