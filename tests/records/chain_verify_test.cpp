// The seal of the record: an untouched record passes, and every kind of edit made to the
// database behind the program's back is found and named by its event.
#include <gtest/gtest.h>

#include "records_fixture.h"

namespace tvx::records::test {
namespace {

struct Tampering {
    const char* name;
    const char* statement;
    std::int64_t event;  // the event the fault must name
    const char* says;
};

class ChainVerifyTest : public RecordsTest, public ::testing::WithParamInterface<Tampering> {
  protected:
    // Five events in two visits: 1 read, 2 page, 3 clock (failed), 4 read, 5 load (2 changes).
    void SetUp() override {
        RecordsStore& store = Store();
        ASSERT_TRUE(store.BeginVisit(truck_, "all values").ok);
        ASSERT_TRUE(store.Record(PageWrite("system: CO. NAME", "OLD", "NEW")).ok);
        ASSERT_TRUE(store.Record({std::string(kind::kClock), "", "", Outcome::kFailed, {}}).ok);
        Advance(90);
        ASSERT_TRUE(store.BeginVisit(otherTruck_, "all values").ok);
        ASSERT_TRUE(store
                        .Record({std::string(kind::kLoad),
                                 "job.tvx",
                                 "",
                                 Outcome::kTaken,
                                 {{"compartment 1: OFFSET", "15", "16", Outcome::kTaken},
                                  {"compartment 2: OFFSET", "15", "17", Outcome::kTaken}}})
                        .ok);
    }
};

TEST_F(ChainVerifyTest, AnUntouchedRecordPasses) {
    const Verification v = Store().Verify();
    EXPECT_TRUE(v.ok);
    EXPECT_TRUE(v.error.empty());
    EXPECT_EQ(v.events, 5);
    EXPECT_TRUE(v.faults.empty());
}

TEST_P(ChainVerifyTest, AnEditIsFoundAndNamed) {
    const Tampering& t = GetParam();
    Tamper(QString::fromLatin1(t.statement));
    const Verification v = Store().Verify();
    EXPECT_FALSE(v.ok);
    ASSERT_FALSE(v.faults.empty());
    bool named = false;
    std::string all;
    for (const ChainFault& f : v.faults) {
        all += std::to_string(f.event) + ": " + f.what + "\n";
        named = named || (f.event == t.event && f.what.find(t.says) != std::string::npos);
    }
    EXPECT_TRUE(named) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ChainVerifyTest,
    ::testing::Values(
        Tampering{"EventFieldChanged", "UPDATE events SET technician = 'X' WHERE id = 3", 3,
                  "event 3 was changed"},
        Tampering{"OutcomeMadeUp", "UPDATE events SET outcome = 'fine' WHERE id = 3", 3,
                  "event 3 was changed"},
        Tampering{"ChangedValueEdited",
                  "UPDATE changes SET new_text = '9' WHERE event = 5 AND position = 2", 5,
                  "event 5 was changed"},
        Tampering{"ChangedValueRemoved", "DELETE FROM changes WHERE event = 2", 2,
                  "event 2 was changed"},
        Tampering{"ChangedValueAdded",
                  "INSERT INTO changes VALUES (4, 1, 'system: X', 'a', 'b', 'taken')", 4,
                  "event 4 was changed"},
        Tampering{"MiddleEventRemoved", "DELETE FROM events WHERE id = 3", 4,
                  "event 4 does not follow event 2"},
        Tampering{"FirstEventRemoved", "DELETE FROM events WHERE id = 1", 2,
                  "events before event 2 were removed"},
        Tampering{"LastEventRemoved", "DELETE FROM events WHERE id = 5", 4,
                  "events after event 4 were removed"},
        Tampering{"EventCopiedIn",
                  "INSERT INTO events SELECT 6, visit, time, kind, vehicle, serial, software, "
                  "technician, host_user, subject, file_hash, outcome, previous_hash, hash "
                  "FROM events WHERE id = 5",
                  6, "event 6 was changed"},
        Tampering{"ChangesOfNoEvent",
                  "INSERT INTO changes VALUES (77, 1, 'system: X', 'a', 'b', 'taken')", 77,
                  "no such event"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvx::records::test
