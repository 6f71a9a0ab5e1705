#pragma once

#include <filesystem>
#include <string>

#include "records/records_store.h"

namespace tvx::records {

// The whole record as CSV (RFC 4180, UTF-8, CR LF): a header, then one line per value changed,
// and one line for an event that changed none, in event order.
std::string RecordsCsvHeader();
std::string RecordsCsvLines(const StoredEvent& event);

// Writes the export completely or not at all; false with a line for the user.
bool ExportRecordsCsv(const RecordsStore& store, const std::filesystem::path& path,
                      std::string& error);

}  // namespace tvx::records
