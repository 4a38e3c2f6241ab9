/*
 * Loads the saved game and ties it to the scene: events of the data drive the views, and taps,
 * claims and videos reported back drive the data. Awake publishes Instance and fills the lookup
 * tables by species and island number. Start then loads the state, which Data() refuses to hand
 * out earlier, and adds the listeners in a deliberate order before the play flow begins. Listeners
 * hold scene views mostly through engine::Ref, but the controller and the enclosure models by
 * plain pointer, so those have to outlive the events they are added to.
 */
#include "flow/Game.h"

#include "analytics/Analytics.h"
#include "cues/SoundCues.h"
#include "engine/input/PointerRouter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VirtualCamera.h"
#include "engine/system/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/GameRequirements.h"
#include "flow/IslandView.h"
#include "flow/LookAround.h"
#include "flow/OnboardingDialogContent.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "services/NotificationsManager.h"
#include "services/OfferForwarder.h"
#include "services/OfferWallPopUpHandler.h"
#include "services/RewardCountdownView.h"
#include "services/RewardedVideoManager.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveFile.h"
#include "views/BoxBannerView.h"
#include "views/BoxQueueView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureSigns.h"
#include "views/EnclosureView.h"
#include "views/GainFlightView.h"
#include "views/IslandArrowsView.h"
#include "views/LeaveControl.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <optional>
#include <stdexcept>
#include <string>

