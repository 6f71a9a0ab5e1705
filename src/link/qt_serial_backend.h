#pragma once

#include <memory>
#include <string>

#include "link/serial_backend.h"

class QSerialPort;

namespace tvx {

// The real line: a QSerialPort at 9600 8N1 with DTR and RTS raised. Lives on the worker thread,
// which has no event loop, so bytes are moved with Qt's waiting calls (never waiting when
// nothing is there). A line lost under an open port (the far end of a pty closed, an adapter
// pulled) closes the port once and then reads as empty, instead of reporting the error again
// on every look.
class QtSerialBackend final : public SerialBackend {
  public:
    QtSerialBackend();
    ~QtSerialBackend() override;

    OpenResult Open(const std::string& device) override;
    void Close() override;
    bool IsOpen() const override;
    int Write(const std::uint8_t* bytes, int count) override;
    int ReadByte(std::uint8_t* out) override;
    int BytesWaiting() override;

  private:
    // True (after closing the port) when the port reports that the line is gone.
    bool LineLost();

    std::unique_ptr<QSerialPort> port_;
};

}  // namespace tvx
