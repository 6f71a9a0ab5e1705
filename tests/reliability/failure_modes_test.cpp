// The simulated controller's failure modes, each run through the worker thread on a fake clock:
// what the user is told, and what the catalogue (and for writes the controller) holds afterwards.
// A task either completes with the controller's values, or fails and says so; it is never
// reported done with values the controller does not hold.
#include <gtest/gtest.h>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/task_builders.h"
#include "link/timing.h"
#include "link_outcome.h"
#include "sim/line_faults.h"
#include "support/sim_link_fixture.h"

namespace tvx {
namespace {

using sim::RequestFilter;

// Sets the simulated controller's compartment count, and gives the character '0' + 4 = '4' that is
// handed to NotReceived when the catalogue is checked.
constexpr int kCompartments = 4;
// Later than the link waits for an answer and asks again, sooner than the link check after a failed
// exchange gives the controller up. A controller that answers later still is taken for a silent
// one: its task fails and says so.
constexpr int kLate = 5000;

// Matches one command, block and compartment with times set to 1. Each case built on it expects
// the read to end done, because the repeated request gets past the fault.
RequestFilter Once(std::uint8_t command, int block, std::uint8_t compartment) {
    RequestFilter f;
    f.command = command;
    f.block = block;
    f.compartment = compartment;
    f.times = 1;
    return f;
}
// Copies Once and sets times to -1. Each case built on it expects the read to fail, because every
// repeat meets the fault again.
RequestFilter Always(std::uint8_t command, int block, std::uint8_t compartment) {
    RequestFilter f = Once(command, block, compartment);
    f.times = -1;
    return f;
}

// Takes the cable out as the first request of `block` goes out: the port is gone until plugged in.
class PullCableAtBlock final : public sim::FaultMode {
  public:
    // Keeps a reference to the ports, so the ports must outlive this mode. The test passes the
    // fixture's simPorts_, which it hands to the controller that owns the mode.
    PullCableAtBlock(sim::SimPorts& ports, std::string device, int block)
        : ports_(ports), device_(std::move(device)), block_(block) {}
    std::string_view Name() const override { return "pull-cable"; }
    // Unplugs the device whenever a request of block_ comes in, then answers with the plugged
    // state. That request and every later one is refused, since nothing here plugs the port back.
    bool Admit(const sim::Request& r, sim::FaultContext&) override {
        if (r.block == block_) ports_.SetPlugged(device_, false);
        return ports_.Plugged(device_);
    }

