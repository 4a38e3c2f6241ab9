#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/SettableClock.h"

#include <benchmark/benchmark.h>
#include <exception>
#include <memory>
#include <string>

namespace zoo {
class GameData;
}

namespace bench {

// The moment the mid-game fixture was saved at: its animals are alive and its refill still ahead.
engine::DateTime FixtureMoment();

// The mid-game fixture (17 boxes, 3 food, onboarding over, animals in three enclosures, one of them
// dead and reported) loaded as the game loads it, at the current clock.
std::unique_ptr<zoo::GameData> MidGame();

// Resident memory of this process now and at its peak, in MB, as counters of the benchmark; every
// benchmark reports both so that the tables line up.
void ReportMemory(benchmark::State& state);

// Runs a benchmark's body; a failure (a missing fixture, a scene that no longer plays the opening)
// ends that benchmark with its message, and the others still run.
template <class Body> void Guarded(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const std::exception& failure) {
        static std::string message;
        message = failure.what();
        state.SkipWithError(message.c_str());
    }
}

} // namespace bench
