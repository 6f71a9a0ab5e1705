// tarnovexa-sim: a simulated controller on a pseudo-terminal.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "file/version_line.h"
#include "sim/fill_control.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

namespace {

// Read end polled by Serve, write end written by the signal handler: a signal then only wakes
// poll, and serving ends in the main flow.
int stopPipe[2] = {-1, -1};

// Does nothing but one write() on a non-blocking pipe. The result is ignored: when the pipe is
// full, a byte is already there to stop on.
void OnStopSignal(int) {
    const char c = 's';
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &c, 1);
}

bool InstallStopSignals() {
    // Non-blocking, so the handler can never block inside a signal.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    ::sigemptyset(&sa.sa_mask);
    // `sa_flags` stays zero, so no SA_RESTART: a signal interrupts poll with EINTR, and Serve
    // loops back and sees the pipe.
    if (::sigaction(SIGINT, &sa, nullptr) != 0 || ::sigaction(SIGTERM, &sa, nullptr) != 0) {
        return false;
    }
    // A client that goes away must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tvx::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Alone, --version asks for the program's; with a text it sets the controller's software.
    if (args == std::vector<std::string>{"--version"}) {
        std::printf("%s\n", tvx::VersionLine("tarnovexa-sim").c_str());
        return 0;
    }
    const ParsedOptions parsed = ParseSimOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "tarnovexa-sim: %s\n\n%s", parsed.error.c_str(), SimUsage().c_str());
        return 1;
    }
    // A copy, so that the clock start can be filled in.
    SimOptions options = *parsed.options;
    if (options.help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    // The controller's clock starts at the time of day.
    options.config.clockEpochSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();

    if (!InstallStopSignals()) {
        std::perror("tarnovexa-sim: signals");
        return 2;
    }
    // The controller is declared before the server that refers to it, so it is destroyed after it.
    SimController controller(options.config);
    PtyServer server(controller);
    std::string error;
    if (!server.Open(options.linkPath, error)) {
        std::fprintf(stderr, "tarnovexa-sim: %s\n", error.c_str());
        return 2;
    }
    FillControlFile fillControl;
    if (!options.fillControlPath.empty()) {
        if (!fillControl.Open(options.fillControlPath, error)) {
            std::fprintf(stderr, "tarnovexa-sim: %s\n", error.c_str());
            server.RemoveLink();
            return 2;
        }
        // A quarter of a second is quick beside a surface that takes seconds to settle.
        server.SetIdle(
            [&](std::int64_t nowMs) {
                // Each line that arrived since the last poll is parsed. An error is reported and
                // skipped; a line without a command does nothing.
                for (const std::string& line : fillControl.Poll()) {
                    const ParsedFillLine parsed = ParseFillLine(line);
                    if (!parsed.error.empty()) {
                        std::fprintf(stderr, "tarnovexa-sim: %s\n", parsed.error.c_str());
                    } else if (parsed.command) {
                        if (parsed.command->kind == FillCommand::Kind::kEmpty) {
                            controller.EmptyFilling(nowMs);
                        } else {
                            controller.AddFilling(parsed.command->litres, nowMs);
                        }
                        // Without a filling model the Add and Empty calls do nothing and this
                        // prints 0.0.
                        std::fprintf(stderr, "tarnovexa-sim: filled %.1f L\n",
                                     controller.FilledLitres().value_or(0.0));
                    }
                }
            },
            250);
    }
    // The ready line is flushed at once, so a parent reading stdout sees it before serving starts.
    std::printf("ready %s\n", options.linkPath.c_str());
    std::fflush(stdout);
    const bool ok = server.Serve(stopPipe[0], error);
    // The link goes whether serving ended by a stop signal or by failure.
    server.RemoveLink();
    if (!ok) {
        std::fprintf(stderr, "tarnovexa-sim: %s\n", error.c_str());
        return 2;
    }
    return 0;
}
