#pragma once

#include <cstddef>
#include <vector>

#include "edit/filling_points_file.h"

namespace tvx {

struct ThinnedCurve {
    std::vector<std::size_t> kept;  // indices into the points, rising
    // The largest difference, over the points left out, between a point's volume and the
    // volume the kept points give at its level by straight lines (as the controller reads its
    // table).
    double maxDeviationLitres = 0;
};

// Keeps at most `maxPoints` of the points (taken in rising level; at least the first and the
// last; more only when levels that do not rise force them, see below), so that the table
// through them stays as close as it can to the curve through all. A level that does not rise
// above the one before is never passed over, so the curve check still finds it.
// The error that matters is the controller's: the volume it interpolates between two rows at a
// left-out point's level, less that point's volume. For a tolerance, the rows are chosen from the
// bottom up, each reaching as far as it can while every point it passes over stays within the
// tolerance; the smallest tolerance that needs no more than `maxPoints` rows is found by
// halving. Rows so gather where the curve bends most and thin out where it is nearly straight.
ThinnedCurve ThinCurve(const std::vector<FillingPoint>& points, std::size_t maxPoints);

}  // namespace tvx
