#include "link/data_manager_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/task_builders.h"
#include "link/timing.h"
#include "link/write_receipt.h"
#include "sim/line_faults.h"
#include "support/sim_link_fixture.h"
#include "support/warning_levels.h"

namespace tvx {
namespace {

using test::SimLinkTest;
using Bytes = std::vector<std::uint8_t>;

bool IsModeFrame(const Bytes& w, std::uint8_t mode) {
    return w.size() == 7 && w[3] == 0x51 && w[4] == 0x43 && w[5] == mode;
}

int CountWrites(const std::vector<Bytes>& writes, const std::function<bool(const Bytes&)>& f) {
    int n = 0;
    for (const Bytes& w : writes) n += f(w) ? 1 : 0;
    return n;
}

// Loses every request of one kind before the controller sees it.
class LoseRequests final : public sim::FaultMode {
  public:
    explicit LoseRequests(std::function<bool(const sim::Request&)> lose, int times = -1)
        : lose_(std::move(lose)), times_(times) {}
    std::string_view Name() const override { return "lose"; }
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        if (times_ == 0 || !lose_(r)) return true;
        if (times_ > 0) --times_;
        return false;
    }

  private:
    std::function<bool(const sim::Request&)> lose_;
    int times_;
};

// Lets a given number of requests through, then loses every one until opened again.
class AnswerGate final : public sim::FaultMode {
  public:
    std::string_view Name() const override { return "gate"; }
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        if (Closing(r)) left_ = 0;
        int left = left_.load();
        while (left > 0 && !left_.compare_exchange_weak(left, left - 1)) {
        }
        return left != 0;
    }
    void Allow(int requests) { left_ = requests; }
    void Open() { left_ = -1; }
    // Lets every request through up to the first that `closing` names, and none from there on.
    void CloseAtFirst(std::function<bool(const sim::Request&)> closing) {
        std::lock_guard lock(closingMutex_);
        closing_ = std::move(closing);
    }

  private:
    bool Closing(const sim::Request& r) {
        std::lock_guard lock(closingMutex_);
        if (!closing_ || !closing_(r)) return false;
        closing_ = nullptr;
        return true;
    }

    std::atomic<int> left_{-1};
    std::mutex closingMutex_;
    std::function<bool(const sim::Request&)> closing_;
};

sim::SimConfig Compartments(int n) {
    sim::SimConfig c;
    c.compartments = n;
    return c;
}

TEST_F(SimLinkTest, DetectionTriesTheSavedPortFirstThenCom1Upwards) {
    AddController(4);
    Start(2);
    const auto report = Await(IsDetectionReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message, MSG_CONTROLLER_FOUND);
    EXPECT_EQ(report->wParam, 4u);
    EXPECT_EQ(thread_->PortNumber(), 4u);
    std::vector<std::string> opens = Opens();
    opens.resize(5);
    EXPECT_EQ(opens,
              (std::vector<std::string>{Device(2), Device(0), Device(1), Device(3), Device(4)}));
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    EXPECT_EQ(thread_->AdapterPortNumber(), 4u);
}

TEST_F(SimLinkTest, SavedPortOutsideCom1ToCom9IsTriedAndTheScanCoversThemAll) {
    AddController(0);
    Start(12);
    const auto report = Await(IsDetectionReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message, MSG_CONTROLLER_FOUND);
    EXPECT_EQ(report->wParam, 0u);
    ASSERT_FALSE(Opens().empty());
    EXPECT_EQ(Opens().front(), Device(0)) << "port 12 has no device; COM1 comes next";
}

TEST_F(SimLinkTest, SilentPortCostsHalfAMinuteAndTheSearchGoesOn) {
    sim::SimConfig silent;
    silent.faults.silentAfter = 0;
    AddController(0, silent);
    // What the first search wrote, and when it ended: the search goes on after its report.
    std::vector<Bytes> writes;
    std::int64_t reportedAt = -1;
    notes_.SetObserver([&](const Notification& n) {
        if (n.message != MSG_CONTROLLER_NOT_FOUND || reportedAt >= 0) return;
        reportedAt = clock_.NowMs();
        writes = Writes();
    });
    Start(0);
    const auto report = Await(IsDetectionReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message, MSG_CONTROLLER_NOT_FOUND);
    EXPECT_FALSE(thread_->Ready());
    // Three "enter" and two "leave" attempts, each written three times 2 s apart.
    EXPECT_EQ(CountWrites(writes, [](const Bytes& w) { return IsModeFrame(w, '1'); }), 9);
    EXPECT_EQ(CountWrites(writes, [](const Bytes& w) { return IsModeFrame(w, '0'); }), 6);
    EXPECT_GE(reportedAt, 5 * 3 * 2001);
    EXPECT_LT(reportedAt, 5 * 3 * 2001 + 1000);
    // Stopping ends the search at once.
    thread_->Terminate();
    thread_->Wait();
    EXPECT_TRUE(thread_->Finished());
}

TEST_F(SimLinkTest, ModeLoopEndsWhenOnlyTheOppositeCommandIsAcknowledged) {
    auto& c = AddController(0);
    c.AddFaultMode(std::make_unique<LoseRequests>(
        [](const sim::Request& r) { return r.block == 0x43 && r.compartment == '1'; }));
    std::vector<Bytes> writes;  // the first search's: the search goes on after its report
    notes_.SetObserver([&](const Notification& n) {
        if (n.message == MSG_CONTROLLER_NOT_FOUND && writes.empty()) writes = Writes();
    });
    Start(0);
    const auto report = Await(IsDetectionReport());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message, MSG_CONTROLLER_NOT_FOUND);
    // The acknowledged "leave" never uses up the budget; the turns end after three, each an
    // unanswered "enter" (three frames) and one "leave".
    EXPECT_EQ(CountWrites(writes, [](const Bytes& w) { return IsModeFrame(w, '1'); }), 9);
    EXPECT_EQ(CountWrites(writes, [](const Bytes& w) { return IsModeFrame(w, '0'); }), 3);
}

