#include "analytics/Analytics.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "flow/Game.h"
#include "flow/GameRequirements.h"
#include "flow/OnboardingDialogContent.h"
#include "popups/EnclosurePopUpHandler.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "views/AnimalView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/EnclosureView.h"
#include "views/MapPointer.h"

// The controller's onboarding script: the guide's lines in order, the pointer that shows what to tap,
// and the tutorial step each of them saves.
namespace zoo {

using game_detail::BoxOverlay;
using game_detail::NewIslandLinesDue;
using game_detail::Required;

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
