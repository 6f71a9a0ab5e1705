#pragma once

#include "data/element_ids.h"
#include "sim/sim_controller.h"

namespace tvx::test {

// A simulated controller small enough that a read or a load of it takes a few hundred requests:
// one compartment, six level-volume rows, three thermal drift rows, two products.
inline sim::SimConfig SmallControllerConfig() {
    sim::SimConfig config;
    config.compartments = 1;
    return config;
}

inline void ShortenTables(sim::SimController& controller) {
    controller.SetElementBytes(id::kLevelTable, '1', 0, 0, {6});
    controller.SetElementBytes(id::kThermalDrift, '1', 0, 0, {3});
    controller.SetElementBytes(id::kProductList, 0, 0, 0, {2});
}

}  // namespace tvx::test
