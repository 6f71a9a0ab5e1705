#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tvx {

struct SaveOutcome {
    bool ok = false;
    std::string error;  // one line for the user when ok is false, UTF-8 (it names the file)
};

// The backup of a file about to be replaced: its name with the extension replaced by ".BAK", in
// the same folder.
std::filesystem::path BackupPathFor(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside `path`, keeps an existing `path` as its backup
// (an older backup of that name is replaced), then renames the new file into place. Whatever
// fails, `path` is either the old file or the complete new one, never a truncated one.
SaveOutcome SaveFileWithBackup(const std::filesystem::path& path, std::string_view bytes);
// The same without a backup: an existing file is replaced completely, or left as it was.
SaveOutcome SaveFileReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tvx
