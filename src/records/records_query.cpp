// What the record is asked: its visits with filters, a visit's events, the events after one.
#include <QSqlError>
#include <QSqlQuery>

#include "records/record_sql.h"
#include "records/records_store.h"

namespace tvx::records {

namespace {

std::string S(const QVariant& value) { return value.toString().toStdString(); }

// The kinds of event that write to the controller, as an SQL list.
QString WriteKinds() {
    QStringList kinds;
    for (std::string_view k :
         {kind::kPage, kind::kClock, kind::kArray, kind::kProductList, kind::kReset, kind::kSort,
          kind::kHistoryErase, kind::kLoad, kind::kRestore})
        kinds << QStringLiteral("'%1'").arg(QLatin1String(k.data(), qsizetype(k.size())));
    return kinds.join(QLatin1Char(','));
}

}  // namespace

std::vector<Visit> RecordsStore::Visits(const VisitFilter& filter) const {
    std::vector<Visit> visits;
    if (!open_) return visits;
    // A visit's controller is its first event's; its technician the latest one named in it.
    const QString technician = QStringLiteral(
        "coalesce((SELECT t.technician FROM events t WHERE t.visit = e.visit AND "
        "t.technician <> '' ORDER BY t.id DESC LIMIT 1), '')");
    QString having;
    QVariantList values;
    auto require = [&](const QString& test, const std::string& value) {
        having += (having.isEmpty() ? QStringLiteral(" HAVING ") : QStringLiteral(" AND ")) + test;
        values << QString::fromStdString(value);
    };
    if (filter.vehicleId) require(QStringLiteral("f.vehicle = ?"), *filter.vehicleId);
    if (filter.since) require(QStringLiteral("max(e.time) >= ?"), *filter.since);
    if (filter.until) require(QStringLiteral("min(e.time) < ?"), *filter.until);
    if (filter.technician) require(technician + QStringLiteral(" = ?"), *filter.technician);
    QSqlQuery q(Database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
                  "SELECT e.visit, min(e.time), max(e.time), f.vehicle, f.serial, f.software, "
                  "coalesce((SELECT t.technician FROM events t WHERE t.visit = e.visit AND "
                  "t.technician <> '' ORDER BY t.id DESC LIMIT 1), '') AS technician, f.host_user, "
                  "count(*), (SELECT count(*) FROM changes c JOIN events x ON c.event = x.id "
                  "WHERE x.visit = e.visit), group_concat(DISTINCT CASE WHEN e.kind IN (%2) "
                  "THEN e.kind END) FROM events e JOIN events f ON f.id = e.visit "
                  "GROUP BY e.visit%1 ORDER BY e.visit DESC")
                  .arg(having, WriteKinds()));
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
        // SQLite joins them with bare commas, in no order of its own.
        QStringList writes = q.value(10).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        writes.sort();
        v.writes = writes.join(QStringLiteral(", ")).toStdString();
        visits.push_back(std::move(v));
    }
    return visits;
}

std::vector<StoredEvent> RecordsStore::Events(std::int64_t visit) const {
    std::vector<StoredEvent> events;
    QString error;
    if (open_)
        ReadEvents(
            Database(), QStringLiteral("e.visit = ?"), {qlonglong(visit)},
            [&](const StoredEvent& e) { events.push_back(e); }, error);
    return events;
}

std::vector<StoredEvent> RecordsStore::EventsAfter(std::int64_t afterId, int limit) const {
    std::vector<StoredEvent> events;
    QString error;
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
    return open_ && ReadEvents(Database(), QStringLiteral("1"), {}, visit, error);
}

}  // namespace tvx::records
