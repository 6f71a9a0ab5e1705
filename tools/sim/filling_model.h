#pragma once

#include <cstdint>
#include <vector>

namespace tvx::sim {

// A road tanker's compartment as a horizontal cylinder closed by two dished (half-ellipsoid)
// ends: the cross-section is a circle, so the volume grows slowly near the bottom and the top
// and fastest at mid-height, and a table taken by fillings has to follow that bend.
struct FillingShape {
    double diameterMm = 1600.0;
    double lengthMm = 2000.0;    // the cylindrical part, between the ends
    double headDepthMm = 300.0;  // how far each end bulges out beyond the cylinder

    bool operator==(const FillingShape&) const = default;
};

// The true curve of the shape: litres held up to a level (mm from the bottom), and back.
double ShapeVolumeLitres(const FillingShape& shape, double levelMm);
double ShapeLevelMm(const FillingShape& shape, double litres);
double ShapeCapacityLitres(const FillingShape& shape);

// How the surface behaves after liquid is let in: it rises to its new height with a settling
// time, sloshes a little on the way, and the sensor reads it with some noise.
struct FillingBehaviour {
    double settleTauMs = 2000.0;  // time constant of the approach to the new height
    double sloshMm = 6.0;         // wave height just after a large step; it dies out as it settles
    double sloshPeriodMs = 1500.0;
    double noiseMm = 0.3;            // each reading is off by up to this much either way
    std::int64_t noiseSlotMs = 200;  // the noise changes this often
};

// The compartment being calibrated: the metered volume let in so far and the surface it makes.
// Everything is a function of the simulator's clock and the seed, so the same additions at the
// same times give the same readings.
class FillingModel {
  public:
    FillingModel(const FillingShape& shape, const FillingBehaviour& behaviour, std::uint32_t seed);

    const FillingShape& Shape() const { return shape_; }
    const FillingBehaviour& Behaviour() const { return behaviour_; }

    // Lets in `litres` at `atMs` (less when the compartment would overflow; a negative amount
    // drains, down to empty). Additions are taken in time order: one dated before the last is
    // counted at the last one's time.
    void Add(double litres, double atMs);
    // Drains the compartment at `atMs`.
    void Empty(double atMs);
    // The volume let in so far, as the meter counts it.
    double TotalLitres() const { return totalLitres_; }

    // Where the surface stands at `nowMs`, without the sensor's noise.
    double SurfaceMm(double nowMs) const;
    // What the sensor reports at `nowMs`: the surface plus noise, never below 0.
    double ReadingMm(double nowMs) const;

  private:
    struct Step {
        double atMs;
        double fromMm;
        double toMm;
    };
    FillingShape shape_;
    FillingBehaviour behaviour_;
    std::uint32_t seed_;
    double totalLitres_ = 0;
    std::vector<Step> steps_;
};

}  // namespace tvx::sim
