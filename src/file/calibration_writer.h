#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "data/element_head.h"
#include "file/file_save.h"

namespace tvx {

// The calibration file's bytes for the elements as they are now, edits not yet written to the
// controller included. Each saved compartment's dielectric constant is switched to the choices
// of its sensor's generation first, so that the file names the value as that sensor does; the
// caller refreshes whatever shows those choices. Callers hold the catalogue lock.
std::string BuildCalibrationText(ElementHead& head, std::string_view versionText);

// The same, for a file edited on its own: a compartment none of whose values was ever given (one
// added by raising the number of compartments) gets no section. Its blanks are nobody's values,
// and a load would write them over the controller's.
std::string BuildEditedCalibrationText(ElementHead& head, std::string_view versionText);

// Builds the file and saves it with its backup (see SaveFileWithBackup).
SaveOutcome SaveCalibrationFile(const std::filesystem::path& path, ElementHead& head,
                                std::string_view versionText);

// The first line of a calibration file, which also closes it.
std::string CalibrationHeaderLine(std::string_view versionText);

}  // namespace tvx
