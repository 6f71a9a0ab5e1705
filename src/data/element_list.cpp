#include "data/element_list.h"

namespace tvx {

void ElementList::Add(Element* element) {
    if (seen_.count(element) != 0) return;
    // A runaway caller must not grow a task without bound.
    if (items_.size() > kMaxNodes) return;
    items_.push_back(element);
    seen_.insert(element);
}

bool TTransmitList::AddKey(std::uint8_t block, std::uint8_t compartment) {
    return keys_.emplace(block, compartment, 0, false).second;
}

bool TTransmitList::AddKey(std::uint8_t block, std::uint8_t compartment, std::int32_t row) {
    return keys_.emplace(block, compartment, row, true).second;
}

}  // namespace tvx
