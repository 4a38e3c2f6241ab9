#include "analytics/Analytics.h"
#include "cues/SoundCues.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/GameRequirements.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "popups/AnimalRenderer.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoFoodPopUpHandler.h"
#include "popups/NoVideoPopUpHandler.h"
#include "services/NotificationsManager.h"
#include "services/RewardedVideoManager.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "views/BoxesRewardView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/ClaimTravelView.h"
#include "views/EnclosureView.h"
#include "views/TopBarView.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

// The controller's play flow: which play starts, the per-frame tick, and its answers to the boxes,
// the claims, the care of the animals, the videos, the offers and the move to the next island.
namespace zoo {

using game_detail::BoxOverlay;
using game_detail::CameraFocus;
using game_detail::Missing;
using game_detail::NewIslandLinesDue;
using game_detail::Required;

namespace {

constexpr const char* HealSource = "heal";
constexpr const char* ClaimSource = "claim";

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

} // namespace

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

} // namespace zoo