  private:
    // A reference, not a copy: SetPlugged must reach the same ports the link reads from.
    sim::SimPorts& ports_;
    std::string device_;
    int block_;
};

// The final message the user is expected to see: MSG_TRANSFER_DONE or MSG_TRANSFER_FAILED.
enum class Told { kDone, kFailed };

// One fault scenario. arm installs the fault after the connection is made, and told and linkLost
// give the expected messages. The fields are filled positionally, so a case that needs task must
// also spell out linkLost and changedByFault.
struct ReadCase {
    const char* name;
    std::function<void(sim::SimController&, sim::SimPorts&)> arm;
    Told told;
    bool linkLost;  // the user also sees the link fail
    // Values the fault itself changes in the controller after they were read.
    std::vector<std::string> changedByFault = {};
    // The task to run, FullReadTask by default. The history cases pass HistoryReadTask instead.
    Task (*task)(const ElementHead&) = FullReadTask;
};

// Lets gtest print a case by its name instead of dumping the std::function field.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

// Runs each ReadCase against one simulated controller through the worker thread on the fixture's
// fake clock.
class ReadUnderFault : public test::SimLinkTest, public ::testing::WithParamInterface<ReadCase> {};

// Checks that the message matches, that the link failures appear only where expected, and that the
// catalogue holds only the controller's values.
TEST_P(ReadUnderFault, EndsAsToldAndHoldsOnlyTheControllersValues) {
    sim::SimConfig config;
    config.compartments = kCompartments;
    sim::SimController& c = AddController(0, config);
    // Connects before arming, so the faults meet only the task's requests and not the connection
    // handshake.
    StartAndConnect(0);
    GetParam().arm(c, simPorts_);
    // Counts the notes already present, so LinkFailures counts only what the task caused.
    const std::size_t from = notes_.All().size();
    std::vector<Element*> list;
    // Copies the task's element list before the task is handed over, because the catalogue check
    // needs it after Run returns.
    const auto end = Run([&](ElementHead& h) {
        Task t = GetParam().task(h);
        list = t.elements->Items();
        return t;
    });
    // end is empty if the task never reported an end; the checks below dereference it.
    ASSERT_TRUE(end) << "the task never ended";
    EXPECT_EQ(end->message,
              GetParam().told == Told::kDone ? MSG_TRANSFER_DONE : MSG_TRANSFER_FAILED);
    // Counts link failures only in the notes from `from` on. A case with linkLost needs at least
    // one; every other case must show none.
    const int linkFailures = test::LinkFailures(notes_.All(), from);
    if (GetParam().linkLost) {
        EXPECT_GE(linkFailures, 1);
    } else {
        EXPECT_EQ(linkFailures, 0);
    }
    // Compares against the controller after the run. Values the fault itself changed are the only
    // allowed differences. A read reported done must leave nothing unread, and a read reported
    // failed must leave at least one value unread.
    WithCatalogue([&](ElementHead& h) {
        EXPECT_EQ(test::ValuesTheControllerDoesNotHold(h, c), GetParam().changedByFault);
        const int unread = test::NotReceived(h, c, list, '0' + kCompartments);
        if (end->message == MSG_TRANSFER_DONE) {
            EXPECT_EQ(unread, 0) << "a read reported done left values unread";
        } else {
            // What never came is not stored as received: a table with rows missing in every
            // answer is not taken for whole.
            EXPECT_GT(unread, 0) << "a read reported failed had everything";
        }
    });
}

// The command byte that every per-block filter below matches.
constexpr std::uint8_t Q = 0x51;

// One test per ReadCase. The last lambda names each instance by the case's name field.
INSTANTIATE_TEST_SUITE_P(Modes, ReadUnderFault,
                         ::testing::
                             Values(
                                 ReadCase{"NoAnswerToTheFirstAttemptOnly",
                                          // Every request of compartment 2's blocks is answered
                                          // only when repeated.
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Only the compartment is set, so the filter matches
                                              // every request of compartment '2', whatever its
                                              // block or command.
                                              RequestFilter compartment2;
                                              compartment2.compartment = '2';
                                              c.AddFaultMode(
                                                  std::make_unique<sim::MissFirstAttempt>(
                                                      compartment2));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"NoAnswerEver",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // With a rate of 1.0 and an Always filter, every
                                              // attempt at block 13 of compartment '2' is lost.
                                              // The task fails, yet no link failure is expected.
                                              c.AddFaultMode(std::make_unique<sim::LoseRequests>(
                                                  1.0, Always(Q, 13, '2')));
                                          },
                                          Told::kFailed, false},
                                 ReadCase{"BadCheckByteOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // OnlyFor limits the corruption, applied at a rate
                                              // of 1.0, to the first matching request. The repeat
                                              // comes back whole.
                                              c.AddFaultMode(std::make_unique<sim::OnlyFor>(
                                                  Once(Q, 13, '2'),
                                                  std::make_unique<sim::CorruptCheckBytes>(1.0)));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"BadCheckBytesAlways",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // From block::kVehicle on, every answer fails its
                                              // check. That runs the link check into giving the
                                              // controller up, hence linkLost.
                                              c.AddFaultMode(std::make_unique<sim::FromBlockOn>(
                                                  block::kVehicle,
                                                  std::make_unique<sim::CorruptCheckBytes>(1.0)));
                                          },
                                          Told::kFailed, true},
                                 ReadCase{"AnswerOfAnotherCompartmentOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // The answer to block 13 of compartment '2' comes
                                              // back retargeted to compartment '3', with the block
                                              // left as asked. The repeated request is answered
                                              // properly.
                                              c.AddFaultMode(std::make_unique<sim::ForeignAnswer>(
                                                  sim::ForeignAnswer::Retarget{{}, '3'},
                                                  Once(Q, 13, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"AnswerOfAnotherCompartmentAlways",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Every repeat is answered as compartment '3', so
                                              // the values of compartment '2' for that block never
                                              // arrive and the read fails.
                                              c.AddFaultMode(std::make_unique<sim::ForeignAnswer>(
                                                  sim::ForeignAnswer::Retarget{{}, '3'},
                                                  Always(Q, 13, '2')));
                                          },
                                          Told::kFailed, false},
                                 ReadCase{"AnswerOfAnotherBlockAlways",
                                          // Blocks 26 and 13 are records of the same length, both
                                          // per compartment.
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Only the block is retargeted, to 26. Since both
                                              // records have the same length, only the block in
                                              // the answer can tell them apart.
                                              c.AddFaultMode(std::make_unique<sim::ForeignAnswer>(
                                                  sim::ForeignAnswer::Retarget{26, {}},
                                                  Always(Q, 13, '2')));
                                          },
                                          Told::kFailed, false},
                                 ReadCase{"TruncatedAnswerOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Each matching answer is cut by 3 bytes, once. The
                                              // repeated request is answered in full.
                                              c.AddFaultMode(std::make_unique<sim::TruncateAnswers>(
                                                  3, Once(Q, 13, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"FirstTableRowTruncatedOnce",
                                          // The rows after it still come, and the last one ends the
                                          // request.
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Cuts the first row of the level table of
                                              // compartment '2' by 5 bytes. The other rows still
                                              // arrive and end the request, so the short row must
                                              // be asked again.
                                              c.AddFaultMode(std::make_unique<sim::TruncateAnswers>(
                                                  5, Once(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"FirstTableRowTruncatedAlways",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // The same cut on every repeat leaves that row never
                                              // received, so the read fails.
                                              c.AddFaultMode(std::make_unique<sim::TruncateAnswers>(
                                                  5, Always(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kFailed, false},
                                 // Rows carry their numbers: the repeated query fills the holes.
                                 ReadCase{"TableRowsMissingOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Rows 3 and 7 of the level table are dropped from
                                              // one answer only.
                                              c.AddFaultMode(std::make_unique<sim::DropRows>(
                                                  std::set<int>{3, 7},
                                                  Once(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"TableRowsMissingEveryTime",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Rows 3 and 7 are missing from every answer, so the
                                              // table is never whole and the read fails.
                                              c.AddFaultMode(std::make_unique<sim::DropRows>(
                                                  std::set<int>{3, 7},
                                                  Always(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kFailed, false},
                                 // Row 2 claims the table ends with it: the rows after it, and the
                                 // table's length, are not taken from that answer.
                                 ReadCase{"RowCountsDisagreeOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // The arguments name the row and the count it
                                              // claims: row 2 claims a table of two rows, once.
                                              c.AddFaultMode(std::make_unique<sim::MiscountRows>(
                                                  2, 2, Once(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kDone, false},
                                 // Row 1 claims a table of one row: the rows behind it say
                                 // otherwise, and the table is asked again.
                                 ReadCase{"RowOneClaimsAOneRowTable",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              c.AddFaultMode(std::make_unique<sim::MiscountRows>(
                                                  1, 1, Once(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"RowCountsDisagreeEveryTime",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // The miscount is repeated on every answer, so the
                                              // table's length is never settled and the read
                                              // fails.
                                              c.AddFaultMode(std::make_unique<sim::MiscountRows>(
                                                  2, 2, Always(Q, block::kLevelTable, '2')));
                                          },
                                          Told::kFailed, false},
                                 ReadCase{"HistoryEntriesMissingOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // History is matched with compartment 0. Entries 2
                                              // and 4 are dropped once, and HistoryReadTask
                                              // replaces the default FullReadTask.
                                              c.AddFaultMode(std::make_unique<sim::DropRows>(
                                                  std::set<int>{2, 4},
                                                  Once(Q, block::kHistory, 0)));
                                          },
                                          Told::kDone,
                                          false,
                                          {},
                                          HistoryReadTask},
                                 ReadCase{"HistoryEntryLost",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Each history answer is cut by 9 bytes every time,
                                              // so an entry never arrives whole.
                                              c.AddFaultMode(std::make_unique<sim::TruncateAnswers>(
                                                  9, Always(Q, block::kHistory, 0)));
                                          },
                                          Told::kFailed,
                                          false,
                                          {},
                                          HistoryReadTask},
                                 // Every answer twice, the copy whole while the link pauses.
                                 ReadCase{"DuplicateAnswers",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // RequestFilter{} leaves every field unset, so every
                                              // request gets its answer twice.
                                              c.AddFaultMode(
                                                  std::make_unique<sim::DuplicateAnswers>(
                                                      RequestFilter{}, 40));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"LateAnswerOnce",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // One answer to block 13 of compartment '2' comes
                                              // after kLate. The link has already asked again by
                                              // then, so the repeat completes the read.
                                              c.AddFaultMode(std::make_unique<sim::LateAnswers>(
                                                  kLate, Once(Q, 13, '2')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"EveryAnswerLate",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Mode commands too: the controller is as slow to
                                              // take them.
                                              c.AddFaultMode(std::make_unique<sim::FromBlockOn>(
                                                  block::kVehicle,
                                                  std::make_unique<sim::DelayAnswers>(kLate)));
                                          },
                                          Told::kFailed, true},
                                 ReadCase{"NoiseBetweenFrames",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Stray bytes go between frames at a rate of 0.5.
                                              // The decoder has to skip them without losing any
                                              // frame.
                                              c.AddFaultMode(
                                                  std::make_unique<sim::NoiseBetweenFrames>(0.5));
                                          },
                                          Told::kDone, false},
                                 // The controller is taken back into communication mode and
                                 // asked again; the count of power interrupts is read anew then.
                                 ReadCase{"ResetInTheMiddle",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // Power is cut once, at the level table of
                                              // compartment '1'. The read still ends done, so the
                                              // link must recover the controller's mode and go on.
                                              c.AddFaultMode(std::make_unique<sim::CutPower>(
                                                  Once(Q, block::kLevelTable, '1')));
                                          },
                                          Told::kDone, false},
                                 ReadCase{"SilenceFromABlockOn",
                                          [](sim::SimController& c, sim::SimPorts&) {
                                              // The controller stays silent from
                                              // block::kLevelTable on. The link check gives it up,
                                              // so the read fails with linkLost.
                                              c.AddFaultMode(std::make_unique<sim::SilentFromBlock>(
                                                  block::kLevelTable));
                                          },
                                          Told::kFailed, true},
                                 ReadCase{"CablePulled",
                                          [](sim::SimController& c, sim::SimPorts& ports) {
                                              // Uses the ports passed in from the fixture, so the
                                              // same ports the link uses see the device unplugged.
                                              c.AddFaultMode(std::make_unique<PullCableAtBlock>(
                                                  ports, "/sim/COM1", block::kLevelTable));
                                          },
                                          Told::kFailed, true}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             // The case name becomes the test name, so names must be unique and
                             // valid gtest identifiers.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tvx
