// The visits table the list of visits reads: kept with each event, made from the events when an
// older record is brought up to date, and never out of step with the events it sums up.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <sstream>

#include "file/as_found_store.h"
#include "records_fixture.h"

namespace tvx::records::test {
namespace {

// A visit as one line, so that two listings compare whole and a difference reads plainly.
std::vector<std::string> Lines(const std::vector<Visit>& visits) {
    std::vector<std::string> lines;
    for (const Visit& v : visits) {
        std::ostringstream line;
        line << v.id << " | " << v.started << " | " << v.lastEvent << " | "
             << v.controller.vehicleId << " | " << v.controller.serialNumber << " | "
             << v.controller.software << " | " << v.technician << " | " << v.hostUser << " | "
             << v.events << " | " << v.changes << " | " << v.writes;
        lines.push_back(line.str());
    }
    return lines;
}

class VisitSummaryTest : public RecordsTest {
  protected:
    // Visits with what makes a summary go wrong: kinds written twice and out of order, a
    // technician named then not, the clock put back, a write with no value changed, an event
    // that writes nothing, and a copy kept before the record existed.
    void RecordVisits() {
        const AsFoundStore copies(folder_.Path());
        ASSERT_TRUE(copies.Write({"TRUCK 5", "SN50", "older copy"}, {2025, 1, 2, 3, 4, 5}).ok);
        RecordsStore& store = Store();
        store.SetTechnician("Ann");
        ASSERT_TRUE(store.BeginVisit(truck_, "all values").ok);
        Advance(5);
        ASSERT_TRUE(store.Record(PageWrite("system: CO. NAME", "A", "B")).ok);
        store.SetTechnician("");
        Advance(-30);
        EventRecord clock{std::string(kind::kClock), "", "", Outcome::kFailed, {}};
        clock.changes.push_back({"system: TIME", "10:00", "10:05", Outcome::kFailed});
        ASSERT_TRUE(store.Record(clock).ok);
        Advance(40);
        ASSERT_TRUE(store.Record(PageWrite("system: TRUCK No.", "1", "2")).ok);
        ASSERT_TRUE(store.Record({std::string(kind::kSort), "", "", Outcome::kTaken, {}}).ok);
        ASSERT_TRUE(store.Record({std::string(kind::kReport), "report.pdf", "", {}, {}}).ok);
        Advance(24 * 60);
        store.SetTechnician("Bob");
        store.SetHostUser("tech2");
        ASSERT_TRUE(store.BeginVisit(otherTruck_, "all values").ok);
    }

    // The record as the previous program version left it: no visits table, schema 1.
    void MakeItTheOlderVersion() {
        Tamper(QStringLiteral("DROP TABLE visits"));
        Tamper(QStringLiteral("UPDATE meta SET value = '1' WHERE key = 'schema_version'"));
        store_.reset();
    }

    int SchemaVersion() {
        int version = 0;
        Look(QStringLiteral("SELECT value FROM meta WHERE key = 'schema_version'"), version);
        return version;
    }

    void Look(const QString& statement, int& value) {
        const QString name = QStringLiteral("look");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QString::fromStdString(Store().DatabasePath().string()));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement) && q.next()) << statement.toStdString();
            value = q.value(0).toInt();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

TEST_F(VisitSummaryTest, EachVisitIsSummedUpAsItsEventsAre) {
    RecordVisits();
    const std::vector<std::string> visits = Lines(Store().Visits({}));
    EXPECT_EQ(visits, (std::vector<std::string>{
                          "8 | 2026-03-03T09:15:00.000Z | 2026-03-03T09:15:00.000Z | TRUCK 9 | "
                          "SN200 | V3.10 | Bob | tech2 | 1 | 0 | ",
                          "2 | 2026-03-02T08:35:00.000Z | 2026-03-02T09:15:00.000Z | TRUCK 7 | "
                          "SN100 | V3.10 | Ann | tech1 | 6 | 3 | clock, page, sort",
                          "1 | 2025-01-02T03:04:05.000Z | 2025-01-02T03:04:05.000Z | TRUCK-5 | "
                          "SN50 |  |  |  | 1 | 0 | ",
                      }));
}

TEST_F(VisitSummaryTest, AnOlderRecordIsBroughtUpToDateWithTheSameVisits) {
    RecordVisits();
    const std::vector<std::string> kept = Lines(Store().Visits({}));
    const std::vector<std::string> byTechnician = Lines(Store().Visits({.technician = "Ann"}));
    ASSERT_EQ(byTechnician.size(), 1u);
    MakeItTheOlderVersion();

    EXPECT_EQ(Lines(Store().Visits({})), kept);
    EXPECT_EQ(Lines(Store().Visits({.technician = "Ann"})), byTechnician);
    EXPECT_EQ(SchemaVersion(), RecordsStore::kSchemaVersion);
    EXPECT_TRUE(Store().Verify().ok);

    // The visit goes on from the rows the update made.
    Advance(10);
    ASSERT_TRUE(Store().BeginVisit(otherTruck_, "all values").ok);
    ASSERT_TRUE(Store().Record(PageWrite("system: CO. NAME", "B", "C")).ok);
    const std::vector<Visit> after = Store().Visits({});
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].events, 3);
    EXPECT_EQ(after[0].changes, 1);
    EXPECT_EQ(after[0].writes, "page");
}

TEST_F(VisitSummaryTest, AnEventIsNotKeptWithoutItsSummary) {
    RecordVisits();
    const std::vector<std::string> before = Lines(Store().Visits({}));
    Tamper(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON visits "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    const Written refused = Store().Record(PageWrite("system: CO. NAME", "B", "C"));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("the disk is full"), std::string::npos) << refused.error;

    int events = 0;
    Look(QStringLiteral("SELECT count(*) FROM events"), events);
    EXPECT_EQ(events, 8);
    EXPECT_EQ(Lines(Store().Visits({})), before);
    EXPECT_TRUE(Store().Verify().ok);
}

TEST_F(VisitSummaryTest, AVisitWhoseRowIsMissingIsSummedUpAgainFromItsEvents) {
    RecordVisits();
    const std::vector<std::string> kept = Lines(Store().Visits({}));
    Tamper(QStringLiteral("DELETE FROM visits WHERE visit = 8"));
    Advance(1);
    ASSERT_TRUE(Store().Record(PageWrite("system: CO. NAME", "B", "C")).ok);
    const std::vector<Visit> visits = Store().Visits({});
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].id, 8);
    EXPECT_EQ(visits[0].controller, otherTruck_);
    EXPECT_EQ(visits[0].events, 2);
    EXPECT_EQ(visits[0].writes, "page");
    EXPECT_EQ(Lines(visits)[1], kept[1]);
}

}  // namespace
}  // namespace tvx::records::test
