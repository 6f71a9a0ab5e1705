#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sim/filling_model.h"
#include "sim/sim_memory.h"

namespace tvx::sim {

// The values that move while the controller runs: levels that fill and empty slowly, temperatures
// that drift, wait flags and wetleg and gantry states that change now and then, and the clock.
// Each is a function of the wire time, so the same seed and the same request times give the same
// readings.
class LiveReadings {
  public:
    LiveReadings(std::uint32_t seed, std::int64_t clockEpochSeconds);

    // A compartment with a sensor: its height (mm) and the volume (L) at that height.
    void AddCompartment(std::uint8_t compartment, double heightMm, double capacityLitres,
                        double phase, double baseTemperatureC);

    // The compartment's level follows the filling model instead of its slow fill-and-empty cycle;
    // its temperatures and everything else move as before. The model must outlive this object.
    void UseFilling(std::uint8_t compartment, const FillingModel* model);

    // Whether the block holds moving values.
    static bool IsLive(int block);
    // Brings the block's moving values in memory up to `nowMs`.
    void Refresh(SimMemory& memory, int block, std::uint8_t compartment, double nowMs) const;

    // The controller's clock, in seconds since 1970, at wire time `nowMs`.
    std::int64_t ClockSeconds(double nowMs) const;
    // Sets the clock from a block 2 record (DDMMYY, format, HHMMSS); false when the texts are
    // not a date and a time, and the clock runs on unchanged.
    bool SetClock(const std::vector<std::uint8_t>& record, double nowMs);

  private:
    struct Motion {
        double heightMm;
        double capacityLitres;
        double phase;
        double baseTemperatureC;
    };
    // A number in [0, 1) fixed by the seed, a time slot and a channel.
    double Chance(std::int64_t slot, int channel) const;
    double FillShare(const Motion& m, double nowMs) const;
    double Temperature(const Motion& m, double nowMs) const;
    double Volume(const SimMemory& memory, std::uint8_t compartment, const Motion& m,
                  double levelMm) const;
    void RefreshClock(SimMemory& memory, double nowMs) const;

    std::uint32_t seed_;
    std::int64_t clockEpochSeconds_;
    std::int64_t clockOffsetSeconds_ = 0;
    std::map<std::uint8_t, Motion> motion_;
    std::uint8_t fillingCompartment_ = 0;
    const FillingModel* filling_ = nullptr;
};

// Days since 1970-01-01 of a date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace tvx::sim
