/*
 * Checks the task queue and the builders that turn the element catalogue into tasks. TaskList
 * hands tasks out in first-in first-out order up to kMaxTasks, and takes related tasks all or
 * none. Its appended counters survive Clear. The builder tests build a catalogue, give it a fixed
 * software version and activate it, then check which records a full read covers and in what order.
 * They also check how a clock write fills the date and time elements.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/activation.h"
#include "data/block_table.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/task_builders.h"
#include "link/task_list.h"

namespace tvx {
namespace {

// Kinds cycle through i % 200, so the first two tasks taken show the order. The append past
// kMaxTasks is refused, and the size stays at the limit.
TEST(TaskListTest, HoldsAtMost201TasksInOrder) {
    TaskList queue;
    for (std::size_t i = 0; i < TaskList::kMaxTasks; ++i)
        ASSERT_TRUE(queue.Append(Task(static_cast<TaskKind>(i % 200))));
    EXPECT_FALSE(queue.Append(Task(TaskKind::kRead)));
    EXPECT_EQ(queue.Size(), TaskList::kMaxTasks);
    EXPECT_EQ(queue.Take()->kind, static_cast<TaskKind>(0));
    EXPECT_EQ(queue.Take()->kind, static_cast<TaskKind>(1));
}

// With only two places free, three tasks are refused as a whole and the size is unchanged; two fit
// exactly.
TEST(TaskListTest, TasksThatBelongTogetherGoInAllOrNone) {
    TaskList queue;
    for (std::size_t i = 0; i + 2 < TaskList::kMaxTasks; ++i) queue.Append(Task(TaskKind::kRead));
    std::vector<Task> three;
    for (int i = 0; i < 3; ++i) three.emplace_back(TaskKind::kWrite);
    EXPECT_FALSE(queue.AppendAll(std::move(three)));
    EXPECT_EQ(queue.Size(), TaskList::kMaxTasks - 2);
    std::vector<Task> two;
    for (int i = 0; i < 2; ++i) two.emplace_back(TaskKind::kWrite);
    EXPECT_TRUE(queue.AppendAll(std::move(two)));
    EXPECT_EQ(queue.Size(), TaskList::kMaxTasks);
}

// Clear reports four tasks dropped, three of them transfers. The appended-so-far counters keep
// counting across Clear, a second Clear drops nothing, and the queue accepts tasks again
// afterwards.
TEST(TaskListTest, ClearedQueueTakesNothingAndCountsWhatItDropped) {
    TaskList queue;
    for (int i = 0; i < 3; ++i) queue.Append(Task(TaskKind::kWrite));
    queue.Append(Task(TaskKind::kPollList));
    const TaskList::Dropped dropped = queue.Clear();
    EXPECT_EQ(dropped.tasks, 4u);
    EXPECT_EQ(dropped.transfers, 3u) << "a poll list is no transfer";
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Take());
    EXPECT_EQ(queue.AppendedSoFar(), 4u) << "dropped tasks stay counted as appended";
    EXPECT_EQ(queue.TransfersAppendedSoFar(), 3u);
    EXPECT_EQ(queue.Clear().tasks, 0u);
    EXPECT_TRUE(queue.Append(Task(TaskKind::kRead)));
    EXPECT_EQ(queue.Take()->kind, TaskKind::kRead);
}

class TaskBuildersTest : public ::testing::Test {
  protected:
    TaskBuildersTest() : head_(BuildCatalogue()) {
        const std::string version = "13.01.02";
        // The version is copied in as eight raw bytes before the catalogue is activated.
        head_->Find(id::kSoftwareVersion, 0)
            ->CopyRawBytes(reinterpret_cast<const std::uint8_t*>(version.data()), 8);
        ActivateCatalogue(*head_);
    }
    // Collects the block and compartment of every element in a full read. A pair seen twice fails
    // the test, so the set also shows that each record is read only once.
    std::set<std::pair<int, int>> ReadRecords() const {
        std::set<std::pair<int, int>> records;
        const Task t = FullReadTask(*head_);
        for (const Element* e : t.elements->Items()) {
            EXPECT_TRUE(records.emplace(e->Block(), e->Compartment()).second)
                << "block " << int(e->Block()) << " read twice";
        }
        return records;
    }
    std::unique_ptr<ElementHead> head_;
};

TEST_F(TaskBuildersTest, FullReadTakesSettingsClockAndStatusButNotReadingsOrCommands) {
    const Task t = FullReadTask(*head_);
    EXPECT_EQ(t.kind, TaskKind::kRead);
    for (const Element* e : t.elements->Items()) {
        EXPECT_TRUE(e->Present());
        EXPECT_TRUE(e->Class() == cls::kSystemSetting || e->Class() == cls::kClock ||
                    e->Class() == cls::kSystemStatus || e->Class() == cls::kCompartmentSetting)
            << e->Label();
    }
    const auto records = ReadRecords();
    EXPECT_TRUE(records.count({block::kVehicle, 0}));
    EXPECT_TRUE(records.count({block::kClock, 0}));
    // Every compartment from '1' to '9' must have its height record read.
    for (char c = '1'; c <= '9'; ++c) EXPECT_TRUE(records.count({block::kHeight, c})) << c;
    EXPECT_FALSE(records.count({block::kVolume, '1'})) << "live reading";
    EXPECT_FALSE(records.count({block::kHistory, 0})) << "read on request only";
    EXPECT_FALSE(records.count({block::kSort, '1'})) << "command";
}

// Stops at the first element of a compartment; the vehicle block must appear among the elements
// before it.
TEST_F(TaskBuildersTest, FullReadReadsTheVehicleBlockBeforeAnyCompartment) {
    const Task t = FullReadTask(*head_);
    bool vehicleSeen = false;
    for (const Element* e : t.elements->Items()) {
        if (e->Block() == block::kVehicle) vehicleSeen = true;
        if (e->Compartment() != 0) {
            EXPECT_TRUE(vehicleSeen) << "the count of compartments decides what is read";
            break;
        }
    }
}

// Only the date is made absent. Time in the same clock block stays present, yet the block is not
// read.
TEST_F(TaskBuildersTest, RecordWhoseFirstElementIsAbsentIsNotRead) {
    head_->SetPresent(id::kDate, false);
    ASSERT_TRUE(head_->Find(id::kTime, 0)->Present());
    EXPECT_FALSE(ReadRecords().count({block::kClock, 0}));
}

// Date as day, month and two-digit year; time as hour and minute followed by 00, each part
// zero-padded to two digits.
TEST(ClockTextsTest, DateAndTimeAsTheControllerTakesThem) {
    struct Case {
        int year, month, day, hour, minute;
        const char* date;
        const char* time;
    } cases[] = {
        {2007, 3, 3, 9, 5, "030307", "090500"},
        {2010, 1, 1, 14, 37, "010110", "143700"},
        {2026, 12, 31, 23, 59, "311226", "235900"},
    };
    for (const Case& c : cases) {
        const ClockTexts t = ClockTextsFor(c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(t.date, c.date);
        EXPECT_EQ(t.time, c.time);
    }
}

// Both clock elements receive the new text and are marked held, yet the task lists only the date
// element, so their shared block is written once.
TEST_F(TaskBuildersTest, ClockWriteHoldsDateAndTimeAndWritesTheirBlockOnce) {
    const Task t = ClockWriteTask(*head_, ClockTextsFor(2024, 2, 29, 13, 45));
    EXPECT_EQ(t.kind, TaskKind::kWrite);
    ASSERT_TRUE(t.HasElements());
    ASSERT_EQ(t.elements->Size(), 1u);
    EXPECT_EQ(t.elements->First()->Identifier(), id::kDate);
    const Element* date = head_->Find(id::kDate, 0);
    const Element* time = head_->Find(id::kTime, 0);
    EXPECT_EQ(date->RawText(), "290224");
    EXPECT_EQ(time->RawText(), "134500");
    EXPECT_TRUE(date->Held());
    EXPECT_TRUE(time->Held());
}

}  // namespace
}  // namespace tvx
