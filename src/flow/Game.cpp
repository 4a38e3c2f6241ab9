#include "flow/Game.h"

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PointerRouter.h"
#include "engine/Popup.h"
#include "engine/PopupCatalogue.h"
#include "engine/Scene.h"
#include "engine/VirtualCamera.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/SoundCues.h"
#include "popups/AnimalRenderer.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/EnclosurePopUpHandler.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoFoodPopUpHandler.h"
#include "popups/NoVideoPopUpHandler.h"
#include "services/Analytics.h"
#include "services/NotificationsManager.h"
#include "services/OfferForwarder.h"
#include "services/RewardedVideoManager.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveFile.h"
#include "views/AnimalView.h"
#include "views/BoxBannerView.h"
#include "views/BoxQueueView.h"
#include "views/BoxesRewardView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/ClaimTravelView.h"
#include "views/EnclosureView.h"
#include "views/IslandArrowsView.h"
#include "views/MapPointer.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace zoo {

namespace {

constexpr const char* HealSource = "heal";
constexpr const char* ClaimSource = "claim";

// The step saved from "Next island" to island 1 until its two lines have given their free boxes, so
// that a relaunch in between still gives them. Past the lesson's 8, so every rule of the lesson's end
// holds, and a value the lesson itself never writes.
constexpr int NewIslandLinesDue = 9;

std::string KindName(zoo::AnimalKind kind) {
    return std::string(AnimalKindName(kind));
}

[[noreturn]] void Missing(const char* what) {
    throw std::logic_error(std::string("the game needs the scene's ") + what + ", and there is none");
}

template <class T> T& Required(T* instance, const char* what) {
    if (instance == nullptr) {
        Missing(what);
    }
    return *instance;
}

template <class T> T& Required(const engine::Ref<T>& instance, const char* what) {
    return Required(instance.Get(), what);
}

CanvasOpenBoxView& BoxOverlay() {
    return Required(CanvasOpenBoxView::Instance, "CanvasOpenBoxView");
}

EnclosureCameraHandler& CameraFocus() {
    return Required(EnclosureCameraHandler::Instance, "EnclosureCameraHandler");
}

// Popups without a handler of their own, shown by name.
void ShowNamedPopup(const char* name, bool unlessOnScreen) {
    engine::Popup* popup = engine::PopupCatalogue::Current().Get(name);
    if (popup == nullptr) {
        throw std::logic_error(std::string("the popup catalogue has no popup \"") + name + "\"");
    }
    if (unlessOnScreen && (popup->IsShowing() || popup->IsVisible())) {
        return;
    }
    popup->Show(false);
}

// Under a quarter of a life left, or dead: worth a badge that leads the player to the island.
bool NeedsCare(const IslandData& island) {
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

Game::Game() = default;
Game::~Game() = default;

// ---- Creation and start -------------------------------------------------------------------------------

void Game::Awake() {
    Instance = this;
    Analytics::Initialize();
    for (const Animal& descriptor : animalDescriptors) {
        if (!animalDictionary.emplace(descriptor.AnimalKind(), &descriptor).second) {
            throw std::invalid_argument("Game: animalDescriptors holds two descriptors of " +
                                        KindName(descriptor.AnimalKind()));
        }
    }
    for (std::size_t i = 0; i < islandViews.size(); ++i) {
        islandViewsDictionary.emplace(static_cast<int>(i), islandViews[i]);
    }
}

void Game::OnDestroy() {
    // The end of the run: the last chance to write what only memory holds.
    SaveWhatIsBehind(false);
    // The dialogue box's action outlives the scene and may point at this controller.
    OnboardingDialogContent::OnNextDialog = [] {};
    if (Instance == this) {
        Instance = nullptr;
    }
}

GameData& Game::Data() const {
    if (!data) {
        throw std::logic_error("Game: the game state is not loaded before the controller starts");
    }
    return *data;
}

std::filesystem::path Game::SafeFilePath() {
    return engine::Application::Current().DataFolder() / "gsf.bin";
}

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

EnclosureData* Game::GetEnclosureData(zoo::AnimalKind animalKind) {
    return Required(Instance, "Game").Data().GetEnclosuresByAnimal(animalKind);
}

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

    BoxOverlay().SetBoxesProgress(static_cast<float>(data->RemainingBoxes()),
                                  static_cast<float>(data->MaxBoxes()));
    BoxOverlay().UpdateTime(data->FillUpTime());

    NotificationsManager::SetTimeForFreeBoxes(data->FillUpTime());
    NotificationsManager::NextAnimalDeath = [self = engine::Ref<Game>(this)] {
        return self->Data().GetNextStarvingAnimalDate();
    };

    if (data->CurrentIslandIndex >= 1) {
        SetUpIslandOneCamera();
    }

    OpenBoxView& openBoxView = Required(GetScene().FindObjectOfType<OpenBoxView>(), "OpenBoxView");
    openBoxView.CreateFoodCans(FoodCan);
    WireBoxes(openBoxView);

    hungryAnimal = zoo::AnimalKind::Zebra;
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
        IslandData* island = data->CurrentIsland();
        return island != nullptr || data->Islands().empty() ? island : data->Islands().back().get();
    };
    topBar.FoodCount = [this] { return data->CurrentFoodCount; };
    if (IslandArrowsView* arrows = GetScene().FindObjectOfType<IslandArrowsView>()) {
        arrows->NeedsCare = [this](int island) {
            return island >= 0 && static_cast<std::size_t>(island) < data->Islands().size() &&
                   NeedsCare(*data->Islands()[static_cast<std::size_t>(island)]);
        };
    }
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
        CameraFocus().OnIslandFinished(island->Index);
    }
}

