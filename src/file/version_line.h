#pragma once

#include <string>
#include <string_view>

#include "file/version_text.h"

namespace tvx {

// What --version prints: the program's name and the version the about box shows, with its build
// ("tarnovexa-cli 1.00 (build 0)").
inline std::string VersionLine(std::string_view program) {
    return std::string(program) + " " + ProgramVersionText() + " (build " +
           std::to_string(TARNOVEXA_VERSION_TWEAK) + ")";
}

}  // namespace tvx
