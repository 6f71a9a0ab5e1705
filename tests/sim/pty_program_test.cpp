// Runs the real tarnovexa-sim on a pseudo-terminal, as a user or a script would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Declared so that posix_spawn can pass the child the test's own environment.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The program started with its stdout (and stderr) on pipes.
struct Program {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// The child gets the pipes' write ends as stdout and stderr and closes the read ends. The parent
// closes the write ends, so a read sees end of file once the program exits. A failed pipe()
// returns a Program with every field at -1, and a failed spawn leaves pid at -1.
Program Start(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all{TARNOVEXA_SIM_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into all, which must stay alive until posix_spawn returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Program p;
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    p.out = out[0];
    p.err = err[0];
    return p;
}

// Reads from `fd` until `enough` says so or the deadline passes; waits in poll(), never sleeps.
std::string ReadUntil(int fd, std::chrono::milliseconds limit, bool (*enough)(const std::string&),
                      std::size_t want = 0) {
    std::string got;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (enough ? enough(got) : got.size() >= want) break;
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The wait is at least 1 ms, so a nearly spent deadline still blocks briefly. A timeout or
        // poll error just rechecks the deadline and the predicate.
        if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of file or a read error ends the wait early and keeps what has arrived.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// Opens the link afresh as a new client on each call, without making it the controlling terminal.
// Reads until answerLength bytes arrive or 5 s pass.
Bytes Exchange(const std::string& link, const Bytes& request, std::size_t answerLength) {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return {};
    EXPECT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    const std::string got = ReadUntil(fd, std::chrono::seconds(5), nullptr, answerLength);
    ::close(fd);
    return Bytes(got.begin(), got.end());
}

int WaitExit(pid_t pid) {
    int status = 0;
    // A program ended by a signal counts as -1, which no exit status can equal.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(TarnovexaSimProgram, ServesTheModeCommandOnItsLinkUntilTerminated) {
    char dir[] = "/tmp/tvx-sim-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/com1";

    Program sim = Start({"--no-pacing", "--link", link});
    ASSERT_GT(sim.pid, 0);
    // The program announces readiness with one line, and the link is only used after that line.
    const std::string ready =
        ReadUntil(sim.out, std::chrono::seconds(10),
                  [](const std::string& s) { return s.find('\n') != std::string::npos; });
    ASSERT_EQ(ready, "ready " + link + "\n");

    EXPECT_EQ(Exchange(link, {0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x31, 0x23}, 7),
              (Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20}));
    // The first client has closed the line; a second one is served on the same link.
    EXPECT_EQ(Exchange(link, {0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x30, 0x22}, 7),
              (Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x30, 0x21}));

    // SIGTERM must end the program with status 0 and remove the link it created.
    ASSERT_EQ(::kill(sim.pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(sim.pid), 0);
    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link is removed";
    ::close(sim.out);
    ::close(sim.err);
    ::rmdir(dir);
}

TEST(TarnovexaSimProgram, BadArgumentsGiveTheUsageAndExitStatus1) {
    Program sim = Start({"--link", "/tmp/tvx-never", "--compartments", "12"});
    ASSERT_GT(sim.pid, 0);
    // The predicate never holds, so this reads stderr until the program exits and closes it, or
    // until 10 s pass.
    const std::string err =
        ReadUntil(sim.err, std::chrono::seconds(10), [](const std::string&) { return false; });
    EXPECT_EQ(WaitExit(sim.pid), 1);
    EXPECT_NE(err.find("--compartments"), std::string::npos);
    EXPECT_NE(err.find("Usage: tarnovexa-sim"), std::string::npos);
    ::close(sim.out);
    ::close(sim.err);
}

}  // namespace
