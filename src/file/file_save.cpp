#include "file/file_save.h"

#include <system_error>

#include "file/disk_write.h"
#include "file/file_name.h"

namespace tvx {
namespace {

std::string Describe(const std::filesystem::path& path, const std::string& what,
                     const std::string& reason) {
    return what + " '" + Utf8FromPath(path) + "': " + reason;
}

}  // namespace

std::filesystem::path BackupPathFor(const std::filesystem::path& path) {
    std::filesystem::path backup = path;
    backup.replace_extension(".BAK");
    return backup;
}

namespace {

// Writes beside the target and renames into place, so `path` is always either the old file or
// the complete new one; with `keepBackup` an existing file is copied to its backup first.
SaveOutcome Save(const std::filesystem::path& path, std::string_view bytes, bool keepBackup) {
    namespace fs = std::filesystem;
    const fs::path temporary = fs::path(path).concat(".part");
    std::string reason;
    // On the disk before the rename: after a power cut the name holds the old file or the whole
    // new one, never a new file the system had not written out yet.
    if (!WriteFileToDisk(temporary, bytes, reason)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {false, Describe(path, "Cannot write", reason)};
    }

    std::error_code ec;
    const fs::path backup = BackupPathFor(path);
    // A file already named like its own backup has nowhere else to go.
    if (keepBackup && fs::exists(path, ec) && backup != path) {
        fs::remove(backup, ec);
        fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return {false, Describe(backup, "Cannot make the backup", ec.message())};
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {false, Describe(path, "Cannot replace", ec.message())};
    }
    return {true, {}};
}

}  // namespace

SaveOutcome SaveFileWithBackup(const std::filesystem::path& path, std::string_view bytes) {
    return Save(path, bytes, true);
}

SaveOutcome SaveFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    return Save(path, bytes, false);
}

}  // namespace tvx