void Game::WireBoxes(OpenBoxView& openBoxView) {
    BoxQueueView& boxQueue = Required(GetScene().FindObjectOfType<BoxQueueView>(), "BoxQueueView");
    const engine::Ref<OpenBoxView> opener(openBoxView);

    // Listeners run in the order they are added here; the views and the script rely on it (the opening
    // view shows the animal before the script looks at the island, food is claimed before the lesson
    // checks the food held).
    boxQueue.OnButtonClick.Add([this] { data->OpenBox(); });
    if (boxQueue.button) {
        boxTarget = boxQueue.button->GetGameObject().GetComponent<engine::RectTransform>();
    }
    data->OnBoxOpened.Add([this, opener](zoo::AnimalKind kind) { opener->OpenBox(Descriptor(kind)); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind kind) { SaySomethingOnOpenedBox(kind); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind) { OnBoxOpened(); });
    data->OnBoxWithFoodOpened.Add([this](int) { OnBoxOpened(); });
    data->OnBoxOpened.Add([this](zoo::AnimalKind) { StopAskingForTheBox(); });
    data->OnBoxWithFoodOpened.Add([this](int) { StopAskingForTheBox(); });
    data->OnBoxWithFoodOpened.Add([opener](int count) { opener->OnOpenBoxWithFood(count); });
    if (BoxBannerView* found = GetScene().FindObjectOfType<BoxBannerView>()) {
        const engine::Ref<BoxBannerView> banner(*found);
        data->OnBoxOpened.Add([this, banner](zoo::AnimalKind kind) {
            const EnclosureData* enclosure = data->GetEnclosuresByAnimal(kind);
            banner->ShowAnimal(Descriptor(kind).Name(), enclosure ? enclosure->NumAnimals() + 1 : 0,
                               enclosure ? enclosure->MaxNumAnimals() : 0);
        });
        data->OnBoxWithFoodOpened.Add([this, banner](int count) {
            // Every claimed can starts the lesson unless it is over: below its step, none ever came.
            const bool firstCan = data->TutorialStep < 5 && data->CurrentFoodCount == 0;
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
    if (!island0.camera || !island1.camera) {
        throw std::logic_error("Game: island views 0 and 1 need their cameras");
    }
    island0.camera->SetPriority(0);
    island1.AnimatedUnlock();
    Required(CameraPriorityManager::Instance, "CameraPriorityManager").InitialCam = island1.camera;
    island1.camera->SetPriority(11);
}

IslandView& Game::IslandViewAt(int index) const {
    const auto found = islandViewsDictionary.find(index);
    if (found == islandViewsDictionary.end() || !found->second) {
        throw std::logic_error("Game: there is no island view " + std::to_string(index));
    }
    return *found->second;
}

EnclosureView& Game::ZebraEnclosureView() const {
    IslandView& island0 = IslandViewAt(0);
    const auto found = island0.EnclousuresByAnimal.find(zoo::AnimalKind::Zebra);
    if (found == island0.EnclousuresByAnimal.end() || !found->second) {
        throw std::logic_error("Game: island view 0 has no Zebra enclosure view for the onboarding pointer");
    }
    return *found->second;
}

void Game::Save() {
    SaveFile::Save(SafeFilePath(), *data);
}

void Game::SaveWhatIsBehind(bool onlyWhenDue) {
    if (data && (onlyWhenDue ? saveRetry.Due() : saveRetry.Behind())) {
        // The path the state was loaded from: at the end of a run the application may be gone.
        SaveFile::Save(data->SavePath(), *data);
    }
}

void Game::OnApplicationPause(bool paused) {
    if (paused) {
        SaveWhatIsBehind(false);
    }
}

bool Game::IsCurrentIslandEmpty() const {
    const IslandData* island = data->CurrentIsland();
    return island != nullptr && island->AreEnclosuresEmpty();
}

// ---- Normal play and the per-frame tick ----------------------------------------------------------------

void Game::StartGame() {
    const int step = Data().TutorialStep;
    if (step < 8 && data->CurrentIslandIndex != 0) {
        EndLessonOffIslandZero();
        Save();
        GoToGame();
    } else if (step <= 4) {
        PlayIntro();
    } else if (step == NewIslandLinesDue && data->CurrentIslandIndex == 1) {
        // Left between "Next island" and its lines: they come now, as the move would have brought them.
        if (!RaycasterBlocker) {
            Missing("RaycasterBlocker of the game controller");
        }
        RaycasterBlocker->SetActive(true);
        TopBarView::Show();
        BoxOverlay().Hide();
        StartCoroutine(ShowNewIslandSequence());
    } else if (step >= 8) {
        GoToGame();
    } else {
        // A lesson left half-way starts again from its first line. Not only with 2 food or less, as a
        // food claim does: a start with more would leave the lesson with nothing to move it on.
        StartFeedingLesson();
    }
}

void Game::GoToGame() {
    boxLineUp = false;
    TopBarView::Show();
    OnboardingDialogContent::Hide();
    BoxOverlay().Show();
    if (showFeedYourAnimals && Data().TutorialStep >= 8) {
        // The animals found dead at the start may have been healed since: only those still dead count.
        const std::optional<zoo::AnimalKind> dead = LastEnclosureWithDeadAnimals();
        showFeedYourAnimals = dead.has_value();
        if (dead) {
            hungryAnimal = *dead;
            Required(FeedAnimalsPopUpHandler::Instance, "FeedAnimalsPopUpHandler")
                .ShowPopUp(Descriptor(hungryAnimal));
        }
    }
}

std::optional<zoo::AnimalKind> Game::LastEnclosureWithDeadAnimals() const {
    std::optional<zoo::AnimalKind> found;
    for (std::size_t i = 0; i < islandViews.size() && i < data->Islands().size(); ++i) {
        const IslandData::EnclosureList& enclosures = data->Islands()[i]->Enclosures();
        const std::size_t viewCount =
            std::min(IslandViewAt(static_cast<int>(i)).Enclosures().size(), enclosures.size());
        for (std::size_t j = 0; j < viewCount; ++j) {
            if (enclosures[j]->HasDeathAnimals()) {
                found = enclosures[j]->AnimalKind();
            }
        }
    }
    return found;
}

void Game::Update() {
    if (!data) {
        return;
    }
    data->UpdateEnclosures();
    const bool refilledAlready = data->RemainingBoxes() >= data->MaxBoxes() && fullStockRefilledFor &&
                                 *fullStockRefilledFor == data->FillUpTime();
    if (data->FillUpTime() < engine::Clock::Now() && !refilledAlready) {
        fullStockRefilledFor = data->FillUpTime();
        data->FillUp();
        NotificationsManager::SetTimeForFreeBoxes(data->FillUpTime());
    }
    if (data->WaitingReward && data->RewardOnTime() < engine::Clock::Now()) {
        // The cap may let in fewer boxes than the offer promised; the popup tells how many came.
        const int before = data->RemainingBoxes();
        data->Reward(offerwallReward);
        Save();
        BoxesRewardView::ShowReward(data->RemainingBoxes() - before);
    }
    SaveWhatIsBehind(true);
}

// ---- Play flow -----------------------------------------------------------------------------------------

void Game::OnBoxOpened() {
    showFillUpTimer = Data().RemainingBoxes() == 0;
}

void Game::ZoomOut() {
    if (saySomethingAfterFirstBox) {
        saySomethingAfterFirstBox = false;
        SaySomethingOnZoomOut();
    }
    if (showFillUpTimer) {
        showFillUpTimer = false;
        // A refill or an offer's reward may have come since the last box opened.
        if (Data().RemainingBoxes() <= 0) {
            Required(NoBoxesPopUpHandler::Instance, "NoBoxesPopUpHandler").ShowPopUp(Data().FillUpTime());
            Analytics::TrackRunOutOfBoxes();
        }
    }
}

void Game::ClaimAnimal() {
    const zoo::AnimalKind kind = CameraFocus().ChosenAnimal();
    const EnclosureData* enclosure = data->GetEnclosuresByAnimal(kind);
    const std::set<std::int32_t> before = enclosure ? enclosure->EnclosedAnimals() : std::set<std::int32_t>();
    data->ClaimAnimal();
    // The rules are done (housed and saved); on screen the newcomer still has to travel home.
    ClaimTravelView* travel = GetScene().FindObjectOfType<ClaimTravelView>();
    if (!enclosure || !travel) {
        return;
    }
    for (const std::int32_t slot : enclosure->EnclosedAnimals()) {
        if (before.contains(slot)) {
            continue;
        }
        for (const engine::Ref<IslandView>& island : islandViews) {
            if (!island) {
                continue;
            }
            const auto found = island->EnclousuresByAnimal.find(kind);
            if (found != island->EnclousuresByAnimal.end() && found->second) {
                travel->Send(found->second->GetAnimalView(slot));
            }
        }
    }
}

void Game::RunOutOfBoxes() {
    // Whatever the shared picture holds is left over from a popup closed earlier (an enclosure, the dead
    // animals): none that shows it can be up while the box takes a tap.
    AnimalRenderer::RenderAnimal(Descriptor(zoo::AnimalKind::Monkey));
    Required(NoBoxesPopUpHandler::Instance, "NoBoxesPopUpHandler").ShowPopUp(Data().FillUpTime());
}

void Game::RunOutOfContent() {
    // A popup still on screen (showing or settled) is not shown again.
    ShowNamedPopup("ComingSoon", true);
}

void Game::NotEnoughFood() {
    engine::Log::Info("Not enough food");
    Required(NoFoodPopUpHandler::Instance, "NoFoodPopUpHandler").ShowPopUp();
}

void Game::FeedAnimal(EnclosureData& enclosure, int index) {
    if (Data().TutorialStep == 7) {
        // The lesson's feeding fills the whole enclosure whatever food is held.
        enclosure.FillUpAnimalsHealth();
        data->DeductFood();
        Save();
        SoundCues::Play(SoundCues::Feed);
        FinishFeed();
        return;
    }
    if (data->CurrentFoodCount <= 0) {
        Analytics::TrackNotEnoughFood();
        NotEnoughFood();
        return;
    }
    Analytics::TrackFeedAnimal(enclosure.GetAnimalHealth(index));
    enclosure.FillUpAnimalHealth(index);
    data->DeductFood();
    Save();
    SoundCues::Play(SoundCues::Feed);
}

void Game::RequestHeal(EnclosureData& enclosure, int index) {
    EnclosureData* model = &enclosure;
    // Saved at once: a heal the player watched a video for must survive leaving the game.
    healAnimal = [this, model, index] {
        Analytics::TrackHealAnimal();
        model->HealAnimal(index);
        Save();
        SoundCues::Play(SoundCues::Heal);
    };
    RewardedVideoManager::PlayVideo(HealSource);
}

void Game::RequestClaimVideo() {
    claimVideoPending = true;
    RewardedVideoManager::PlayVideo(ClaimSource);
}

void Game::GrantSingleFood() {
    claimVideoPending = false;
    Data().ClaimFood();
    SoundCues::Play(SoundCues::Claim);
    SaySomethingAfterFirstBoxWithFood();
}

void Game::OnPlayedVideo(const std::string& playsource) {
    if (playsource == HealSource) {
        healAnimal();
    }
    if (playsource == ClaimSource) {
        claimVideoPending = false;
        Data().ClaimFood();
        data->ClaimFood();
        SoundCues::Play(SoundCues::Claim);
        SaySomethingAfterFirstBoxWithFood();
    }
    Analytics::TrackPlayedVideo(playsource);
}

void Game::OnFailedPlayingVideo(const std::string& playsource) {
    Analytics::TrackFailedPlayingVideo(playsource);
    // The box's single food first, so a missing popup cannot cost the player the box.
    if (playsource == ClaimSource && claimVideoPending) {
        GrantSingleFood();
    }
    Required(NoVideoPopUpHandler::Instance, "NoVideoPopUpHandler").ShowPopUp();
}

void Game::OnNoVideoAvailable(const std::string& playsource) {
    // Without a video the food box still ends with its single food; a heal simply does not happen.
    if (playsource == ClaimSource && claimVideoPending) {
        GrantSingleFood();
    }
}

void Game::OnLinkOpened() {
    Data().SetRewardOnTime(engine::Clock::Now().AddUpToLast(engine::TimeSpan::FromMinutes(waitTimeToReward)));
    Save();
}

void Game::MoveToNextIsland() {
    if (!RaycasterBlocker) {
        Missing("RaycasterBlocker of the game controller");
    }
    RaycasterBlocker->SetActive(true);
    // A look into an enclosure would otherwise outlast the move, with the blocker holding the player in.
    CameraFocus().FocusOut();
    Data().CurrentIslandIndex += 1;
    SoundCues::Play(SoundCues::Island);
    EndLessonOffIslandZero();
    if (data->CurrentIslandIndex == 1) {
        data->TutorialStep = NewIslandLinesDue;
    }
    if (data->CurrentIslandIndex >= 1) {
        Save();
        SetUpIslandOneCamera();
    }
    StartCoroutine(ShowNewIslandSequence());
}

engine::Coroutine Game::ShowNewIslandSequence() {
    if (Data().CurrentIslandIndex == 1) {
        co_await SaySomethingAboutNewIsland();
        RaycasterBlocker->SetActive(false);
    } else {
        BoxOverlay().Show();
        RaycasterBlocker->SetActive(false);
    }
}

void Game::FeedAnimalsClicked() {
    Required(FeedAnimalsPopUpHandler::Instance, "FeedAnimalsPopUpHandler").HidePopUp();
    CameraFocus().chosenAnimalType = hungryAnimal;
    CameraFocus().FocusIn();
    BoxOverlay().Opening();
}

// ---- Onboarding ----------------------------------------------------------------------------------------

void Game::PlayIntro() {
    if (Data().CurrentIslandIndex != 0 || !IsCurrentIslandEmpty()) {
        GoToGame();
        return;
    }
    BoxOverlay().Hide();
    OnboardingDialogContent::Show();
    OnboardingDialogContent::TypeDialog(0);
    Analytics::TrackOnboardingStep(0);
    OnboardingDialogContent::OnNextDialog = [this] { SaySecondDialog(); };
}

void Game::SaySecondDialog() {
    // The line asks for a tap on the box: the box comes in with it, pointed at, and answers a tap.
    BoxOverlay().Show();
    const engine::Ref<engine::GameObject>& pill = BoxOverlay().boxTimerRoot;
    MapPointer::SetPointerToControl(boxTarget.Get(),
                                    pill ? pill->GetComponent<engine::RectTransform>() : nullptr);
    askingForTheBox = true;
    boxLineUp = true;
    OnboardingDialogContent::SwitchDialog();
    OnboardingDialogContent::TypeDialog(1);
    Analytics::TrackOnboardingStep(1);
    OnboardingDialogContent::OnNextDialog = [this] { GoToGame(); };
    Data().OnBoxOpened.Add([this](zoo::AnimalKind kind) { SaySomethingOnOpenedBox(kind); });
}

void Game::StopAskingForTheBox() {
    if (!askingForTheBox) {
        return;
    }
    askingForTheBox = false;
    MapPointer::SetPointerToControl(nullptr);
    if (boxLineUp) {
        GoToGame();
    }
}

void Game::SaySomethingOnOpenedBox(zoo::AnimalKind /*animalKind*/) {
    if (Data().CurrentIslandIndex == 0 && IsCurrentIslandEmpty()) {
        saySomethingAfterFirstBox = true;
    }
}

void Game::SaySomethingOnZoomOut() {
    BoxOverlay().Hide();
    OnboardingDialogContent::OnNextDialog = [this] { GoToGame(); };
    OnboardingDialogContent::Show();
    OnboardingDialogContent::TypeDialog(2);
    Analytics::TrackOnboardingStep(2);
}

void Game::SaySomethingAfterFirstBoxWithFood() {
    if (Data().CurrentFoodCount > 2 || data->TutorialStep > 7) {
        return;
    }
    StartFeedingLesson();
}

void Game::StartFeedingLesson() {
    data->TutorialStep = 5;
    OnboardingDialogContent::OnNextDialog = [this] {
        OnboardingDialogContent::Hide();
        MapPointer::SetPointerToEnclosure(&ZebraEnclosureView());
    };
    OnboardingDialogContent::Show();
    OnboardingDialogContent::TypeDialog(5);
    Analytics::TrackOnboardingStep(5);
    Save();
}

void Game::ZoomIn(zoo::AnimalKind animalKind) {
    if (animalKind != zoo::AnimalKind::Zebra || Data().TutorialStep != 5) {
        return;
    }
    BoxOverlay().Hide();
    const EnclosureData* zebra = data->GetEnclosuresByAnimal(zoo::AnimalKind::Zebra);
    if (zebra != nullptr && zebra->AvgHealth() != 1.0F) {
        SaySomethingAboutHungryAnimals();
    }
}

void Game::SaySomethingAboutHungryAnimals() {
    MapPointer::SetPointerToEnclosure(nullptr);
    Data().TutorialStep = 6;
    BoxOverlay().Hide();
    OnboardingDialogContent::OnNextDialog = [this] { SaySomethingAboutFood(); };
    Analytics::TrackOnboardingStep(6);
    StartCoroutine(DelaySaySomethingAboutHungryAnimals());
    Save();
}

engine::Coroutine Game::DelaySaySomethingAboutHungryAnimals() {
    co_await engine::WaitForSeconds{0.5};
    // The lesson may have ended meanwhile, by a move to the next island.
    if (Data().TutorialStep != 6) {
        co_return;
    }
    Required(EnclosurePopUpHandler::Instance, "EnclosurePopUpHandler").HidePopUp();
    OnboardingDialogContent::Show();
    OnboardingDialogContent::TypeDialog(6);
}

void Game::SaySomethingAboutFood() {
    OnboardingDialogContent::OnNextDialog = [this] { FeedTheAnimals(); };
    OnboardingDialogContent::SwitchDialog();
    OnboardingDialogContent::TypeDialog(7);
}

void Game::FeedTheAnimals() {
    MapPointer::SetPointerToHUD(ZebraEnclosureView().GetAnimalView(0).AnimalHUD());
    OnboardingDialogContent::Hide();
    Data().TutorialStep = 7;
    Save();
}

void Game::EndLessonOffIslandZero() {
    // The lesson's zebras live on island 0, and no view leads back there from a later island: there
    // the lesson is over, skipped, rather than stuck for good with the clock held still.
    if (data->TutorialStep >= 8) {
        return;
    }
    MapPointer::SetPointerToEnclosure(nullptr);
    MapPointer::SetPointerToHUD(nullptr);
    OnboardingDialogContent::Hide();
    data->TutorialStep = 8;
}

void Game::FinishFeed() {
    MapPointer::SetPointerToHUD(nullptr);
    Data().TutorialStep = 8;
    Required(EnclosurePopUpHandler::Instance, "EnclosurePopUpHandler").ShowPopUp();
    BoxOverlay().Show();
    Save();
}

engine::Coroutine Game::SaySomethingAboutNewIsland() {
    OnboardingDialogContent::OnNextDialog = [this] { SaySomethingAboutFreeBoxes(); };
    co_await engine::WaitForSeconds{5};
    OnboardingDialogContent::Show();
    OnboardingDialogContent::TypeDialog(3);
    Analytics::TrackOnboardingStep(3);
}

void Game::SaySomethingAboutFreeBoxes() {
    OnboardingDialogContent::OnNextDialog = [this] { GoToGame(); };
    OnboardingDialogContent::SwitchDialog();
    OnboardingDialogContent::TypeDialog(4);
    Analytics::TrackOnboardingStep(4);
    // The lines are given with their boxes: a relaunch from here on plays on.
    if (Data().TutorialStep == NewIslandLinesDue) {
        data->TutorialStep = 8;
    }
    data->FillUp();
    Save();
}

} // namespace zoo
