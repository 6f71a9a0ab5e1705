#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/element_head.h"

namespace tvx {

// Family, release and revision read from the controller's software version text ("13.01.02").
struct SoftwareVersion {
    int family = -1;  // 1, 2, 11, 13, or -1 for any other family
    int release = -1;
    int revision = -1;
};
// Two-character numbers at positions 1-2, 4-5 and 7-8; -1 where they are not whole numbers. An
// unknown family becomes -1 with revision 10.
SoftwareVersion ParseSoftwareVersion(std::string_view versionText);

struct ActivationResult {
    bool versionFound = false;        // the software version element exists
    std::string softwareVersionText;  // its display text
    SoftwareVersion version;
};

// Marks what the connected controller's software carries as present, hides the choices it does
// not offer and adds the sealing margins where it has them. The caller announces the change of
// choices to the window when this returns (also when the version element is missing).
ActivationResult ActivateCatalogue(ElementHead& head);

// A new catalogue activated as for a controller that reports `versionText`, without anything
// else received: for files read without a controller. A version of no known family gives the
// richest catalogue (every item a file can name).
std::unique_ptr<ElementHead> BuildActivatedCatalogue(std::string_view versionText);
// A version text of no known family: its catalogue knows every key a file can hold.
inline constexpr std::string_view kRichestVersionText = "--.--.--";

// Labels of the volume and level elements follow the units setting.
void RelabelByUnits(ElementHead& head);

}  // namespace tvx
