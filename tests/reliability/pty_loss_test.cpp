// The real serial backend on a pseudo-terminal whose far end is killed in the middle of a read:
// the link is declared lost at once, the read fails and says so, the worker waits for the
// controller without spinning, and takes up work again when a controller is back on the path.
// Real time throughout, so every wait is on a notification with a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/qt_serial_backend.h"
#include "link/task_builders.h"

namespace tvx {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// tarnovexa-sim on a pty behind `link`, unpaced, until killed.
class Simulator {
  public:
    explicit Simulator(const std::string& link) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(TARNOVEXA_SIM_PATH, TARNOVEXA_SIM_PATH, "--link", link.c_str(), "--no-pacing",
                    "--compartments", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // "ready PATH" once the link can be opened.
        std::string seen;
        const auto deadline = Steady::now() + 10s;
        while (seen.find('\n') == std::string::npos && Steady::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[128];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        ready_ = seen.rfind("ready ", 0) == 0;
    }
    ~Simulator() { Kill(); }
    bool Ready() const { return ready_; }
    // As a crash or a pulled adapter would: no clean-up, the link is left dangling.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(PtyLoss, KilledSimulatorIsDeclaredLostOnceWithoutSpinningAndTheLinkComesBack) {
    static int argc = 1;
    static char name[] = "tarnovexa-reliability-pty-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvx-pty-loss-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string link = (dir / "controller").string();
    auto simulator = std::make_unique<Simulator>(link);
    ASSERT_TRUE(simulator->Ready());

    SteadyClock clock;
    NotificationQueue notes;
    PortMap ports;
    ports.Assign(0, link);
    DataManagerThread thread(DataManagerThread::Setup{
        notes, clock, [] { return std::make_unique<QtSerialBackend>(); }, ports, 0, {}});
    ASSERT_TRUE(notes.WaitFor(IsLinkState(LinkState::kEstablished), 20s));

    {
        std::lock_guard lock(thread.CatalogueLock());
        ASSERT_TRUE(thread.QueueTask(FullReadTask(*thread.Catalogue())));
    }
    ASSERT_TRUE(
        notes.WaitFor([](const Notification& n) { return Is(n, ProgressKind::kStep); }, 20s));
    const std::size_t killedAt = notes.All().size();
    simulator->Kill();
    const auto lostAt = Steady::now();

    const auto failure = notes.WaitFor(IsLinkState(LinkState::kFailed), 10s);
    ASSERT_TRUE(failure) << "the loss was never declared";
    const double detectSeconds = std::chrono::duration<double>(Steady::now() - lostAt).count();
    EXPECT_EQ(FailureOf(*failure), OpenResult::kNotAvailable);
    const auto end = notes.WaitFor(IsTransferEnd(), 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_FAILED);
    EXPECT_LT(detectSeconds, 3.0);

    // While the controller is away: routine checks, one a second, quiet. The processor time over
    // two of them stays small.
    const double cpuBefore = ProcessCpuSeconds();
    const auto quietFrom = Steady::now();
    ASSERT_TRUE(notes.WaitFor(IsLinkState(LinkState::kFailed), 5s));
    ASSERT_TRUE(notes.WaitFor(IsLinkState(LinkState::kFailed), 5s));
    const double wall = std::chrono::duration<double>(Steady::now() - quietFrom).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    EXPECT_LT(cpu, 0.25 * wall) << cpu << " s of processor time in " << wall << " s";

    // Declared lost once: one failure follows a check the user is shown (lParam 1); the
    // routine ones after it are quiet (lParam 0).
    const std::vector<Notification> all = notes.All();
    int reportedFailures = 0;
    std::optional<LinkState> checkStart;  // how the check under way began
    for (std::size_t i = killedAt; i < all.size(); ++i) {
        const Notification& n = all[i];
        if (Is(n, LinkState::kCheckQuiet)) checkStart = LinkState::kCheckQuiet;
        if (Is(n, LinkState::kCheckReported)) checkStart = LinkState::kCheckReported;
        if (Is(n, LinkState::kFailed) && checkStart == LinkState::kCheckReported)
            ++reportedFailures;
    }
    EXPECT_EQ(reportedFailures, 1);

    simulator = std::make_unique<Simulator>(link);
    ASSERT_TRUE(simulator->Ready());
    ASSERT_TRUE(notes.WaitFor(IsLinkState(LinkState::kEstablished), 10s))
        << "the link did not come back";
    {
        std::lock_guard lock(thread.CatalogueLock());
        Task t(TaskKind::kRead);
        t.AddElement(thread.Catalogue()->Find(2, 0));  // the software version
        ASSERT_TRUE(thread.QueueTask(std::move(t)));
    }
    const auto again = notes.WaitFor(IsTransferEnd(), 20s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->message, MSG_TRANSFER_DONE);

    std::printf(
        "pty loss: declared lost %.3f s after the kill; %.3f s of processor time in "
        "%.2f s of waiting for the controller (%.1f %%)\n",
        detectSeconds, cpu, wall, 100 * cpu / wall);
    thread.Terminate();
    thread.Wait();
    simulator.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tvx
