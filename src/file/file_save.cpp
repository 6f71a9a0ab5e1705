#include "file/file_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tvx {
namespace {

std::string Describe(const std::filesystem::path& path, const std::string& what,
                     const std::string& reason) {
    return what + " '" + path.string() + "': " + reason;
}

// Every byte written and flushed, or false.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, std::string& reason) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!written) reason = std::strerror(errno);
    const bool flushed = std::fflush(f) == 0;
    if (written && !flushed) reason = std::strerror(errno);
    const bool closed = std::fclose(f) == 0;
    if (written && flushed && !closed) reason = std::strerror(errno);
    return written && flushed && closed;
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
    if (!WriteWhole(temporary, bytes, reason)) {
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
