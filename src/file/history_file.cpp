/*
 * Turns the event log into the history file's text, one trimmed line per event, and writes it
 * whole through SaveFileReplacing, so no backup is kept.
 */
#include "file/history_file.h"

#include "data/element.h"

namespace tvx {

std::string BuildHistoryText(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) {
        const std::string line = Trim(event);
        if (line.empty()) continue;
        text += line;
        text += "\r\n";
    }
    return text;
}

SaveOutcome SaveHistoryFile(const std::filesystem::path& path,
                            const std::vector<std::string>& events) {
    return SaveFileReplacing(path, BuildHistoryText(events));
}

}  // namespace tvx
