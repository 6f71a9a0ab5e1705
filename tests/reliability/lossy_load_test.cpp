// Calibration files loaded over a lossy line, seed after seed: requests and answers dropped,
// answers spoiled. Each load either ends with the controller holding the file's values, or
// fails and says so; a load reported done with the controller holding something else never
// happens. Prints the success rate, time-outs and repetitions per request, and the worst time.
// TARNOVEXA_LOSSY_SEEDS sets how many seeds run (a handful by default, to keep the suite quick),
// TARNOVEXA_LOSSY_SHARE the share of each kind of loss (0.005 by default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "file/calibration_reader.h"
#include "link/task_builders.h"
#include "link_outcome.h"
#include "sim/line_faults.h"
#include "support/sim_link_fixture.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;

// Each of the three (requests lost, answers lost, answers spoiled) with this share.
constexpr double kDefaultShare = 0.005;
constexpr int kDefaultSeeds = 3;

int Seeds() {
    const char* text = std::getenv("TARNOVEXA_LOSSY_SEEDS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : kDefaultSeeds;
}

double Share() {
    const char* text = std::getenv("TARNOVEXA_LOSSY_SHARE");
    const double p = text != nullptr ? std::atof(text) : 0;
    return p > 0 && p < 1 ? p : kDefaultShare;
}

enum class Verdict { kDone, kFailed, kDoneButWrong };

struct LoadRun {
    Verdict verdict = Verdict::kFailed;
    std::int64_t virtualMs = 0;
    std::uint64_t requests = 0;
    std::uint64_t timeouts = 0;
    std::uint64_t retries = 0;
    std::vector<std::string> differences;  // file against the controller, when reported done
};

class LossyLoad : public test::SimLinkTest {
  protected:
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Waits until the load's tasks have run (queue empty, thread idle) or one failed.
    bool AwaitLoadEnd(std::size_t from, bool& failed) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<Notification> all = notes_.All();
            for (std::size_t i = from; i < all.size(); ++i) {
                if (all[i].message == MSG_TRANSFER_FAILED) failed = true;
            }
            if (failed || (thread_->QueuedTasks() == 0 && thread_->State() == TaskKind::kIdle))
                return true;
            notes_.WaitFor([](const Notification&) { return true; }, std::chrono::milliseconds(20));
        }
        return false;
    }

    LoadRun LoadOnce(std::uint32_t seed) {
        LoadRun run;
        sim::SimConfig config;
        config.compartments = 4;
        config.seed = seed;
        sim::SimController& c = AddController(0, config);
        Start(0, ReadCalibrationFile);
        EXPECT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
        const auto read = Run([](ElementHead& h) { return FullReadTask(h); });
        EXPECT_TRUE(read && read->message == MSG_TRANSFER_DONE);

        dir_ = fs::temp_directory_path() /
               ("tvx-lossy-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
        fs::create_directories(dir_);
        const fs::path path = dir_ / "changed.tvx";
        const std::string file = WithCatalogue([&](ElementHead& h) {
            return test::ChangedCalibrationText(h, "LOSSY " + std::to_string(seed), seed, '4');
        });
        std::ofstream(path, std::ios::binary) << file;

        // Once the link is up: the loss is on the line, not in finding the controller.
        c.AddFaultMode(std::make_unique<sim::LoseRequests>(Share()));
        c.AddFaultMode(std::make_unique<sim::DropAnswers>(Share()));
        c.AddFaultMode(std::make_unique<sim::CorruptCheckBytes>(Share()));

        const LinkCounters& counters = thread_->Counters();
        const std::uint64_t timeouts0 = counters.timeouts, retries0 = counters.retries;
        const std::size_t writes0 = Writes().size();
        const std::int64_t start = clock_.NowMs();
        const std::size_t from = notes_.All().size();
        thread_->SetLoadFileName(path.string());
        thread_->QueueTask(Task(TaskKind::kLoadFile));
        const auto loaded = Await(IsMessage(MSG_FILE_LOADED));
        EXPECT_TRUE(loaded && FileLoaded(*loaded));
        bool failed = false;
        EXPECT_TRUE(AwaitLoadEnd(from, failed)) << "seed " << seed << ": the load never ended";

        run.virtualMs = clock_.NowMs() - start;
        run.requests = Writes().size() - writes0;
        run.timeouts = counters.timeouts - timeouts0;
        run.retries = counters.retries - retries0;
        if (failed) return run;

        // Reported done: what the controller now holds (read back by the load's own tasks, and
        // compared here with its memory too) must be the file's.
        run.differences =
            WithCatalogue([&](ElementHead& h) { return test::FileNotLoaded(h, c, file); });
        run.verdict = run.differences.empty() ? Verdict::kDone : Verdict::kDoneButWrong;
        return run;
    }

    fs::path dir_;
};

TEST(LossyLoadSeeds, NoLoadIsReportedDoneWithValuesTheControllerDoesNotHold) {
    const int seeds = Seeds();
    int done = 0, failed = 0, wrong = 0;
    std::uint64_t requests = 0, timeouts = 0, retries = 0;
    std::int64_t worstMs = 0;
    for (int s = 1; s <= seeds; ++s) {
        // A fresh controller and worker thread for every seed.
        class OneSeed : public LossyLoad {
          public:
            void TestBody() override {}
            LoadRun Go(std::uint32_t seed) { return LoadOnce(seed); }
            ~OneSeed() override { TearDown(); }
        } fixture;
        const LoadRun run = fixture.Go(static_cast<std::uint32_t>(s));
        EXPECT_EQ(run.verdict == Verdict::kDoneButWrong, false)
            << "seed " << s << " reported done, but: " << ::testing::PrintToString(run.differences);
        done += run.verdict == Verdict::kDone;
        failed += run.verdict == Verdict::kFailed;
        wrong += run.verdict == Verdict::kDoneButWrong;
        requests += run.requests;
        timeouts += run.timeouts;
        retries += run.retries;
        worstMs = std::max(worstMs, run.virtualMs);
    }
    std::printf(
        "lossy loads, %.1f %% of requests lost, of answers lost, of answers spoiled: "
        "%d seeds, %d done, %d failed and said so, %d done but wrong; "
        "%.4f time-outs and %.4f repetitions per request (%llu requests); "
        "worst virtual time %.1f s\n",
        100 * Share(), seeds, done, failed, wrong,
        requests ? static_cast<double>(timeouts) / static_cast<double>(requests) : 0.0,
        requests ? static_cast<double>(retries) / static_cast<double>(requests) : 0.0,
        static_cast<unsigned long long>(requests), static_cast<double>(worstMs) / 1000);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(done + failed, seeds);
}

}  // namespace
}  // namespace tvx
