/*
 * Keeps the record of vehicle visits in a SQLite database under the data folder and writes its
 * events. Open must come first: it creates or migrates the schema, each inside one immediate
 * transaction, and when it creates a record it imports the as-found copies already kept.
 * BeginVisit then records a read event and fixes the visit and controller that later Record calls
 * append to, and both write through InsertEvent. The meta table holds the schema version, the
 * laptop id and the pushed_through mark. Each store has its own named Qt connection, closed and
 * removed by the destructor.
 */
#include "records/records_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <system_error>

#include "file/as_found_store.h"
#include "file/calibration_reader.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "records/chain_hash.h"
#include "records/record_sql.h"
#include "records/visit_summary.h"

namespace tvx::records {

namespace {

// What brings a record of schema version i to i + 1: its statements, then what fills the tables
// they made from the events already there, all in the migration's transaction.
struct MigrationStep {
    std::vector<const char*> statements;
    bool (*fill)(const QSqlDatabase& db, QString& error) = nullptr;
};

const std::vector<MigrationStep>& MigrationSteps() {
    // Index v holds the step from version v to v + 1, so a step must exist for each version below
    // kSchemaVersion; the first makes the base tables, the second the visits table, filled from
    // events already recorded.
    static const std::vector<MigrationStep> steps = {
        {{
            "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
            "CREATE TABLE events (id INTEGER PRIMARY KEY, visit INTEGER NOT NULL, "
            "time TEXT NOT NULL, kind TEXT NOT NULL, vehicle TEXT NOT NULL, serial TEXT NOT NULL, "
            "software TEXT NOT NULL, technician TEXT NOT NULL, host_user TEXT NOT NULL, "
            "subject TEXT NOT NULL, file_hash TEXT NOT NULL, outcome TEXT NOT NULL, "
            "previous_hash TEXT NOT NULL, hash TEXT NOT NULL)",
            "CREATE INDEX events_by_visit ON events (visit)",
            "CREATE TABLE changes (event INTEGER NOT NULL, position INTEGER NOT NULL, "
            "element TEXT NOT NULL, old_text TEXT NOT NULL, new_text TEXT NOT NULL, "
            "outcome TEXT NOT NULL, PRIMARY KEY (event, position))",
        }},
        // A visit's summary row, kept with its events, so that listing visits reads one row each.
        {{
             "CREATE TABLE visits (visit INTEGER PRIMARY KEY, started TEXT NOT NULL, "
             "last_event TEXT NOT NULL, vehicle TEXT NOT NULL, serial TEXT NOT NULL, "
             "software TEXT NOT NULL, technician TEXT NOT NULL, host_user TEXT NOT NULL, "
             "events INTEGER NOT NULL, changes INTEGER NOT NULL, writes TEXT NOT NULL)",
         },
         [](const QSqlDatabase& db, QString& error) {
             return SummariseVisits(db, std::nullopt, error);
         }},
    };
    return steps;
}

// Counts stores made in this process so that each gets its own Qt connection name, since Qt keeps
// connection names process-wide; the first store takes 1.
std::atomic<int> connections{0};

// "YYYYMMDD-HHMMSS" of a backup's name, local time, as the record's UTC text.
QString BackupStampTime(const std::string& stamp) {
    // Only the first 15 characters are parsed, as local time; a stamp that does not parse gives an
    // empty text, which Create takes as a copy to skip.
    const QDateTime local = QDateTime::fromString(QString::fromStdString(stamp.substr(0, 15)),
                                                  QStringLiteral("yyyyMMdd-HHmmss"));
    return local.isValid() ? local.toUTC().toString(Qt::ISODateWithMs) : QString();
}

}  // namespace

std::string HostUserName() {
    // The first non-empty of USER, USERNAME and LOGNAME is used; with none set the name is empty.
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value.toStdString();
    }
    return {};
}

// Nothing is opened here; a null clock is replaced by the current UTC time.
RecordsStore::RecordsStore(const std::filesystem::path& dataFolder, Now now)
    : dataFolder_(dataFolder),
      path_(dataFolder / kFileName),
      now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); }),
      connection_(QStringLiteral("tarnovexa-records-%1").arg(++connections)),
      hostUser_(HostUserName()) {}

