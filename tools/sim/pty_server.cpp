/*
 * Serves the controller over a pseudo-terminal. Open creates the master, holds the slave open in
 * raw mode, points the symbolic link at it and sets wire time zero. Serve then loops: it calls the
 * idle callback, moves the answer bytes that are due from the controller into `unwritten_`, writes
 * what the master accepts, and sleeps in poll() until the next byte is due, the idle period ends,
 * the client sends, or the stop descriptor fires. Open must succeed before Serve is called.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tvx::sim {

namespace {

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PtyServer::~PtyServer() {
    RemoveLink();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

// Milliseconds on the steady clock since Open. This wire time is what the controller's pacing and
// the idle callback see.
std::int64_t PtyServer::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() - startMs_;
}

// On failure the descriptors opened so far stay in the members, and the destructor closes them.
bool PtyServer::Open(const std::string& linkPath, std::string& error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return error = Errno("posix_openpt"), false;
    if (::grantpt(master_) != 0) return error = Errno("grantpt"), false;
    if (::unlockpt(master_) != 0) return error = Errno("unlockpt"), false;
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) return error = Errno("ptsname"), false;
    slavePath_ = name;

    // The slave is opened here and kept open, as the comment on `slave_` explains.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return error = Errno(name), false;
    // Raw mode makes bytes pass through unchanged, with no echo, line editing or character
    // translation.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) return error = Errno("tcgetattr"), false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) return error = Errno("tcsetattr"), false;
    // A non-blocking master means a full pseudo-terminal or an empty read never stalls the serving
    // loop.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        return error = Errno("fcntl"), false;
    }

    struct stat st {};
    // lstat looks at the path itself, so a dangling link left behind by an earlier run is still
    // found and replaced.
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return error = linkPath + " exists and is not a link", false;
        if (::unlink(linkPath.c_str()) != 0) return error = Errno(linkPath.c_str()), false;
    }
    if (::symlink(name, linkPath.c_str()) != 0) return error = Errno(linkPath.c_str()), false;
    linkPath_ = linkPath;
    // Zeroing the base first makes NowMs return plain steady-clock milliseconds, which then become
    // the base. Wire time is 0 at this moment.
    startMs_ = 0;
    startMs_ = NowMs();
    return true;
}

void PtyServer::RemoveLink() {
    if (linkPath_.empty()) return;
    char target[256];
    // readlink does not add a terminating NUL, so only the `n` bytes it returns are compared.
    const ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_) {
        ::unlink(linkPath_.c_str());
    }
    // Clearing the path makes later calls do nothing, including the destructor's call after main
    // has already removed the link.
    linkPath_.clear();
}

bool PtyServer::Flush(std::string& error) {
    while (!unwritten_.empty()) {
        // A partial write removes only the `n` bytes written. On EAGAIN the rest waits in
        // `unwritten_`, and poll is then asked for POLLOUT.
        const ssize_t n = ::write(master_, unwritten_.data(), unwritten_.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return true;
            return error = Errno("write"), false;
        }
        unwritten_.erase(unwritten_.begin(), unwritten_.begin() + n);
    }
    return true;
}

bool PtyServer::Serve(int stopFd, std::string& error) {
    for (;;) {
        const std::int64_t now = NowMs();
        if (idle_) idle_(now);
        const std::vector<std::uint8_t> due = controller_.TakeAll(now);
        unwritten_.insert(unwritten_.end(), due.begin(), due.end());
        if (!Flush(error)) return false;

        // -1 makes poll wait indefinitely. Example: a byte due at 1040 with now at 1000 gives 40
        // ms, and an overdue byte gives 0.
        int timeout = -1;
        if (const auto next = controller_.NextAvailableMs()) {
            timeout = static_cast<int>(std::max<std::int64_t>(0, *next - now));
        }
        // With an idle callback, the sleep is capped at its period, so a 250 ms period still wakes
        // an otherwise idle server four times a second.
        if (idle_ && (timeout < 0 || timeout > idlePeriodMs_)) timeout = idlePeriodMs_;
        pollfd fds[2] = {
            {master_, static_cast<short>(POLLIN | (unwritten_.empty() ? 0 : POLLOUT)), 0},
            {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return error = Errno("poll"), false;
        }
        // Any event on the stop descriptor ends serving before the master is read.
        if (fds[1].revents != 0) return true;
        if (fds[0].revents & POLLIN) {
            std::uint8_t buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                // The bytes are stamped with the time they were read as their send time.
                controller_.Receive(buf, static_cast<std::size_t>(n), NowMs());
            } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                return error = Errno("read"), false;
            }
        }
    }
}

}  // namespace tvx::sim
