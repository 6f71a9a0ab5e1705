/*
 * Reads the controller's identity from the catalogue, with each field the trimmed display text of
 * one element, and also lists the elements to request and formats the identity for messages.
 */
#include "link/controller_identity.h"

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

namespace {

std::string TextOf(const ElementHead& head, std::uint8_t identifier, std::uint8_t compartment) {
    const Element* e = head.Find(identifier, compartment);
    // An element that is missing, absent or not yet received gives an empty text.
    return e != nullptr && e->Present() && e->Received() ? Trim(DisplayText(*e)) : std::string();
}

}  // namespace

ControllerIdentity IdentityOf(const ElementHead& head) {
    // The serial is looked up under compartment code '1', and the other fields under 0.
    return {TextOf(head, id::kVehicleId, 0), TextOf(head, id::kSerialNumber, '1'),
            TextOf(head, id::kSoftwareVersion, 0), TextOf(head, id::kNumberOfCompartments, 0)};
}

std::vector<Element*> IdentityElements(const ElementHead& head) {
    std::vector<Element*> elements;
    // The vehicle block holds the number of compartments too.
    for (const auto& [identifier, compartment] :
         {std::pair<std::uint8_t, std::uint8_t>{id::kSoftwareVersion, 0},
          {id::kVehicleId, 0},
          {id::kSerialNumber, '1'}}) {
        Element* e = head.Find(identifier, compartment);
        if (e != nullptr && e->Present()) elements.push_back(e);
    }
    return elements;
}

std::string IdentityText(const ControllerIdentity& identity) {
    // Only the sensor serial is shown as "-" when empty.
    return "vehicle " + identity.vehicleId + ", sensor " +
           (identity.sensorSerial.empty() ? "-" : identity.sensorSerial) + ", software " +
           identity.softwareVersion + ", " + identity.compartments + " compartments";
}

}  // namespace tvx
