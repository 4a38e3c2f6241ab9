/*
 * Draws a weighted random index by walking the running total of the weights, which need not add up
 * to 1.
 */
#include "utils/Random.h"

#include "engine/base/Random.h"

#include <stdexcept>

namespace Ostrel::Utils {

int Random::GetRandomByChances(std::span<const float> chances) {
    float sum = 0;
    for (const float chance : chances) {
        if (chance < 0) {
            throw std::invalid_argument("Chances must not be negative.");
        }
        sum += chance;
    }
    // An empty list also ends here, as its sum stays 0.
    if (sum <= 0) {
        throw std::invalid_argument("Sum of chances must not be zero.");
    }
    const float draw = engine::Random::Shared().Range(0.0f, sum);
    float total = 0;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        total += chances[i];
        // Weights 1 and 3 give totals 1 and 4, so a draw of 2.5 picks index 1.
        if (total >= draw) {
            return static_cast<int>(i);
        }
    }
    throw std::out_of_range("the random draw lies beyond the sum of the chances");
}

} // namespace Ostrel::Utils
