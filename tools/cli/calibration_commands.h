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

// Each breach of the warning levels' order or of a compartment's capacity as a warning on
// stderr. True when the command must stop: there is one and `force` was not given (a line then
// says that nothing was `done` and how to go on).
bool StopForWarningLevels(const std::vector<WarningLevelBreach>& breaches, bool force,
                          const char* done);

}  // namespace tvx::cli
