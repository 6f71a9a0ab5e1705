#pragma once

#include <string>

#include "link_session.h"

namespace tvx::cli {

// Writes the calibration file of what the session has read (the file's backup kept as .BAK).
// kExitOk, or kExitFile after one line on stderr.
int SaveReadCalibration(LinkSession& session, const std::string& path);

}  // namespace tvx::cli
