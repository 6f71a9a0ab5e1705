// The link after a loss: nothing that changes the controller is kept for whoever answers next,
// the controller is identified before anything else is sent, and a controller that is not
// there yet is searched for until it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/data_manager_thread.h"
#include "link/task_builders.h"
#include "link/timing.h"
#include "support/sim_link_fixture.h"

namespace tvx {
namespace {

using test::SimLinkTest;
using Bytes = std::vector<std::uint8_t>;

bool IsQuery(const Bytes& w, int block, std::uint8_t compartment) {
    return w.size() == 7 && w[3] == 0x51 && w[4] == block && w[5] == compartment;
}

bool IsSet(const Bytes& w) { return w.size() > 7 && w[3] == 0x53; }

sim::SimConfig TwoCompartments() {
    sim::SimConfig c;
    c.compartments = 2;
    return c;
}

class LinkRecoveryTest : public SimLinkTest {
  protected:
    void SetUp() override {
        controller_ = &AddController(0, TwoCompartments());
        StartAndConnect(0);
    }
    void Unplug() {
        simPorts_.SetPlugged(Device(0), false);
        ASSERT_TRUE(Await(IsLinkState(LinkState::kFailed)));
        EXPECT_FALSE(thread_->Online());
    }
    std::optional<ControllerMatch> AwaitIdentified() {
        const auto n = Await(IsMessage(MSG_CONTROLLER_IDENTIFIED));
        return n ? MatchOf(*n) : std::nullopt;
    }
    // A read of compartment 1's offsets (block 12), the "anything else" after a reconnection.
    static Task OffsetRead(ElementHead& h) {
        Task t(TaskKind::kRead);
        t.AddElement(h.Find(36, '1'));
        return t;
    }
    QueueResult Queue(const std::function<Task(ElementHead&)>& build) {
        std::vector<Task> tasks;
        {
            std::lock_guard lock(thread_->CatalogueLock());
            tasks.push_back(build(*thread_->Catalogue()));
        }
        return thread_->Queue(std::move(tasks));
    }
    std::vector<Bytes> WritesFrom(std::size_t from) {
        const std::vector<Bytes> all = Writes();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    sim::SimController* controller_ = nullptr;
};

TEST_F(LinkRecoveryTest, AChangeIsRefusedOfflineAndTheSameControllerIsIdentifiedFirst) {
    const float l2 = *controller_->ElementReal(id::kWarningLevelFirst, '1');
    Unplug();
    const QueueResult write = Queue([](ElementHead& h) {
        Element* e = h.Find(id::kWarningLevelFirst, '1');
        SetFromText(*e, "1234");
        e->SetHeld(true);
        Task t(TaskKind::kWrite);
        t.AddElement(e);
        return t;
    });
    EXPECT_EQ(write.refusal, QueueRefusal::kOffline);
    EXPECT_EQ(write.Reason(), "the controller is not connected");
    for (const TaskKind kind :
         {TaskKind::kWriteAndReread, TaskKind::kCommandList, TaskKind::kLoadFile})
        EXPECT_FALSE(thread_->QueueTask(Task(kind)));
    // Reading changes nothing: it waits for the link.
    ASSERT_TRUE(Queue(OffsetRead).Queued());

    const std::size_t replugged = Writes().size();
    simPorts_.SetPlugged(Device(0), true);
    EXPECT_EQ(AwaitIdentified(), ControllerMatch::kSame);
    const auto end = Await(IsTransferEnd());
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_TRUE(thread_->Online());

    // The vehicle block and compartment 1's sensor serial are asked for before the read waiting
    // in the queue; and nothing was set.
    const std::vector<Bytes> after = WritesFrom(replugged);
    const auto at = [&after](int block, std::uint8_t c) {
        return std::find_if(after.begin(), after.end(),
                            [&](const Bytes& w) { return IsQuery(w, block, c); });
    };
    ASSERT_NE(at(12, '1'), after.end());
    EXPECT_LT(at(block::kVehicle, 0), at(12, '1'));
    EXPECT_LT(at(block::kSerialNumber, '1'), at(12, '1'));
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), IsSet));
    EXPECT_FLOAT_EQ(*controller_->ElementReal(id::kWarningLevelFirst, '1'), l2);
}

// A controller switched off and on again leaves communication mode: it must be taken back into
// it, which the same controller after a pulled cable need not.
TEST_F(LinkRecoveryTest, ARestartedControllerIsToldAndWhatWasQueuedIsDropped) {
    controller_->SetCommunicationMode(false);
    ASSERT_TRUE(Await(IsLinkState(LinkState::kFailed)));
    const std::size_t lost = Writes().size();
    ASSERT_TRUE(Queue(OffsetRead).Queued());
    EXPECT_EQ(AwaitIdentified(), ControllerMatch::kRestarted);
    EXPECT_EQ(thread_->QueuedTasks(), 0u);
    EXPECT_TRUE(thread_->AllTasksEnded());
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    const std::vector<Bytes> after = WritesFrom(lost);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [](const Bytes& w) { return IsQuery(w, 12, '1'); }));
}

