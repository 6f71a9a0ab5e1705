/*
 * Writes events into the SQLite record as a hash chain and reads them back. InsertEvent takes the
 * newest row's id and seal inside an immediate transaction and builds and seals the next
 * StoredEvent. It then writes the events row, the changes rows, the visit summary through
 * SummariseEvent and the last_event and last_hash meta entries, rolling back through Abandon at
 * the first failure. ReadEvents runs two queries over one condition and merges them, so each event
 * reaches the callback already holding its changes.
 */
#include "records/record_sql.h"

#include <QSqlError>
#include <QSqlQuery>

#include "records/chain_hash.h"
#include "records/visit_summary.h"

namespace tvx::records {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QVariant& value) { return value.toString().toStdString(); }

// Undoes the open transaction; gives the reason the statement failed.
Written Abandon(QSqlQuery& failed, const QSqlDatabase& db) {
    Written w;
    w.error = failed.lastError().text().toStdString();
    // The rollback is issued even when the caller's transaction is open, so all of that
    // transaction is undone, not only this event.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return w;
}

}  // namespace

// Meta values are stored as text, so the number is parsed back: "42" gives 42, while a missing
// key, a failed query or a text such as "4x" gives 0, the same as a stored 0.
std::int64_t MetaNumber(const QSqlDatabase& db, const QString& key) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next()) return 0;
    bool ok = false;
    const qlonglong n = q.value(0).toString().toLongLong(&ok);
    return ok ? n : 0;
}

