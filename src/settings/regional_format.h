#pragma once

#include <optional>

namespace tvx {

// The decimal separator of this host's regional settings: ',' where they use a comma, else '.'.
char RegionalDecimalSeparator();

// Run once at start-up by every program: real numbers are formatted and parsed (and decimal texts
// go to the controller) with `chosen` when given, else with the host's regional separator.
void UseDecimalSeparator(std::optional<char> chosen = std::nullopt);

}  // namespace tvx
