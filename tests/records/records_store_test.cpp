// The record on the laptop: visits and their events kept as given, visits continued or begun as
// a technician works, the database made once with the copies already kept, and failures told.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <fstream>

#include "file/as_found_store.h"
#include "records/chain_hash.h"
#include "records_fixture.h"

namespace tvx::records::test {
namespace {

TEST_F(RecordsTest, AVisitHoldsItsEventsWithEveryChangeAndWho) {
    RecordsStore& store = Store();
    store.SetTechnician("Ann Smith");
    ASSERT_TRUE(store.BeginVisit(truck_, "all values").ok);
    Advance(5);
    EventRecord page = PageWrite("system: CO. NAME", "OLD CO", "NEW CO");
    page.outcome = Outcome::kNotTaken;
    page.changes.push_back({"compartment 2: OFFSET", "15", "16", Outcome::kNotTaken});
    ASSERT_TRUE(store.Record(page).ok);
    ASSERT_TRUE(store
                    .Record({std::string(kind::kClock),
                             "",
                             "",
                             Outcome::kFailed,
                             {{"system: TIME", "10:00:00", "10:05:00", Outcome::kFailed}}})
                    .ok);

    const std::vector<Visit> visits = store.Visits({});
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].controller, truck_);
    EXPECT_EQ(visits[0].technician, "Ann Smith");
    EXPECT_EQ(visits[0].hostUser, "tech1");
    EXPECT_EQ(visits[0].started, "2026-03-02T09:00:00.000Z");
    EXPECT_EQ(visits[0].lastEvent, "2026-03-02T09:05:00.000Z");
    EXPECT_EQ(visits[0].events, 3);
    EXPECT_EQ(visits[0].changes, 3);
    EXPECT_EQ(visits[0].writes, "clock, page");

    const std::vector<StoredEvent> events = store.Events(visits[0].id);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, kind::kRead);
    EXPECT_EQ(events[0].subject, "all values");
    EXPECT_EQ(events[1].kind, kind::kPage);
    EXPECT_EQ(events[1].outcome, Outcome::kNotTaken);
    ASSERT_EQ(events[1].changes.size(), 2u);
    EXPECT_EQ(events[1].changes[1].element, "compartment 2: OFFSET");
    EXPECT_EQ(events[1].changes[1].before, "15");
    EXPECT_EQ(events[1].changes[1].after, "16");
    EXPECT_EQ(events[1].changes[1].outcome, Outcome::kNotTaken);
    EXPECT_EQ(events[2].outcome, Outcome::kFailed);
    for (const StoredEvent& e : events) {
        EXPECT_EQ(e.visit, visits[0].id);
        EXPECT_EQ(e.controller, truck_);
        EXPECT_EQ(e.technician, "Ann Smith");
        EXPECT_EQ(e.hash, EventHash(e));
    }
    EXPECT_EQ(events[1].previousHash, events[0].hash);
}

struct Continuation {
    const char* name;
    int minutesLater;
    bool sameController;
    bool otherSoftware;
    bool continues;
};

class VisitContinuationTest : public RecordsTest,
                              public ::testing::WithParamInterface<Continuation> {};

