// What the record is asked: its visits with filters, a visit's events, the events after one.
#include <QSqlError>
#include <QSqlQuery>

#include "records/record_sql.h"
#include "records/records_store.h"

namespace tvx::records {

namespace {

std::string S(const QVariant& value) { return value.toString().toStdString(); }

}  // namespace

// Gives an empty list both when the store is not open and when the query fails, so callers cannot
// tell these apart from a record without visits.
std::vector<Visit> RecordsStore::Visits(const VisitFilter& filter) const {
    std::vector<Visit> visits;
    if (!open_) return visits;
    // One row a visit, kept as its events are recorded: a long record lists at once.
    QString where;
    QVariantList values;
    // Each filter adds its test after WHERE or AND and its value in the same order: vehicle and
    // technician alone give " WHERE vehicle = ? AND technician = ?" bound to those two texts.
    auto require = [&](const char* test, const std::string& value) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                 QLatin1String(test);
        values << QString::fromStdString(value);
    };
    if (filter.vehicleId) require("vehicle = ?", *filter.vehicleId);
    // since and until compare texts, which follow time order only while every time shares the one
    // fixed UTC format.
    if (filter.since) require("last_event >= ?", *filter.since);
    if (filter.until) require("started < ?", *filter.until);
    if (filter.technician) require("technician = ?", *filter.technician);
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    // A visit's id is its first event's id and ids grow, so descending order lists the newest
    // visit first.
    q.prepare(QStringLiteral("SELECT visit, started, last_event, vehicle, serial, software, "
                             "technician, host_user, events, changes, writes FROM visits%1 "
                             "ORDER BY visit DESC")
                  .arg(where));
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) return visits;
    while (q.next()) {
        Visit v;
        v.id = q.value(0).toLongLong();
        v.started = S(q.value(1));
        v.lastEvent = S(q.value(2));
        v.controller = {S(q.value(3)), S(q.value(4)), S(q.value(5))};
        v.technician = S(q.value(6));
        v.hostUser = S(q.value(7));
        v.events = q.value(8).toInt();
        v.changes = q.value(9).toInt();
        v.writes = S(q.value(10));
        visits.push_back(std::move(v));
    }
    return visits;
}

std::vector<StoredEvent> RecordsStore::Events(std::int64_t visit) const {
    std::vector<StoredEvent> events;
    QString error;
    // Read errors are dropped; the list holds whatever events arrived before one.
    if (open_)
        ReadEvents(
            Database(), QStringLiteral("e.visit = ?"), {qlonglong(visit)},
            [&](const StoredEvent& e) { events.push_back(e); }, error);
    return events;
}

std::vector<StoredEvent> RecordsStore::EventsAfter(std::int64_t afterId, int limit) const {
    std::vector<StoredEvent> events;
    QString error;
    // The inner query finds the id of the limit-th event after afterId, and the outer test stops
    // there: after 10 with limit 3 and ids 11, 12, 14, 15, events 11, 12 and 14 are read; with
    // none after, coalesce gives 0 and nothing matches.
    if (open_)
        ReadEvents(
            Database(),
            QStringLiteral("e.id > ? AND e.id <= (SELECT coalesce(max(id), 0) FROM "
                           "(SELECT id FROM events WHERE id > ? ORDER BY id LIMIT ?))"),
            {qlonglong(afterId), qlonglong(afterId), limit},
            [&](const StoredEvent& e) { events.push_back(e); }, error);
    return events;
}

bool RecordsStore::ForEachEvent(const std::function<void(const StoredEvent&)>& visit) const {
    QString error;
    // The condition "1" selects every event; false when the store is not open or a read fails.
    return open_ && ReadEvents(Database(), QStringLiteral("1"), {}, visit, error);
}

}  // namespace tvx::records
