#pragma once

#include <string>
#include <vector>

#include "file/calibration_diff.h"
#include "link_session.h"
#include "records/record_types.h"

namespace tvx::cli {

// Writes the calibration file of what the session has read (the file's backup kept as .BAK).
// kExitOk, or kExitFile after one line on stderr.
int SaveReadCalibration(LinkSession& session, const std::string& path);

// Keeps the values the session read as an as-found copy before anything is written to the
// controller. kExitOk, or kExitFile after one line on stderr ("<nothingDone>: ... (--no-backup
// <verb> without it)"). `kept`, when given, receives the copy's event for the vehicle record.
int KeepAsFoundCopy(LinkSession& session, const char* nothingDone, const char* verb,
                    records::EventRecord* kept = nullptr);

// One line per difference on stdout (compartment, name, the first side's text, the file's), the
// count on stderr; kExitOk when there is none, else kExitDiffers.
int PrintDifferences(const std::vector<CalibrationDifference>& differences);

}  // namespace tvx::cli
