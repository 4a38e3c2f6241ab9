#include "engine/Format.h"
#include "state/EnclosureData.h"
#include "state/IslandData.h"
#include "views/ZooTestWorld.h"

#include <gtest/gtest.h>

using namespace zoo;
using namespace zoo::testing;

namespace {

bool Shown(const engine::Component* part) {
    return part->GetGameObject().ActiveSelf();
}

// A new game with `animals` animals spread over island 0's enclosures (so that the next animal completes
// none of them and no completion popup takes the screen) and `food` cans. With at least one animal the
// guide's first-box dialogue stays out of the way.
WorldOptions WithAnimals(int animals, int food = 0) {
    WorldOptions options;
    options.prepare = [animals, food](GameData& data) {
        const auto& enclosures = data.Islands()[0]->Enclosures();
        for (int i = 0; i < animals; ++i) {
            enclosures[static_cast<std::size_t>(i % 4)]->AddAnimal();
        }
        data.CurrentFoodCount = food;
    };
    return options;
}

// Settles the start: the controller's start, the first refill and the overlay's fade.
void Settle(ZooTestWorld& world) {
    world.RunFor(1.2);
}

} // namespace

TEST(CanvasOpenBoxView, CounterTextsAndStatesForAnEmptyAndAFullStock) {
    struct Case {
        float value;
        const char* text;
        bool empty;
    };
    for (const Case& c : {Case{0, "0/50", true}, Case{50, "50/50", false}, Case{25, "25/50", false}}) {
        SCOPED_TRACE(c.text);
        ZooTestWorld world;
        Settle(world);
        world.boxButton->SetInteractable(false);

        world.overlay->SetBoxesProgress(c.value, 50);

        EXPECT_FLOAT_EQ(world.boxesBar->FillAmount(), c.value / 50);
        EXPECT_EQ(world.boxesCounter->Text(), c.text);
        EXPECT_EQ(Shown(world.noPackages), c.empty);
        EXPECT_EQ(Shown(world.enoughPackages), !c.empty);
        EXPECT_EQ(world.sparkles->ActiveSelf(), !c.empty);
        EXPECT_EQ(world.overlayUiAnimator->GetBool("NoBoxes"), c.empty);
        EXPECT_TRUE(world.boxButton->Interactable()) << "a tap on an empty box must still reach the model";

        world.Frames(2); // a frame of 1/60 s does not always hold a fixed step of 0.02 s
        EXPECT_EQ(world.boxTimerRoot->ActiveSelf(), c.value < 50)
            << "the countdown shows while the stock is not full";
    }
}

TEST(CanvasOpenBoxView, CountdownTextForTheTimeLeftAndForAPassedMoment) {
    ZooTestWorld world;
    Settle(world);

    // One frame: its fixed step sees the clock before the frame moves it on.
    world.Frames(1);
    world.overlay->UpdateTime(world.clock.UtcNow() + engine::TimeSpan(7, 59, 58));
    world.Frames(1);
    EXPECT_EQ(world.boxTimer->Text(), "+5 Boxes in 07:59:58");

    world.overlay->UpdateTime(world.clock.UtcNow() - engine::TimeSpan(1, 2, 3));
    world.Frames(1);
    EXPECT_EQ(world.boxTimer->Text(), "+5 Boxes in 01:02:03") << "the elapsed span prints without a sign";
}

