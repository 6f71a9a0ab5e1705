/*
 * Serial line and notifier for fuzz targets: ByteFeedBackend opens under any name, queues the
 * fuzzer's bytes through Feed and hands them out one at a time through ReadByte, and reports every
 * write as fully sent; NullNotifier drops every post.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "link/notifier.h"
#include "link/serial_backend.h"

namespace tvx::fuzz {

// A line that delivers the given bytes and swallows whatever is written.
class ByteFeedBackend final : public SerialBackend {
  public:
    // Appends after any unread bytes, so several feeds form one stream.
    void Feed(const std::uint8_t* data, std::size_t size) {
        bytes_.insert(bytes_.end(), data, data + size);
    }
    OpenResult Open(const std::string&) override {
        open_ = true;
        return OpenResult::kOpened;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    int Write(const std::uint8_t*, int count) override { return count; }
    // Returns 0 and leaves `out` untouched when the queue is empty, else 1 with the oldest byte,
    // so bytes come out in feed order.
    int ReadByte(std::uint8_t* out) override {
        if (bytes_.empty()) return 0;
        *out = bytes_.front();
        bytes_.pop_front();
        return 1;
    }
    int BytesWaiting() override { return static_cast<int>(bytes_.size()); }

  private:
    std::deque<std::uint8_t> bytes_;
    bool open_ = false;
};

class NullNotifier final : public Notifier {
  public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

}  // namespace tvx::fuzz
