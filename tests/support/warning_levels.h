#pragma once

#include <utility>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx::test {

// The values a warning-level edit gives L2 and L3 of compartment 2.
inline constexpr float kEditedL2 = 1234.0f;
inline constexpr float kEditedL3 = 2345.0f;

// Sets L2 and L3 of compartment 2 (one record of block 13) and holds them, as the window's
// apply does; returns the two elements.
inline std::pair<Element*, Element*> EditWarningLevels(ElementHead& h) {
    Element* l2 = h.Find(id::kWarningLevelFirst, '2');
    Element* l3 = h.Find(id::kWarningLevelFirst + 1, '2');
    SetFromText(*l2, "1234");
    SetFromText(*l3, "2345");
    l2->SetHeld(true);
    l3->SetHeld(true);
    return {l2, l3};
}

}  // namespace tvx::test
