#pragma once

#include <cstdint>
#include <memory>

#include "data/dependency_list.h"
#include "data/element_head.h"

namespace tvx {

// The full catalogue of the controller's data: system elements, the elements of compartments
// '1' to '9' with their two calibration tables, then the product list, the compartment products
// and the history. 8268 elements, every one blank, not received and not present.
std::unique_ptr<ElementHead> BuildCatalogue();

// Elements to read back after a write: each compartment height brings its conversion factor
// back, each cell of product row 1 the product of compartment 1.
DependancyList BuildDependencies(const ElementHead& head);

// Packs the write payload of the element's block record (block, compartment, row): the elements
// of that record that are not read-only, in catalogue order, a read-only element leaving no gap
// and elements that share a byte sent once. Returns the payload length, or -1 when it would not
// fit in `capacity` bytes (nothing is then to be sent).
int PackWritePayload(const ElementHead& head, const Element& element, std::uint8_t* buffer,
                     int capacity);

// The first element of the element's block record whose bytes a write would carry without
// anybody having given them: writable, with bytes, and neither received from the controller nor
// set since (by the user, a file or a command). Null when every byte of the record is known. A
// record with such an element must not be sent: its blanks would replace the controller's value.
const Element* UnknownInRecord(const ElementHead& head, const Element& element);

}  // namespace tvx
