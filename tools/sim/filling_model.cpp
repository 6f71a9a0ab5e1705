#include "sim/filling_model.h"

#include <algorithm>
#include <cmath>

namespace tvx::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCubicMmPerLitre = 1e6;

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

double ShapeVolumeLitres(const FillingShape& s, double levelMm) {
    const double r = s.diameterMm / 2.0;
    if (r <= 0) return 0;
    const double y = std::clamp(levelMm, 0.0, s.diameterMm);
    // The wetted part of the circular cross-section, along the cylinder.
    const double segment =
        r * r * std::acos((r - y) / r) - (r - y) * std::sqrt(2.0 * r * y - y * y);
    // The two ends together make one ellipsoid with semi-axes r, r and the head depth: a
    // sphere's cap volume scaled along the tank's axis.
    const double ends = s.headDepthMm / r * kPi * y * y * (3.0 * r - y) / 3.0;
    return (segment * s.lengthMm + ends) / kCubicMmPerLitre;
}

double ShapeCapacityLitres(const FillingShape& s) { return ShapeVolumeLitres(s, s.diameterMm); }

double ShapeLevelMm(const FillingShape& s, double litres) {
    if (litres <= 0) return 0;
    if (litres >= ShapeCapacityLitres(s)) return s.diameterMm;
    // The volume rises strictly with the level: halve the interval to well below a micrometre.
    double lo = 0, hi = s.diameterMm;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        (ShapeVolumeLitres(s, mid) < litres ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

FillingModel::FillingModel(const FillingShape& shape, const FillingBehaviour& behaviour,
                           std::uint32_t seed)
    : shape_(shape), behaviour_(behaviour), seed_(seed) {}

void FillingModel::Add(double litres, double atMs) {
    const double at = steps_.empty() ? atMs : std::max(atMs, steps_.back().atMs);
    const double before = totalLitres_;
    totalLitres_ = std::clamp(totalLitres_ + litres, 0.0, ShapeCapacityLitres(shape_));
    if (totalLitres_ == before) return;
    steps_.push_back(Step{at, ShapeLevelMm(shape_, before), ShapeLevelMm(shape_, totalLitres_)});
}

void FillingModel::Empty(double atMs) { Add(-totalLitres_, atMs); }

double FillingModel::SurfaceMm(double nowMs) const {
    // Each step's rise is a first-order approach, and the steps add up; the slosh of a step
    // grows with its size and dies out with the same time constant.
    double level = 0;
    for (const Step& s : steps_) {
        if (s.atMs > nowMs) break;
        const double rise = s.toMm - s.fromMm;
        const double fade = std::exp(-(nowMs - s.atMs) / behaviour_.settleTauMs);
        const double wave = behaviour_.sloshMm * std::min(1.0, std::abs(rise) / 50.0) * fade *
                            std::sin(2.0 * kPi * (nowMs - s.atMs) / behaviour_.sloshPeriodMs);
        level += rise * (1.0 - fade) + wave;
    }
    return level;
}

double FillingModel::ReadingMm(double nowMs) const {
    const auto slot = static_cast<std::int64_t>(std::floor(nowMs)) /
                      std::max<std::int64_t>(1, behaviour_.noiseSlotMs);
    const std::uint64_t h = Mix(Mix(seed_ ^ 0xF111u) ^ static_cast<std::uint64_t>(slot));
    const double unit = static_cast<double>(h >> 11) / 9007199254740992.0;  // [0, 1)
    return std::max(0.0, SurfaceMm(nowMs) + behaviour_.noiseMm * (2.0 * unit - 1.0));
}

}  // namespace tvx::sim