TEST_P(VisitContinuationTest, ALaterReadContinuesOnlyTheSameControllersRecentVisit) {
    const Continuation& c = GetParam();
    RecordsStore& store = Store();
    const std::int64_t first = store.BeginVisit(truck_, "all values").id;
    ASSERT_TRUE(store.Record(PageWrite("system: CO. NAME", "A", "B")).ok);
    Advance(c.minutesLater);
    ControllerIdentity next = c.sameController ? truck_ : otherTruck_;
    if (c.otherSoftware) next.software = "V3.20";
    ASSERT_TRUE(store.BeginVisit(next, "all values").ok);
    EXPECT_EQ(*store.CurrentVisit() == first, c.continues);
    EXPECT_EQ(store.Visits({}).size(), c.continues ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, VisitContinuationTest,
    ::testing::Values(Continuation{"SameControllerSoon", 59, true, false, true},
                      Continuation{"SameControllerAnHourOnContinues", 60, true, false, true},
                      Continuation{"SameControllerLater", 61, true, false, false},
                      Continuation{"AnotherController", 1, false, false, false},
                      Continuation{"SameTruckNewSoftware", 1, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordsTest, VisitsAreFilteredByVehicleDatesAndTechnician) {
    RecordsStore& store = Store();
    auto visit = [&](const ControllerIdentity& c, const char* technician) {
        store.SetTechnician(technician);
        const std::int64_t id = store.BeginVisit(c, "all values").id;
        Advance(24 * 60);
        return id;
    };
    const std::int64_t monday = visit(truck_, "Ann");
    const std::int64_t tuesday = visit(otherTruck_, "Bob");
    const std::int64_t wednesday = visit(truck_, "Bob");
    auto ids = [&](const VisitFilter& f) {
        std::vector<std::int64_t> found;
        for (const Visit& v : store.Visits(f)) found.push_back(v.id);
        return found;
    };
    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(ids({}), (Ids{wednesday, tuesday, monday}));
    EXPECT_EQ(ids({.vehicleId = "TRUCK 7"}), (Ids{wednesday, monday}));
    EXPECT_EQ(ids({.since = "2026-03-03"}), (Ids{wednesday, tuesday}));
    EXPECT_EQ(ids({.until = "2026-03-03"}), (Ids{monday}));
    EXPECT_EQ(ids({.technician = "Bob"}), (Ids{wednesday, tuesday}));
    EXPECT_EQ(ids({.vehicleId = "TRUCK 7", .since = "2026-03-03"}), (Ids{wednesday}));
    EXPECT_TRUE(ids({.vehicleId = "NO SUCH"}).empty());
}

TEST_F(RecordsTest, AnEventNeedsAnOpenRecordAndAControllerRead) {
    std::unique_ptr<RecordsStore> unopened = MakeStore();
    const Written closed = unopened->Record(PageWrite("system: CO. NAME", "A", "B"));
    EXPECT_FALSE(closed.ok);
    EXPECT_NE(closed.error.find("records.sqlite"), std::string::npos) << closed.error;

    const Written unread = Store().Record(PageWrite("system: CO. NAME", "A", "B"));
    EXPECT_FALSE(unread.ok);
    EXPECT_NE(unread.error.find("no controller has been read"), std::string::npos) << unread.error;
    EXPECT_TRUE(Store().Visits({}).empty());
}

TEST_F(RecordsTest, TheFirstOpenImportsTheCopiesAlreadyKeptAndOnlyOnce) {
    const AsFoundStore copies(folder_.Path());
    ASSERT_TRUE(copies.Write({"TRUCK 7", "SN100", "older copy"}, {2025, 1, 2, 3, 4, 5}).ok);
    ASSERT_TRUE(copies.Write({"TRUCK 9", "SN200", "newer copy"}, {2025, 6, 7, 8, 9, 10}).ok);

    const std::vector<Visit> visits = Store().Visits({});
    ASSERT_EQ(visits.size(), 2u);
    // Newest first; the older copy was the first event.
    EXPECT_EQ(visits[1].id, 1);
    EXPECT_EQ(visits[1].controller.vehicleId, "TRUCK-7");  // as the copy's name holds it
    EXPECT_EQ(visits[1].controller.serialNumber, "SN100");
    const std::vector<StoredEvent> older = Store().Events(visits[1].id);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].kind, kind::kAsFoundCopy);
    EXPECT_EQ(older[0].subject, "TRUCK-7_SN100_20250102-030405.tvx");
    EXPECT_EQ(older[0].fileHash, Sha256Hex("older copy"));
    EXPECT_EQ(older[0].time.substr(0, 4), "2025");

    // Copies kept later are recorded as they are kept, not imported again.
    ASSERT_TRUE(copies.Write({"TRUCK 7", "SN100", "third copy"}, {2025, 9, 1, 1, 1, 1}).ok);
    store_.reset();
    EXPECT_EQ(Store().Visits({}).size(), 2u);
    EXPECT_TRUE(Store().Verify().ok);
}

TEST_F(RecordsTest, TheRecordIsAWriteAheadLogOfTheCurrentSchema) {
    ASSERT_TRUE(Store().BeginVisit(truck_, "all values").ok);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    {
        db.setDatabaseName(QString::fromStdString(Store().DatabasePath().string()));
        ASSERT_TRUE(db.open());
        QSqlQuery look(db);
        ASSERT_TRUE(look.exec(QStringLiteral("PRAGMA journal_mode")) && look.next());
        EXPECT_EQ(look.value(0).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(
            look.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema_version'")) &&
            look.next());
        EXPECT_EQ(look.value(0).toInt(), RecordsStore::kSchemaVersion);
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

TEST_F(RecordsTest, ARecordItCannotUseIsToldNotThrown) {
    // Made by a newer program: its schema is not this one's to write.
    ASSERT_TRUE(Store().BeginVisit(truck_, "all values").ok);
    Tamper(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
    std::unique_ptr<RecordsStore> newer = MakeStore();
    const Written refused = newer->Open();
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("newer version"), std::string::npos) << refused.error;
    EXPECT_FALSE(newer->BeginVisit(truck_, "all values").ok);

    // A damaged file and a data location that cannot be a folder.
    tvx::test::TempFolder other;
    std::ofstream(other / RecordsStore::kFileName, std::ios::binary) << std::string(4096, '\x5a');
    RecordsStore damaged(other.Path());
    const Written unreadable = damaged.Open();
    EXPECT_FALSE(unreadable.ok);
    EXPECT_NE(unreadable.error.find(RecordsStore::kFileName), std::string::npos);

    std::ofstream(other / "not-a-folder") << "x";
    RecordsStore nowhere(other / "not-a-folder");
    const Written unmade = nowhere.Open();
    EXPECT_FALSE(unmade.ok);
    EXPECT_NE(unmade.error.find("not-a-folder"), std::string::npos) << unmade.error;
}

TEST_F(RecordsTest, TheChainGoesOnAcrossProgramRuns) {
    ASSERT_TRUE(Store().BeginVisit(truck_, "all values").ok);
    ASSERT_TRUE(Store().Record(PageWrite("system: CO. NAME", "A", "B")).ok);
    store_.reset();
    Advance(10);
    ASSERT_TRUE(Store().BeginVisit(truck_, "all values").ok);
    ASSERT_TRUE(Store().Record(PageWrite("system: CO. NAME", "B", "C")).ok);
    const Verification v = Store().Verify();
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.events, 4);
    EXPECT_EQ(Store().Visits({}).size(), 1u);
}

}  // namespace
}  // namespace tvx::records::test