TEST(CanvasOpenBoxView, HideAtOnceAndShowFadesInThenTakesTouches) {
    ZooTestWorld world;
    Settle(world);
    engine::CanvasGroup& group = *world.overlay->canvasGroup;

    world.overlay->Hide();
    EXPECT_EQ(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    EXPECT_FALSE(group.BlocksTouches());
    EXPECT_TRUE(world.overlayUiAnimator->GetBool("Hide"));

    world.overlay->Show();
    EXPECT_FALSE(world.overlayUiAnimator->GetBool("Hide"));
    world.RunFor(0.5);
    EXPECT_GT(group.Alpha(), 0);
    EXPECT_LT(group.Alpha(), 1);
    EXPECT_FALSE(group.Interactable()) << "touchable only once the fade completed";
    // A Hide during the fade does not stop it: it completes and makes the overlay touchable again.
    world.overlay->Hide();
    world.RunFor(0.7);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    EXPECT_TRUE(group.BlocksTouches());
}

TEST(CanvasOpenBoxView, ZoomAndOpeningStates) {
    ZooTestWorld world;
    Settle(world);
    world.overlay->Opening();
    EXPECT_TRUE(world.overlayUiAnimator->GetBool("Opening"));
    EXPECT_TRUE(world.overlayBoxAnimator->GetBool("Opening"));
    world.overlay->FocusIn();
    EXPECT_TRUE(world.overlayUiAnimator->GetBool("Zoom"));
    world.overlay->FocusOut();
    EXPECT_FALSE(world.overlayUiAnimator->GetBool("Zoom"));
    EXPECT_FALSE(world.overlayUiAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.overlayBoxAnimator->GetBool("Opening"));
}

TEST(CanvasOpenBoxView, MoreBoxesButtonOpensTheOfferWall) {
    ZooTestWorld world;
    Settle(world);
    world.Tap(world.moreBoxesButton->GetGameObject());
    EXPECT_TRUE(world.IsPopupOnScreen("OfferWall"));
}

TEST(BoxQueueView, ATapOnTheBoxOpensOneBox) {
    ZooTestWorld world(WithAnimals(1));
    Settle(world);
    int clicks = 0;
    world.boxQueue->OnButtonClick.Add([&clicks] { ++clicks; });
    const int before = world.Data().RemainingBoxes();

    world.Tap(world.boxButton->GetGameObject());

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(world.Data().RemainingBoxes(), before - 1);
    EXPECT_EQ(world.boxesCounter->Text(), engine::Format("{0}/50", before - 1));
}

TEST(OpenBoxView, TwoAnimalBoxesInARowDestroyTheFirstModel) {
    ZooTestWorld world(WithAnimals(1));
    Settle(world);

    world.Tap(world.boxButton->GetGameObject());
    engine::Ref<engine::GameObject> first = world.openBox->CurrentAnimal();
    ASSERT_TRUE(first) << "island 0's first five boxes hold animals";
    EXPECT_EQ(first->GetTransform().Parent(), world.animationParent);
    EXPECT_TRUE(world.focus->BlockEnclosureFocus());
    EXPECT_TRUE(world.boxAnimator->GetBool("Opening"));
    EXPECT_TRUE(world.boxUiAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.boxUiAnimator->GetBool("Food"));

    world.Tap(world.claimButton->GetGameObject());
    EXPECT_FALSE(world.focus->BlockEnclosureFocus());
    EXPECT_TRUE(world.focus->IsFocused()) << "the claim zooms into the animal's enclosure";
    EXPECT_EQ(world.Data().Islands()[0]->AnimalsCount(), 2);
    EXPECT_TRUE(first) << "the claimed animal's model stays until the next box";
    EXPECT_TRUE(world.boxAnimator->GetBool("Opening")) << "an animal claim leaves Opening set";

    world.focus->FocusOut();
    world.Frames(1);
    world.Tap(world.boxButton->GetGameObject());
    EXPECT_FALSE(first) << "the second animal box destroys the first model";
    ASSERT_NE(world.openBox->CurrentAnimal(), nullptr);
}

TEST(OpenBoxView, FoodAfterAnAnimalHidesTheModelAndTheNextAnimalHidesTheCan) {
    // Four animals held: the next box is the fifth animal, and then, with no food, a food box.
    ZooTestWorld world(WithAnimals(4));
    Settle(world);

    world.Tap(world.boxButton->GetGameObject());
    engine::Ref<engine::GameObject> animal = world.openBox->CurrentAnimal();
    ASSERT_TRUE(animal);
    ASSERT_NE(world.openBox->FoodCan(), nullptr);
    EXPECT_FALSE(world.openBox->FoodCan()->ActiveSelf());
    world.Tap(world.claimButton->GetGameObject());
    world.focus->FocusOut();
    world.Frames(1);

    world.Tap(world.boxButton->GetGameObject());
    EXPECT_TRUE(world.openBox->GotFood());
    EXPECT_FALSE(animal) << "food after an animal destroys the animal model";
    EXPECT_EQ(world.openBox->CurrentAnimal(), nullptr);
    EXPECT_TRUE(world.openBox->FoodCan()->ActiveSelf());
    EXPECT_TRUE(world.boxUiAnimator->GetBool("Food"));

    world.Tap(world.claimButton->GetGameObject());
    EXPECT_EQ(world.Data().CurrentFoodCount, 1);
    EXPECT_FALSE(world.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.boxUiAnimator->GetBool("Opening"));

    world.openBox->OpenBox(Game::GetAnimal(AnimalKind::Lion));
    EXPECT_FALSE(world.openBox->FoodCan()->ActiveSelf()) << "the next animal box hides the can again";
    EXPECT_FALSE(world.openBox->GotFood());
    EXPECT_EQ(world.focus->ChosenAnimal(), AnimalKind::Lion);
}

TEST(OpenBoxView, WatchAsksForTheVideoAndClosesTheBox) {
    ZooTestWorld world(WithAnimals(5));
    Settle(world);
    int watched = 0;
    world.openBox->OnMultipliedFoodClaimed.Add([&watched] { ++watched; });

    world.Tap(world.boxButton->GetGameObject());
    ASSERT_TRUE(world.openBox->GotFood());
    world.Tap(world.watchButton->GetGameObject());

    EXPECT_EQ(watched, 1);
    EXPECT_FALSE(world.focus->BlockEnclosureFocus());
    EXPECT_FALSE(world.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.boxUiAnimator->GetBool("Opening"));
}

TEST(OpenBoxView, SkipDoesNothing) {
    ZooTestWorld world(WithAnimals(1));
    Settle(world);
    world.Tap(world.boxButton->GetGameObject());
    const int boxes = world.Data().RemainingBoxes();
    world.Tap(world.skipButton->GetGameObject());
    EXPECT_TRUE(world.openBox->IsBoxInHand());
    EXPECT_TRUE(world.boxAnimator->GetBool("Opening"));
    EXPECT_EQ(world.Data().RemainingBoxes(), boxes);
}

// Back claims what the box gave, by Claim's own path, so the box is never lost and the game never
// locks: the next tap on the box opens the next box.
TEST(OpenBoxView, BackOnAnAnimalClaimsItAndTheNextBoxOpens) {
    ZooTestWorld world(WithAnimals(1));
    Settle(world);
    std::vector<std::string> journal;
    world.openBox->OnAnimalClaimed.Add([&journal] { journal.push_back("animal"); });

    world.Tap(world.boxButton->GetGameObject());
    ASSERT_TRUE(world.openBox->IsBoxInHand());
    world.Tap(world.backButton->GetGameObject());

    EXPECT_EQ(journal, std::vector<std::string>{"animal"});
    EXPECT_EQ(world.Data().Islands()[0]->AnimalsCount(), 2) << "the animal is in its enclosure";
    EXPECT_FALSE(world.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.boxUiAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.focus->BlockEnclosureFocus());
    EXPECT_TRUE(world.focus->IsFocused()) << "as Claim: the camera goes to the animal's enclosure";

    world.Tap(world.backButton->GetGameObject());
    EXPECT_EQ(journal.size(), 1U) << "a second Back has nothing left to claim";

    world.focus->FocusOut();
    world.Frames(1);
    const int boxes = world.Data().RemainingBoxes();
    world.Tap(world.boxButton->GetGameObject());
    EXPECT_EQ(world.Data().RemainingBoxes(), boxes - 1) << "the model took the next box";
    EXPECT_TRUE(world.openBox->IsBoxInHand());
}

TEST(OpenBoxView, BackOnFoodClaimsTheSingleFoodAndTheNextBoxOpens) {
    ZooTestWorld world(WithAnimals(5));
    Settle(world);
    int watched = 0;
    world.openBox->OnMultipliedFoodClaimed.Add([&watched] { ++watched; });

    world.Tap(world.boxButton->GetGameObject());
    ASSERT_TRUE(world.openBox->GotFood());
    world.Tap(world.backButton->GetGameObject());

    EXPECT_EQ(world.Data().CurrentFoodCount, 1) << "the box's single food, as a normal claim";
    EXPECT_EQ(watched, 0);
    EXPECT_FALSE(world.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(world.focus->BlockEnclosureFocus());

    const int boxes = world.Data().RemainingBoxes();
    world.Tap(world.boxButton->GetGameObject());
    EXPECT_EQ(world.Data().RemainingBoxes(), boxes - 1);
}

TEST(OpenBoxView, ParameterHashesAreTheAnimatorsOwn) {
    EXPECT_EQ(OpenBoxView::openHash, engine::Animator::StringToHash("Open"));
    EXPECT_EQ(OpenBoxView::skipHash, engine::Animator::StringToHash("Skip"));
    EXPECT_EQ(OpenBoxView::claimHash, engine::Animator::StringToHash("Claim"));
    EXPECT_EQ(OpenBoxView::openingHash, engine::Animator::StringToHash("Opening"));
    EXPECT_EQ(OpenBoxView::foodHash, engine::Animator::StringToHash("Food"));
}
