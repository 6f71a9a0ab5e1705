#include "edit/settling_detector.h"

#include <algorithm>

namespace tvx {

void SettlingDetector::Add(std::int64_t atMs, double levelMm) {
    // A reading out of time order (a clock that jumped back) starts the watch afresh.
    if (!readings_.empty() && atMs < readings_.back().atMs) readings_.clear();
    readings_.push_back(Reading{atMs, levelMm});
    // Only the last settling time, and the reading just before it, decide anything.
    while (readings_.size() > 2 && readings_[1].atMs <= atMs - settings_.settleMs) {
        readings_.pop_front();
    }
}

SettlingState SettlingDetector::At(std::int64_t nowMs) const {
    SettlingState s;
    if (readings_.empty()) return s;
    s.fresh = nowMs - readings_.back().atMs <= settings_.freshMs;
    // Walk back from the newest reading while all of them stay within the tolerance.
    double lo = readings_.back().levelMm, hi = lo, sum = 0;
    std::int64_t since = readings_.back().atMs;
    for (auto it = readings_.rbegin(); it != readings_.rend(); ++it) {
        const double nlo = std::min(lo, it->levelMm), nhi = std::max(hi, it->levelMm);
        if (nhi - nlo > settings_.toleranceMm) break;
        lo = nlo;
        hi = nhi;
        sum += it->levelMm;
        since = it->atMs;
        ++s.readings;
    }
    s.stableMs = nowMs - since;
    s.levelMm = sum / s.readings;
    double wlo = readings_.back().levelMm, whi = wlo;
    for (const Reading& r : readings_) {
        if (r.atMs < nowMs - settings_.settleMs) continue;
        wlo = std::min(wlo, r.levelMm);
        whi = std::max(whi, r.levelMm);
    }
    s.spreadMm = whi - wlo;
    s.settled = s.fresh && s.stableMs >= settings_.settleMs && s.readings >= settings_.minReadings;
    return s;
}

}  // namespace tvx
