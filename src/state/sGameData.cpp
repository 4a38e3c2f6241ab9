/*
 * Flattens the live game into one record: the plain values are copied first, then the enclosures
 * of each island join a single list.
 */
#include "state/sGameData.h"

#include "state/GameData.h"

namespace zoo {

sGameData::sGameData(const GameData& data)
    : waitingReward(data.WaitingReward), rewardOnTime(data.RewardOnTime()), fillUpTime(data.FillUpTime()),
      remainingBoxes(data.RemainingBoxes()), currentIslandId(data.CurrentIslandIndex),
      tutorialStep(data.TutorialStep), foodCount(data.CurrentFoodCount) {
    for (const std::unique_ptr<IslandData>& island : data.Islands()) {
        for (const std::unique_ptr<EnclosureData>& enclosure : island->Enclosures()) {
            // No island is recorded with the entry; the kind is both its key and part of the
            // snapshot.
            enclosures.emplace_back(enclosure->AnimalKind(), sEnclosureData(*enclosure));
        }
    }
}

} // namespace zoo