// What is dropped unrun counts as told once the window can know of it: at once when the caller
// dropped it, with the notice of the restart when the worker did.
TEST_F(LinkRecoveryTest, DroppedTransfersCountAsToldOnceTheDropIsKnown) {
    Unplug();
    ASSERT_TRUE(Queue(OffsetRead).Queued());
    EXPECT_FALSE(thread_->TransferOutcomesPosted());
    EXPECT_EQ(thread_->DiscardQueuedTasks(), 1u);
    EXPECT_TRUE(thread_->TransferOutcomesPosted());

    ASSERT_TRUE(Queue(OffsetRead).Queued());
    std::mutex m;
    std::optional<bool> toldAtNotice;
    notes_.SetObserver([&](const Notification& n) {
        if (n.message != MSG_CONTROLLER_IDENTIFIED) return;
        std::lock_guard lock(m);
        toldAtNotice = thread_->TransferOutcomesPosted();
    });
    controller_->SetCommunicationMode(false);
    simPorts_.SetPlugged(Device(0), true);
    EXPECT_EQ(AwaitIdentified(), ControllerMatch::kRestarted);
    // The link is told established after the identification.
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    EXPECT_TRUE(thread_->TransferOutcomesPosted());
    notes_.SetObserver({});
    std::lock_guard lock(m);
    EXPECT_EQ(toldAtNotice, std::optional<bool>(false));
}

// The next truck on the same cable: told, and nothing queued for the first one reaches it.
TEST_F(LinkRecoveryTest, AnotherControllerOnTheCableIsToldAndGetsNothingOfTheOld) {
    sim::SimConfig three;
    three.compartments = 3;
    sim::SimController& other = AddController(5, three);
    ASSERT_TRUE(other.SetElementBytes(id::kVehicleId, 0, 0, 0, {'T', 'K', '-', '9', '9', ' '}));
    const ControllerIdentity first = thread_->Identity();
    EXPECT_FALSE(first.vehicleId.empty());
    EXPECT_EQ(first.compartments, "2");

    Unplug();
    ASSERT_TRUE(Queue(OffsetRead).Queued());
    simPorts_.Add(Device(0), other);
    simPorts_.SetPlugged(Device(0), true);
    EXPECT_EQ(AwaitIdentified(), ControllerMatch::kAnother);
    EXPECT_EQ(thread_->QueuedTasks(), 0u);
    const ControllerIdentity now = thread_->Identity();
    EXPECT_EQ(now.vehicleId, "TK-99");
    EXPECT_EQ(now.compartments, "3");
    EXPECT_EQ(thread_->NumberOfCompartments(), '3');
}

// With nothing to find the search is told, with the ports it tried, and goes on by itself: a
// controller switched on later is found without a restart.
TEST_F(SimLinkTest, NothingFoundIsToldAndTheSearchGoesOnUntilAControllerAnswers) {
    Start(0);
    const auto report = Await(IsDetectionReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message, MSG_CONTROLLER_NOT_FOUND);
    EXPECT_EQ(thread_->PortsTried(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(thread_->Finished());
    AddController(3);
    const auto found = Await(IsMessage(MSG_CONTROLLER_FOUND));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->wParam, 3u);
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    EXPECT_GE(thread_->SearchesFailed(), 1u);
}

// The first request written at or after `fromMs`, by the link clock.
std::int64_t FirstWriteAtOrAfter(test::LineLog& log, std::int64_t fromMs) {
    std::lock_guard lock(log.mutex);
    for (const std::int64_t t : log.writeTimesMs)
        if (t >= fromMs) return t;
    return -1;
}

// A port chosen while nothing is found is tried at once, not after the pause between searches.
TEST_F(SimLinkTest, AChosenPortIsTriedAtOnce) {
    Start(0);
    ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_NOT_FOUND)));
    std::int64_t chosenAt = 0;
    {
        const auto hold = clock_.Hold();
        AddController(6);
        thread_->SetPortNumber(6);
        chosenAt = clock_.NowMs();
    }
    const auto found = Await(IsMessage(MSG_CONTROLLER_FOUND));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->wParam, 6u);
    const std::int64_t asked = FirstWriteAtOrAfter(log_, chosenAt);
    ASSERT_GE(asked, 0);
    EXPECT_LT(asked - chosenAt, timing::kSearchAgainMs / 4);
}

// An adapter plugged in while nothing is found is searched within a second.
TEST_F(SimLinkTest, AnAdapterPluggedInIsSearchedAtOnce) {
    struct Host {
        std::mutex mutex;
        PortMap ports;
    };
    const auto host = std::make_shared<Host>();
    host->ports.Assign(0, Device(0));  // a port without a controller
    ports_ = host->ports;
    refreshPorts_ = [host] {
        std::lock_guard lock(host->mutex);
        return host->ports;
    };
    Start(0);
    ASSERT_TRUE(Await(IsMessage(MSG_CONTROLLER_NOT_FOUND)));
    std::int64_t pluggedAt = 0;
    {
        const auto hold = clock_.Hold();
        AddController(1);
        std::lock_guard lock(host->mutex);
        host->ports.Assign(1, Device(1), "USB-Serial Controller");
        pluggedAt = clock_.NowMs();
    }
    const auto found = Await(IsMessage(MSG_CONTROLLER_FOUND));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->wParam, 1u);
    const std::int64_t asked = FirstWriteAtOrAfter(log_, pluggedAt);
    ASSERT_GE(asked, 0);
    EXPECT_LE(asked - pluggedAt, timing::kPortWatchMs + 100);
}

TEST(PortMapTest, HostPortsKeepTheirDescriptionsUsbAdaptersFirst) {
    const PortMap map = PortMap::FromHostPorts(std::vector<PortMap::HostPort>{
        {"/dev/ttyS0", "16550A"}, {"/dev/ttyUSB0", "USB-Serial Controller"}});
    EXPECT_EQ(map.DevicePath(0), "/dev/ttyUSB0");
    EXPECT_EQ(map.Description(0), "USB-Serial Controller");
    EXPECT_EQ(map.Description(1), "16550A");
    EXPECT_EQ(map.Description(2), "");
    EXPECT_EQ(map.Description(12), "");
}

}  // namespace
}  // namespace tvx
