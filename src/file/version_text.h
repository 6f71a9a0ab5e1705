#pragma once

#include <string>

namespace tvx {

// The program's version as the about box shows it: major, ".", then minor and release written
// together (3.0.4 gives "3.04").
std::string VersionText(int major, int minor, int release);

// The version text of this build.
std::string ProgramVersionText();

}  // namespace tvx
