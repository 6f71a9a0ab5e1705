#pragma once

#include <cstdint>

#include "data/element.h"

namespace tvx::test {

// An element's definition placed in its block record: `length` bytes of the value type at
// `offset`. Every other field is as a new definition has it.
inline ElementDefinition PlacedDefinition(std::uint8_t identifier, std::uint8_t block,
                                          std::uint8_t compartment, std::int32_t offset,
                                          std::int32_t length, std::uint8_t valueType) {
    ElementDefinition definition;
    definition.identifier = identifier;
    definition.block = block;
    definition.compartment = compartment;
    definition.offset = offset;
    definition.length = length;
    definition.valueType = valueType;
    return definition;
}

}  // namespace tvx::test
