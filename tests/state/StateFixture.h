#pragma once

#include "analytics/Analytics.h"
#include "engine/base/Clock.h"
#include "engine/base/DateTime.h"
#include "engine/base/Random.h"
#include "engine/base/SettableClock.h"
#include "platform/MemoryAnalyticsSink.h"
#include "state/GameData.h"
#include "state/sGameData.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace zoo::testing {

// What every model test needs: a clock that stands still at a known moment, a seeded random source,
// analytics recorded in memory, and a private folder that the game's own saves go to.
class StateFixture : public ::testing::Test {
public:
    static sEnclosureData& Entry(sGameData& snapshot, AnimalKind kind) {
        for (auto& [key, entry] : snapshot.enclosures) {
            if (key == kind) {
                return entry;
            }
        }
        throw std::logic_error("no such enclosure in the snapshot");
    }

    static void Occupy(sGameData& snapshot, AnimalKind kind, std::set<std::int32_t> slots) {
        Entry(snapshot, kind).enclosedAnimals = std::move(slots);
    }

protected:
    static constexpr std::uint64_t Seed = 20261220;

    StateFixture() {
        engine::Clock::SetCurrent(&clock);
        engine::Random::Shared().Seed(Seed);
        Analytics::Initialize();
    }
    ~StateFixture() override { engine::Clock::SetCurrent(nullptr); }

    std::filesystem::path SavePath() const { return folder / "gsf.bin"; }
    bool Saved() const { return std::filesystem::exists(SavePath()); }

    static engine::DateTime Start() {
        return engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    }
    engine::DateTime Now() const { return clock.UtcNow(); }

    // A game restored from a new game's snapshot after the change: the way to reach a given state.
    // A new game changed through its snapshot, saving to SavePath().
    std::unique_ptr<GameData> LoadedGame(const std::function<void(sGameData&)>& change) const {
        const GameData fresh;
        sGameData snapshot(fresh);
        change(snapshot);
        auto game = std::make_unique<GameData>();
        game->Load(snapshot);
        game->SetSavePath(SavePath());
        return game;
    }

    engine::SettableClock clock{Start()};
    platform::MemoryAnalyticsSink analytics;
    test::TempFolder temp{"zoo-state"};
    const std::filesystem::path& folder = temp.path;
};

} // namespace zoo::testing