TEST_F(SimLinkTest, FirstLinkCheckIsReportedAndActivatesTheCatalogue) {
    AddController(0);
    StartAndConnect(0);
    const auto all = notes_.All();
    std::vector<LinkState> states;
    for (const Notification& n : all)
        if (n.message == MSG_LINK_STATE) states.push_back(static_cast<LinkState>(n.lParam));
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ((std::vector<LinkState>(states.begin(), states.begin() + 3)),
              (std::vector<LinkState>{LinkState::kCheckReported, LinkState::kCheckReported,
                                      LinkState::kEstablished}));
    EXPECT_EQ(thread_->SoftwareVersionText(), "13.01.02");
    EXPECT_TRUE(thread_->ModeEntered());
    ASSERT_TRUE(Await(IsLinkState(LinkState::kCheckQuiet))) << "later checks are quiet";
}

// Spoils the check byte of the first answer to one block.
class SpoilFirstAnswer final : public sim::FaultMode {
  public:
    explicit SpoilFirstAnswer(int block) : block_(block) {}
    std::string_view Name() const override { return "spoil-first"; }
    void Shape(const sim::Request& r, sim::Reply& reply, sim::FaultContext&) override {
        if (done_ || r.block != block_ || reply.chunks.empty()) return;
        reply.chunks.front().bytes.back() ^= 0x5A;
        done_ = true;
    }

  private:
    int block_;
    bool done_ = false;
};

