#include "state/GameData.h"

#include "analytics/Analytics.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "state/SaveFile.h"
#include "state/sGameData.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

namespace zoo {

namespace {

constexpr int EnclosureCapacity = 3;

// Far beyond any real stock of boxes or food, and far enough from the int limits that adding a
// reward or taking the difference to the cap cannot overflow.
constexpr int CountLimit = 1'000'000'000;

std::unique_ptr<IslandData> MakeIsland(std::initializer_list<zoo::AnimalKind> layout) {
    IslandData::EnclosureList enclosures;
    for (const zoo::AnimalKind kind : layout) {
        enclosures.push_back(std::make_unique<EnclosureData>(kind, EnclosureCapacity));
    }
    return std::make_unique<IslandData>(std::move(enclosures));
}

[[noreturn]] void Reject(const std::string& what) {
    throw std::invalid_argument("the saved game " + what);
}

void CheckRange(const char* member, int value, int min, int max) {
    if (value < min || value > max) {
        Reject("has " + std::string(member) + " " + std::to_string(value) + ", outside " +
               std::to_string(min) + " to " + std::to_string(max));
    }
}

} // namespace

GameData::GameData() {
    using enum zoo::AnimalKind;
    islands.push_back(MakeIsland({Zebra, Tiger, Hippo, Elephant}));
    islands.push_back(MakeIsland({Alpaca, Bear, Flamingo, Giraffe, Kangaroo, Lion, Monkey, Rhino, Turtle}));
}

IslandData* GameData::CurrentIsland() const {
    if (CurrentIslandIndex < 0 || static_cast<std::size_t>(CurrentIslandIndex) >= islands.size()) {
        return nullptr;
    }
    return islands[static_cast<std::size_t>(CurrentIslandIndex)].get();
}

zoo::AnimalKind GameData::NextAnimal() const {
    if (nextEnclosure == nullptr) {
        throw std::logic_error("GameData: no enclosure is picked for the box in hand");
    }
    return nextEnclosure->AnimalKind();
}

void GameData::SetRewardOnTime(engine::DateTime value) {
    rewardOnTime = value;
    WaitingReward = true;
}

void GameData::HookIslands(std::function<void(int islandIndex)> onIslandFinished,
                           std::function<void(EnclosureData& enclosure)> onEnclosureCompleted) {
    for (std::size_t i = 0; i < islands.size(); ++i) {
        IslandData& island = *islands[i];
        island.Index = static_cast<int>(i);
        if (onIslandFinished) {
            island.OnIslandFinished.Add(onIslandFinished);
        }
        if (onEnclosureCompleted) {
            island.OnIslandEnclosureCompleted.Add(onEnclosureCompleted);
        }
        island.OnIslandFinished.Add([](int index) { Analytics::TrackIslandFinished(index); });
    }
}

EnclosureData* GameData::GetEnclosuresByAnimal(zoo::AnimalKind kind) const {
    for (const std::unique_ptr<IslandData>& island : islands) {
        const auto found = island->EnclosuresByAnimal().find(kind);
        if (found != island->EnclosuresByAnimal().end()) {
            return found->second;
        }
    }
    return nullptr;
}

void GameData::OpenBox() {
    if (opening) {
        return;
    }
    if (remainingBoxes < 1) {
        Analytics::TrackTryOpenWithoutBox();
        OnRunOutOfBoxes.Raise();
        return;
    }
    if (CurrentIslandIndex < 0) {
        return;
    }
    IslandData* island = CurrentIsland();
    if (island == nullptr) {
        Analytics::TrackRunOutOfContent();
        OnRunOutOfContetn.Raise();
        return;
    }
    opening = true;
    nextEnclosure = island->RandomFreeEnclosure();
    if (remainingBoxes == maxBoxes) {
        InitFillUptimer();
    }
    Analytics::TrackOpenedBox();
    --remainingBoxes;
    // Drawn after the enclosure pick so a seeded game replays the same boxes.
    const float r = engine::Random::Shared().Range(0.0F, 1.0F);

    // The first island hands out five animals before any food, then food whenever none is held at five.
    const float n = island->AnimalsCount();
    bool animal = false;
    if (CurrentIslandIndex == 0 && n < 5.0F) {
        animal = true;
    } else if (CurrentIslandIndex == 0 && n == 5.0F && CurrentFoodCount == 0) {
        animal = false;
    } else {
        animal = r <= 0.5F && nextEnclosure != nullptr;
    }
    if (animal && nextEnclosure != nullptr) {
        OnBoxOpened.Raise(nextEnclosure->AnimalKind());
    } else {
        OnBoxWithFoodOpened.Raise(1);
    }
    OnBoxesUpdated.Raise(remainingBoxes, maxBoxes);
}

void GameData::ClaimAnimal() {
    opening = false;
    if (nextEnclosure == nullptr) {
        throw std::logic_error("GameData: ClaimAnimal without an animal in hand");
    }
    nextEnclosure->AddAnimal();
    Save();
}

void GameData::ClaimFood() {
    opening = false;
    ++CurrentFoodCount;
    Save();
}

bool GameData::DeductFood() {
    if (CurrentFoodCount <= 0) {
        return false;
    }
    --CurrentFoodCount;
    Save();
    return true;
}

void GameData::InitFillUptimer() {
    fillUpTime = engine::Clock::Now().AddUpToLast(engine::TimeSpan::FromHours(InitialFillUpTime));
    OnFillUpUpdated.Raise(fillUpTime);
}

void GameData::FillUp() {
    Analytics::TrackFillUp();
    AddBoxes(5);
}

void GameData::AddBoxes(int amount) {
    if (remainingBoxes >= maxBoxes) {
        return;
    }
    Analytics::TrackAddBoxes(std::min(amount, maxBoxes - remainingBoxes));
    // Widened: the console or a reward may pass any amount.
    const long long sum = static_cast<long long>(remainingBoxes) + amount;
    remainingBoxes = static_cast<int>(std::clamp<long long>(sum, 0, maxBoxes));
    if (remainingBoxes < maxBoxes) {
        InitFillUptimer();
        Save();
    }
    OnBoxesUpdated.Raise(remainingBoxes, maxBoxes);
}

void GameData::Reward(int amount) {
    if (!WaitingReward) {
        return;
    }
    Analytics::TrackRewardOffer();
    WaitingReward = false;
    AddBoxes(amount);
}

void GameData::Load(const sGameData& snapshot) {
    // Values past the usual ranges are play the rules cover: a stock above the cap or below one box,
    // food below zero, an island past the last ("coming soon"), a step past the end of the lesson.
    // Refused are only counts that the game's own sums would overflow, and a negative island or
    // step, which nothing in play ever sets.
    CheckRange("remainingBoxes", snapshot.remainingBoxes, -CountLimit, CountLimit);
    CheckRange("foodCount", snapshot.foodCount, -CountLimit, CountLimit);
    CheckRange("currentIslandId", snapshot.currentIslandId, 0, std::numeric_limits<int>::max());
    CheckRange("tutorialStep", snapshot.tutorialStep, 0, std::numeric_limits<int>::max());

    // Each enclosure of the layout finds its entry by species; the order of the entries does not matter
    // and species the layout lacks are ignored.
    std::map<zoo::AnimalKind, const sEnclosureData*> entries;
    for (const auto& [kind, entry] : snapshot.enclosures) {
        if (!entries.emplace(kind, &entry).second) {
            Reject("has two entries for the " + AnimalKindText(kind) + " enclosure");
        }
    }
    // Checked in full before anything changes, so a bad file neither half-loads nor reports deaths.
    std::vector<std::vector<const sEnclosureData*>> found(islands.size());
    for (std::size_t i = 0; i < islands.size(); ++i) {
        for (const std::unique_ptr<EnclosureData>& enclosure : islands[i]->Enclosures()) {
            const auto entry = entries.find(enclosure->AnimalKind());
            if (entry == entries.end()) {
                Reject("has no entry for the " + std::string(AnimalKindName(enclosure->AnimalKind())) +
                       " enclosure");
            }
            enclosure->CheckEntry(*entry->second);
            found[i].push_back(entry->second);
        }
    }

    SetRewardOnTime(snapshot.rewardOnTime);
    WaitingReward = snapshot.waitingReward;
    fillUpTime = snapshot.fillUpTime;
    remainingBoxes = snapshot.remainingBoxes;
    CurrentIslandIndex = snapshot.currentIslandId;
    TutorialStep = snapshot.tutorialStep;
    CurrentFoodCount = snapshot.foodCount;
    for (std::size_t i = 0; i < islands.size(); ++i) {
        for (std::size_t j = 0; j < found[i].size(); ++j) {
            islands[i]->LoadEnclosure(static_cast<int>(j), *found[i][j]);
        }
    }
}

void GameData::UpdateEnclosures() {
    if (TutorialStep >= 8) {
        return;
    }
    bool staged = false;
    for (const std::unique_ptr<IslandData>& island : islands) {
        for (const std::unique_ptr<EnclosureData>& enclosure : island->Enclosures()) {
            enclosure->FillUpAnimalsHealth();
            // The feeding lesson needs exactly one hungry enclosure: the first that holds animals.
            if (TutorialStep >= 5 && !staged && !enclosure->IsEmpty()) {
                enclosure->FakeAnimalsHealth();
                staged = true;
            }
        }
    }
}

engine::DateTime GameData::GetNextStarvingAnimalDate() const {
    engine::DateTime result = engine::DateTime::MaxValue();
    for (const std::unique_ptr<IslandData>& island : islands) {
        for (const std::unique_ptr<EnclosureData>& enclosure : island->Enclosures()) {
            const std::vector<engine::DateTime>& expirations = enclosure->AnimalLifeExpiration();
            // Only housed animals starve: an empty place's clock would call the player back for nobody.
            for (const std::int32_t slot : enclosure->EnclosedAnimals()) {
                if (slot < 0 || static_cast<std::size_t>(slot) >= expirations.size()) {
                    continue;
                }
                const engine::DateTime expiration = expirations[static_cast<std::size_t>(slot)];
                if (expiration > engine::Clock::Now() && expiration < result) {
                    result = expiration;
                }
            }
        }
    }
    return result;
}

void GameData::Save() {
    if (savePath.empty()) {
        throw std::logic_error("GameData: no save path is set, so the game cannot be saved");
    }
    SaveFile::Save(savePath, *this);
}

} // namespace zoo
