#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

class Element;
class ElementHead;

// What tells one controller from another on the same cable: the vehicle it is fitted to, the
// serial number of compartment 1's sensor, its software and its number of compartments. Taken
// when the link is first established and again whenever it comes back after a loss, before
// anything else is sent, so that nothing meant for one truck is written into the next.
struct ControllerIdentity {
    std::string vehicleId;
    std::string sensorSerial;  // compartment 1's sensor; empty where the software has none
    std::string softwareVersion;
    std::string compartments;

    bool operator==(const ControllerIdentity&) const = default;
};

// The identity as the catalogue holds it (texts trimmed). The caller holds the catalogue lock.
ControllerIdentity IdentityOf(const ElementHead& head);

// One element of each block the identity is read from, in the order they are asked for. The
// caller holds the catalogue lock.
std::vector<Element*> IdentityElements(const ElementHead& head);

// "vehicle TK-204, sensor 123456789, software 13.01.02, 4 compartments".
std::string IdentityText(const ControllerIdentity& identity);

}  // namespace tvx
