/*
 * A thread-safe, owning queue of frames in arrival order, where every method takes the one mutex
 * so calls from different threads are serialized. Ownership enters through Append and leaves
 * through Remove or TakeHead. Head and Snapshot hand out raw pointers that stay owned by the queue
 * and dangle once their message is removed or cleared.
 */
#include "link/message.h"

namespace tvx {

void MessageQueue::Append(std::unique_ptr<Message> message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

std::unique_ptr<Message> MessageQueue::Remove(const Message* message) {
    std::lock_guard lock(mutex_);
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        // Matched by address, not by content; only the first entry with that address is taken.
        if (it->get() == message) {
            std::unique_ptr<Message> taken = std::move(*it);
            messages_.erase(it);
            return taken;
        }
    }
    return nullptr;
}

std::unique_ptr<Message> MessageQueue::TakeHead() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return nullptr;
    std::unique_ptr<Message> taken = std::move(messages_.front());
    messages_.pop_front();
    return taken;
}

const Message* MessageQueue::Head() const {
    std::lock_guard lock(mutex_);
    return messages_.empty() ? nullptr : messages_.front().get();
}

int MessageQueue::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(messages_.size());
}

std::vector<Message*> MessageQueue::Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<Message*> all;
    all.reserve(messages_.size());
    for (const auto& m : messages_) all.push_back(m.get());
    return all;
}

void MessageQueue::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace tvx
