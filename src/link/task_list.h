#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/element_list.h"
#include "link/notifications.h"

namespace tvx {

class WriteReceipt;

// One task: its kind and the elements it works on (none: it runs on the thread's current list).
struct Task {
    TaskKind kind = TaskKind::kIdle;
    std::unique_ptr<ElementList> elements;
    // A write's record of what the controller took; none unless the one who queued it asked.
    std::shared_ptr<WriteReceipt> receipt;

    explicit Task(TaskKind k) : kind(k) {}
    void AddElement(Element* element);
    bool HasElements() const { return elements && !elements->Empty(); }
};

// Why a task was not queued.
enum class QueueRefusal {
    kNone,
    kQueueFull,
    // The task would change the controller (a write, a reset, a sort, an erase, a load) and no
    // controller is connected: it is not kept for later, when whoever answers may be another.
    kOffline,
};
struct QueueResult {
    QueueRefusal refusal = QueueRefusal::kNone;
    bool Queued() const { return refusal == QueueRefusal::kNone; }
    // "the controller is not connected", "too many tasks are waiting for the controller"; empty
    // when queued.
    std::string Reason() const;
};
// Whether a task of the kind changes what the controller holds.
bool ChangesController(TaskKind kind);

// The worker's queue of tasks, shared by the window (which appends) and the thread (which
// appends and takes). Holds at most 201 tasks; a task beyond that is discarded.
class TaskList {
  public:
    static constexpr std::size_t kMaxTasks = 201;

    bool Append(Task task);
    // Appends all or, when they do not all fit, none, in one step (the tasks belong together).
    bool AppendAll(std::vector<Task> tasks);
    std::optional<Task> Take();
    // Drops every task still waiting (a write's receipt ends with nothing taken); returns how
    // many there were.
    struct Dropped {
        std::size_t tasks = 0;
        std::size_t transfers = 0;
    };
    Dropped Clear();
    // Read without the lock by the poll loops, which only need to know that work waits.
    bool Empty() const { return size_.load() == 0; }
    std::size_t Size() const { return size_.load(); }
    // Every task ever appended; tasks are taken in that order.
    std::uint64_t AppendedSoFar() const { return appended_.load(); }
    // Of those, the ones that transfer data; a poll list only watches.
    std::uint64_t TransfersAppendedSoFar() const { return transfersAppended_.load(); }
    static bool IsTransfer(TaskKind kind) {
        return kind != TaskKind::kPollList && kind != TaskKind::kClosedModePollList;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Task> tasks_;
    std::atomic<std::size_t> size_{0};
    std::atomic<std::uint64_t> appended_{0};
    std::atomic<std::uint64_t> transfersAppended_{0};
};

}  // namespace tvx
