/*
 * Formats version numbers for display, writing minor and release together with no separator or
 * padding, so 3.10.4 gives "3.104".
 */
#include "file/version_text.h"

namespace tvx {

std::string VersionText(int major, int minor, int release) {
    return std::to_string(major) + "." + std::to_string(minor) + std::to_string(release);
}

std::string ProgramVersionText() {
    return VersionText(TARNOVEXA_VERSION_MAJOR, TARNOVEXA_VERSION_MINOR, TARNOVEXA_VERSION_PATCH);
}

}  // namespace tvx
