/*
 * Keeps, for each write task, the (block, compartment, row) records it carries and the subset the
 * worker thread acknowledges. The covered set is fixed in the constructor and read without the
 * lock; acknowledgements and the end state change only under the mutex. The first call of End or
 * AcknowledgeAll closes the receipt, and later calls and acknowledgements change nothing.
 */
#include "link/write_receipt.h"

#include "data/element.h"
#include "link/task_list.h"

namespace tvx {

WriteReceipt::WriteReceipt(const Task& task) {
    // A task without an element list covers nothing, so Covers is false for every element.
    if (!task.elements) return;
    for (const Element* e : task.elements->Items())
        if (e != nullptr) covered_.insert(RecordOf(*e));
}

WriteReceipt::Record WriteReceipt::RecordOf(const Element& element) {
    return {element.Block(), element.Compartment(), element.Row()};
}

void WriteReceipt::Acknowledge(const Element& element) {
    std::lock_guard lock(mutex_);
    if (!ended_) acknowledged_.insert(RecordOf(element));
}

void WriteReceipt::End(bool written) {
    std::lock_guard lock(mutex_);
    // A second End is ignored, so a task's outcome cannot flip once recorded.
    if (ended_) return;
    ended_ = true;
    written_ = written;
}

void WriteReceipt::AcknowledgeAll() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    acknowledged_ = covered_;
    ended_ = true;
    written_ = true;
}

bool WriteReceipt::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool WriteReceipt::Covers(const Element& element) const {
    return covered_.contains(RecordOf(element));
}

bool WriteReceipt::Took(const Element& element) const {
    std::lock_guard lock(mutex_);
    return acknowledged_.contains(RecordOf(element));
}

bool WriteReceipt::Succeeded() const {
    std::lock_guard lock(mutex_);
    return ended_ && written_;
}

std::shared_ptr<const WriteReceipt> TrackWrite(Task& task) {
    if (task.kind != TaskKind::kWrite && task.kind != TaskKind::kWriteAndReread) return nullptr;
    task.receipt = std::make_shared<WriteReceipt>(task);
    return task.receipt;
}

}  // namespace tvx