TEST_F(SimLinkTest, AnswerWithABadCheckByteIsAskedForAgainAndCounted) {
    auto& c = AddController(0);
    c.AddFaultMode(std::make_unique<SpoilFirstAnswer>(block::kVehicle));
    StartAndConnect(0);
    const std::int64_t start = clock_.NowMs();
    const auto end = Run([](ElementHead& h) {
        Task t(TaskKind::kRead);
        t.AddElement(h.Find(id::kCompanyName, 0));
        return t;
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    WithCatalogue([&](ElementHead& h) {
        EXPECT_EQ(h.RawText(id::kCompanyName, 0), c.ElementText(id::kCompanyName, 0));
    });
    EXPECT_EQ(thread_->Counters().candidatesRejected, 1u);
    // The damaged frame was the controller's answer: asked again at once, without waiting for
    // an answer that will not come.
    EXPECT_EQ(thread_->Counters().damagedAnswers, 1u);
    EXPECT_EQ(thread_->Counters().timeouts, 0u);
    EXPECT_EQ(thread_->Counters().retries, 1u);
    // Not after the long time-out kept for resets and sorts either. The time is the one the
    // last exchange ended at: the idle worker moves the virtual clock on after the read.
    std::int64_t ended = start;
    for (const Notification& n : notes_.All()) {
        if (n.message == MSG_TRANSFER_DONE) break;
        if (Is(n, FrameEvent::kRequestEnded)) ended = static_cast<std::int64_t>(n.wParam);
    }
    EXPECT_LT(ended - start, 2000);
}

// On a line that loses nothing, the link writes each request once, in the list's order: no
// repetition, nothing extra. (What stands before them is the link check of the pass, which may
// be the first one, with the controller's identification after its probe.)
TEST_F(SimLinkTest, CleanLineReadWritesEachRequestOnceInListOrder) {
    AddController(0, Compartments(3));
    StartAndConnect(0);
    std::vector<Element*> list;
    const auto end = Run([&list](ElementHead& h) {
        Task t = FullReadTask(h);
        list = t.elements->Items();
        return t;
    });
    ASSERT_TRUE(end);
    ASSERT_EQ(end->message, MSG_TRANSFER_DONE);
    std::vector<Bytes> expected;
    WithCatalogue([&](ElementHead&) {
        for (const Element* e : list) {
            if (!e->Present() || e->Compartment() > '3') continue;
            const auto b = static_cast<std::uint8_t>(e->Block());
            expected.push_back({0xFF, 0xFF, 0xFF, 0x51, b, e->Compartment(),
                                static_cast<std::uint8_t>(0x51 ^ b ^ e->Compartment())});
        }
    });
    // The worker goes on with its routine link checks once the read is done, and may have
    // written such a probe before the writes are looked at: the read is found where it stands.
    const auto writes = Writes();
    const auto read = std::search(writes.begin(), writes.end(), expected.begin(), expected.end());
    ASSERT_NE(read, writes.end()) << "the read's requests, once each, in order";
    EXPECT_EQ(thread_->Counters().retries, 0u);
    EXPECT_EQ(thread_->Counters().timeouts, 0u);
}

TEST_F(SimLinkTest, ChosenPortTakesEffectAtTheNextLinkCheck) {
    AddController(0);
    AddController(2);
    StartAndConnect(0);
    thread_->SetPortNumber(2);
    ASSERT_TRUE(Await([this](const Notification& n) {
        return Is(n, LinkState::kEstablished) && thread_->AdapterPortNumber() == 2;
    }));
    EXPECT_EQ(Opens().back(), Device(2));
}

TEST_F(SimLinkTest, FullReadSkipsCompartmentsAboveTheControllersCount) {
    auto& c = AddController(0, Compartments(3));
    StartAndConnect(0);
    const std::size_t writesBefore = Writes().size();
    const auto end = Run([](ElementHead& h) { return FullReadTask(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(thread_->NumberOfCompartments(), '3');

    const auto writes = Writes();
    const int aboveThree =
        CountWrites(std::vector<Bytes>(writes.begin() + writesBefore, writes.end()),
                    [](const Bytes& w) { return w[3] == 0x51 && w[4] != 0x43 && w[5] > '3'; });
    EXPECT_EQ(aboveThree, 0);

    WithCatalogue([&](ElementHead& h) {
        EXPECT_EQ(h.RawText(id::kCompanyName, 0), c.ElementText(id::kCompanyName, 0));
        EXPECT_TRUE(h.Find(id::kCompartmentHeight, '3')->Received());
        EXPECT_FALSE(h.Find(id::kCompartmentHeight, '4')->Received());
        EXPECT_EQ(h.RowCount(id::kLevelTable, '2'), c.RowsInUse(11, '2'));
    });

    // The gauge starts with every item and shrinks once the count is known.
    std::intptr_t begin = -1, shrunk = -1;
    for (const Notification& n : notes_.All()) {
        if (Is(n, ProgressKind::kBegin) && begin < 0) begin = n.lParam;
        if (Is(n, ProgressKind::kMaximum)) shrunk = n.lParam;
    }
    EXPECT_GT(begin, 0);
    EXPECT_GT(shrunk, 0);
    EXPECT_LT(shrunk, begin);
}

class CompartmentCountTest : public SimLinkTest,
                             public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(CompartmentCountTest, CountThatIsNoDigitMeansOne) {
    auto& c = AddController(0, Compartments(4));
    ASSERT_TRUE(c.SetElementBytes(id::kNumberOfCompartments, 0, 0, 0, {GetParam()}));
    StartAndConnect(0);
    ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(thread_->NumberOfCompartments(), '1');
    WithCatalogue([&](ElementHead& h) {
        EXPECT_TRUE(h.Find(id::kCompartmentHeight, '1')->Received());
        EXPECT_FALSE(h.Find(id::kCompartmentHeight, '2')->Received());
    });
}

INSTANTIATE_TEST_SUITE_P(NotADigit, CompartmentCountTest,
                         ::testing::Values(std::uint8_t{'0'}, std::uint8_t{'A'}));

TEST_F(SimLinkTest, HistoryReadBringsEveryEntry) {
    auto& c = AddController(0);
    StartAndConnect(0);
    const auto end = Run([](ElementHead& h) { return HistoryReadTask(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    const std::vector<std::string> lines =
        WithCatalogue([](ElementHead& h) { return HistoryLines(h); });
    const int entries = c.RowsInUse(31, 0);
    ASSERT_GT(entries, 0);
    EXPECT_EQ(static_cast<int>(lines.size()), entries);
    EXPECT_EQ(lines.front(), Trim(c.ElementText(id::kHistory, 0, 1, 1)));
}

class WriteTest : public SimLinkTest {
  protected:
    void SetUp() override {
        controller_ = &AddController(0, Compartments(4));
        StartAndConnect(0);
        ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
    }
    // Sets L2 and L3 of compartment 2 and holds them, as the window's apply does, and holds a
    // value of another compartment in the same block.
    Task HoldAndWriteWarningLevels(ElementHead& h) {
        const auto [l2, l3] = test::EditWarningLevels(h);
        h.Find(id::kWarningLevelFirst, '3')->SetHeld(true);
        Task t(TaskKind::kWrite);
        t.AddElement(l2);
        t.AddElement(l3);
        return t;
    }
    int SetFramesOfBlock13(std::size_t from) {
        const auto writes = Writes();
        return CountWrites(std::vector<Bytes>(writes.begin() + from, writes.end()),
                           [](const Bytes& w) {
                               return w[3] == 0x53 && w[4] == 13 && w[5] == '2' && w.size() == 32;
                           });
    }
    sim::SimController* controller_ = nullptr;
};

TEST_F(WriteTest, WriteReachesTheControllerAndReleasesTheBlocksHeldValues) {
    const std::size_t before = Writes().size();
    const auto end = Run([this](ElementHead& h) { return HoldAndWriteWarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(SetFramesOfBlock13(before), 2);
    EXPECT_FLOAT_EQ(*controller_->ElementReal(id::kWarningLevelFirst, '2'), 1234.0f);
    EXPECT_FLOAT_EQ(*controller_->ElementReal(id::kWarningLevelFirst + 1, '2'), 2345.0f);
    WithCatalogue([](ElementHead& h) {
        for (const Element* e : h.InBlock(13)) EXPECT_FALSE(e->Held());
    });
}

TEST_F(WriteTest, LostAnswerIsWrittenAgainOnceTheLinkIsBack) {
    controller_->AddFaultMode(std::make_unique<LoseRequests>(
        [](const sim::Request& r) { return r.command == 0x53 && r.block == 13; }, 1));
    const std::size_t before = Writes().size();
    const auto end = Run([this](ElementHead& h) { return HoldAndWriteWarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(SetFramesOfBlock13(before), 3);
    EXPECT_FLOAT_EQ(*controller_->ElementReal(id::kWarningLevelFirst, '2'), 1234.0f);
}

TEST_F(WriteTest, WriteThatNeverLandsIsReportedFailedAndStaysHeld) {
    controller_->AddFaultMode(std::make_unique<LoseRequests>(
        [](const sim::Request& r) { return r.command == 0x53 && r.block == 13; }));
    const auto end = Run([this](ElementHead& h) { return HoldAndWriteWarningLevels(h); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_FAILED);
    EXPECT_EQ(FailedTaskOf(*end), TaskKind::kWrite);
    WithCatalogue([](ElementHead& h) {
        EXPECT_TRUE(h.Find(id::kWarningLevelFirst, '2')->Held()) << "the edit is not lost";
    });
    // The link itself is fine: the thread goes on with the next task.
    EXPECT_EQ(Run([](ElementHead& h) { return HistoryReadTask(h); })->message, MSG_TRANSFER_DONE);
}

// A write goes out record by record: its receipt tells which records the controller took, so
// that only the others are put back.
TEST_F(WriteTest, TheReceiptTellsWhichRecordsTheControllerTook) {
    controller_->AddFaultMode(std::make_unique<LoseRequests>(
        [](const sim::Request& r) { return r.command == 0x53 && r.block == 13; }));
    std::shared_ptr<const WriteReceipt> receipt;
    const Element* company = nullptr;
    const Element* level = nullptr;
    const auto end = Run([&](ElementHead& h) {
        Task t = HoldAndWriteWarningLevels(h);
        company = h.Find(id::kCompanyName, 0);
        t.AddElement(h.Find(id::kCompanyName, 0));
        level = h.Find(id::kWarningLevelFirst, '2');
        receipt = TrackWrite(t);
        EXPECT_FALSE(receipt->Ended());
        return t;
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_FAILED);
    ASSERT_TRUE(receipt->Ended());
    EXPECT_FALSE(receipt->Succeeded());
    EXPECT_TRUE(receipt->Took(*company));
    EXPECT_FALSE(receipt->Took(*level));
    EXPECT_TRUE(receipt->Covers(*level));

    // A write dropped before it ran took nothing, and says so.
    thread_->SetHeld(true);
    Task dropped(TaskKind::kWrite);
    WithCatalogue([&](ElementHead& h) { dropped.AddElement(h.Find(id::kCompanyName, 0)); });
    const std::shared_ptr<const WriteReceipt> droppedReceipt = TrackWrite(dropped);
    ASSERT_TRUE(thread_->QueueTask(std::move(dropped)));
    EXPECT_EQ(thread_->DiscardQueuedTasks(), 1u);
    EXPECT_TRUE(droppedReceipt->Ended());
    EXPECT_FALSE(droppedReceipt->Took(*company));
    Task read(TaskKind::kRead);
    EXPECT_EQ(TrackWrite(read), nullptr) << "only a write has records to acknowledge";
}

// Takes the first set of block 13, then loses its answer in a power cut (the controller
// restarts outside communication mode).
class PowerCutAfterFirstSet final : public sim::FaultMode {
  public:
    std::string_view Name() const override { return "power-cut-after-set"; }
    void Shape(const sim::Request& r, sim::Reply& reply, sim::FaultContext&) override {
        if (done_ || r.command != 0x53 || r.block != 13) return;
        done_ = true;
        reply.chunks.clear();
        reply.powerCut = true;
    }

  private:
    bool done_ = false;
};

TEST_F(WriteTest, ControllerThatRestartedIsTakenBackIntoCommunicationMode) {
    controller_->AddFaultMode(std::make_unique<PowerCutAfterFirstSet>());
    const auto end = Run([this](ElementHead& h) { return HoldAndWriteWarningLevels(h); });
    ASSERT_TRUE(end);
    // The probe of compartment 2 (its volume) is answered outside communication mode too: only
    // entering the mode again gets the record written.
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_TRUE(controller_->InCommunicationMode());
    EXPECT_FLOAT_EQ(*controller_->ElementReal(id::kWarningLevelFirst + 1, '2'), 2345.0f);
}

TEST_F(WriteTest, EachNewCompartmentIsProbedBeforeItsFirstWrite) {
    const std::size_t before = Writes().size();
    const auto end = Run([](ElementHead& h) {
        Task t(TaskKind::kWrite);
        t.AddElement(h.Find(id::kWarningLevelFirst, '1'));
        t.AddElement(h.Find(id::kWarningLevelFirst + 1, '1'));
        t.AddElement(h.Find(id::kWarningLevelFirst, '2'));
        return t;
    });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    // Frames after the task's own link check: probe 1, set, set, probe 2, set.
    std::string sequence;
    const auto writes = Writes();
    for (std::size_t i = before; i < writes.size(); ++i) {
        const Bytes& w = writes[i];
        if (w[3] == 0x51 && w[4] == 0 && w[5] != 0) sequence += std::string("p") + char(w[5]);
        if (w[3] == 0x53 && w[4] == 13) sequence += std::string("s") + char(w[5]);
    }
    // Later routine checks probe the last compartment written; they are no part of the task.
    sequence.erase(sequence.rfind('s') + 2);
    EXPECT_EQ(sequence, "p1s1s1p2s2");
}

// A write queued while the worker idles or polls waits only for the exchange in hand and the
// link check of the next pass, never for the pause of a pass: the user's Apply leaves at once.
struct Handover {
    const char* name;
    bool polling;
    // The page on screen, whose compartment the link checks probe; the write is to that page: a
    // system value (the company name), or a warning level of the compartment.
    std::uint8_t page;
    int requestsBefore;  // written after the queuing, before the write: the poll in hand, a probe
    std::int64_t withinMs;
};

void PrintTo(const Handover& h, std::ostream* os) { *os << h.name; }

class QueuedWriteTest : public WriteTest, public ::testing::WithParamInterface<Handover> {};

TEST_P(QueuedWriteTest, LeavesWithinAnExchangeOfTheWorkerBecomingFree) {
    const Handover& c = GetParam();
    thread_->SetCurrentCompartment(c.page);
    if (c.polling) {
        WithCatalogue([&](ElementHead& h) {
            Task poll(TaskKind::kPollList);
            poll.AddElement(h.Find(id::kTime, 0));
            return thread_->QueueTask(std::move(poll));
        });
    }
    // Busy with its routine: link checks, or polls, over and over.
    const std::size_t busy = Writes().size() + 3;
    ASSERT_TRUE(WaitForWrites([busy](const std::vector<Bytes>& w) { return w.size() >= busy; }));
    Task write = WithCatalogue([&c](ElementHead& h) {
        Element* value =
            c.page == 0 ? h.Find(id::kCompanyName, 0) : h.Find(id::kWarningLevelFirst, c.page);
        if (c.page == 0) SetFromText(*value, "QUEUED");
        value->SetHeld(true);
        Task t(TaskKind::kWrite);
        t.AddElement(value);
        return t;
    });
    std::int64_t queuedMs = 0;
    std::size_t queuedAt = 0;
    {
        auto still = clock_.Hold();
        queuedMs = clock_.NowMs();
        queuedAt = Writes().size();
        ASSERT_TRUE(thread_->QueueTask(std::move(write)));
    }
    auto isSet = [](const Bytes& w) { return w[3] == 0x53; };
    ASSERT_TRUE(WaitForWrites([&](const auto& w) { return CountWrites(w, isSet) > 0; }));
    std::lock_guard lock(log_.mutex);
    const auto set = std::find_if(log_.writes.begin() + static_cast<std::ptrdiff_t>(queuedAt),
                                  log_.writes.end(), isSet);
    const auto at = static_cast<std::size_t>(set - log_.writes.begin());
    EXPECT_LE(static_cast<int>(at - queuedAt), c.requestsBefore);
    EXPECT_LT(log_.writeTimesMs[at] - queuedMs, c.withinMs);
}

// Before, a pass slept its pause after taking the task, and the task probed the link again after
// the pass had: two probes, two exchange pauses and a pass pause at the least. A write to the
// compartment on screen probed it a second time, right after the pass's own probe of it.
INSTANTIATE_TEST_SUITE_P(
    IdleOrPolling, QueuedWriteTest,
    ::testing::Values(Handover{"Idle", false, 0, 1, 2 * timing::kAfterExchangeMs},
                      Handover{"Polling", true, 0, 2, 3 * timing::kAfterExchangeMs},
                      Handover{"IdleOnACompartmentPage", false, '2', 1,
                               2 * timing::kAfterExchangeMs}),
    [](const auto& info) { return std::string(info.param.name); });

// A record is written whole, so a value of it that nobody gave would reach the controller as
// blanks: the clock's record also holds the date format.
TEST_F(SimLinkTest, ClockSetReadsItsRecordFirstAndNeverWritesAnUnknownDateFormat) {
    auto& c = AddController(0);
    StartAndConnect(0);
    const Bytes format = c.ElementBytes(id::kDateFormat, 0);
    ASSERT_EQ(format, Bytes{'0'});
    const ClockTexts texts = ClockTextsFor(2007, 3, 3, 9, 5);

    // Nothing read yet: the record is not sent, and the failure names the value it lacks.
    const std::size_t before = Writes().size();
    auto end = Run([&](ElementHead& h) { return ClockWriteTask(h, texts); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_FAILED);
    EXPECT_EQ(FailedTaskOf(*end), TaskKind::kWrite);
    WithCatalogue(
        [&](ElementHead& h) { EXPECT_EQ(UnknownValueOf(*end, h), h.Find(id::kDateFormat, 0)); });
    const auto writes = Writes();
    EXPECT_EQ(
        CountWrites(std::vector<Bytes>(writes.begin() + static_cast<long>(before), writes.end()),
                    [](const Bytes& w) { return w[3] == 0x53; }),
        0);

    // Read first, as the clock command does: date and time change, the format stays.
    ASSERT_EQ(Run([](ElementHead& h) { return ClockReadTask(h); })->message, MSG_TRANSFER_DONE);
    end = Run([&](ElementHead& h) { return ClockWriteTask(h, texts); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(c.ElementBytes(id::kDateFormat, 0), format);
    ASSERT_EQ(Run([](ElementHead& h) { return ClockReadTask(h); })->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(WithCatalogue([](ElementHead& h) { return h.RawText(id::kDate, 0); }), "030307");
}

TEST_F(SimLinkTest, SortCommandsCarryTheLetterOfTheirTable) {
    AddController(0);
    StartAndConnect(0);
    const std::size_t before = Writes().size();
    WithCatalogue([&](ElementHead& h) {
        Task t(TaskKind::kCommandList);
        t.AddElement(h.Find(id::kSortProductList, 0));
        t.AddElement(h.Find(id::kSortLevelTable, '1'));
        return thread_->QueueTask(std::move(t));
    });
    ASSERT_TRUE(Await([](const Notification& n) { return Is(n, ProgressKind::kEnd); }));
    std::vector<Bytes> sets;
    const auto writes = Writes();
    for (std::size_t i = before; i < writes.size(); ++i)
        if (writes[i][3] == 0x53) sets.push_back(writes[i]);
    EXPECT_EQ(sets, (std::vector<Bytes>{
                        {0xFF, 0xFF, 0xFF, 0x53, 18, 0, 1, 'P', 0x53 ^ 18 ^ 0 ^ 1 ^ 'P'},
                        {0xFF, 0xFF, 0xFF, 0x53, 18, '1', 1, 'V', 0x53 ^ 18 ^ '1' ^ 1 ^ 'V'}}));
}

TEST_F(SimLinkTest, TableEmptiedInTheControllerReadsBackWithNoRows) {
    auto& c = AddController(0);
    StartAndConnect(0);
    ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
    ASSERT_GT(c.RowsInUse(11, '1'), 0);
    ASSERT_GT(WithCatalogue([](ElementHead& h) { return h.RowCount(id::kLevelTable, '1'); }), 0);

    WithCatalogue([&](ElementHead& h) {
        Task reset(TaskKind::kCommandList);
        reset.AddElement(h.Find(id::kResetLevelTable, '1'));
        return thread_->QueueTask(std::move(reset));
    });
    const auto end = Run([](ElementHead& h) {
        Task read(TaskKind::kRead);
        read.AddElement(h.Find(id::kLevelTable, '1'));
        return read;
    });
    ASSERT_EQ(end->message, MSG_TRANSFER_DONE);
    EXPECT_EQ(c.RowsInUse(11, '1'), 0);
    WithCatalogue([](ElementHead& h) {
        EXPECT_EQ(h.RowCount(id::kLevelTable, '1'), 0);
        EXPECT_GT(h.RowCount(id::kLevelTable, '2'), 0);  // other compartments keep theirs
    });
}

// A table reset that goes wrong on the line as `fault` says: what the command list tells, how
// long it took, and what the controller holds.
class LostResetTest : public SimLinkTest {
  protected:
    struct Outcome {
        int resetsSent = 0;
        bool failed = false;
        int rowsLeft = 0;
        std::int64_t ms = 0;
        std::uint64_t probes = 0;
    };
    // The reset's request lost `lost` times (-1: always), as by a controller that restarted
    // just before it.
    Outcome ResetLevelTable(int lost) {
        return ResetLevelTable(std::make_unique<LoseRequests>(
            [](const sim::Request& r) { return r.block == 17 && r.command == 'S'; }, lost));
    }
    Outcome ResetLevelTable(std::unique_ptr<sim::FaultMode> fault) {
        auto& c = AddController(0);
        c.AddFaultMode(std::move(fault));
        EXPECT_GT(c.RowsInUse(11, '1'), 0);
        Start(0);
        EXPECT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
        const std::size_t before = Writes().size();
        const std::int64_t start = clock_.NowMs();
        WithCatalogue([&](ElementHead& h) {
            Task reset(TaskKind::kCommandList);
            reset.AddElement(h.Find(id::kResetLevelTable, '1'));
            return thread_->QueueTask(std::move(reset));
        });
        Outcome o;
        const auto end = Await([](const Notification& n) {
            return Is(n, ProgressKind::kEnd) || n.message == MSG_TRANSFER_FAILED;
        });
        EXPECT_TRUE(end);
        o.ms = clock_.NowMs() - start;
        o.probes = thread_->Counters().probes;
        o.failed = end && end->message == MSG_TRANSFER_FAILED;
        if (o.failed) {
            EXPECT_EQ(FailedTaskOf(*end), TaskKind::kCommandList);
        }
        const auto writes = Writes();
        for (std::size_t i = before; i < writes.size(); ++i)
            o.resetsSent += writes[i][3] == 0x53 && writes[i][4] == 17 ? 1 : 0;
        o.rowsLeft = c.RowsInUse(11, '1');
        return o;
    }
};

TEST_F(LostResetTest, IsSentAgainOnceTheLinkIsChecked) {
    const Outcome o = ResetLevelTable(1);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.resetsSent, 2);
    EXPECT_EQ(o.rowsLeft, 0);
}

TEST_F(LostResetTest, StillUnansweredIsReportedAsAFailedTask) {
    const Outcome o = ResetLevelTable(-1);
    EXPECT_TRUE(o.failed);
    // Each exchange writes it once and again after each of its repetitions (the probe answered
    // first each time); the exchange is tried again after each of two link checks that found
    // the controller answering.
    EXPECT_EQ(o.resetsSent, 3 * (1 + timing::kTransferRepeats));
    EXPECT_GT(o.rowsLeft, 0);
}

// The reset's answer lost on the line: the probe shows the controller is not at work, and the
// reset goes out again within a second or two instead of after the long wait.
TEST_F(LostResetTest, LostAnswerIsAskedForAgainOnceTheProbeIsAnswered) {
    sim::RequestFilter resets;
    resets.block = 17;
    resets.times = 1;
    const Outcome o = ResetLevelTable(
        std::make_unique<sim::OnlyFor>(resets, std::make_unique<sim::DropAnswers>(1.0)));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.resetsSent, 2);
    EXPECT_EQ(o.rowsLeft, 0);
    EXPECT_EQ(o.probes, 1u);
    EXPECT_LT(o.ms, 3000);
    EXPECT_EQ(thread_->Counters().timeouts, 0u);
}

// A controller at work on the reset for seconds answers the probe only after the reset: the
// reset is never written into it again.
TEST_F(LostResetTest, BusyControllerIsNotAskedAgain) {
    sim::RequestFilter resets;
    resets.block = 17;
    resets.times = 1;
    const Outcome o = ResetLevelTable(std::make_unique<sim::LateAnswers>(8000, resets));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.resetsSent, 1);
    EXPECT_EQ(o.rowsLeft, 0);
    EXPECT_GE(o.probes, 1u);
    EXPECT_GT(o.ms, 8000);
    EXPECT_EQ(thread_->Counters().retries, 1u) << "the probe, asked twice; never the reset";
}

// A reset may keep the controller busy, so its silence alone never repeats it; an answer that
// came damaged says the controller is done: the reset goes out again at once, unprobed.
TEST_F(LostResetTest, DamagedAnswerIsAskedForAgainWithoutTheLongWait) {
    const Outcome o = ResetLevelTable(std::make_unique<SpoilFirstAnswer>(17));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.resetsSent, 2);
    EXPECT_EQ(o.rowsLeft, 0);
    EXPECT_EQ(o.probes, 0u) << "the damaged answer was enough";
    EXPECT_EQ(thread_->Counters().timeouts, 0u) << "the long wait was not waited out";
}

TEST_F(SimLinkTest, TaskWhoseLinkFailsIsReportedAndTheThreadCarriesOn) {
    auto& c = AddController(0);
    auto gate = std::make_unique<AnswerGate>();
    AnswerGate& g = *gate;
    c.AddFaultMode(std::move(gate));
    StartAndConnect(0);
    // The line goes silent with the task's first request: the link check after it fails.
    g.CloseAtFirst([](const sim::Request& r) { return r.block == block::kHistory; });
    const auto failed = Run([](ElementHead& h) { return HistoryReadTask(h); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, MSG_TRANSFER_FAILED);
    EXPECT_EQ(FailedTaskOf(*failed), TaskKind::kRead);
    g.Open();
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    EXPECT_EQ(Run([](ElementHead& h) { return HistoryReadTask(h); })->message, MSG_TRANSFER_DONE);
}

TEST_F(SimLinkTest, PollListHandsOverToAWaitingTask) {
    AddController(0);
    StartAndConnect(0);
    WithCatalogue([&](ElementHead& h) {
        Task poll(TaskKind::kPollList);
        poll.AddElement(h.Find(id::kTime, 0));
        return thread_->QueueTask(std::move(poll));
    });
    // Polled over and over while nothing else waits.
    ASSERT_TRUE(WaitForWrites([](const std::vector<Bytes>& w) {
        return CountWrites(w, [](const Bytes& f) { return f[3] == 0x51 && f[4] == 2; }) >= 3;
    }));
    // A poll is no transfer: the line is free for what the user asks next.
    EXPECT_TRUE(thread_->TransfersEnded());
    EXPECT_FALSE(thread_->AllTasksEnded());
    WithCatalogue([this](ElementHead& h) { return thread_->QueueTask(HistoryReadTask(h)); });
    EXPECT_FALSE(thread_->TransfersEnded());
    const auto end = Await(IsTransferEnd());
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, MSG_TRANSFER_DONE);
    // The read is counted as ended once its pass is over; the poll goes on after it.
    EXPECT_TRUE(
        WaitForWrites([this](const std::vector<Bytes>&) { return thread_->TransfersEnded(); }));
}

// Whoever takes a transfer's outcome learns from TransfersEnded() whether more are to come: the
// window forgets the values kept for putting back only when no write is left to fail.
TEST_F(SimLinkTest, ATransferCountsAsEndedBeforeItsOutcomeIsTold) {
    AddController(0);
    StartAndConnect(0);
    std::mutex m;
    std::vector<bool> endedAtOutcome;
    notes_.SetObserver([&](const Notification& n) {
        if (n.message != MSG_TRANSFER_DONE && n.message != MSG_TRANSFER_FAILED) return;
        std::lock_guard lock(m);
        endedAtOutcome.push_back(thread_->TransfersEnded());
    });
    const ClockTexts texts = ClockTextsFor(2026, 12, 17, 8, 30);
    WithCatalogue([&](ElementHead& h) {
        std::vector<Task> two;
        two.push_back(ClockWriteTask(h, texts));
        two.push_back(ClockWriteTask(h, texts));
        return thread_->QueueTasks(std::move(two));
    });
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Await(IsTransferEnd()));
    notes_.SetObserver({});
    std::lock_guard lock(m);
    EXPECT_EQ(endedAtOutcome, (std::vector<bool>{false, true}));
}

// Whoever has read TransferOutcomesPosted() true drains the notifier and knows how every
// transfer went: nothing a transfer posts after it is counted as ended may come later.
TEST_F(SimLinkTest, ATransferCountsAsToldOnlyOnceEverythingItTellsIsPosted) {
    AddController(0);
    StartAndConnect(0);
    std::mutex m;
    std::vector<bool> toldAtNotice;
    notes_.SetObserver([&](const Notification& n) {
        if (n.message != MSG_TRANSFER_DONE && n.message != MSG_TRANSFER_FAILED &&
            n.message != MSG_FILE_LOADED && n.message != MSG_FILE_TASK &&
            !Is(n, ProgressKind::kEnd))
            return;
        std::lock_guard lock(m);
        toldAtNotice.push_back(thread_->TransferOutcomesPosted());
    });
    // Each the last transfer queued, so that only its own notices can keep the count back: a
    // write, and a load that fails without a file reader.
    const ClockTexts texts = ClockTextsFor(2026, 12, 17, 8, 30);
    const std::vector<std::pair<const char*, std::function<Task(ElementHead&)>>> transfers = {
        {"write", [&texts](ElementHead& h) { return ClockWriteTask(h, texts); }},
        {"load", [](ElementHead&) { return Task(TaskKind::kLoadFile); }},
    };
    for (const auto& [name, build] : transfers) {
        SCOPED_TRACE(name);
        {
            std::lock_guard lock(m);
            toldAtNotice.clear();
        }
        WithCatalogue([&](ElementHead& h) { return thread_->QueueTask(build(h)); });
        ASSERT_TRUE(WaitForWrites(
            [this](const std::vector<Bytes>&) { return thread_->TransferOutcomesPosted(); }));
        std::lock_guard lock(m);
        EXPECT_GE(toldAtNotice.size(), 2u);
        EXPECT_EQ(std::count(toldAtNotice.begin(), toldAtNotice.end(), true), 0);
    }
    notes_.SetObserver({});
}

TEST_F(SimLinkTest, ClosedModePollListLeavesCommunicationModeWhilePolling) {
    AddController(0);
    StartAndConnect(0);
    WithCatalogue([&](ElementHead& h) {
        Task poll(TaskKind::kClosedModePollList);
        poll.AddElement(h.Find(id::kVolume, '1'));
        return thread_->QueueTask(std::move(poll));
    });
    auto isVolumeQuery = [](const Bytes& f) { return f[3] == 0x51 && f[4] == 0 && f[5] == '1'; };
    ASSERT_TRUE(WaitForWrites(
        [&](const std::vector<Bytes>& w) { return CountWrites(w, isVolumeQuery) >= 2; }));
    EXPECT_EQ(Run([](ElementHead& h) { return HistoryReadTask(h); })->message, MSG_TRANSFER_DONE);
    // The last mode command before the polling was "leave", and "enter" followed it.
    const auto writes = Writes();
    std::uint8_t modeBeforePoll = 0;
    bool polled = false, enteredAfter = false;
    for (const Bytes& w : writes) {
        if (isVolumeQuery(w)) polled = true;
        if (w[4] != 0x43 || w[3] != 0x51) continue;
        if (!polled) modeBeforePoll = w[5];
        if (polled && w[5] == '1') enteredAfter = true;
    }
    EXPECT_EQ(modeBeforePoll, '0');
    EXPECT_TRUE(enteredAfter);
}

TEST_F(SimLinkTest, TerminationDuringAReadStopsItAndLeavesCommunicationMode) {
    auto& c = AddController(0);
    StartAndConnect(0);
    WithCatalogue([&](ElementHead& h) { return thread_->QueueTask(FullReadTask(h)); });
    ASSERT_TRUE(Await([](const Notification& n) { return Is(n, ProgressKind::kStep); }));
    thread_->Terminate();
    thread_->Wait();
    EXPECT_TRUE(thread_->Finished());
    for (const Notification& n : notes_.All()) EXPECT_NE(n.message, MSG_TRANSFER_DONE);
    EXPECT_FALSE(c.InCommunicationMode());
}

// A trace view counts exchanges by their frame events: a request written (0) and ended (2) once
// per exchange, whether the request had to be repeated, and whatever rows its answer had.
TEST_F(SimLinkTest, FrameEventsTellEachExchangeOnce) {
    auto& c = AddController(0);
    // The first command entering communication mode is lost and repeated after its time-out.
    c.AddFaultMode(std::make_unique<LoseRequests>(
        [](const sim::Request& r) {
            return r.command == 0x51 && r.block == 0x43 && r.compartment == '1';
        },
        1));
    StartAndConnect(0);
    ASSERT_EQ(Run([](ElementHead& h) { return FullReadTask(h); })->message, MSG_TRANSFER_DONE);
    ASSERT_EQ(Run([](ElementHead& h) { return HistoryReadTask(h); })->message, MSG_TRANSFER_DONE);
    const auto writes = Writes();
    ASSERT_TRUE(IsModeFrame(writes.at(0), '1') && IsModeFrame(writes.at(1), '1'));

    std::string events;  // "w" request written, "e" request ended
    for (const Notification& n : notes_.All()) {
        if (Is(n, FrameEvent::kRequestWritten)) events += 'w';
        if (Is(n, FrameEvent::kRequestEnded)) events += 'e';
    }
    // An exchange of a routine link check may still be under way at the end.
    if (!events.empty() && events.back() == 'w') events.pop_back();
    ASSERT_GT(events.size(), 100u);
    std::string alternating;
    for (std::size_t i = 0; i < events.size() / 2; ++i) alternating += "we";
    EXPECT_EQ(events.substr(0, 8), "wewewewe");
    EXPECT_EQ(events, alternating);
}

TEST_F(SimLinkTest, ClosingLeavesCommunicationModeAlsoAfterALostProbeAnswer) {
    auto& c = AddController(0);
    std::atomic<bool> loseProbes{false};
    c.AddFaultMode(std::make_unique<LoseRequests>([&loseProbes](const sim::Request& r) {
        return loseProbes && r.command == 0x51 && r.block == 1;
    }));
    StartAndConnect(0);
    // The program is closed just as a routine link check has lost its probe's answer: the
    // thread no longer counts on communication mode, but the controller is still in it.
    notes_.SetObserver([this](const Notification& n) {
        if (Is(n, LinkState::kFailed)) thread_->Terminate();
    });
    loseProbes = true;
    thread_->Wait();
    ASSERT_FALSE(thread_->ModeEntered());
    EXPECT_FALSE(c.InCommunicationMode());
}

TEST_F(SimLinkTest, ClosingIsHeldUpOnlyBrieflyByASilentController) {
    auto& c = AddController(0);
    auto gate = std::make_unique<AnswerGate>();
    AnswerGate& silence = *gate;
    c.AddFaultMode(std::move(gate));
    StartAndConnect(0);
    silence.Allow(0);
    const std::size_t before = Writes().size();
    const std::int64_t start = clock_.NowMs();
    thread_->Terminate();
    thread_->Wait();
    // One leave command, repeated once after a second without answer.
    EXPECT_LE(clock_.NowMs() - start, 3000);
    const auto writes = Writes();
    EXPECT_EQ(
        CountWrites(std::vector<Bytes>(writes.begin() + static_cast<long>(before), writes.end()),
                    [](const Bytes& w) { return IsModeFrame(w, '0'); }),
        2);
}

TEST_F(SimLinkTest, LoadedFileQueuesItsTasksAndWritesThem) {
    auto& c = AddController(0);
    Start(0, [](const std::string& path, ElementHead& h, const std::atomic<bool>&) {
        LoadPlan plan;
        if (path != "good.tvx") {
            plan.error = "cannot read";
            return plan;
        }
        Element* l2 = h.Find(id::kWarningLevelFirst, '1');
        SetFromText(*l2, "777");
        plan.ok = true;
        plan.mainWrite.Add(l2);
        return plan;
    });
    ASSERT_TRUE(Await(IsLinkState(LinkState::kEstablished)));
    thread_->SetLoadFileName("missing.tvx");
    thread_->QueueTask(Task(TaskKind::kLoadFile));
    auto loaded = Await(IsMessage(MSG_FILE_LOADED));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(FileLoaded(*loaded));

    thread_->SetLoadFileName("good.tvx");
    thread_->QueueTask(Task(TaskKind::kLoadFile));
    loaded = Await(IsMessage(MSG_FILE_LOADED));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(FileLoaded(*loaded));
    // The write and re-read ends with a read of everything.
    ASSERT_TRUE(Await(IsMessage(MSG_TRANSFER_DONE)));
    EXPECT_FLOAT_EQ(*c.ElementReal(id::kWarningLevelFirst, '1'), 777.0f);
}

TEST_F(SimLinkTest, LoadWithoutAReaderFails) {
    AddController(0);
    StartAndConnect(0);
    thread_->QueueTask(Task(TaskKind::kLoadFile));
    const auto loaded = Await(IsMessage(MSG_FILE_LOADED));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(FileLoaded(*loaded));
}

}  // namespace
}  // namespace tvx
