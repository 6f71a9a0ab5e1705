#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "file/file_save.h"

namespace tvx {

// The history file (*.his or *.txt): the controller's 8-bit text, one line per non-empty event
// in log order, trimmed, every line (the last too) ending in CR LF; nothing else. No events give
// an empty file.
std::string BuildHistoryText(const std::vector<std::string>& events);
// Replaces the file completely, or leaves it as it was and says why.
SaveOutcome SaveHistoryFile(const std::filesystem::path& path,
                            const std::vector<std::string>& events);

}  // namespace tvx
