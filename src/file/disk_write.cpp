/*
 * Creates or empties a file, writes every byte in a loop and forces the data to the disk. Windows
 * uses CreateFileW, WriteFile and FlushFileBuffers; other systems use open, write and fsync. Each
 * step runs only if the ones before it succeeded, and `reason` gets the system message of the
 * first step that failed.
 */
#include "file/disk_write.h"

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tvx {

#ifdef _WIN32

namespace {

// Turns GetLastError's code into the system's message text.
std::string LastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
}

}  // namespace

bool WriteFileToDisk(const std::filesystem::path& path, std::string_view bytes,
                     std::string& reason) {
    // Share mode 0 lets no other handle open the file during the write; CREATE_ALWAYS empties an
    // existing file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = LastError();
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        // Writes at most 1 MiB per call, so each count fits in a DWORD however large the input is.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        // A call that writes zero bytes counts as a failure, so the loop cannot spin.
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written > 0;
        done += written;
    }
    ok = ok && FlushFileBuffers(file) != 0;
    if (!ok) reason = LastError();
    // A close failure sets `reason` only when every earlier step succeeded, so the first failure's
    // message is the one kept.
    if (CloseHandle(file) == 0 && ok) {
        reason = LastError();
        ok = false;
    }
    return ok;
}

#else

bool WriteFileToDisk(const std::filesystem::path& path, std::string_view bytes,
                     std::string& reason) {
    // The 0666 mode is reduced by the process umask; O_CLOEXEC keeps the descriptor from passing
    // to child processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) reason = std::generic_category().message(errno);
    if (::close(fd) != 0 && ok) {
        reason = std::generic_category().message(errno);
        ok = false;
    }
    return ok;
}

#endif

}  // namespace tvx
