#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "link/clock.h"
#include "link/serial_backend.h"
#include "sim/sim_controller.h"

namespace tvx::sim {

// The serial devices an in-process test offers, each wired to a simulated controller. A device
// can be marked as held by another program, and unplugged under an open port.
class SimPorts {
  public:
    void Add(const std::string& device, SimController& controller);
    void SetInUse(const std::string& device, bool inUse);
    void SetPlugged(const std::string& device, bool plugged);

    // For the backend: 0 and the controller when the device can be opened, else 2 or 5.
    OpenResult Claim(const std::string& device, SimController*& controller);
    void Release(const std::string& device);
    bool Plugged(const std::string& device) const;

  private:
    struct Port {
        SimController* controller = nullptr;
        bool inUse = false;  // held by another program
        bool open = false;   // held by one of our backends
        bool plugged = true;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Port> ports_;
};

// A serial line to a simulated controller through virtual or real time: what is written reaches
// the controller stamped with the clock's time, and answer bytes can be read once the clock has
// reached the time they finish arriving. With a fake clock, a link's 10 ms sleeps move time on,
// so a whole transfer runs at once with the timings of a real line.
class SimSerialBackend final : public SerialBackend {
  public:
    SimSerialBackend(SimPorts& ports, Clock& clock) : ports_(ports), clock_(clock) {}
    ~SimSerialBackend() override;

    OpenResult Open(const std::string& device) override;
    void Close() override;
    bool IsOpen() const override;
    int Write(const std::uint8_t* bytes, int count) override;
    int ReadByte(std::uint8_t* out) override;
    int BytesWaiting() override;

  private:
    // Closes the port when its device has been unplugged; false when it is not usable.
    bool Usable();

    SimPorts& ports_;
    Clock& clock_;
    std::string device_;
    SimController* controller_ = nullptr;
};

}  // namespace tvx::sim
