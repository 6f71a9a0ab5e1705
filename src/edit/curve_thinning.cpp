#include "edit/curve_thinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvx {

namespace {

double Deviation(const std::vector<FillingPoint>& p, std::size_t first, std::size_t last,
                 std::size_t i) {
    const double dx = p[last].levelMm - p[first].levelMm;
    const double share = dx > 0 ? (p[i].levelMm - p[first].levelMm) / dx : 0.0;
    const double chord = p[first].litres + share * (p[last].litres - p[first].litres);
    return std::abs(p[i].litres - chord);
}

// The rows for a tolerance: from each kept point, the furthest point whose straight line passes
// every point in between within `tolerance`. The slopes from the kept point that pass a point
// form an interval; a line can reach the next point when its slope lies in all of them so far.
std::vector<std::size_t> RowsWithin(const std::vector<FillingPoint>& p, double tolerance) {
    const std::size_t n = p.size();
    std::vector<std::size_t> kept{0};
    std::size_t first = 0;
    while (first + 1 < n) {
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        std::size_t last = first + 1;
        for (std::size_t next = first + 1; next < n; ++next) {
            // A level that does not rise is a fault the curve check must see: both points
            // around it stay rows.
            if (next > first + 1 && !(p[next].levelMm > p[next - 1].levelMm)) break;
            const double dx = p[next].levelMm - p[first].levelMm;
            if (!(dx > 0)) {
                last = next;
                break;
            }
            const double slope = (p[next].litres - p[first].litres) / dx;
            if (slope < low || slope > high) break;
            last = next;
            low = std::max(low, (p[next].litres - tolerance - p[first].litres) / dx);
            high = std::min(high, (p[next].litres + tolerance - p[first].litres) / dx);
        }
        kept.push_back(last);
        first = last;
    }
    return kept;
}

}  // namespace

ThinnedCurve ThinCurve(const std::vector<FillingPoint>& points, std::size_t maxPoints) {
    ThinnedCurve thinned;
    const std::size_t n = points.size();
    if (n <= std::max<std::size_t>(maxPoints, 2)) {
        for (std::size_t i = 0; i < n; ++i) thinned.kept.push_back(i);
        return thinned;
    }
    double lo = 0, hi = 0;
    for (const FillingPoint& p : points) hi = std::max(hi, std::abs(p.litres - points[0].litres));
    hi = 2.0 * hi + 1.0;  // every line from the first point passes within this
    thinned.kept = RowsWithin(points, hi);
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        std::vector<std::size_t> rows = RowsWithin(points, mid);
        if (rows.size() <= maxPoints) {
            hi = mid;
            thinned.kept = std::move(rows);
        } else {
            lo = mid;
        }
    }
    for (std::size_t k = 1; k < thinned.kept.size(); ++k) {
        for (std::size_t i = thinned.kept[k - 1] + 1; i < thinned.kept[k]; ++i) {
            thinned.maxDeviationLitres =
                std::max(thinned.maxDeviationLitres,
                         Deviation(points, thinned.kept[k - 1], thinned.kept[k], i));
        }
    }
    return thinned;
}

}  // namespace tvx
