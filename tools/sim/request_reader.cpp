#include "sim/request_reader.h"

#include "sim/wire.h"

namespace tvx::sim {

namespace {

// A frame whose bytes stop coming for this long is abandoned, as a controller's receive time-out
// would: otherwise a cut-off set frame would swallow the requests behind it as its payload.
constexpr double kFrameGapMs = 100.0;

constexpr std::size_t kShortFrame = 7;  // query: preamble, command, block, compartment, check

}  // namespace

std::vector<Request> RequestReader::Feed(std::uint8_t byte, double arrivalMs) {
    if (!buffer_.empty() && arrivalMs - lastArrivalMs_ > kFrameGapMs) buffer_.clear();
    lastArrivalMs_ = arrivalMs;
    buffer_.push_back(byte);
    return Scan(arrivalMs);
}

std::vector<Request> RequestReader::Scan(double arrivalMs) {
    std::vector<Request> done;
    auto dropFirst = [this] { buffer_.erase(buffer_.begin()); };
    while (!buffer_.empty()) {
        // Synchronise on exactly three 0xFF bytes followed by a command byte.
        bool synced = true;
        for (std::size_t i = 0; i < buffer_.size() && i < kPreambleLength; ++i) {
            if (buffer_[i] != kPreambleByte) synced = false;
        }
        if (!synced || (buffer_.size() > kPreambleLength && buffer_[3] == kPreambleByte)) {
            dropFirst();
            continue;
        }
        if (buffer_.size() < kShortFrame) break;

        const std::uint8_t command = buffer_[3];
        std::size_t total = 0;
        if (command == kQuery) {
            total = kShortFrame;
        } else if (command == kSet || command == kConfigure) {
            if (buffer_[6] > kMaxRequestPayload) {
                ++rejected_;
                dropFirst();
                continue;
            }
            total = buffer_[6] + 8u;
        } else {
            ++rejected_;
            dropFirst();
            continue;
        }
        if (buffer_.size() < total) break;

        const bool checkOk = XorOf(buffer_.data() + kPreambleLength, total - kPreambleLength - 1) ==
                             buffer_[total - 1];
        if (!checkOk || command == kConfigure) {
            ++rejected_;
            if (checkOk) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(total));
            } else {
                dropFirst();
            }
            continue;
        }
        Request r;
        r.command = command;
        r.block = buffer_[4];
        r.compartment = buffer_[5];
        if (command == kSet) r.payload.assign(buffer_.begin() + 7, buffer_.begin() + total - 1);
        r.endMs = arrivalMs;
        done.push_back(std::move(r));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(total));
    }
    return done;
}

}  // namespace tvx::sim
