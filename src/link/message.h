#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "link/frame.h"

namespace tvx {

// One frame with its queue bookkeeping: a request waiting for its answer, or an answer waiting
// to be paired or consumed.
struct Message {
    std::array<std::uint8_t, frame::kBufferLength> frame{};
    // A request: its payload length (0 for a query). An answer: the whole frame's length.
    std::int32_t length = 0;
    std::int64_t sentTime = 0;
    std::int32_t timeout = 0;
    std::int32_t retriesLeft = 0;
    // How many times a request has been written (the first time included).
    std::int32_t attempts = 1;
    // A request the controller may take long over is written again only when its answer came
    // damaged or will not come, never merely because it is slow: after `probeAfterMs` without
    // its answer (0: never) the link probe asks whether the controller still listens.
    bool repeatWhenSilent = true;
    std::int32_t probeAfterMs = 0;
    bool probedSinceWrite = false;
    // This request is the link probe written while a long request waits.
    bool isProbe = false;
    // Copies whose answer was heard damaged, or will never come (the probe written after it was
    // answered first): no answer to them is still owed. One since the last write makes the
    // request due again at once.
    std::int32_t damagedAnswers = 0;
    bool damagedSinceWrite = false;

    std::uint8_t Command() const { return frame[3]; }
    std::uint8_t Block() const { return frame[4]; }
    std::uint8_t Compartment() const { return frame[5]; }
    // Payload length byte of a set frame or an ordinary answer.
    std::uint8_t LengthByte() const { return frame[6]; }
    const std::uint8_t* Payload() const { return frame.data() + frame::kHeaderLength; }
};

// Messages in arrival order, guarded by their own lock.
class MessageQueue {
  public:
    void Append(std::unique_ptr<Message> message);
    // Removes the given message wherever it stands; null when it is not in the queue.
    std::unique_ptr<Message> Remove(const Message* message);
    std::unique_ptr<Message> TakeHead();
    const Message* Head() const;
    int Count() const;
    void Clear();
    // The messages from the head, for a walk by the one thread that removes from the queue.
    std::vector<Message*> Snapshot() const;

  private:
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Message>> messages_;
};

}  // namespace tvx
