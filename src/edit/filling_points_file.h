#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "edit/settling_detector.h"
#include "file/file_save.h"

namespace tvx {

// One point of a calibration by fillings: the metered total let into the compartment so far and
// the level the sensor reported once the surface had settled.
struct FillingPoint {
    double litres = 0;
    double levelMm = 0;

    bool operator==(const FillingPoint&) const = default;
};

// Which compartment of which vehicle the points belong to: a calibration left unfinished is
// offered again only for the same one.
struct FillingSubject {
    std::string vehicleId;  // the vehicle identifier, blanks at the ends removed (8-bit text)
    std::uint8_t compartment = '1';

    bool operator==(const FillingSubject&) const = default;
};

// What is saved after every point, so that neither a lost link, a closed program nor a crash
// loses a point already taken.
struct FillingRecord {
    FillingSubject subject;
    SettlingSettings settling;
    std::vector<FillingPoint> points;
};

// The record as text: a first line naming the format, then one "key TAB value" line each for
// the vehicle, compartment and settling settings, and one "point TAB litres TAB level" line per
// point, in the order taken. Numbers are written with a point, whatever the region, and exactly
// enough digits to read back the same value.
std::string FillingRecordText(const FillingRecord& record);

struct ReadFillingRecord {
    bool ok = false;
    FillingRecord record;
    std::string error;  // names the line when not ok
};
// Reads the text back; a line it does not understand refuses the whole file rather than drop a
// point without a word.
ReadFillingRecord ParseFillingRecord(std::string_view text);

// Where the points of a compartment are kept in `folder`: one file per vehicle and compartment.
std::filesystem::path FillingFilePath(const std::filesystem::path& folder,
                                      const FillingSubject& subject);

// The calibrations of the vehicle left unfinished in `folder`: the records with at least one
// point, by compartment. A file that cannot be read is left out here; opening its compartment
// tells why.
std::vector<FillingRecord> UnfinishedFillings(const std::filesystem::path& folder,
                                              const std::string& vehicleId);

// Writes the record completely or not at all (a temporary file renamed into place).
SaveOutcome SaveFillingRecord(const std::filesystem::path& path, const FillingRecord& record);
// Reads a saved record; not ok, with why, when there is none or it cannot be read.
ReadFillingRecord LoadFillingRecord(const std::filesystem::path& path);

}  // namespace tvx
