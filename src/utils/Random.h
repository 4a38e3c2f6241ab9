#pragma once

#include <span>

namespace Ostrel::Utils {

class Random {
public:
    // Picks an index with probability proportional to its weight. Throws std::invalid_argument for a
    // negative weight or a sum of zero, std::out_of_range if rounding leaves no index.
    static int GetRandomByChances(std::span<const float> chances);
};

} // namespace Ostrel::Utils
