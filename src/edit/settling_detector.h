#pragma once

#include <cstdint>
#include <deque>

namespace tvx {

// When a surface counts as settled: its readings stayed within `toleranceMm` of each other for
// `settleMs`. The defaults suit a compartment after a metered fill: the raw level is shown to
// 0.1 mm and a radar sensor's readings of a calm surface spread by a few tenths, so 1 mm lets a
// calm surface through and stops one still moving; a surface sloshing after a fill keeps moving
// by more than that for some seconds, and 5 s is ten of the window's live polls.
struct SettlingSettings {
    double toleranceMm = 1.0;
    std::int64_t settleMs = 5000;
    // A reading older than this does not show where the surface is now (a lost link).
    std::int64_t freshMs = 2000;
    // Fewer readings in the settling time say too little about the surface.
    int minReadings = 4;
};

// What the readings say at a moment.
struct SettlingState {
    bool settled = false;
    double spreadMm = 0;        // highest less lowest reading of the last settling time
    std::int64_t stableMs = 0;  // how long the readings have stayed within the tolerance
    double levelMm = 0;         // the mean of the readings that stayed within it
    int readings = 0;           // how many readings that mean is of
    bool fresh = false;         // the last reading is recent
};

// Watches the level readings of one compartment, each with the time it was taken.
class SettlingDetector {
  public:
    explicit SettlingDetector(const SettlingSettings& settings = {}) : settings_(settings) {}

    const SettlingSettings& Settings() const { return settings_; }
    void Add(std::int64_t atMs, double levelMm);
    // Forgets every reading: what came before a pause says nothing about the surface after it.
    void Clear() { readings_.clear(); }
    SettlingState At(std::int64_t nowMs) const;

  private:
    struct Reading {
        std::int64_t atMs;
        double levelMm;
    };
    SettlingSettings settings_;
    std::deque<Reading> readings_;
};

}  // namespace tvx
