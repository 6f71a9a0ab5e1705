#pragma once

#include <cstdint>
#include <random>

namespace tvx::sim {

// The simulator's one source of chance. Built on the engine whose sequence the language fixes, and
// drawing numbers from it by hand rather than through the library's distributions (whose
// sequences differ between implementations), so a seed gives the same run everywhere.
class SimRandom {
  public:
    explicit SimRandom(std::uint32_t seed) : engine_(seed) {}

    std::uint32_t Next() { return engine_(); }
    // A number in [0, 1).
    double Unit();
    // A whole number from lo to hi, both included.
    int Between(int lo, int hi);
    // True with probability `share` (0 never, 1 always).
    bool Share(double share);

  private:
    std::mt19937 engine_;
};

}  // namespace tvx::sim
