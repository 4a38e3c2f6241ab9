#include "support/SoakBot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

// ZOO_SOAK_DAYS and ZOO_SOAK_SEED turn the short run into the long one (scripts/soak) or replay a
// reported seed; ZOO_SOAK_TRACE prints every action.
double FromEnvironment(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != std::string(text).size() || value < 0) {
        throw std::invalid_argument(std::string(name) + " is not a non-negative number: " + text);
    }
    return value;
}

} // namespace

TEST(Soak, PlaysForDaysWithoutBreakingWhatTheGamePromises) {
    zoo::test::SoakOptions options;
    options.Seed = static_cast<std::uint64_t>(FromEnvironment("ZOO_SOAK_SEED", 1));
    options.Days = FromEnvironment("ZOO_SOAK_DAYS", 3);
    if (std::getenv("ZOO_SOAK_TRACE")) {
        options.Trace = &std::cout;
    }

    zoo::test::SoakBot bot(options);
    const zoo::test::SoakResult result = bot.Run();
    std::cout << "soak seed " << options.Seed << "\n" << zoo::test::Describe(result.Counts) << std::endl;

    if (result.Violation) {
        FAIL() << *result.Violation;
    }
    // A bot that stopped reaching the game (a renamed control, a target that never shows) would pass
    // every check while proving nothing.
    EXPECT_GT(result.Counts.BoxesOpened, 0);
    EXPECT_GT(result.Counts.AnimalsHeld, 0);
}
