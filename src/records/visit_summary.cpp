#include "records/visit_summary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <string_view>

namespace tvx::records {

namespace {

constexpr std::array kWriteKinds{kind::kPage,         kind::kClock, kind::kArray,
                                 kind::kProductList,  kind::kReset, kind::kSort,
                                 kind::kHistoryErase, kind::kLoad,  kind::kRestore};

// Whether an event of this kind wrote to the controller.
bool WritesController(std::string_view kind) {
    return std::find(kWriteKinds.begin(), kWriteKinds.end(), kind) != kWriteKinds.end();
}

// Never a null text: the driver binds that as NULL, which the table refuses.
QString Q(std::string_view text) {
    return text.empty() ? QStringLiteral("")
                        : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The kinds that write to the controller, as an SQL list.
QString WriteKindsSql() {
    QStringList kinds;
    for (std::string_view k : kWriteKinds) kinds << QStringLiteral("'%1'").arg(Q(k));
    return kinds.join(QLatin1Char(','));
}

// The kinds a visit wrote, each once, in one order whatever order they came in: "clock, page".
QString WritesText(QStringList kinds) {
    kinds.removeAll(QString());
    kinds.sort();
    kinds.removeDuplicates();
    return kinds.isEmpty() ? QStringLiteral("") : kinds.join(QStringLiteral(", "));
}

bool Failed(const QSqlQuery& q, QString& error) {
    error = q.lastError().text();
    return false;
}

}  // namespace

bool SummariseEvent(const QSqlDatabase& db, const StoredEvent& e, QString& error) {
    QSqlQuery q(db);
    const QString writes = WritesController(e.kind) ? Q(e.kind) : QStringLiteral("");
    const qlonglong changes = static_cast<qlonglong>(e.changes.size());
    if (e.visit == e.id) {
        q.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO visits (visit, started, last_event, vehicle, serial, "
            "software, technician, host_user, events, changes, writes) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"));
        for (const QVariant& v :
             {QVariant(qlonglong(e.id)), QVariant(Q(e.time)), QVariant(Q(e.time)),
              QVariant(Q(e.controller.vehicleId)), QVariant(Q(e.controller.serialNumber)),
              QVariant(Q(e.controller.software)), QVariant(Q(e.technician)),
              QVariant(Q(e.hostUser)), QVariant(changes), QVariant(writes)})
            q.addBindValue(v);
        return q.exec() || Failed(q, error);
    }

    q.prepare(QStringLiteral("SELECT writes FROM visits WHERE visit = ?"));
    q.addBindValue(qlonglong(e.visit));
    if (!q.exec()) return Failed(q, error);
    // A visit without its row (the record was changed by hand) is summed up again in full.
    if (!q.next()) return SummariseVisits(db, e.visit, error);
    const QString before = q.value(0).toString();
    q.finish();
    // The times are compared, not assumed in order: the laptop's clock may have been put back.
    q.prepare(QStringLiteral(
        "UPDATE visits SET started = min(started, ?), last_event = max(last_event, ?), "
        "technician = CASE WHEN ? <> '' THEN ? ELSE technician END, events = events + 1, "
        "changes = changes + ?, writes = ? WHERE visit = ?"));
    for (const QVariant& v : {QVariant(Q(e.time)), QVariant(Q(e.time)), QVariant(Q(e.technician)),
                              QVariant(Q(e.technician)), QVariant(changes),
                              QVariant(WritesText(before.split(QStringLiteral(", ")) << writes)),
                              QVariant(qlonglong(e.visit))})
        q.addBindValue(v);
    return q.exec() || Failed(q, error);
}

bool SummariseVisits(const QSqlDatabase& db, std::optional<std::int64_t> visit, QString& error) {
    // A visit's controller and host user are its first event's; its technician the latest one
    // named in it.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
                  "SELECT e.visit, min(e.time), max(e.time), f.vehicle, f.serial, f.software, "
                  "coalesce((SELECT t.technician FROM events t WHERE t.visit = e.visit AND "
                  "t.technician <> '' ORDER BY t.id DESC LIMIT 1), ''), f.host_user, count(*), "
                  "(SELECT count(*) FROM changes c JOIN events x ON c.event = x.id "
                  "WHERE x.visit = e.visit), group_concat(DISTINCT CASE WHEN e.kind IN (%1) "
                  "THEN e.kind END) FROM events e JOIN events f ON f.id = e.visit %2"
                  "GROUP BY e.visit")
                  .arg(WriteKindsSql(), visit ? QStringLiteral("WHERE e.visit = ? ") : QString()));
    if (visit) q.addBindValue(qlonglong(*visit));
    if (!q.exec()) return Failed(q, error);
    QSqlQuery put(db);
    put.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO visits (visit, started, last_event, vehicle, serial, software, "
        "technician, host_user, events, changes, writes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    while (q.next()) {
        for (int column = 0; column < 10; ++column) put.addBindValue(q.value(column));
        // SQLite joins them with bare commas, in no order of its own.
        put.addBindValue(WritesText(q.value(10).toString().split(QLatin1Char(','))));
        if (!put.exec()) return Failed(put, error);
    }
    return !q.lastError().isValid() || Failed(q, error);
}

}  // namespace tvx::records
