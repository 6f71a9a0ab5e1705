#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "sim/sim_controller.h"
#include "sim/sim_serial_backend.h"

namespace tvx::test {

// Everything a test's backends opened and wrote, in order, with the time of each write.
struct LineLog {
    std::mutex mutex;
    std::vector<std::string> opens;
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<std::int64_t> writeTimesMs;
};

// The simulator's in-process backend, with a log of what the link did on it.
class LoggingBackend final : public SerialBackend {
  public:
    LoggingBackend(std::unique_ptr<SerialBackend> inner, LineLog& log, const Clock& clock)
        : inner_(std::move(inner)), log_(log), clock_(clock) {}
    OpenResult Open(const std::string& device) override {
        {
            std::lock_guard lock(log_.mutex);
            log_.opens.push_back(device);
        }
        return inner_->Open(device);
    }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    int Write(const std::uint8_t* bytes, int count) override {
        {
            std::lock_guard lock(log_.mutex);
            log_.writes.emplace_back(bytes, bytes + count);
            log_.writeTimesMs.push_back(clock_.NowMs());
        }
        return inner_->Write(bytes, count);
    }
    int ReadByte(std::uint8_t* out) override { return inner_->ReadByte(out); }
    int BytesWaiting() override { return inner_->BytesWaiting(); }

  private:
    std::unique_ptr<SerialBackend> inner_;
    LineLog& log_;
    const Clock& clock_;
};

// Simulated controllers on COM ports "/sim/COM1" .. "/sim/COM9", a worker thread on a fake
// clock, and waits on its notifications. Waits are bounded in real time only as a safety net:
// with the fake clock a whole read runs in well under a second.
class SimLinkTest : public ::testing::Test {
  protected:
    static constexpr auto kPatience = std::chrono::seconds(60);

    static std::string Device(int port) { return "/sim/COM" + std::to_string(port + 1); }

    SimLinkTest() {
        for (std::uint32_t p = 0; p < PortMap::kPortCount; ++p) ports_.Assign(p, Device(p));
    }
    ~SimLinkTest() override { thread_.reset(); }

    sim::SimController& AddController(int port, sim::SimConfig config = {}) {
        config.paced = true;
        controllers_.push_back(std::make_unique<sim::SimController>(config));
        simPorts_.Add(Device(port), *controllers_.back());
        return *controllers_.back();
    }

    void Start(std::uint32_t savedPort, LoadFileHook load = {}) {
        DataManagerThread::Setup setup{
            notes_,
            clock_,
            [this] {
                return std::make_unique<LoggingBackend>(
                    std::make_unique<sim::SimSerialBackend>(simPorts_, clock_), log_, clock_);
            },
            ports_,
            savedPort,
            std::move(load)};
        setup.refreshPorts = refreshPorts_;
        thread_ = std::make_unique<DataManagerThread>(std::move(setup));
    }

    std::optional<Notification> Await(const NotificationQueue::Match& match) {
        return notes_.WaitFor(match, kPatience);
    }
    // Found, catalogue built, link established and the catalogue activated.
    void StartAndConnect(std::uint32_t savedPort) {
        Start(savedPort);
        ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_FOUND)));
        ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
        ASSERT_TRUE(thread_->Ready());
    }
    // Queues the task built under the catalogue lock and waits for the end of its transfer.
    std::optional<Notification> Run(const std::function<Task(ElementHead&)>& build) {
        {
            std::lock_guard lock(thread_->CatalogueLock());
            EXPECT_TRUE(thread_->QueueTask(build(*thread_->Catalogue())));
        }
        return Await(IsTransferEnd());
    }
    template <typename F>
    auto WithCatalogue(F f) {
        return thread_->WithCatalogue(std::move(f));
    }
    std::vector<std::vector<std::uint8_t>> Writes() {
        std::lock_guard lock(log_.mutex);
        return log_.writes;
    }
    // Waits, notification by notification, until the frames written satisfy `done`.
    bool WaitForWrites(
        const std::function<bool(const std::vector<std::vector<std::uint8_t>>&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done(Writes())) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            notes_.WaitFor(IsMessage(MSG_FRAME_EVENT), std::chrono::milliseconds(100));
        }
        return true;
    }
    std::vector<std::string> Opens() {
        std::lock_guard lock(log_.mutex);
        return log_.opens;
    }

    FakeClock clock_{0};
    NotificationQueue notes_;
    PortMap ports_;
    sim::SimPorts simPorts_;
    std::vector<std::unique_ptr<sim::SimController>> controllers_;
    LineLog log_;
    // The host's ports as the thread asks for them while it searches; none by default.
    std::function<PortMap()> refreshPorts_;
    std::unique_ptr<DataManagerThread> thread_;
};

}  // namespace tvx::test
