#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/curve_check.h"
#include "edit/curve_thinning.h"
#include "edit/filling_points_file.h"
#include "edit/settling_detector.h"
#include "file/table_text.h"

namespace tvx {

// A calibration by fillings of one compartment: the technician lets metered volumes into the
// empty compartment step by step, and after each one a point (total volume, settled level) is
// taken. The level is the sensor's raw level (block 10), the reading the controller looks its
// level to volume table up with; the compartment's offsets in mm and in litres are corrections
// the controller applies around that table, so the points are taken without them and the
// offsets are left as they are.
//
// Every point taken, undone or edited is saved at once, so a lost link, a closed program or a
// crash loses nothing: opening the same vehicle and compartment again goes on from the file.
// The clock is the caller's: every reading comes with its time.
class FillingSession {
  public:
    // Opens the session kept at `path`: the saved points when the file holds this subject's,
    // none when there is no file. Not ok when the file cannot be read or belongs to another
    // subject; then nothing is overwritten.
    struct Opened;
    static Opened Open(const std::filesystem::path& path, const FillingSubject& subject,
                       const SettlingSettings& settling = {});

    const FillingSubject& Subject() const { return record_.subject; }
    const std::filesystem::path& Path() const { return path_; }
    const std::vector<FillingPoint>& Points() const { return record_.points; }
    const SettlingSettings& Settings() const { return record_.settling; }

    // A level reading polled from the controller at `atMs`.
    void Reading(std::int64_t atMs, double levelMm);
    SettlingState Settling(std::int64_t nowMs) const { return detector_.At(nowMs); }

    // Takes a point with the metered total so far, at the settled level. Refused, with why, when
    // paused, when the surface has not settled, or when the total or the level is not above the
    // last point's (the table must rise in both; the level by more than the settling tolerance).
    struct Outcome {
        bool ok = false;
        std::string why;  // one line for the technician when not ok
    };
    Outcome Take(double totalLitres, std::int64_t nowMs);
    Outcome UndoLast();
    // Corrects a point's metered total (a misread meter); it must stay between its neighbours'.
    Outcome EditVolume(std::size_t index, double totalLitres);

    // While paused no point is taken; the readings before the pause are forgotten on resume.
    void Pause() { paused_ = true; }
    void Resume();
    bool Paused() const { return paused_; }

    // Removes the saved points: the calibration is done or abandoned.
    Outcome Discard();

    // The level to volume table the points give: thinned to `maxRows` rows when more points
    // were taken, checked for rising levels and volumes, and as the table's cells (level and
    // volume, one decimal, with the region's decimal separator).
    struct Table {
        TableCells rows;
        ThinnedCurve thinned;
        std::vector<CurveFault> faults;
    };
    Table Result(std::size_t maxRows = 200) const;

  private:
    FillingSession(std::filesystem::path path, FillingRecord record);
    Outcome Save();

    std::filesystem::path path_;
    FillingRecord record_;
    SettlingDetector detector_;
    bool paused_ = false;
};

struct FillingSession::Opened {
    std::optional<FillingSession> session;
    bool resumed = false;  // the file held points of an earlier run
    std::string error;
};

}  // namespace tvx
