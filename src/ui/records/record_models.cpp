/*
 * Turns the records' visits and events into two flat Qt table models that views read through data
 * and headerData. Each setter replaces its whole vector between beginResetModel and endResetModel,
 * so views drop their rows and read them again; the event model also builds a row index that
 * spreads each event's changes over rows. Cell texts are made on request, and record times go
 * through LocalTimeText.
 */
#include "ui/records/record_models.h"

#include <QDateTime>

namespace tvx::ui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Falls back to the stored text unchanged when it does not parse as an ISO date with milliseconds,
// so an empty or malformed time still shows what the record holds.
QString LocalTimeText(const std::string& utc) {
    const QDateTime time = QDateTime::fromString(Q(utc), Qt::ISODateWithMs);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : Q(utc);
}

void VisitTableModel::SetVisits(std::vector<records::Visit> visits) {
    beginResetModel();
    visits_ = std::move(visits);
    endResetModel();
}

const records::Visit* VisitTableModel::VisitAt(int row) const {
    // Out-of-range rows, negative ones included, give null rather than failing; data and the
    // dialog's selection both rely on that.
    if (row < 0 || row >= static_cast<int>(visits_.size())) return nullptr;
    return &visits_[static_cast<std::size_t>(row)];
}

int VisitTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(visits_.size());
}

int VisitTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString VisitTableModel::ChangedText(const records::Visit& v) {
    // With no writes the text is the same whatever changes holds; otherwise a single change reads
    // "1 value: " followed by the writes text.
    if (v.writes.empty()) return QStringLiteral("nothing written");
    const QString values =
        v.changes == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(v.changes);
    return QStringLiteral("%1: %2").arg(values, Q(v.writes));
}

QVariant VisitTableModel::data(const QModelIndex& index, int role) const {
    const records::Visit* v = VisitAt(index.row());
    if (v == nullptr || role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kVisit:
            return QString::number(v->id);
        case kVehicle:
            return Q(v->controller.vehicleId);
        case kSerial:
            return Q(v->controller.serialNumber);
        case kDate:
            return LocalTimeText(v->started);
        case kTechnician:
            return Q(v->technician);
        case kChanged:
            return ChangedText(*v);
        default:
            return {};
    }
}

QVariant VisitTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Visit", "Vehicle",    "Sensor serial",
                                                "Date",  "Technician", "What changed"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(names[section]) : QVariant();
}

void EventTableModel::SetEvents(std::vector<records::StoredEvent> events) {
    beginResetModel();
    events_ = std::move(events);
    rows_.clear();
    for (std::size_t e = 0; e < events_.size(); ++e) {
        // For example, an event with two changes and then one with none give the rows {0, 0}, {0,
        // 1} and {1, -1}.
        if (events_[e].changes.empty()) rows_.push_back({e, -1});
        for (int c = 0; c < static_cast<int>(events_[e].changes.size()); ++c)
            rows_.push_back({e, c});
    }
    endResetModel();
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    // The row is checked against rowCount because rows_, not events_, sets the row range here.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const records::StoredEvent& e = events_[row.event];
    // c stays null on the single row of an event without changes, whose value, before and after
    // cells are then empty.
    const records::Change* c =
        row.change < 0 ? nullptr : &e.changes[static_cast<std::size_t>(row.change)];
    // A table row's cells are kept joined by TABs; shown apart as the comparison shows them.
    auto cells = [](const std::string& text) {
        // For example, "a\tb" is shown as "a  |  b".
        return Q(text).replace(QLatin1Char('\t'), QStringLiteral("  |  "));
    };
    switch (index.column()) {
        case kTime:
            return LocalTimeText(e.time);
        case kEvent:
            return Q(e.kind);
        case kSubject:
            return Q(e.subject);
        case kElement:
            return c ? Q(c->element) : QString();
        case kBefore:
            return c ? cells(c->before) : QString();
        case kAfter:
            return c ? cells(c->after) : QString();
        case kOutcome:
            // A change's own outcome is shown; an event-only row shows the event's outcome.
            return Q(std::string(records::OutcomeText(c ? c->outcome : e.outcome)));
        default:
            return {};
    }
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Time",   "Event", "Subject", "Value",
                                                "Before", "After", "Outcome"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(names[section]) : QVariant();
}

}  // namespace tvx::ui
