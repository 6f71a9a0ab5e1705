/*
 * Maps the clear and sort command identifiers to the table each acts on. The product list has a
 * sort but no clear, so ClearsTable is true only for the two reset identifiers.
 */
#include "data/table_commands.h"

#include "data/element_ids.h"

namespace tvx {

std::optional<std::uint8_t> TableOfCommand(std::uint8_t identifier) {
    switch (identifier) {
        case id::kResetLevelTable:
        case id::kSortLevelTable:
            return id::kLevelTable;
        case id::kResetThermalDrift:
        case id::kSortThermalDrift:
            return id::kThermalDrift;
        case id::kSortProductList:
            return id::kProductList;
        default:
            return std::nullopt;
    }
}

bool ClearsTable(std::uint8_t identifier) {
    return identifier == id::kResetLevelTable || identifier == id::kResetThermalDrift;
}

}  // namespace tvx
