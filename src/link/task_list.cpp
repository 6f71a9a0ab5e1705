#include "link/task_list.h"

namespace tvx {

void Task::AddElement(Element* element) {
    if (!elements) elements = std::make_unique<ElementList>();
    elements->Add(element);
}

bool TaskList::Append(Task task) {
    std::lock_guard lock(mutex_);
    if (tasks_.size() >= kMaxTasks) return false;
    tasks_.push_back(std::move(task));
    size_ = tasks_.size();
    ++appended_;
    return true;
}

bool TaskList::AppendAll(std::vector<Task> tasks) {
    std::lock_guard lock(mutex_);
    if (tasks_.size() + tasks.size() > kMaxTasks) return false;
    for (Task& t : tasks) tasks_.push_back(std::move(t));
    size_ = tasks_.size();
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

std::size_t TaskList::Clear() {
    std::lock_guard lock(mutex_);
    const std::size_t dropped = tasks_.size();
    tasks_.clear();
    size_ = 0;
    return dropped;
}

}  // namespace tvx