// The controller's creation and start: the tables it builds, the state it loads and the wiring that
// joins the scene's components. The play flow and the onboarding script are in their own files.
namespace zoo {

using game_detail::BoxOverlay;
using game_detail::CameraFocus;
using game_detail::Required;

namespace {

std::string KindName(zoo::AnimalKind kind) {
    return std::string(AnimalKindName(kind));
}

// Under a quarter of a life left, or dead: worth a badge that leads the player to the island.
bool NeedsCare(const IslandData& island) {
    // The comparison is strict: a rounded health of 0.24 asks for care, exactly 0.25 does not. One
    // such animal ends the search, and an island without animals gives false.
    constexpr float HungryHealth = 0.25F;
    for (const auto& enclosure : island.Enclosures()) {
        for (int i = 0; i < enclosure->NumAnimals(); ++i) {
            if (enclosure->GetRoundedAnimalHealth(i) < HungryHealth) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

namespace game_detail {

// Looked up at each call, so the listeners wired below use the overlay that exists when they run,
// not one remembered from Start.
CanvasOpenBoxView& BoxOverlay() {
    return Required(CanvasOpenBoxView::Instance, "CanvasOpenBoxView");
}

EnclosureCameraHandler& CameraFocus() {
    return Required(EnclosureCameraHandler::Instance, "EnclosureCameraHandler");
}

} // namespace game_detail

Game::Game() = default;
Game::~Game() = default;

void Game::Awake() {
    Instance = this;
    Analytics::Initialize();
    for (const Animal& descriptor : animalDescriptors) {
        // The dictionary keeps pointers to the entries of animalDescriptors, so that list must not
        // be resized or reordered afterwards. emplace does not overwrite: a second descriptor of
        // the same kind makes it return false, which is reported with the kind's name.
        if (!animalDictionary.emplace(descriptor.AnimalKind(), &descriptor).second) {
            throw std::invalid_argument("Game: animalDescriptors holds two descriptors of " +
                                        KindName(descriptor.AnimalKind()));
        }
    }
    for (std::size_t i = 0; i < islandViews.size(); ++i) {
        // A view's position in islandViews is its island number. Start pairs view i with island i
        // of the data, so both lists have to be in the same order.
        islandViewsDictionary.emplace(static_cast<int>(i), islandViews[i]);
    }
}

void Game::OnDestroy() {
    // The end of the run: the last chance to write what only memory holds.
    SaveWhatIsBehind(false);
    // The dialogue box's action outlives the scene and may point at this controller.
    OnboardingDialogContent::OnNextDialog = [] {};
    // If another controller has run its Awake in the meantime, Instance is already that one's and
    // stays.
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Instance is set in Awake but the state is loaded only in Start, so a component that asks in
// between gets an exception instead of a null dereference.
GameData& Game::Data() const {
    if (!data) {
        throw std::logic_error("Game: the game state is not loaded before the controller starts");
    }
    return *data;
}

// Needs the current application, which is why SaveWhatIsBehind takes its path from the data
// instead.
std::filesystem::path Game::SafeFilePath() {
    return engine::Application::Current().DataFolder() / "gsf.bin";
}

// The reference leads to an entry of animalDescriptors, not to a copy, so it should not be kept
// beyond the controller's life.
const Animal& Game::GetAnimal(zoo::AnimalKind animalKind) {
    return Required(Instance, "Game").Descriptor(animalKind);
}

const Animal& Game::Descriptor(zoo::AnimalKind animalKind) const {
    const auto found = animalDictionary.find(animalKind);
    if (found == animalDictionary.end()) {
        throw std::out_of_range("Game: no species descriptor for " + KindName(animalKind));
    }
    return *found->second;
}

// Unlike GetAnimal, this hands back a pointer that callers have to check, as the box banner's
// listener does with the same lookup.
EnclosureData* Game::GetEnclosureData(zoo::AnimalKind animalKind) {
    return Required(Instance, "Game").Data().GetEnclosuresByAnimal(animalKind);
}

// The load comes first because the steps after it read data, and StartGame comes after the wiring
// so that whatever it raises finds its listeners in place.
void Game::Start() {
    data = SaveFile::Load(SafeFilePath());
    // Through Instance when raised, so a finished island never reaches a component that is gone.
    data->HookIslands(
        [](int islandIndex) {
            if (EnclosureCameraHandler::Instance) {
                EnclosureCameraHandler::Instance->OnIslandFinished(islandIndex);
            }
        },
        [](EnclosureData& enclosure) {
            if (EnclosureCompletedPopUpHandler::Instance) {
                EnclosureCompletedPopUpHandler::Instance->OnEnclosureCompleted(enclosure);
            }
        });

    // The listeners that keep these values current are added later, in WireBoxes, so the loaded
    // count and refill time are handed over once by hand.
    BoxOverlay().SetBoxesProgress(static_cast<float>(data->RemainingBoxes()),
                                  static_cast<float>(data->MaxBoxes()));
    BoxOverlay().UpdateTime(data->FillUpTime());

    NotificationsManager::SetTimeForFreeBoxes(data->FillUpTime());
    // A function rather than a date, so that each call works out the next death from the state at
    // that moment.
    NotificationsManager::NextAnimalDeath = [self = engine::Ref<Game>(this)] {
        return self->Data().GetNextStarvingAnimalDate();
    };

    // With index 0 the scene's own initial camera stays; from 1 on, a loaded game begins with
    // island 1's camera.
    if (data->CurrentIslandIndex >= 1) {
        SetUpIslandOneCamera();
    }

    // Early, so that the signs and the look follow a zoom before the enclosure views and the script
    // react to it.
    WireScreenControls();

    OpenBoxView& openBoxView = Required(GetScene().FindObjectOfType<OpenBoxView>(), "OpenBoxView");
    openBoxView.CreateFoodCans(FoodCan);
    WireBoxes(openBoxView);

    // The fallback when no animal has died. The loop below overwrites it with each enclosure that
    // holds dead animals, so of two such enclosures the later one wins.
    hungryAnimal = zoo::AnimalKind::Zebra;
    // Fewer views than islands are accepted. More are not, because the loop uses the view's number
    // as an index into the islands: with 3 views for 2 islands, i = 2 would read past the end.
    if (islandViews.size() > data->Islands().size()) {
        throw std::logic_error("Game: " + std::to_string(islandViews.size()) + " island views for " +
                               std::to_string(data->Islands().size()) + " islands");
    }
    for (std::size_t i = 0; i < islandViews.size(); ++i) {
        IslandView& islandView = IslandViewAt(static_cast<int>(i));
        islandView.CollectEnclosures();
        const IslandData::EnclosureList& enclosures = data->Islands()[i]->Enclosures();
        const std::size_t viewCount = islandView.Enclosures().size();
        if (viewCount > enclosures.size()) {
            throw std::logic_error("Game: island view " + std::to_string(i) + " has " +
                                   std::to_string(viewCount) + " enclosure views for " +
                                   std::to_string(enclosures.size()) + " enclosures");
        }
        // The number of views decides how many enclosures are used, counted from the first: 2
        // views for 4 enclosures use enclosures 0 and 1. The view itself is found by species, so
        // the order of the views does not matter, but each of those species needs one.
        for (std::size_t j = 0; j < viewCount; ++j) {
            EnclosureData& enclosure = *enclosures[j];
            const auto found = islandView.EnclousuresByAnimal.find(enclosure.AnimalKind());
            if (found == islandView.EnclousuresByAnimal.end() || !found->second) {
                throw std::logic_error("Game: island view " + std::to_string(i) + " has no " +
                                       KindName(enclosure.AnimalKind()) + " enclosure view");
            }
            EnclosureView& view = *found->second;
            const engine::Ref<EnclosureView> viewRef(view);
            CameraFocus().ZoomIn.Add([viewRef](zoo::AnimalKind kind) { viewRef->OnZoomIn(kind); });
            CameraFocus().ZoomOut.Add([viewRef] { viewRef->OnZoomOut(); });
            if (enclosure.HasDeathAnimals()) {
                showFeedYourAnimals = true;
                hungryAnimal = enclosure.AnimalKind();
            }
            view.InstanceAnimalFX(FXFlies, FXHeal);
            // The first fill is made by hand, since the listener that follows later changes is
            // only added by WireEnclosure on the next line.
            view.SetNumAnimals(enclosure.EnclosedAnimals());
            WireEnclosure(enclosure, view);
        }
    }

    Required(IslandCompletedPopUpHandler::Instance, "IslandCompletedPopUpHandler").OnNextIsland.Add([this] {
        MoveToNextIsland();
    });
    TopBarView& topBar = Required(TopBarView::Instance, "TopBarView");
    // Past the last island the bar keeps showing that island, full, and the food held.
    topBar.CurrentIsland = [this] {
        // CurrentIsland() is null past the last island. With no islands at all that null is passed
        // on, because back() on an empty list is undefined.
        IslandData* island = data->CurrentIsland();
        return island != nullptr || data->Islands().empty() ? island : data->Islands().back().get();
    };
    topBar.FoodCount = [this] { return data->CurrentFoodCount; };
    if (IslandArrowsView* arrows = GetScene().FindObjectOfType<IslandArrowsView>()) {
        // An index outside the islands, such as -1, gives false instead of reading beyond the
        // list.
        arrows->NeedsCare = [this](int island) {
            return island >= 0 && static_cast<std::size_t>(island) < data->Islands().size() &&
                   NeedsCare(*data->Islands()[static_cast<std::size_t>(island)]);
        };
        // The look around is asked at each use; a scene without one has nowhere to look.
        arrows->CanStep = [](int direction) {
            return LookAround::Instance && LookAround::Instance->CanStep(direction);
        };
        arrows->Step = [](int direction) {
            if (LookAround::Instance) {
                LookAround::Instance->Step(direction);
            }
        };
        arrows->ViewedIsland = [] { return LookAround::Instance ? LookAround::Instance->ViewedIsland() : 0; };
        arrows->HomeIsland = [] { return LookAround::Instance ? LookAround::Instance->HomeIsland() : 0; };
    }
    // The event is static and can outlive the scene, so its connection is kept in
    // serviceConnections, which ties a listener that captures this to the controller.
    serviceConnections.push_back(OfferForwarder::OnLinkOpened.AddScoped([this] { OnLinkOpened(); }));
    // After every enclosure view's zoom reactions: the script and the no-boxes popup come last.
    CameraFocus().ZoomIn.Add([this](zoo::AnimalKind kind) { ZoomIn(kind); });
    CameraFocus().ZoomOut.Add([this] { ZoomOut(); });
    Required(FeedAnimalsPopUpHandler::Instance, "FeedAnimalsPopUpHandler").OnButtonClick.Add([this] {
        FeedAnimalsClicked();
    });

    if (auto* router = GetScene().FindObjectOfType<engine::PointerRouter>()) {
        serviceConnections.push_back(
            router->ButtonClicked.AddScoped([](engine::Button&) { SoundCues::Play(SoundCues::Tap); }));
    }
    SoundCues::SetMusic(true);

    StartGame();
    // The way to the next island is only offered by the sequence that follows the filling of its
    // last enclosure; a game left during that sequence would otherwise stay on a full island.
    if (const IslandData* island = data->CurrentIsland(); island && island->IsFinished()) {
        // Called directly because the island was filled in an earlier run. Unless a zoom is in
        // force, the FocusOut inside the sequence does nothing, and the completion popup appears
        // after 3 s.
        CameraFocus().OnIslandFinished(island->Index);
    }
}

// Closes the circle of a box: the queue's button calls data->OpenBox(), the data's events drive
// the opening view, the banner and the script, and the opening view's claim events lead back to
// the data. Run it once per controller, since a second run would double the listeners and one tap
// would call OpenBox twice.
void Game::WireBoxes(OpenBoxView& openBoxView) {
    BoxQueueView& boxQueue = Required(GetScene().FindObjectOfType<BoxQueueView>(), "BoxQueueView");
    const engine::Ref<OpenBoxView> opener(openBoxView);

    // Listeners run in the order they are added here; the views and the script rely on it (the opening
    // view shows the animal before the script looks at the island, food is claimed before the lesson
    // checks the food held).
    boxQueue.OnButtonClick.Add([this] { data->OpenBox(); });
    // boxTarget is left as it was when the queue has no button, so its users have to allow for
    // that.
    if (boxQueue.button) {
        boxTarget = boxQueue.button->GetGameObject().GetComponent<engine::RectTransform>();
    }
    data->OnBoxOpened.Add([this, opener](zoo::AnimalKind kind) { opener->OpenBox(Descriptor(kind)); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind kind) { SaySomethingOnOpenedBox(kind); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind) { OnBoxOpened(); });
    data->OnBoxWithFoodOpened.Add([this](int) { OnBoxOpened(); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind) { StopAskingForTheBox(); });
    data->OnBoxWithFoodOpened.Add([this](int) { StopAskingForTheBox(); });
    // For food the opening view comes after the script's listeners, the reverse of the animal
    // boxes above.
    data->OnBoxWithFoodOpened.Add([opener](int count) { opener->OnOpenBoxWithFood(count); });
    if (BoxBannerView* found = GetScene().FindObjectOfType<BoxBannerView>()) {
        const engine::Ref<BoxBannerView> banner(*found);
        data->OnBoxOpened.Add([this, banner](zoo::AnimalKind kind) {
            const EnclosureData* enclosure = data->GetEnclosuresByAnimal(kind);
            // The animal joins its enclosure only when it is claimed, hence the + 1: with 2
            // animals in an enclosure for 5, the banner shows 3 of 5. A kind without an enclosure
            // shows 0 of 0.
            banner->ShowAnimal(Descriptor(kind).Name(), enclosure ? enclosure->NumAnimals() + 1 : 0,
                               enclosure ? enclosure->MaxNumAnimals() : 0);
        });
        data->OnBoxWithFoodOpened.Add([this, banner](int count) {
            // Every claimed can starts the lesson unless it is over: below its step, none ever came.
            const bool firstCan = data->TutorialStep < 5 && data->CurrentFoodCount == 0;
            // The cans are claimed later through ClaimFood, so the banner is given the coming
            // total: 3 held and 2 in the box make 5.
            banner->ShowFood(data->CurrentFoodCount + count, firstCan);
        });
    }
    data->OnBoxesUpdated.Add([](int count, int max) {
        BoxOverlay().SetBoxesProgress(static_cast<float>(count), static_cast<float>(max));
    });
    data->OnFillUpUpdated.Add([](engine::DateTime time) { BoxOverlay().UpdateTime(time); });
    // Every restart of the countdown moves the free-boxes reminder, not only the timed refill's.
    data->OnFillUpUpdated.Add([](engine::DateTime time) { NotificationsManager::SetTimeForFreeBoxes(time); });
    data->OnRunOutOfContetn.Add([this] { RunOutOfContent(); });
    data->OnRunOutOfBoxes.Add([this] { RunOutOfBoxes(); });
    openBoxView.OnAnimalClaimed.Add([this] { ClaimAnimal(); });
    openBoxView.OnFoodClaimed.Add([this] { data->ClaimFood(); });
    openBoxView.OnFoodClaimed.Add([this] { SaySomethingAfterFirstBoxWithFood(); });
    // Goes to RequestClaimVideo instead of ClaimFood; how the video went comes back through the
    // three RewardedVideoManager events below.
    openBoxView.OnMultipliedFoodClaimed.Add([this] { RequestClaimVideo(); });
    // The arrival's chime waits in its content for the lid's pop.
    data->OnBoxOpened.Add([](zoo::AnimalKind) {
        SoundCues::Play(SoundCues::BoxOpen);
        SoundCues::Play(SoundCues::Arrival);
    });
    data->OnBoxWithFoodOpened.Add([](int) { SoundCues::Play(SoundCues::BoxOpen); });
    openBoxView.OnAnimalClaimed.Add([] { SoundCues::Play(SoundCues::Claim); });
    openBoxView.OnFoodClaimed.Add([] { SoundCues::Play(SoundCues::Claim); });
    serviceConnections.push_back(RewardedVideoManager::FailedPlayingVideo.AddScoped(
        [this](const std::string& source) { OnFailedPlayingVideo(source); }));
    serviceConnections.push_back(RewardedVideoManager::PlayedVideo.AddScoped(
        [this](const std::string& source) { OnPlayedVideo(source); }));
    // A food box whose video cannot even start must still end with its food.
    serviceConnections.push_back(RewardedVideoManager::NoVideoAvailable.AddScoped(
        [this](const std::string& source) { OnNoVideoAvailable(source); }));
}

// Gives the controls functions that read the game at each use, not values copied once that would
// go stale. Each control is optional, and a scene without it is passed over. The lambdas that
// capture this read data without a check, so the state has to be loaded first.
void Game::WireScreenControls() {
    const engine::Scene& scene = GetScene();
    for (GainFlightView* flights : scene.FindObjectsOfType<GainFlightView>(true)) {
        flights->ReadCounts = [this] {
            // Null past the last island, where the animal count reads 0. The four values below are
            // matched by position, so they must keep the order of the fields in Counts.
            const IslandData* island = data->CurrentIsland();
            return std::optional<GainFlightView::Counts>(
                {island ? static_cast<int>(island->AnimalsCount()) : 0, data->CurrentIslandIndex,
                 data->CurrentFoodCount, data->RemainingBoxes()});
        };
    }
    // One reader serves both the countdowns and the offer wall, so they agree on the reward;
    // nullopt means that none is pending.
    const RewardCountdownView::RewardReader pendingReward = [this] {
        return data->WaitingReward ? std::optional<RewardCountdownView::PendingReward>(
                                         {data->RewardOnTime(), offerwallReward})
                                   : std::nullopt;
    };
    for (RewardCountdownView* countdown : scene.FindObjectsOfType<RewardCountdownView>(true)) {
        countdown->ReadPendingReward = pendingReward;
    }
    if (OfferWallPopUpHandler* offerWall = OfferWallPopUpHandler::Instance.Get()) {
        offerWall->ReadPendingReward = pendingReward;
    }
    for (LeaveControl* leave : scene.FindObjectsOfType<LeaveControl>(true)) {
        leave->IsInEnclosure = [] {
            return EnclosureCameraHandler::Instance && EnclosureCameraHandler::Instance->IsFocused();
        };
        leave->Leave = [] {
            // The completion card belongs to the enclosure the player leaves.
            if (EnclosureCompletedPopUpHandler::Instance) {
                EnclosureCompletedPopUpHandler::Instance->HidePopUp();
            }
            if (EnclosureCameraHandler::Instance) {
                EnclosureCameraHandler::Instance->FocusOut();
            }
        };
    }
    for (EnclosureSigns* signs : scene.FindObjectsOfType<EnclosureSigns>(true)) {
        signs->FollowFocus(CameraFocus().ZoomIn, CameraFocus().ZoomOut);
        // A kind that belongs to no island becomes -1, which equals no island number, so it counts
        // as out of view. Without a look around, every kind counts as in view.
        signs->IsOnViewedIsland = [](zoo::AnimalKind kind) {
            const LookAround* look = LookAround::Instance;
            return !look || look->IslandOf(kind).value_or(-1) == look->ViewedIsland();
        };
    }
    if (LookAround* look = LookAround::Instance) {
        look->FollowFocus(CameraFocus().ZoomIn);
        // Asks IsFocused first because chosenAnimalType keeps its last kind after the player has
        // left the enclosure.
        look->FocusedPen = [] {
            const EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance;
            return focus && focus->IsFocused() ? std::optional(focus->ChosenAnimal()) : std::nullopt;
        };
        // Read anew at each call, since SetUpIslandOneCamera can replace InitialCam while the game
        // runs.
        look->HomeCamera = [] {
            const CameraPriorityManager* manager = CameraPriorityManager::Instance;
            return manager ? static_cast<const engine::VirtualCamera*>(manager->InitialCam.Get()) : nullptr;
        };
        // A focused enclosure or an open box, which blocks the focus, puts the box out of reach.
        // Without an overlay or its canvas group nothing speaks against it, and the answer is
        // true.
        look->BoxAtHand = [] {
            const EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance;
            if (focus && (focus->IsFocused() || focus->BlockEnclosureFocus())) {
                return false;
            }
            // Not while the guide speaks or an island is being finished, when the box takes no tap.
            const CanvasOpenBoxView* box = CanvasOpenBoxView::Instance.Get();
            return !(box && box->canvasGroup && !box->canvasGroup->Interactable());
        };
    }
}

// Joins one enclosure's data and its view in both directions: a changed animal count redraws the
// view, and the view reports feeding and healing by animal index. The model is captured as a plain
// pointer into data, so the enclosure must live as long as the view can call these functions.
void Game::WireEnclosure(EnclosureData& enclosure, EnclosureView& view) {
    const engine::Ref<EnclosureView> viewRef(view);
    EnclosureData* model = &enclosure;
    enclosure.OnNumAnimalsChanged.Add([viewRef, model] { viewRef->SetNumAnimals(model->EnclosedAnimals()); });
    view.OnAnimalFeeded.Add([this, model](zoo::AnimalKind, int index) { FeedAnimal(*model, index); });
    view.OnAnimalHealed.Add([this, model](zoo::AnimalKind, int index) { RequestHeal(*model, index); });
    view.GetAnimalHealth = [model](int index) { return model->GetRoundedAnimalHealth(index); };
    view.TrackAnimalDeath = [model](int index, bool onload) { model->TrackAnimalDeath(index, onload); };
}

void Game::SetUpIslandOneCamera() {
    IslandView& island0 = IslandViewAt(0);
    IslandView& island1 = IslandViewAt(1);
    // Both cameras are checked before a priority changes, so a missing one leaves the view as it
    // was.
    if (!island0.camera || !island1.camera) {
        throw std::logic_error("Game: island views 0 and 1 need their cameras");
    }
    island0.camera->SetPriority(0);
    island1.AnimatedUnlock();
    // From here on InitCams, which FocusOut calls, raises island 1's camera instead of the one it
    // replaces.
    Required(CameraPriorityManager::Instance, "CameraPriorityManager").InitialCam = island1.camera;
    // 11 beats the 10 that InitCams may already have given the previous initial camera, which is
    // not lowered here unless it is island 0's.
    island1.camera->SetPriority(11);
}

// An unknown number and an empty reference both throw, so callers use the result without a check
// of their own.
IslandView& Game::IslandViewAt(int index) const {
    const auto found = islandViewsDictionary.find(index);
    if (found == islandViewsDictionary.end() || !found->second) {
        throw std::logic_error("Game: there is no island view " + std::to_string(index));
    }
    return *found->second;
}

// Looks on island 0 only, so the onboarding depends on a Zebra view there, whichever island the
// player is on.
EnclosureView& Game::ZebraEnclosureView() const {
    IslandView& island0 = IslandViewAt(0);
    const auto found = island0.EnclousuresByAnimal.find(zoo::AnimalKind::Zebra);
    if (found == island0.EnclousuresByAnimal.end() || !found->second) {
        throw std::logic_error("Game: island view 0 has no Zebra enclosure view for the onboarding pointer");
    }
    return *found->second;
}

// Writes at once, whether or not a save is behind. Call it only after Start has loaded the state,
// as data is used unchecked.
void Game::Save() {
    SaveFile::Save(SafeFilePath(), *data);
}

// With onlyWhenDue, a save that is behind waits until saveRetry says its time has come; without
// it, the save is written now. data is tested first because the controller can be destroyed before
// Start has loaded anything.
void Game::SaveWhatIsBehind(bool onlyWhenDue) {
    if (data && (onlyWhenDue ? saveRetry.Due() : saveRetry.Behind())) {
        // The path the state was loaded from: at the end of a run the application may be gone.
        SaveFile::Save(data->SavePath(), *data);
    }
}

void Game::OnApplicationPause(bool paused) {
    // The system may end a paused application without further notice, so unsaved state is written
    // when the pause begins; resuming writes nothing.
    if (paused) {
        SaveWhatIsBehind(false);
    }
}

bool Game::IsCurrentIslandEmpty() const {
    const IslandData* island = data->CurrentIsland();
    // Past the last island there is no current island, and the answer is false rather than true.
    return island != nullptr && island->AreEnclosuresEmpty();
}

} // namespace zoo
