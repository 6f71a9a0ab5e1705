#include "pty_link.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "timing.h"

extern char** environ;

namespace tvx::bench {

std::atomic<std::int64_t> gBytes{0};

void AccountingClock::SleepMs(std::int64_t ms) {
    if (ms >= timing::kAfterExchangeMs) prescribedMs += ms;
    real_.SleepMs(ms);
}

int CountingBackend::Write(const std::uint8_t* bytes, int count) {
    const int n = inner_.Write(bytes, count);
    gBytes += n;
    return n;
}

int CountingBackend::ReadByte(std::uint8_t* out) {
    const int n = inner_.ReadByte(out);
    gBytes += n;
    return n;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Simulator::Simulator(const std::string& link) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string args[] = {TARNOVEXA_SIM_PATH, "--link", link, "--compartments", "9"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                    args[3].data(), args[4].data(), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buffer[256];
    pollfd fd{out[0], POLLIN, 0};
    while (pid_ > 0 && said.find("ready") == std::string::npos && poll(&fd, 1, 20000) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
}

Simulator::~Simulator() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace tvx::bench
