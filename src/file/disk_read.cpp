/*
 * Reads a whole file into a string through its path, 64 kB at a time, and stops as soon as the
 * total passes the limit. Each failure comes back as one UTF-8 line naming the file.
 */
#include "file/disk_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file/file_name.h"

namespace tvx {

namespace {

// Through the path itself: on Windows its wide name, so that no folder name is lost to the
// system's 8-bit code page.
std::FILE* OpenForReading(const std::filesystem::path& path) {
#ifdef _WIN32
    // On Windows the path's wide string goes straight to _wfopen.
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   std::size_t limit) {
    const std::string name = Utf8FromPath(path);
    std::FILE* f = OpenForReading(path);
    if (f == nullptr) {
        error = "cannot open '" + name + "': " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    std::size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        // The size is checked after each append, so up to one buffer beyond the limit is read
        // before refusing. A file of exactly `limit` bytes is accepted.
        if (bytes.size() > limit) {
            tooLarge = true;
            break;
        }
    }
    // fread returns 0 both at end of file and on error, so ferror is what tells them apart; it is
    // checked before the close.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) {
        bytes.clear();
        error = "'" + name + "' is too large to be one of our files";
        return false;
    }
    if (failed) {
        error = "cannot read '" + name + "'";
        return false;
    }
    return true;
}

}  // namespace tvx
