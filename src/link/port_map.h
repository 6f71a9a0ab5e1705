#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// Which device each of the user's COM1 .. COM9 (port numbers 0 .. 8) stands for.
class PortMap {
  public:
    static constexpr std::uint32_t kPortCount = 9;

    // The device of a port number; empty for numbers outside 0..8 and unassigned ports, which
    // then cannot be opened.
    std::string DevicePath(std::uint32_t port) const;
    void Assign(std::uint32_t port, std::string devicePath, std::string description = {});
    // What the system calls the device ("USB-Serial Controller"), for the port menu; empty when
    // it gives no name or the path was set by hand.
    std::string Description(std::uint32_t port) const;

    bool operator==(const PortMap&) const = default;

    // COM1 .. COM9 filled in order from the host's ports: USB adapters first (a controller is
    // normally reached through one), then the rest. Ports beyond nine stay unmapped.
    static PortMap FromHostPorts(const std::vector<std::string>& devicePaths);
    struct HostPort {
        std::string path;
        std::string description;
    };
    static PortMap FromHostPorts(const std::vector<HostPort>& ports);

  private:
    std::array<std::string, kPortCount> paths_{};
    std::array<std::string, kPortCount> descriptions_{};
};

// The port number (0..8) a text names: "COM1" .. "COM9" in any case, or nothing.
int PortNumberFromName(const std::string& name);

}  // namespace tvx
