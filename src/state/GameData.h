#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Event.h"
#include "state/AnimalKind.h"
#include "state/EnclosureData.h"
#include "state/IslandData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace zoo {

struct sGameData;

// The whole state of one game: the islands, the box stock and its refill countdown, the food held, a
// pending offer reward and the onboarding progress, with the rules of the box economy. The operations
// that "save" write the whole state through SaveFile.Save to the save path it was given when it was
// loaded; a failed save is reported by SaveFile and keeps the changes made in memory.
class GameData {
public:
    using IslandList = std::vector<std::unique_ptr<IslandData>>;

    // The refill interval, in hours.
    static constexpr double InitialFillUpTime = 8.0;

    // An opened box gave an animal of this species.
    engine::Event<zoo::AnimalKind> OnBoxOpened;
    // An opened box gave food; the amount is always 1.
    engine::Event<int> OnBoxWithFoodOpened;
    // The refill countdown restarted and ends at this moment.
    engine::Event<engine::DateTime> OnFillUpUpdated;
    // The stock changed: (remaining, cap).
    engine::Event<int, int> OnBoxesUpdated;
    // A box was tapped with no island left to fill.
    engine::Event<> OnRunOutOfContetn;
    // A box was tapped with an empty stock.
    engine::Event<> OnRunOutOfBoxes;

    // The island being filled; the play flow advances it when the player moves on.
    int CurrentIslandIndex = 0;
    bool WaitingReward = false;
    int CurrentFoodCount = 0;
    // The onboarding progress, 0 to 8; it also drives UpdateEnclosures.
    int TutorialStep = 0;

    // A new game: 25 boxes of 50, island 0, and the initial layout of two islands.
    GameData();
    // Islands and enclosures call back into their owners.
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    const IslandList& Islands() const { return islands; }
    // nullptr once CurrentIslandIndex is past the last island (or negative).
    IslandData* CurrentIsland() const;
    // The species of the enclosure picked for the box in hand; throws std::logic_error when none is.
    zoo::AnimalKind NextAnimal() const;
    int RemainingBoxes() const { return remainingBoxes; }
    int MaxBoxes() const { return maxBoxes; }
    engine::DateTime FillUpTime() const { return fillUpTime; }
    engine::DateTime RewardOnTime() const { return rewardOnTime; }
    // Arms the offer reward: also sets WaitingReward.
    void SetRewardOnTime(engine::DateTime value);

    // Sets every island's Index and subscribes, per island, `onIslandFinished` (the camera focus),
    // `onEnclosureCompleted` (the completion popup) and the island-finished analytics report, in that
    // order. Empty functions are skipped. Call it once.
    void HookIslands(std::function<void(int islandIndex)> onIslandFinished,
                     std::function<void(EnclosureData& enclosure)> onEnclosureCompleted);
    // The enclosure of that species on the first island that has one, or nullptr.
    EnclosureData* GetEnclosuresByAnimal(zoo::AnimalKind kind) const;

    // Takes a box and decides between an animal and food; ignored while a box is in hand. Does not save:
    // the claim that follows does.
    void OpenBox();
    // Puts the box's animal into its enclosure and saves. Throws std::logic_error when the box in hand
    // holds no animal.
    void ClaimAnimal();
    void ClaimFood();
    // Spends one food and saves; false (and no save) without food.
    bool DeductFood();
    // Restarts the refill countdown from now.
    void InitFillUptimer();
    // The timed refill: reported even when the stock is full and nothing fits.
    void FillUp();
    // Adds what fits under the cap; below the cap the countdown restarts and the state is saved.
    void AddBoxes(int amount);
    // Grants a pending offer reward, consuming it; the caller saves.
    void Reward(int amount);

    // Restores a freshly constructed game from a save file's snapshot. Everything is checked before
    // anything changes: a snapshot that play cannot go on from (a missing species of the layout, a
    // negative island or step, counts beyond a billion) throws std::invalid_argument naming what is
    // wrong. Values that play handles, such as a stock above the cap, are taken as stored; entries of
    // species the layout lacks are ignored; capacities follow EnclosureData::Load's rule.
    void Load(const sGameData& snapshot);

    // Per frame: holds the animals' clock still during the first onboarding steps and stages the hungry
    // animals of the feeding lesson (steps 5 to 7); from step 8 on it changes nothing.
    void UpdateEnclosures();
    // The earliest life expiration still in the future of a housed animal, or DateTime::MaxValue().
    engine::DateTime GetNextStarvingAnimalDate() const;

    // Where the state saves itself after the changes that matter; empty until it is given one.
    const std::filesystem::path& SavePath() const { return savePath; }
    void SetSavePath(std::filesystem::path path) { savePath = std::move(path); }

private:
    // Throws std::logic_error without a save path: saving to a guessed place could lose the player's
    // progress.
    void Save();

    std::filesystem::path savePath;
    IslandList islands;
    EnclosureData* nextEnclosure = nullptr;
    int remainingBoxes = 25;
    int maxBoxes = 50;
    engine::DateTime fillUpTime = engine::DateTime::MinValue();
    engine::DateTime rewardOnTime = engine::DateTime::MinValue();
    bool opening = false;
};

} // namespace zoo
