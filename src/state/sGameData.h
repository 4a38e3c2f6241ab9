#pragma once

#include "engine/base/DateTime.h"
#include "state/AnimalKind.h"
#include "state/sEnclosureData.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zoo {

class GameData;

// The saved form of the game state, the root of the save file; members in the order
// they are written.
struct sGameData {
    sGameData() = default;
    // The snapshot of the live state, for saving: one entry per enclosure, island by island in list
    // order and each island's enclosures in layout order.
    explicit sGameData(const GameData& data);

    bool waitingReward = false;
    engine::DateTime rewardOnTime;
    engine::DateTime fillUpTime;
    std::int32_t remainingBoxes = 0;
    std::int32_t currentIslandId = 0;
    // The dictionary's entries in the order they were added (the stream's order).
    std::vector<std::pair<AnimalKind, sEnclosureData>> enclosures;
    std::int32_t tutorialStep = 0;
    std::int32_t foodCount = 0;
};

} // namespace zoo
