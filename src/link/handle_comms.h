#pragma once

#include <cstdint>
#include <memory>

#include "link/port_map.h"
#include "link/serial_backend.h"

namespace tvx {

// One serial port of the link, addressed by port number (COM1 .. COM9 = 0 .. 8). The line
// format itself (9600 8N1, DTR and RTS raised) is the backend's business.
class HandleComms {
  public:
    HandleComms(std::unique_ptr<SerialBackend> backend, PortMap ports, std::uint32_t portNumber);
    ~HandleComms();
    HandleComms(const HandleComms&) = delete;
    HandleComms& operator=(const HandleComms&) = delete;

    // Re-targets the adapter to `portNumber` first. 0 opened, 2 not available, 5 in use.
    OpenResult Open(std::uint32_t portNumber);
    void Close();
    // Bytes handed to the line; 0 without writing while the port is closed.
    int Write(const std::uint8_t* frame, int count);
    // 1 when a byte was read; 0 (and no read) while closed or when nothing waits.
    int ReadByte(std::uint8_t* out);
    int BytesWaiting();

    std::uint32_t PortNumber() const { return portNumber_; }
    bool IsOpen() const { return open_; }
    // The backend closed the port under us (it saw the line go away): nothing more can arrive
    // until the port is opened again.
    bool Lost() const;

  private:
    std::unique_ptr<SerialBackend> backend_;
    PortMap ports_;
    std::uint32_t portNumber_;
    bool open_ = false;
};

}  // namespace tvx
