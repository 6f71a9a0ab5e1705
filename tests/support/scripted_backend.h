#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/serial_backend.h"

namespace tvx::test {

using Bytes = std::vector<std::uint8_t>;

// The far end of a scripted line: what each device answers to an open, the bytes waiting to be
// read, every frame written, and an optional responder that queues answers to each write.
struct ScriptedLine {
    std::map<std::string, OpenResult> openResults;  // devices not listed open fine
    std::deque<std::uint8_t> incoming;
    std::vector<Bytes> writes;
    std::vector<std::string> opens;
    std::function<void(const Bytes& written, ScriptedLine& line)> responder;
    bool open = false;

    void Queue(const Bytes& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
};

class ScriptedBackend final : public SerialBackend {
  public:
    explicit ScriptedBackend(std::shared_ptr<ScriptedLine> line) : line_(std::move(line)) {}

    OpenResult Open(const std::string& device) override {
        line_->opens.push_back(device);
        auto it = line_->openResults.find(device);
        const OpenResult result = it == line_->openResults.end() ? OpenResult::kOpened : it->second;
        line_->open = result == OpenResult::kOpened;
        return result;
    }
    void Close() override { line_->open = false; }
    bool IsOpen() const override { return line_->open; }
    int Write(const std::uint8_t* bytes, int count) override {
        Bytes written(bytes, bytes + count);
        line_->writes.push_back(written);
        if (line_->responder) line_->responder(written, *line_);
        return count;
    }
    int ReadByte(std::uint8_t* out) override {
        if (line_->incoming.empty()) return 0;
        *out = line_->incoming.front();
        line_->incoming.pop_front();
        return 1;
    }
    int BytesWaiting() override { return static_cast<int>(line_->incoming.size()); }

  private:
    std::shared_ptr<ScriptedLine> line_;
};

// An answer frame as the controller builds it.
Bytes AnswerFrame(std::uint8_t block, std::uint8_t compartment, const Bytes& payload);
// The mode answer to "enter" ('1') or "leave" ('0').
Bytes ModeAnswer(std::uint8_t mode);

}  // namespace tvx::test
