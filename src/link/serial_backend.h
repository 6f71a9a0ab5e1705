#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/notifications.h"

namespace tvx {

// One serial line at 9600 baud 8N1 with DTR and RTS raised while open. Never blocks: reads take
// what has arrived, writes hand the bytes to the line.
class SerialBackend {
  public:
    virtual ~SerialBackend() = default;
    virtual OpenResult Open(const std::string& device) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes accepted for sending; 0 when the line is closed or lost.
    virtual int Write(const std::uint8_t* bytes, int count) = 0;
    // 1 when a byte was read into *out, 0 when none was waiting.
    virtual int ReadByte(std::uint8_t* out) = 0;
    // Bytes waiting to be read.
    virtual int BytesWaiting() = 0;
};

using SerialBackendFactory = std::function<std::unique_ptr<SerialBackend>()>;

}  // namespace tvx