RecordsStore::~RecordsStore() {
    {
        // The handle lives in its own block so that no QSqlDatabase copy is alive when
        // removeDatabase runs; false keeps the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid()) db.close();
    }
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase RecordsStore::Database() const { return QSqlDatabase::database(connection_, false); }

QString RecordsStore::NowText() const { return now_().toUTC().toString(Qt::ISODateWithMs); }

Written RecordsStore::Fail(const std::string& doing, const QString& why) const {
    Written w;
    // Reasons read "the vehicle record <path> <doing>: <why>", as one line for the technician.
    w.error = "the vehicle record " + Utf8FromPath(path_) + " " + doing + ": " + why.toStdString();
    return w;
}

Written RecordsStore::Newer(int version) const {
    return Fail(
        "cannot be written",
        QStringLiteral("it was made by a newer version of the program (schema %1)").arg(version));
}

Written RecordsStore::Open() {
    // Calling Open again after success does nothing; after a failure it runs again and reuses the
    // connection already added.
    if (open_) return {true, {}, 0};
    std::error_code ec;
    std::filesystem::create_directories(dataFolder_, ec);
    if (ec) return Fail("cannot be made", QString::fromStdString(ec.message()));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Fail("cannot be opened", QStringLiteral("Qt's SQLite driver is not installed"));
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? Database()
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(QString::fromStdString(Utf8FromPath(path_)));
    // Another program writing the record (the window and the command line at once) is waited
    // for a moment, not failed at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) return Fail("cannot be opened", db.lastError().text());
    QSqlQuery q(db);
    // The write-ahead log keeps the database whole when the program or the power stops in the
    // middle of a write; FULL makes each committed event durable before the call returns.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return Fail("cannot be opened", q.lastError().text());
    if (q.value(0).toString().toLower() != QLatin1String("wal"))
        return Fail("cannot be opened", QStringLiteral("its journal cannot be a write-ahead log"));
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return Fail("cannot be opened", q.lastError().text());

    // A record without a meta table counts as version 0 and is created; any other version, the
    // current one included, goes through Migrate, where the loop then runs no step.
    int version = 0;
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'meta'")) ||
        !q.next())
        return Fail("cannot be read", q.lastError().text());
    if (q.value(0).toInt() > 0) {
        if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema_version'")) ||
            !q.next())
            return Fail("cannot be read", q.lastError().text());
        version = q.value(0).toInt();
    }
    if (version > kSchemaVersion) return Newer(version);
    const Written made = version == 0 ? Create() : Migrate();
    if (!made.ok) return made;
    open_ = true;
    return {true, {}, 0};
}

// Runs the migrations from `from` and notes the schema version, inside the caller's transaction;
// on failure the transaction is rolled back and the reason given.
std::optional<QString> RecordsStore::Migrations(int from) {
    QSqlQuery q(Database());
    auto failed = [&] {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return why;
    };
    // Steps run from the stored version up: a record at version 1 runs only step 1.
    for (int v = from; v < kSchemaVersion; ++v) {
        const MigrationStep& step = MigrationSteps()[static_cast<std::size_t>(v)];
        for (const char* statement : step.statements)
            if (!q.exec(QString::fromLatin1(statement))) return failed();
        QString why;
        // fill is given the store's connection, so its writes fall inside the same open
        // transaction.
        if (step.fill != nullptr && !step.fill(Database(), why)) {
            q.exec(QStringLiteral("ROLLBACK"));
            return why;
        }
    }
    // INSERT OR REPLACE covers both a new record, where the version row does not exist yet, and an
    // older one, where it does.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(QStringLiteral("schema_version"));
    q.addBindValue(QString::number(kSchemaVersion));
    if (!q.exec()) return failed();
    return std::nullopt;
}

Written RecordsStore::Migrate() {
    QSqlQuery q(Database());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail("cannot be written", q.lastError().text());
    // Read again inside the transaction: another program opening the record at the same moment
    // may have brought it up to date already, and its steps are not run twice.
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema_version'")) ||
        !q.next()) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return Fail("cannot be read", why);
    }
    // finish lets go of the SELECT's result before the migration statements run on other queries
    // in the same transaction.
    const int from = q.value(0).toInt();
    q.finish();
    if (from > kSchemaVersion) {
        q.exec(QStringLiteral("ROLLBACK"));
        return Newer(from);
    }
    // A failing Migrations has already rolled back, so only the reason is passed on here.
    if (const auto why = Migrations(from)) return Fail("cannot be brought up to date", *why);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return Fail("cannot be written", why);
    }
    return {true, {}, 0};
}

