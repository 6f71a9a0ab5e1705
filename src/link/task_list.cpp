/*
 * Implements the worker's task queue: a deque guarded by a mutex, with atomic copies of its size
 * and counters that Empty, Size and the counters read without the lock. Each method that changes
 * the deque refreshes size_ before releasing the lock.
 */
#include "link/task_list.h"

#include "link/write_receipt.h"

namespace tvx {

bool ChangesController(TaskKind kind) {
    return kind == TaskKind::kWrite || kind == TaskKind::kWriteAndReread ||
           kind == TaskKind::kCommandList || kind == TaskKind::kLoadFile;
}

std::string QueueResult::Reason() const {
    // kNone falls out of the switch to the empty reason.
    switch (refusal) {
        case QueueRefusal::kNone:
            break;
        case QueueRefusal::kQueueFull:
            return "too many tasks are waiting for the controller";
        case QueueRefusal::kOffline:
            return "the controller is not connected";
    }
    return {};
}

void Task::AddElement(Element* element) {
    if (!elements) elements = std::make_unique<ElementList>();
    elements->Add(element);
}

bool TaskList::Append(Task task) {
    std::lock_guard lock(mutex_);
    // The 202nd task is refused, and the caller learns it only from the false result.
    if (tasks_.size() >= kMaxTasks) return false;
    if (IsTransfer(task.kind)) ++transfersAppended_;
    tasks_.push_back(std::move(task));
    size_ = tasks_.size();
    ++appended_;
    return true;
}

bool TaskList::AppendAll(std::vector<Task> tasks) {
    std::lock_guard lock(mutex_);
    // The room check comes before any push, so with 200 waiting a pair is refused whole.
    if (tasks_.size() + tasks.size() > kMaxTasks) return false;
    for (Task& t : tasks) {
        if (IsTransfer(t.kind)) ++transfersAppended_;
        tasks_.push_back(std::move(t));
    }
    size_ = tasks_.size();
    // Moving from the tasks leaves the vector's size unchanged, so this counts them all.
    appended_ += tasks.size();
    return true;
}

std::optional<Task> TaskList::Take() {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return std::nullopt;
    Task t = std::move(tasks_.front());
    tasks_.pop_front();
    size_ = tasks_.size();
    return t;
}

TaskList::Dropped TaskList::Clear() {
    std::lock_guard lock(mutex_);
    Dropped dropped;
    dropped.tasks = tasks_.size();
    for (const Task& t : tasks_) {
        // The appended counters are not reduced, so AppendedSoFar still includes dropped tasks.
        dropped.transfers += IsTransfer(t.kind) ? 1 : 0;
        if (t.receipt) t.receipt->End(false);
    }
    tasks_.clear();
    size_ = 0;
    return dropped;
}

}  // namespace tvx
