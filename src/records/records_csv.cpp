/*
 * Turns stored events into CSV text and writes the whole record as one file. Line joins fields
 * through Field and ends them with CR LF. RecordsCsvLines repeats an event's own columns on each
 * of its change lines. ExportRecordsCsv gathers every event from the store into one string before
 * saving it.
 */
#include "records/records_csv.h"

#include <initializer_list>

#include "file/file_name.h"
#include "file/file_save.h"

namespace tvx::records {

namespace {

// A field quoted when it holds a separator, a quote or a line end; quotes doubled.
std::string Field(const std::string& text) {
    // Only text holding a comma, a quote, CR or LF is quoted: say "hi" becomes "say ""hi""" once
    // the outer quotes are added.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string Line(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty()) line += ',';
        line += Field(f);
    }
    return line + "\r\n";
}

}  // namespace

std::string RecordsCsvHeader() {
    return Line({"visit", "event", "time", "kind", "vehicle", "serial number", "software",
                 "technician", "host user", "subject", "outcome", "element", "old", "new",
                 "value outcome", "file sha-256", "hash"});
}

std::string RecordsCsvLines(const StoredEvent& e) {
    auto line = [&](const Change* c) {
        return Line({std::to_string(e.visit), std::to_string(e.id), e.time, e.kind,
                     e.controller.vehicleId, e.controller.serialNumber, e.controller.software,
                     e.technician, e.hostUser, e.subject, std::string(OutcomeText(e.outcome)),
                     c ? c->element : "", c ? c->before : "", c ? c->after : "",
                     c ? std::string(OutcomeText(c->outcome)) : "", e.fileHash, e.hash});
    };
    // An event with no changes still gives one line with its change columns empty; an event with
    // three changes gives three lines.
    if (e.changes.empty()) return line(nullptr);
    std::string lines;
    for (const Change& c : e.changes) lines += line(&c);
    return lines;
}

bool ExportRecordsCsv(const RecordsStore& store, const std::filesystem::path& path,
                      std::string& error) {
    // The export is built fully in memory and saved only after every event was read, so a read
    // failure writes nothing to the path.
    std::string text = RecordsCsvHeader();
    if (!store.ForEachEvent([&](const StoredEvent& e) { text += RecordsCsvLines(e); })) {
        error = "the vehicle record " + Utf8FromPath(store.DatabasePath()) + " cannot be read";
        return false;
    }
    const SaveOutcome saved = SaveFileReplacing(path, text);
    error = saved.error;
    return saved.ok;
}

}  // namespace tvx::records
