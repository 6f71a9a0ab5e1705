/*
 * Converts a moment to local time and splits it into BackupTime's date and clock fields.
 */
#include "settings/backup_time.h"

namespace tvx {

BackupTime BackupTimeOf(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

}  // namespace tvx