Written InsertEvent(const QSqlDatabase& db, std::optional<std::int64_t> visit, const QString& time,
                    const ControllerIdentity& controller, const std::string& technician,
                    const std::string& hostUser, const EventRecord& event, bool inTransaction) {
    QSqlQuery q(db);
    // IMMEDIATE: the last seal is read and the next one appended with no other writer between.
    if (!inTransaction && !q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        Written w;
        w.error = q.lastError().text().toStdString();
        return w;
    }
    // An empty events table leaves the seal at kChainStart and the id at 1; otherwise the newest
    // row decides both: if it has id 41 and seal h, the new event gets id 42 and previous seal h.
    StoredEvent e;
    e.previousHash = std::string(kChainStart);
    if (!q.exec(QStringLiteral("SELECT id, hash FROM events ORDER BY id DESC LIMIT 1")))
        return Abandon(q, db);
    if (q.next()) {
        e.id = q.value(0).toLongLong() + 1;
        e.previousHash = S(q.value(1));
    } else {
        e.id = 1;
    }
    // Without a given visit the event opens one named by its own id, so in the example above it
    // would be visit 42.
    e.visit = visit.value_or(e.id);
    e.time = time.toStdString();
    e.kind = event.kind;
    e.controller = controller;
    e.technician = technician;
    e.hostUser = hostUser;
    e.subject = event.subject;
    e.fileHash = event.fileHash;
    e.outcome = event.outcome;
    e.changes = event.changes;
    // The seal is computed only after every other field, the previous seal among them, has been
    // filled in.
    e.hash = EventHash(e);

    q.prepare(QStringLiteral(
        "INSERT INTO events (id, visit, time, kind, vehicle, serial, software, technician, "
        "host_user, subject, file_hash, outcome, previous_hash, hash) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v :
         {QVariant(qlonglong(e.id)), QVariant(qlonglong(e.visit)), QVariant(Q(e.time)),
          QVariant(Q(e.kind)), QVariant(Q(e.controller.vehicleId)),
          QVariant(Q(e.controller.serialNumber)), QVariant(Q(e.controller.software)),
          QVariant(Q(e.technician)), QVariant(Q(e.hostUser)), QVariant(Q(e.subject)),
          QVariant(Q(e.fileHash)), QVariant(Q(std::string(OutcomeText(e.outcome)))),
          QVariant(Q(e.previousHash)), QVariant(Q(e.hash))})
        q.addBindValue(v);
    if (!q.exec()) return Abandon(q, db);

    q.prepare(
        QStringLiteral("INSERT INTO changes (event, position, element, old_text, new_text, "
                       "outcome) VALUES (?, ?, ?, ?, ?, ?)"));
    // Positions count from 1 in the order of event.changes; with the event id they form the
    // changes table's key, and ReadEvents sorts by them to restore that order.
    int position = 0;
    for (const Change& c : e.changes) {
        q.addBindValue(qlonglong(e.id));
        q.addBindValue(++position);
        q.addBindValue(Q(c.element));
        q.addBindValue(Q(c.before));
        q.addBindValue(Q(c.after));
        q.addBindValue(Q(std::string(OutcomeText(c.outcome))));
        if (!q.exec()) return Abandon(q, db);
    }
    // A failed summary leaves no query error to report, so its own reason is given after the
    // rollback.
    QString why;
    if (!SummariseEvent(db, e, why)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        Written w;
        w.error = why.toStdString();
        return w;
    }
    // The end of the chain kept apart from it: events removed from the end show against it.
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO meta (key, value) VALUES ('last_event', ?), ('last_hash', ?)"));
    q.addBindValue(QString::number(e.id));
    q.addBindValue(Q(e.hash));
    if (!q.exec()) return Abandon(q, db);
    if (!inTransaction && !q.exec(QStringLiteral("COMMIT"))) return Abandon(q, db);
    Written w;
    w.ok = true;
    w.id = e.id;
    return w;
}

// The condition is spliced into both queries as text, so it must name the events table as "e"; its
// placeholders take the values in order.
bool ReadEvents(const QSqlDatabase& db, const QString& condition, const QVariantList& values,
                const std::function<void(const StoredEvent&)>& take, QString& error) {
    QSqlQuery events(db), changes(db);
    events.setForwardOnly(true);
    changes.setForwardOnly(true);
    events.prepare(
        QStringLiteral("SELECT id, visit, time, kind, vehicle, serial, software, technician, "
                       "host_user, subject, file_hash, outcome, previous_hash, hash FROM events e "
                       "WHERE %1 ORDER BY id")
            .arg(condition));
    changes.prepare(QStringLiteral("SELECT event, element, old_text, new_text, outcome FROM "
                                   "changes WHERE event IN (SELECT id FROM events e WHERE %1) "
                                   "ORDER BY event, position")
                        .arg(condition));
    for (const QVariant& v : values) {
        events.addBindValue(v);
        changes.addBindValue(v);
    }
    if (!events.exec() || !changes.exec()) {
        error =
            events.lastError().isValid() ? events.lastError().text() : changes.lastError().text();
        return false;
    }
    // Both in event order: the changes are taken alongside, without a query per event.
    bool moreChanges = changes.next();
    while (events.next()) {
        StoredEvent e;
        e.id = events.value(0).toLongLong();
        e.visit = events.value(1).toLongLong();
        e.time = S(events.value(2));
        e.kind = S(events.value(3));
        e.controller = {S(events.value(4)), S(events.value(5)), S(events.value(6))};
        e.technician = S(events.value(7));
        e.hostUser = S(events.value(8));
        e.subject = S(events.value(9));
        e.fileHash = S(events.value(10));
        // An outcome text the program never writes is read as kNone and marks the event malformed
        // instead of failing the read; an unknown change outcome below does the same.
        const std::optional<Outcome> outcome = OutcomeFromText(S(events.value(11)));
        e.outcome = outcome.value_or(Outcome::kNone);
        e.malformed = !outcome;
        e.previousHash = S(events.value(12));
        e.hash = S(events.value(13));
        while (moreChanges && changes.value(0).toLongLong() < e.id) moreChanges = changes.next();
        // After rows for lower ids are skipped, every row for this id is taken: with events 5 and
        // 7 and change rows for 5, 5 and 7, event 5 gets two changes and event 7 one.
        while (moreChanges && changes.value(0).toLongLong() == e.id) {
            const std::optional<Outcome> taken = OutcomeFromText(S(changes.value(4)));
            e.malformed = e.malformed || !taken;
            e.changes.push_back({S(changes.value(1)), S(changes.value(2)), S(changes.value(3)),
                                 taken.value_or(Outcome::kNone)});
            moreChanges = changes.next();
        }
        // The callback sees each event as soon as it is built, so events already passed stay taken
        // even if the read then fails.
        take(e);
    }
    if (events.lastError().isValid()) {
        error = events.lastError().text();
        return false;
    }
    return true;
}

}  // namespace tvx::records
