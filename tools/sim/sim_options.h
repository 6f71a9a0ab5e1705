#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/sim_controller.h"

namespace tvx::sim {

// The command line of tarnovexa-sim.
struct SimOptions {
    std::string linkPath;
    // Where the filling commands come from; empty when nobody drives the filling model.
    std::string fillControlPath;
    SimConfig config;
    bool help = false;
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // nothing when the arguments are bad
    std::string error;                  // why, when they are
};

// Parses the arguments after the program name.
ParsedOptions ParseSimOptions(const std::vector<std::string>& args);

// The text --help prints: every option with its meaning and default.
std::string SimUsage();

}  // namespace tvx::sim
