/*
 * Puts a serial backend behind a port number. Open resolves the number to a device path through
 * PortMap, opens it through the backend and records open_. Write and ReadByte do nothing and
 * return 0 while open_ is false. Lost reports that the backend closed the port although open_
 * still says it is open.
 */
#include "link/handle_comms.h"

namespace tvx {

HandleComms::HandleComms(std::unique_ptr<SerialBackend> backend, PortMap ports,
                         std::uint32_t portNumber)
    : backend_(std::move(backend)), ports_(std::move(ports)), portNumber_(portNumber) {}

HandleComms::~HandleComms() { Close(); }

OpenResult HandleComms::Open(std::uint32_t portNumber) {
    portNumber_ = portNumber;
    // Reopening always closes the previous port first.
    if (open_) Close();
    const std::string device = ports_.DevicePath(portNumber);
    if (device.empty() || !backend_) return OpenResult::kNotAvailable;
    const OpenResult result = backend_->Open(device);
    if (result == OpenResult::kOpened) {
        open_ = true;
        return OpenResult::kOpened;
    }
    // Any other backend result is reported as not available.
    return result == OpenResult::kInUse ? OpenResult::kInUse : OpenResult::kNotAvailable;
}

void HandleComms::Close() {
    if (backend_) backend_->Close();
    open_ = false;
}

int HandleComms::Write(const std::uint8_t* frame, int count) {
    if (!open_) return 0;
    return backend_->Write(frame, count);
}

int HandleComms::ReadByte(std::uint8_t* out) {
    if (!open_) return 0;
    return backend_->ReadByte(out) > 0 ? 1 : 0;
}

bool HandleComms::Lost() const { return open_ && backend_ && !backend_->IsOpen(); }

int HandleComms::BytesWaiting() { return backend_ ? backend_->BytesWaiting() : 0; }

}  // namespace tvx
