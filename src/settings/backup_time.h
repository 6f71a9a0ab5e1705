#pragma once

#include <QDateTime>

#include "file/as_found_store.h"

namespace tvx {

// The local date and time an as-found copy is named by.
BackupTime BackupTimeOf(const QDateTime& time);

}  // namespace tvx