Written RecordsStore::Create() {
    QSqlQuery q(Database());
    // One transaction from the first table to the last copy imported: two programs starting at
    // once make one record, and a record is never left half made.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail("cannot be made", q.lastError().text());
    // If another program made the tables between Open's check and this transaction, its record is
    // kept as it is and nothing is imported.
    if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'meta'")) &&
        q.next() && q.value(0).toInt() > 0) {
        q.exec(QStringLiteral("COMMIT"));
        return {true, {}, 0};
    }
    if (const auto why = Migrations(0)) return Fail("cannot be made", *why);
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('laptop', ?)"));
    // A random UUID without braces names this laptop's record, set once at creation.
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return Fail("cannot be made", why);
    }

    // The copies kept before this record existed become visits of their own, oldest first.
    std::vector<AsFoundBackup> backups = AsFoundStore(dataFolder_).List();
    // The copies are inserted in the reverse of List's order, so their event and visit ids follow
    // that order.
    std::reverse(backups.begin(), backups.end());
    for (const AsFoundBackup& b : backups) {
        std::string bytes, error;
        const QString time = BackupStampTime(b.stamp);
        // A copy whose stamp does not parse or whose file cannot be read is skipped, not a reason
        // to fail.
        if (time.isEmpty() || !ReadFileBytes(b.path, bytes, error)) continue;
        EventRecord imported;
        imported.kind = std::string(kind::kAsFoundCopy);
        imported.subject = Utf8FromPath(b.path.filename());
        imported.fileHash = Sha256Hex(bytes);
        // No visit is given, so each copy opens a visit of its own; software, technician and host
        // user stay empty, and true keeps each insert inside this transaction.
        const Written w = InsertEvent(Database(), {}, time, {b.vehicle, b.serialNumber, {}}, {}, {},
                                      imported, true);
        if (!w.ok) {
            q.exec(QStringLiteral("ROLLBACK"));
            return Fail("cannot be made", QString::fromStdString(w.error));
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return Fail("cannot be made", why);
    }
    return {true, {}, 0};
}

// The read joins the last visit only when the newest event is for an equal controller and lies at
// most kVisitContinuesFor before now: 90 s earlier, with a limit of at least 90 s, continues it,
// while a time after now or any other controller opens a new visit.
Written RecordsStore::BeginVisit(const ControllerIdentity& controller, const std::string& subject) {
    if (!open_) return Fail("is not open", QStringLiteral("it could not be opened"));
    const QDateTime now = now_().toUTC();
    std::optional<std::int64_t> visit;
    QSqlQuery q(Database());
    if (q.exec(QStringLiteral("SELECT visit, vehicle, serial, software, time FROM events "
                              "ORDER BY id DESC LIMIT 1")) &&
        q.next()) {
        const ControllerIdentity last{q.value(1).toString().toStdString(),
                                      q.value(2).toString().toStdString(),
                                      q.value(3).toString().toStdString()};
        const QDateTime then = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
        const auto limit = std::chrono::duration_cast<std::chrono::seconds>(kVisitContinuesFor);
        if (last == controller && then.isValid() && then.secsTo(now) >= 0 &&
            then.secsTo(now) <= limit.count())
            visit = q.value(0).toLongLong();
    }
    EventRecord read;
    read.kind = std::string(kind::kRead);
    read.subject = subject;
    const Written w = InsertEvent(Database(), visit, now.toString(Qt::ISODateWithMs), controller,
                                  technician_, hostUser_, read);
    if (!w.ok) return Fail("cannot be written", QString::fromStdString(w.error));
    // A new visit is named by its read event's id, which InsertEvent returns.
    visit_ = visit ? *visit : w.id;
    // The controller is kept so that Record tags later events with it.
    controller_ = controller;
    return w;
}

Written RecordsStore::Record(const EventRecord& event) {
    if (!open_) return Fail("is not open", QStringLiteral("it could not be opened"));
    // Record needs BeginVisit first; the visit and controller fixed there are reused for each
    // event.
    if (!visit_) return Fail("cannot be written", QStringLiteral("no controller has been read"));
    const Written w =
        InsertEvent(Database(), visit_, NowText(), controller_, technician_, hostUser_, event);
    if (!w.ok) return Fail("cannot be written", QString::fromStdString(w.error));
    return w;
}

std::string RecordsStore::Meta(const char* key) const {
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(QString::fromLatin1(key));
    // A missing key or a failed query gives an empty text.
    if (!q.exec() || !q.next()) return {};
    return q.value(0).toString().toStdString();
}

std::string RecordsStore::LaptopId() const { return Meta("laptop"); }

std::int64_t RecordsStore::PushedThrough() const {
    return MetaNumber(Database(), QStringLiteral("pushed_through"));
}

void RecordsStore::SetPushedThrough(std::int64_t id) {
    QSqlQuery q(Database());
    // INSERT OR REPLACE overwrites the earlier mark, so the value can move backwards as well as
    // forwards.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(QStringLiteral("pushed_through"));
    q.addBindValue(QString::number(id));
    q.exec();
}

}  // namespace tvx::records
