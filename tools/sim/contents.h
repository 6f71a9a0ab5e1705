#pragma once

#include <cstdint>
#include <string>

#include "sim/live_readings.h"
#include "sim/sim_memory.h"
#include "sim/sim_random.h"

namespace tvx::sim {

// Fills the controller's memory with what a tanker's controller of this software family and
// number of compartments plausibly holds, drawn from `random`: vehicle and printer settings,
// sensor parameters, warning levels, calibration tables, products and a history log. What the
// family does not carry (the catalogue's present flags after activation) is left blank: spaces,
// or no rows. Compartments beyond the number in use keep settings but have no sensor and no
// tables. The compartments with a sensor are handed to `live` so their readings move.
void FillContents(SimMemory& memory, const std::string& versionText, int compartments,
                  std::int64_t clockEpochSeconds, SimRandom& random, LiveReadings& live);

}  // namespace tvx::sim
