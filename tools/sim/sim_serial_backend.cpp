/*
 * Lets a link's serial backend talk to SimController objects in the same process, with no real
 * device. SimPorts is a mutex-guarded table mapping device names to controllers, with per-port
 * in-use, open and plugged states that tests can flip. Open claims a port there, and Close
 * releases it. Write hands bytes to the controller, while ReadByte and BytesWaiting take answer
 * bytes, each stamped with the backend's clock. Each call first checks that the device is still
 * plugged, and closes the port if it is not.
 */
#include "sim/sim_serial_backend.h"

namespace tvx::sim {

void SimPorts::Add(const std::string& device, SimController& controller) {
    std::lock_guard lock(mutex_);
    // Re-adding a device replaces its controller but keeps its in-use, open and plugged states.
    ports_[device].controller = &controller;
}

void SimPorts::SetInUse(const std::string& device, bool inUse) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(device);
    if (it != ports_.end()) it->second.inUse = inUse;
}

void SimPorts::SetPlugged(const std::string& device, bool plugged) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(device);
    if (it != ports_.end()) it->second.plugged = plugged;
}

OpenResult SimPorts::Claim(const std::string& device, SimController*& controller) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(device);
    if (it == ports_.end() || !it->second.plugged) return OpenResult::kNotAvailable;
    // One open at a time: a port held by another program or by one of our backends is refused
    // until Release.
    if (it->second.inUse || it->second.open) return OpenResult::kInUse;
    it->second.open = true;
    controller = it->second.controller;
    return OpenResult::kOpened;
}

void SimPorts::Release(const std::string& device) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(device);
    if (it != ports_.end()) it->second.open = false;
}

bool SimPorts::Plugged(const std::string& device) const {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(device);
    return it != ports_.end() && it->second.plugged;
}

SimSerialBackend::~SimSerialBackend() { Close(); }

OpenResult SimSerialBackend::Open(const std::string& device) {
    // A backend holds one port; it must be closed before opening another.
    if (IsOpen()) return OpenResult::kInUse;
    SimController* controller = nullptr;
    const OpenResult result = ports_.Claim(device, controller);
    if (result != OpenResult::kOpened) return result;
    device_ = device;
    controller_ = controller;
    // A port opened anew starts with an empty receive queue; what the controller sends from now
    // on arrives, even when it answers a request of an earlier opening.
    controller_->DiscardOutput(clock_.NowMs());
    return result;
}

void SimSerialBackend::Close() {
    if (controller_ == nullptr) return;
    ports_.Release(device_);
    controller_ = nullptr;
    device_.clear();
}

bool SimSerialBackend::IsOpen() const { return controller_ != nullptr; }

bool SimSerialBackend::Usable() {
    if (controller_ == nullptr) return false;
    if (ports_.Plugged(device_)) return true;
    // Unplugging closes the port and releases its claim, so a later Open can succeed once the
    // device is plugged back in.
    Close();
    return false;
}

int SimSerialBackend::Write(const std::uint8_t* bytes, int count) {
    if (!Usable() || count <= 0) return 0;
    controller_->Receive(bytes, static_cast<std::size_t>(count), clock_.NowMs());
    return count;
}

int SimSerialBackend::ReadByte(std::uint8_t* out) {
    if (!Usable()) return 0;
    const auto b = controller_->Take(clock_.NowMs());
    // Nothing is read until the clock reaches the time the next answer byte finishes arriving.
    if (!b) return 0;
    *out = *b;
    return 1;
}

int SimSerialBackend::BytesWaiting() {
    if (!Usable()) return 0;
    return static_cast<int>(controller_->Available(clock_.NowMs()));
}

}  // namespace tvx::sim
