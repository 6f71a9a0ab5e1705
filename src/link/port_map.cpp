/*
 * Maps port numbers 0..8 to a device path and a description held in two fixed arrays, and any
 * number outside that range is ignored when assigning and reads as empty. FromHostPorts builds a
 * whole map from the host's ports: plain paths become ports with no description, USB adapters are
 * moved ahead, and only the first nine are kept. PortNumberFromName turns the user's "COMn" text
 * into the same 0-based number.
 */
#include "link/port_map.h"

#include <algorithm>
#include <cctype>

namespace tvx {

std::string PortMap::DevicePath(std::uint32_t port) const {
    return port < kPortCount ? paths_[port] : std::string();
}

void PortMap::Assign(std::uint32_t port, std::string devicePath, std::string description) {
    if (port >= kPortCount) return;
    paths_[port] = std::move(devicePath);
    descriptions_[port] = std::move(description);
}

std::string PortMap::Description(std::uint32_t port) const {
    return port < kPortCount ? descriptions_[port] : std::string();
}

namespace {

bool IsUsbAdapter(const std::string& path) {
    return path.find("ttyUSB") != std::string::npos || path.find("ttyACM") != std::string::npos ||
           path.find("usbserial") != std::string::npos;
}

}  // namespace

PortMap PortMap::FromHostPorts(const std::vector<std::string>& devicePaths) {
    std::vector<HostPort> ports;
    for (const std::string& path : devicePaths) ports.push_back({path, {}});
    return FromHostPorts(ports);
}

PortMap PortMap::FromHostPorts(const std::vector<HostPort>& ports) {
    std::vector<HostPort> ordered = ports;
    // stable_partition keeps host order inside each group, so ["/dev/ttyS0", "/dev/ttyUSB0",
    // "/dev/ttyS1"] becomes COM1 ttyUSB0, COM2 ttyS0, COM3 ttyS1.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const HostPort& p) { return IsUsbAdapter(p.path); });
    PortMap map;
    for (std::uint32_t i = 0; i < kPortCount && i < ordered.size(); ++i)
        map.Assign(i, ordered[i].path, ordered[i].description);
    return map;
}

int PortNumberFromName(const std::string& name) {
    if (name.size() != 4) return -1;
    std::string prefix = name.substr(0, 3);
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (prefix != "COM" || name[3] < '1' || name[3] > '9') return -1;
    // Only a single digit 1..9 is accepted, so "com3" gives 2 while "COM10" (five characters) and
    // "COM0" give -1.
    return name[3] - '1';
}

}  // namespace tvx
