#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/record_types.h"

namespace tvx::records {

// Seals and appends one event, with its changes and its visit's summary row, in one transaction
// of its own unless `inTransaction` (the caller's is open); the visit is the event's own id when
// none is given (the event opens a visit). `error` is the database's reason.
Written InsertEvent(const QSqlDatabase& db, std::optional<std::int64_t> visit, const QString& time,
                    const ControllerIdentity& controller, const std::string& technician,
                    const std::string& hostUser, const EventRecord& event,
                    bool inTransaction = false);

// Streams the events that `condition` (over the events table as "e", with the values bound in
// order) selects, in id order, each with its changes. False, with `error`, when they cannot be
// read.
bool ReadEvents(const QSqlDatabase& db, const QString& condition, const QVariantList& values,
                const std::function<void(const StoredEvent&)>& take, QString& error);

// A meta entry as a number; 0 when missing or not a number.
std::int64_t MetaNumber(const QSqlDatabase& db, const QString& key);

}  // namespace tvx::records
