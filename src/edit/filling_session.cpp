/*
 * Runs one compartment's calibration by fillings against its file. Open starts a new record or
 * resumes a saved one. Reading feeds timed levels to the settling detector, whose state Take
 * checks before adding a point. Take, UndoLast and EditVolume each save the whole record at once
 * and undo their change in memory if the save fails, so the points in memory match the file. Pause
 * stops Take, Resume also clears the detector, and Result turns the points into table rows.
 */
#include "edit/filling_session.h"

#include <system_error>

#include "data/value_codec.h"
#include "file/file_name.h"

namespace tvx {

namespace {

std::string Litres(double v) { return FormatFixed(v, 1) + " L"; }
std::string Millimetres(double v) { return FormatFixed(v, 1) + " mm"; }

}  // namespace

// detector_ is built from record_.settling, which works only because record_ is declared before
// detector_: members are initialised in declaration order.
FillingSession::FillingSession(std::filesystem::path path, FillingRecord record)
    : path_(std::move(path)), record_(std::move(record)), detector_(record_.settling) {}

FillingSession::Opened FillingSession::Open(const std::filesystem::path& path,
                                            const FillingSubject& subject,
                                            const SettlingSettings& settling) {
    Opened opened;
    std::error_code ec;
    // With no file, or when existence cannot be checked, the session starts empty with the
    // settings given; nothing is written until the first point is taken.
    if (!std::filesystem::exists(path, ec)) {
        opened.session.emplace(FillingSession(path, FillingRecord{subject, settling, {}}));
        return opened;
    }
    ReadFillingRecord read = LoadFillingRecord(path);
    // An unreadable file yields no session, only the error, and the file stays as it was.
    if (!read.ok) {
        opened.error = read.error;
        return opened;
    }
    if (!(read.record.subject == subject)) {
        opened.error = Utf8FromPath(path) + " holds the points of another vehicle or compartment";
        return opened;
    }
    // The settings the points were taken with stay those of the calibration.
    opened.resumed = !read.record.points.empty();
    opened.session.emplace(FillingSession(path, std::move(read.record)));
    return opened;
}

// Readings are taken even while paused; Resume throws them away.
void FillingSession::Reading(std::int64_t atMs, double levelMm) { detector_.Add(atMs, levelMm); }

void FillingSession::Resume() {
    paused_ = false;
    // After a pause, a point can only settle on readings that came after it.
    detector_.Clear();
}

FillingSession::Outcome FillingSession::Save() {
    const SaveOutcome saved = SaveFillingRecord(path_, record_);
    return Outcome{saved.ok, saved.error};
}

// The checks run in this order: paused, a fresh reading, settled, then a rise in both total and
// level. Example: the last point is 100 L at 250.0 mm with a 2 mm tolerance; 120 L at 251.5 mm is
// refused because it is not above 252.0, while 253.0 mm is taken. The !(a > b) form also refuses a
// NaN total.
FillingSession::Outcome FillingSession::Take(double totalLitres, std::int64_t nowMs) {
    if (paused_) return {false, "the calibration is paused"};
    const SettlingState s = detector_.At(nowMs);
    if (!s.fresh) return {false, "no recent level reading: is the controller connected?"};
    if (!s.settled) {
        return {false, "the level has not settled yet (spread " + Millimetres(s.spreadMm) + ")"};
    }
    if (!record_.points.empty()) {
        const FillingPoint& last = record_.points.back();
        if (!(totalLitres > last.litres)) {
            return {false, "the total " + Litres(totalLitres) + " is not above the last point's " +
                               Litres(last.litres)};
        }
        // A rise within the readings' own spread may be no rise at all: liquid not yet let in.
        if (!(s.levelMm > last.levelMm + record_.settling.toleranceMm)) {
            return {false, "the level " + Millimetres(s.levelMm) +
                               " has not risen clearly above the last point's " +
                               Millimetres(last.levelMm) + ": let more in first"};
        }
    } else if (totalLitres < 0) {
        return {false, "the total cannot be below 0 L"};
    }
    // The level stored is the detector's settled level, not the latest reading.
    record_.points.push_back(FillingPoint{totalLitres, s.levelMm});
    Outcome saved = Save();
    if (!saved.ok) {
        // A point that is not on the disk is not taken: the technician takes it again.
        record_.points.pop_back();
        saved.why = "the point was not saved: " + saved.why;
    }
    return saved;
}

FillingSession::Outcome FillingSession::UndoLast() {
    if (record_.points.empty()) return {false, "there is no point to undo"};
    // Copied before the pop so a failed save can put it back.
    const FillingPoint last = record_.points.back();
    record_.points.pop_back();
    Outcome saved = Save();
    if (!saved.ok) record_.points.push_back(last);
    return saved;
}

FillingSession::Outcome FillingSession::EditVolume(std::size_t index, double totalLitres) {
    auto& points = record_.points;
    if (index >= points.size()) return {false, "there is no such point"};
    // The new total must lie strictly between the neighbours' totals. With totals 50, 100 and 150,
    // index 1 accepts 100.5 or 149.9 but not 50 or 150. The level is left as it is.
    if ((index > 0 && !(totalLitres > points[index - 1].litres)) ||
        (index + 1 < points.size() && !(totalLitres < points[index + 1].litres)) ||
        totalLitres < 0) {
        return {false, "the total " + Litres(totalLitres) +
                           " must lie between the totals of the points before and after"};
    }
    const double before = points[index].litres;
    points[index].litres = totalLitres;
    Outcome saved = Save();
    if (!saved.ok) points[index].litres = before;
    return saved;
}

FillingSession::Outcome FillingSession::Discard() {
    std::error_code ec;
    // Removing a file that does not exist reports no error, so Discard still succeeds; the points
    // are cleared only once the removal has not failed.
    std::filesystem::remove(path_, ec);
    if (ec) return {false, "cannot remove " + Utf8FromPath(path_) + ": " + ec.message()};
    record_.points.clear();
    return {true, {}};
}

FillingSession::Table FillingSession::Result(std::size_t maxRows) const {
    Table table;
    table.thinned = ThinCurve(record_.points, maxRows);
    std::vector<CurvePoint> curve;
    for (std::size_t i : table.thinned.kept) {
        const FillingPoint& p = record_.points[i];
        // The table holds one decimal: rounded here, so the check sees what will be written.
        const std::string level = FormatFixed(p.levelMm, 1);
        const std::string volume = FormatFixed(p.litres, 1);
        table.rows.push_back({level, volume});
        // Rows are numbered from 1 in table order. The values are parsed back from the rounded
        // texts, and 0 is used if parsing fails.
        curve.push_back(CurvePoint{static_cast<int>(table.rows.size()),
                                   ParseReal(level).value_or(0), ParseReal(volume).value_or(0)});
    }
    table.faults = CheckCurve(CurveKind::kLevelVolume, curve);
    return table;
}

}  // namespace tvx
