/*
 * Starts the test programs with posix_spawn and collects what they print. RunProgram runs one
 * program to its end: it pipes standard output and standard error, polls both until each reaches
 * end of file, then waits for the exit status. SimProcess starts the simulator with only standard
 * output piped (standard error goes to /dev/null) and blocks until the simulator announces its
 * link or 20 seconds pass; its destructor stops and reaps the process. Lines and Fields split
 * captured output so tests can compare lines and tab-separated fields.
 */
#include "programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

// Needed so each child gets the test's own environment as well as the extra entries.
extern char** environ;

namespace tvx::e2e {

namespace {

// Each pointer aims into a string of `texts`, so the result is only valid while that vector lives
// and is not resized; the trailing null ends the list as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Takes `argv` and `env` by value so the copies own the strings the pointer lists refer to. The
// given entries come before the inherited ones, so a lookup that takes the first match sees the
// test's value.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so argv[0] must be a usable path; on failure -1 is returned
    // and no process exists.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    int out[2], err[2];
    ProgramResult result;
    if (::pipe(out) != 0) return result;
    if (::pipe(err) != 0) return result;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    // If the spawn fails, pid is -1: the read loop and the wait are skipped and exitCode stays at
    // -1.
    const pid_t pid = Spawn(argv, environment, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed just above, so end of file arrives once the child exits.
    // Reading both pipes in one loop keeps a child that fills one pipe from stalling while the
    // other is drained.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (pid > 0 && open > 0) {
        // A timeout of -1 waits without limit, and an interrupted poll is simply retried.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores negative descriptors, so a finished pipe is marked -1 rather than
            // removed.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            // End of file (0) or a read error both mark the pipe finished, so `open` reaches 0
            // after both have ended.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    if (pid <= 0) return result;
    pid_t waited = -1;
    // Retries while the wait is interrupted by a signal.
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == pid) {
        // A child killed by a signal is reported as 128 plus the signal number, e.g. SIGTERM (15)
        // gives 143.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

SimProcess::SimProcess(const std::string& linkPath, const std::vector<std::string>& options) {
    int out[2];
    // On a pipe failure pid_ stays -1 and Ready() stays false.
    if (::pipe(out) != 0) return;
    const int devNull = ::open("/dev/null", O_WRONLY);
    std::vector<std::string> argv{TARNOVEXA_SIM_PATH, "--link", linkPath};
    argv.insert(argv.end(), options.begin(), options.end());
    // An empty extra environment: the simulator gets only the inherited one.
    pid_ = Spawn(argv, {}, out[1], devNull);
    ::close(out[1]);
    ::close(devNull);
    out_ = out[0];
    // The simulator says "ready PATH" once the pty can be opened.
    std::string said;
    // Polls in one-second slices so the 20-second deadline is checked again even while the
    // simulator is silent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out_, POLLIN, 0};
        if (::poll(&fd, 1, 1000) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        // End of file or an error means the simulator stopped writing before it was ready, so
        // ready_ stays false.
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
        // Searches all text gathered so far, because the message may arrive split over several
        // reads.
        if (said.find("ready " + linkPath) != std::string::npos) {
            ready_ = true;
            break;
        }
    }
}

// The simulator does not stop by itself, so it gets SIGTERM and is then waited for, leaving no
// zombie.
SimProcess::~SimProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) ::close(out_);
}

// "a\nb" and "a\nb\n" both give {"a","b"}, "a\n\n" gives {"a",""}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// There is always at least one field: "" gives {""}, "a\t\tb" gives {"a","","b"}, and a trailing
// tab adds an empty last field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

}  // namespace tvx::e2e
