#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <optional>

#include "records/record_types.h"

namespace tvx::records {

// The visits table holds one row per visit with what the list of visits shows, so that a long
// record is listed without going over its events. It is derived from the events and changes:
// never sealed, never pushed, and made again from them when the record is brought up to date.

// Takes an event just inserted into its visit's row, inside the caller's transaction, so that the
// row and the event are written or lost together. False, with the database's reason, on failure.
bool SummariseEvent(const QSqlDatabase& db, const StoredEvent& event, QString& error);

// Makes the row of one visit, or of every visit, again from its events, replacing what was there.
bool SummariseVisits(const QSqlDatabase& db, std::optional<std::int64_t> visit, QString& error);

}  // namespace tvx::records
