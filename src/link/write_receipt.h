#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace tvx {

class Element;
struct Task;

// What became of one write task, record by record. Whoever queues a write keeps its receipt
// beside the values the write carries: once the task has ended, the records the controller
// acknowledged hold the new values, and only the others are to be put back. A write goes out
// record by record, so a failed task may well have delivered most of what it carried.
class WriteReceipt {
  public:
    // The records (block, compartment, row) of the task's elements.
    explicit WriteReceipt(const Task& task);

    // The worker thread: the controller acknowledged the element's record.
    void Acknowledge(const Element& element);
    // The task has run (or was dropped unrun); nothing is acknowledged after this. `written`:
    // every record it was to send went out and was acknowledged.
    void End(bool written);
    // Every record the task carries taken at once, as a calibration file takes a write.
    void AcknowledgeAll();

    bool Ended() const;
    // The task carries the element's record.
    bool Covers(const Element& element) const;
    // The controller acknowledged the element's record.
    bool Took(const Element& element) const;
    // Ended, and every record it was to send acknowledged.
    bool Succeeded() const;

  private:
    using Record = std::tuple<std::uint8_t, std::uint8_t, std::int32_t>;
    static Record RecordOf(const Element& element);

    std::set<Record> covered_;  // fixed at construction
    mutable std::mutex mutex_;  // the three below: written by the worker thread
    std::set<Record> acknowledged_;
    bool ended_ = false;
    bool written_ = false;
};

// Gives a write task its receipt (any other task is left alone and gets none).
std::shared_ptr<const WriteReceipt> TrackWrite(Task& task);

}  // namespace tvx
