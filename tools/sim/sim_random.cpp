/*
 * Turns a fixed-seed Mersenne Twister into reproducible unit fractions, inclusive integer ranges
 * and yes/no draws with a given probability.
 */
#include "sim/sim_random.h"

namespace tvx::sim {

// The top 24 bits over 2^24, so the result is at most 1 - 2^-24 and never 1.
double SimRandom::Unit() { return static_cast<double>(engine_() >> 8) / 16777216.0; }

int SimRandom::Between(int lo, int hi) {
    if (hi <= lo) return lo;
    const auto span = static_cast<std::uint32_t>(hi - lo) + 1u;
    return lo + static_cast<int>(engine_() % span);
}

bool SimRandom::Share(double share) {
    if (share <= 0.0) return false;
    // A share of 1 is always true, since Unit stays below 1.
    return Unit() < share;
}

}  // namespace tvx::sim
