/*
 * Sends the local vehicle record's events to a PostgreSQL server in batches. Each batch goes in
 * one server transaction, together with the laptop's row that names the last event and seal the
 * server took. A first transaction, held under an advisory lock, makes the three tables if they
 * are missing. Each pass of the loop then adds the laptop's row if it is new, locks it, and reads
 * where the server stands. It fetches the next events after that point from the store and sends
 * them only if the first one continues the server's seal. After each commit, the store's
 * pushed-through mark moves; an empty batch ends the push with success.
 */
#include "records/server_push.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>
#include <atomic>

#include "records/chain_hash.h"

namespace tvx::records {

namespace {

// Taken while the tables are made, so that two laptops pushing first at once do not collide.
constexpr qlonglong kSchemaLock = 0x54564152;

// The statements run in this order because each table refers to the one before it: an event needs
// its laptop's row, and a change needs its event.
const char* const kServerSchema[] = {
    "CREATE TABLE IF NOT EXISTS tarnovexa_laptops (laptop TEXT PRIMARY KEY, host TEXT NOT NULL, "
    "last_event BIGINT NOT NULL, last_hash TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tarnovexa_events (laptop TEXT NOT NULL REFERENCES "
    "tarnovexa_laptops, id BIGINT NOT NULL, visit BIGINT NOT NULL, time TEXT NOT NULL, "
    "kind TEXT NOT NULL, vehicle TEXT NOT NULL, serial TEXT NOT NULL, software TEXT NOT NULL, "
    "technician TEXT NOT NULL, host_user TEXT NOT NULL, subject TEXT NOT NULL, "
    "file_hash TEXT NOT NULL, outcome TEXT NOT NULL, previous_hash TEXT NOT NULL, "
    "hash TEXT NOT NULL, PRIMARY KEY (laptop, id))",
    "CREATE TABLE IF NOT EXISTS tarnovexa_changes (laptop TEXT NOT NULL, event BIGINT NOT NULL, "
    "position INTEGER NOT NULL, element TEXT NOT NULL, old_text TEXT NOT NULL, "
    "new_text TEXT NOT NULL, outcome TEXT NOT NULL, PRIMARY KEY (laptop, event, position), "
    "FOREIGN KEY (laptop, event) REFERENCES tarnovexa_events)",
};

// Gives each connection in the process its own Qt connection name. It is atomic, so pushes from
// different threads still draw distinct numbers.
std::atomic<int> connections{0};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// One connection for one push, closed and removed with it.
class ServerConnection {
  public:
    // Only sets the connection's parameters; nothing is connected until the caller opens Db().
    // connect_timeout and application_name go to the client library as connection options.
    ServerConnection(const ServerAddress& a, int connectTimeoutSeconds)
        : name_(QStringLiteral("tarnovexa-server-%1").arg(++connections)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(Q(a.host));
        db.setPort(a.port);
        db.setDatabaseName(Q(a.database));
        db.setUserName(Q(a.user));
        db.setPassword(Q(a.password));
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=tarnovexa-records")
                                 .arg(connectTimeoutSeconds));
    }
    ~ServerConnection() {
        {
            // This handle ends with the inner block, before removeDatabase, because Qt warns when
            // a connection is removed while a handle to it still exists.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // Passing false means no attempt is made here to open the connection.
    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }

  private:
    QString name_;
};

}  // namespace

PushOutcome PushRecords(RecordsStore& store, const ServerAddress& server,
                        const PushOptions& options) {
    PushOutcome outcome;
    // Built from Shown(), so no message carries the password.
    const std::string where = "the server " + server.Shown();
    if (!store.IsOpen()) {
        outcome.error = "the vehicle record is not open";
        return outcome;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        outcome.error = "Qt's PostgreSQL driver is not installed";
        return outcome;
    }
    // Declared before db and q, so it is destroyed after them and its destructor finds no handle
    // still in use.
    ServerConnection connection(server, options.connectTimeoutSeconds);
    QSqlDatabase db = connection.Db();
    if (!db.open()) {
        outcome.error = where + " cannot be reached: " + db.lastError().text().toStdString();
        return outcome;
    }
    QSqlQuery q(db);
    // The server's notices ("relation already exists, skipping") are no news to the user.
    q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    // Counts the events of batches already committed. failed() reports this count as pushed,
    // because events counted into a batch that did not commit are not on the server.
    std::int64_t committed = 0;
    auto failed = [&](const std::string& doing) {
        // Nothing of the open batch is on the server: the next push sends it again.
        outcome.pushed = committed;
        outcome.error = where + " " + doing + ": " + q.lastError().text().toStdString();
        // PostgreSQL refuses further statements in an aborted transaction, so the rollback ends
        // it. The error text was already taken from q on the line above.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return outcome;
    };
    if (!q.exec(QStringLiteral("BEGIN"))) return failed("cannot be written");
    // pg_advisory_xact_lock holds until the transaction ends, so the COMMIT below releases it.
    q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    q.addBindValue(kSchemaLock);
    if (!q.exec()) return failed("cannot be written");
    for (const char* statement : kServerSchema)
        if (!q.exec(QString::fromLatin1(statement))) return failed("cannot hold the record");
    if (!q.exec(QStringLiteral("COMMIT"))) return failed("cannot hold the record");

    const QString laptop = Q(store.LaptopId());
    for (;;) {
        if (!q.exec(QStringLiteral("BEGIN"))) return failed("cannot be written");
        // ON CONFLICT DO NOTHING keeps a known laptop's row as it is. A new laptop starts at event
        // 0 with kChainStart as its seal, so its first event must name kChainStart as its previous
        // seal.
        q.prepare(
            QStringLiteral("INSERT INTO tarnovexa_laptops (laptop, host, last_event, "
                           "last_hash) VALUES (?, ?, 0, ?) ON CONFLICT DO NOTHING"));
        q.addBindValue(laptop);
        q.addBindValue(QSysInfo::machineHostName());
        q.addBindValue(QString::fromLatin1(kChainStart.data(), kChainStart.size()));
        if (!q.exec()) return failed("cannot be written");
        // The row is locked until the commit: a second push of the same laptop waits here.
        q.prepare(QStringLiteral(
            "SELECT last_event, last_hash FROM tarnovexa_laptops WHERE laptop = ? FOR UPDATE"));
        q.addBindValue(laptop);
        // The row was just inserted or already existed, so finding no row is treated as a read
        // failure.
        if (!q.exec() || !q.next()) return failed("cannot be read");
        const std::int64_t through = q.value(0).toLongLong();
        const std::string seal = q.value(1).toString().toStdString();
        outcome.through = through;
        // The store returns only events with an id above `through`. For example, through 1000 and
        // batch 500 yield events 1001 onward, at most 500 of them.
        const std::vector<StoredEvent> events = store.EventsAfter(through, options.batch);
        // When nothing is left to send, the commit releases the row lock. The local mark is set to
        // the server's value, because the server is the authority.
        if (events.empty()) {
            q.exec(QStringLiteral("COMMIT"));
            store.SetPushedThrough(through);
            outcome.ok = true;
            return outcome;
        }
        // If the first event to send does not name the server's last seal as its previous seal,
        // the local record and the server disagree, and no event of this batch is inserted.
        if (events.front().previousHash != seal) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            outcome.error = "the vehicle record does not continue what " + where +
                            " holds from this laptop after event " + std::to_string(through) +
                            "; nothing was sent ('tarnovexa-cli records verify' checks the record)";
            return outcome;
        }
        for (const StoredEvent& e : events) {
            q.prepare(QStringLiteral(
                "INSERT INTO tarnovexa_events (laptop, id, visit, time, kind, vehicle, serial, "
                "software, technician, host_user, subject, file_hash, outcome, previous_hash, "
                "hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant& v :
                 {QVariant(laptop), QVariant(qlonglong(e.id)), QVariant(qlonglong(e.visit)),
                  QVariant(Q(e.time)), QVariant(Q(e.kind)), QVariant(Q(e.controller.vehicleId)),
                  QVariant(Q(e.controller.serialNumber)), QVariant(Q(e.controller.software)),
                  QVariant(Q(e.technician)), QVariant(Q(e.hostUser)), QVariant(Q(e.subject)),
                  QVariant(Q(e.fileHash)), QVariant(Q(std::string(OutcomeText(e.outcome)))),
                  QVariant(Q(e.previousHash)), QVariant(Q(e.hash))})
                q.addBindValue(v);
            // The primary key (laptop, id) makes an event sent twice fail here instead of being
            // stored twice.
            if (!q.exec()) return failed("did not take event " + std::to_string(e.id));
            int position = 0;
            for (const Change& c : e.changes) {
                q.prepare(
                    QStringLiteral("INSERT INTO tarnovexa_changes (laptop, event, position, "
                                   "element, old_text, new_text, outcome) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"));
                q.addBindValue(laptop);
                q.addBindValue(qlonglong(e.id));
                // Positions count from 1, in the order of the event's changes.
                q.addBindValue(++position);
                q.addBindValue(Q(c.element));
                q.addBindValue(Q(c.before));
                q.addBindValue(Q(c.after));
                q.addBindValue(Q(std::string(OutcomeText(c.outcome))));
                if (!q.exec()) return failed("did not take event " + std::to_string(e.id));
            }
            ++outcome.pushed;
            // Called after the insert but before the commit, so the count can include events a
            // later failure rolls back.
            if (options.progress) options.progress(outcome.pushed);
        }
        // The laptop's row moves in the same transaction as the events, so the server's mark and
        // its events are committed or lost together.
        q.prepare(QStringLiteral(
            "UPDATE tarnovexa_laptops SET last_event = ?, last_hash = ? WHERE laptop = ?"));
        q.addBindValue(qlonglong(events.back().id));
        q.addBindValue(Q(events.back().hash));
        q.addBindValue(laptop);
        if (!q.exec()) return failed("cannot be written");
        if (!q.exec(QStringLiteral("COMMIT"))) return failed("did not keep the events sent");
        // `committed` moves only after the commit succeeds. The loop then fetches the next batch,
        // until one comes back empty.
        committed = outcome.pushed;
        outcome.through = events.back().id;
        store.SetPushedThrough(outcome.through);
    }
}

// An empty server name yields nothing, so front ends stay silent. An address that does not parse
// and a failed push each become one line of text.
std::optional<PushReport> PushToNamedServer(RecordsStore& store, const std::string& server,
                                            const PushOptions& options) {
    if (server.empty()) return std::nullopt;
    std::string error;
    const auto address = ParseServerAddress(server, error);
    if (!address) return PushReport{false, "the vehicle record was not pushed: " + error};
    const PushOutcome pushed = PushRecords(store, *address, options);
    if (!pushed.ok) {
        return PushReport{false, "the vehicle record was not pushed (" + pushed.error +
                                     "); it stays on this laptop and goes with the next push"};
    }
    // The word is singular only for exactly one: 1 gives "1 event pushed", while 0 and 3 give "0
    // events" and "3 events".
    return PushReport{true, std::to_string(pushed.pushed) + " event" +
                                (pushed.pushed == 1 ? "" : "s") + " pushed to " + address->Shown()};
}

}  // namespace tvx::records
