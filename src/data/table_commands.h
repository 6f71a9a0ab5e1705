#pragma once

#include <cstdint>
#include <optional>

namespace tvx {

// The table a clear or sort command works on: the level-volume or thermal-drift table of the
// command's compartment, or the product list. Nothing for an identifier that is no such command.
std::optional<std::uint8_t> TableOfCommand(std::uint8_t identifier);

// Whether the command empties its table (a clear) rather than sorting it.
bool ClearsTable(std::uint8_t identifier);

}  // namespace tvx
