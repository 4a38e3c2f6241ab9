#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "state/Animal.h"
#include "state/AnimalKind.h"
#include "state/SaveRetry.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
} // namespace engine

namespace zoo {

class EnclosureData;
class EnclosureView;
class GameData;
class IslandView;
class OpenBoxView;

// The entry of the game: loads the state from the save file, joins the model to the views, popups,
// camera focus and services, then starts the onboarding or normal play. Every frame it advances the
// upkeep clock, refills the box stock when due and grants a pending offer reward. The play-flow
// reactions and the onboarding script are operations of this class too; the wiring made at start is the
// one place where the scene's components are joined.
//
// Start order: the singletons it reads are set when they are created, and the island views' enclosures
// are collected here if their own start has not come yet. Only the camera priority manager must start
// before this controller, or its InitCams would bring island 1's camera from 11 back to 10.
class Game : public engine::Component {
public:
    static inline Game* Instance = nullptr;

    // Set in the scene editor. One descriptor per species; kept for the life of the scene.
    std::vector<Animal> animalDescriptors;
    // The island views in island order: the position is the island index.
    std::vector<engine::Ref<IslandView>> islandViews;
    // A full-screen input blocker, active while the island changes.
    engine::Ref<engine::GameObject> RaycasterBlocker;
    // The food can shown when a box yields food.
    engine::Template FoodCan;
    // The hunger and healing effects handed to every enclosure view.
    engine::Template FXFlies;
    engine::Template FXHeal;

    // The loaded game state; throws std::logic_error before start loaded it.
    GameData& Data() const;
    bool IsLoaded() const { return static_cast<bool>(data); }
    // The persistent data folder joined with "/gsf.bin": every save and the load use it.
    static std::filesystem::path SafeFilePath();
    // The descriptor of a species; a kind without descriptor throws std::out_of_range.
    static const Animal& GetAnimal(zoo::AnimalKind animalKind);
    // The enclosure of that species on the first island that has one, or nullptr.
    static EnclosureData* GetEnclosureData(zoo::AnimalKind animalKind);

    // The onboarding or normal play, by the saved tutorial step.
    void StartGame();
    // Normal play: top bar and box counter in, dialogue box out.
    void GoToGame();

    // Minutes between opening an offer link and its reward.
    int WaitTimeToReward() const { return waitTimeToReward; }
    void SetWaitTimeToReward(int value) { waitTimeToReward = value; }
    // Boxes granted by one offer reward.
    int OfferwallReward() const { return offerwallReward; }
    void SetOfferwallReward(int value) { offerwallReward = value; }
    // The first-box dialogue is due at the next zoom-out.
    bool SaySomethingAfterFirstBox() const { return saySomethingAfterFirstBox; }
    void SetSaySomethingAfterFirstBox(bool value) { saySomethingAfterFirstBox = value; }

    // Play flow.
    void OnBoxOpened();
    void ZoomOut();
    void RunOutOfBoxes();
    void RunOutOfContent();
    void NotEnoughFood();
    void OnPlayedVideo(const std::string& playsource);
    void OnFailedPlayingVideo(const std::string& playsource);
    void OnLinkOpened();
    void MoveToNextIsland();
    engine::Coroutine ShowNewIslandSequence();

    // Onboarding script.
    void PlayIntro();
    void SaySecondDialog();
    void SaySomethingOnOpenedBox(zoo::AnimalKind animalKind);
    void SaySomethingOnZoomOut();
    void SaySomethingAfterFirstBoxWithFood();
    // Line 5 and step 5, whatever food is held.
    void StartFeedingLesson();
    void ZoomIn(zoo::AnimalKind animalKind);
    void SaySomethingAboutHungryAnimals();
    engine::Coroutine DelaySaySomethingAboutHungryAnimals();
    void SaySomethingAboutFood();
    void FeedTheAnimals();
    void FinishFeed();
    // Past island 0 the lesson counts as over: step 8, pointer and lesson line gone; not saved here.
    void EndLessonOffIslandZero();
    engine::Coroutine SaySomethingAboutNewIsland();
    void SaySomethingAboutFreeBoxes();

    void Awake() override;
    void Start() override;
    void Update() override;
    // Going to the background writes a state that a failed save left only in memory: the game may be
    // ended there.
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    Game();
    ~Game() override;

private:
    const Animal& Descriptor(zoo::AnimalKind animalKind) const;
    void WireBoxes(OpenBoxView& openBoxView);
    void WireEnclosure(EnclosureData& enclosure, EnclosureView& view);
    // The components that show the state or follow the camera focus without reaching either (the gain
    // flights, the reward countdowns, the leave control, the enclosure signs, the look around) get
    // their slots connected here.
    void WireScreenControls();
    // The model houses the claimed animal and saves; then the newcomer is sent on its way home.
    void ClaimAnimal();
    void FeedAnimal(EnclosureData& enclosure, int index);
    void RequestHeal(EnclosureData& enclosure, int index);
    void RequestClaimVideo();
    void OnNoVideoAvailable(const std::string& playsource);
    void GrantSingleFood();
    void FeedAnimalsClicked();
    void SetUpIslandOneCamera();
    void Save();
    // Saves again when a failed save left the state in memory ahead of the file (and, with `onlyWhenDue`,
    // once the wait after the last failure is over).
    void SaveWhatIsBehind(bool onlyWhenDue);
    bool IsCurrentIslandEmpty() const;
    // The last enclosure with a dead animal, in the start's island-then-layout order, or none.
    std::optional<zoo::AnimalKind> LastEnclosureWithDeadAnimals() const;
    IslandView& IslandViewAt(int index) const;
    EnclosureView& ZebraEnclosureView() const;
    // A box opened: the guide stops asking for it, and a tap that answered line 1 ends it as "next" would.
    void StopAskingForTheBox();

    std::map<zoo::AnimalKind, const Animal*> animalDictionary;
    std::map<int, engine::Ref<IslandView>> islandViewsDictionary;
    std::unique_ptr<GameData> data;
    bool showFillUpTimer = false;
    // A full stock keeps its passed refill moment: refilled (and reported) once for that moment, not
    // on every frame.
    std::optional<engine::DateTime> fullStockRefilledFor;
    // The heal that a successful "heal" video performs; only the latest request is kept.
    std::function<void()> healAnimal = [] {};
    bool showFeedYourAnimals = false;
    int waitTimeToReward = 5;
    int offerwallReward = 30;
    bool saySomethingAfterFirstBox = false;
    zoo::AnimalKind hungryAnimal = zoo::AnimalKind::Zebra;
    // A "claim" video was asked for the food box in hand and has not answered yet: if it fails or none
    // is available, the box's single food is granted instead, once.
    bool claimVideoPending = false;
    // The box's tap target, which the guide points at while asking for the first box.
    engine::Ref<engine::RectTransform> boxTarget;
    // Line 1 asks for a tap on the box and the pointer shows it, until a box opens.
    bool askingForTheBox = false;
    // Line 1 is up, waiting for "next" or for the box it asks for.
    bool boxLineUp = false;
    // The services' callbacks are class-wide and outlive the scene.
    std::vector<engine::ScopedConnection> serviceConnections;
    SaveRetry saveRetry;
};

} // namespace zoo
