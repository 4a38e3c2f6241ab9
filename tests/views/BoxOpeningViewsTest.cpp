/*
 * Opens boxes in a running game scene by tapping named controls, then compares animator flags,
 * texts and the game's data with what the tap should have done. The scene tests first set the
 * stock of animals and food, then let the overlay fade in, since it takes no touches while faint.
 * From there a tap on "box" uses up one box and puts its content in hand, and a claim, Back or
 * watch ends it. What a box holds follows from the animals and cans already owned, so the starting
 * numbers choose the path under test. An animal claim also zooms the camera, and that zoom has to
 * be left before the next box.
 */
#include "engine/anim/Animator.h"
#include "engine/base/Format.h"
#include "engine/base/TimeSpan.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "flow/EnclosureCameraHandler.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/sGameData.h"
#include "support/TestScene.h"
#include "views/BoxQueueView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/OpenBoxView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zoo;
using zoo::test::TestScene;
using zoo::test::TestSceneOptions;

namespace {

// Goes by the active flag of the part's own game object. Alpha plays no part, so a faded part can
// still count as shown.
bool Shown(const engine::Component* part) {
    return part->GetGameObject().ActiveSelf();
}

// A game past the onboarding with `animals` animals spread over island 0's enclosures (so that the next
// animal completes none of them and no completion popup takes the screen) and `food` cans.
TestSceneOptions WithAnimals(int animals, int food = 0) {
    // Captured by value, so the callback stays valid if the returned options run it after this
    // function's parameters are gone.
    return test::InNormalPlay([animals, food](GameData& data) {
        const auto& enclosures = data.Islands()[0]->Enclosures();
        for (int i = 0; i < animals; ++i) {
            // Deals the animals out in turn: five animals go to enclosures 0, 1, 2, 3 and 0 again,
            // so the first holds two and the next three hold one each. The island needs at least
            // four enclosures.
            enclosures[static_cast<std::size_t>(i % 4)]->AddAnimal();
        }
        data.CurrentFoodCount = food;
    });
}

// The start's first frame and the overlay's fade-in.
void Settle(TestScene& scene) {
    scene.Wait(1.2);
}

// Dereferences the static Instance without a check, so call it only while a TestScene is alive.
EnclosureCameraHandler& Focus() {
    return *EnclosureCameraHandler::Instance;
}

// Leaves the enclosure a claim zoomed into and lets the overlay come back.
void LeaveEnclosure(TestScene& scene) {
    scene.Tap("leave");
    scene.Wait(0.5);
}

} // namespace

TEST(CanvasOpenBoxView, CounterTextsAndStatesForAnEmptyAFullAndAHalfStock) {
    struct Case {
        int boxes;
        const char* text;
        bool empty;
    };
    for (const Case& c : {Case{0, "0/50", true}, Case{50, "50/50", false}, Case{25, "25/50", false}}) {
        SCOPED_TRACE(c.text);
        TestSceneOptions options = WithAnimals(1);
        // Eight hours lie far beyond the seconds this test runs, so the stock is still c.boxes
        // when the overlay is read.
        const engine::DateTime refill = options.Start.AddHours(8);
        // The stock goes into the saved snapshot, which has to be in the options before the scene
        // is built from them. The case is copied into the callback.
        options.SavedSnapshot = [c, refill](sGameData& snapshot) {
            snapshot.remainingBoxes = c.boxes;
            snapshot.fillUpTime = refill;
        };
        TestScene scene(options);
        Settle(scene);
        const CanvasOpenBoxView& overlay = scene.Get<CanvasOpenBoxView>();

        // The cast comes before the division: 25 boxes give 0.5, where integer division would give
        // 0.
        EXPECT_FLOAT_EQ(overlay.progressor->FillAmount(), static_cast<float>(c.boxes) / 50);
        EXPECT_EQ(scene.BoxCounterText(), c.text);
        EXPECT_EQ(Shown(overlay.NoPackages.Get()), c.empty);
        EXPECT_EQ(Shown(overlay.EnoughPackages.Get()), !c.empty);
        EXPECT_EQ(overlay.particles->ActiveSelf(), !c.empty);
        EXPECT_EQ(overlay.uiAnimator->GetBool("NoBoxes"), c.empty);
        EXPECT_EQ(overlay.boxTimerRoot->ActiveSelf(), c.boxes < 50)
            << "the countdown shows while the stock is not full";

        // A tap on an empty box must still reach the model, which answers with the no-boxes popup.
        scene.Tap("box");
        // Checked both ways: with 25 or 50 boxes the same tap must not raise the popup.
        EXPECT_EQ(scene.IsPopupOnScreen("NoBoxes"), c.empty);
    }
}

TEST(CanvasOpenBoxView, CountdownTextForTheTimeLeftAndForAPassedMoment) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    CanvasOpenBoxView& overlay = scene.Get<CanvasOpenBoxView>();

    // Half a second over: the countdown drops the fraction, and the frames move the clock on.
    overlay.UpdateTime(scene.Clock().UtcNow() + engine::TimeSpan(7, 59, 58) +
                       engine::TimeSpan::FromSeconds(0.5));
    // Two frames take about 0.033 s, long enough for one fixed step and far less than the spare
    // half second, so the text still reads 58 seconds.
    scene.Frames(2); // a frame of 1/60 s does not always hold a fixed step of 0.02 s
    EXPECT_EQ(overlay.boxTimer->Text(), "+5 Boxes in 07:59:58");

    // By the time the text is read the span has grown to about 1:02:03.03, and the dropped
    // fraction leaves 03.
    overlay.UpdateTime(scene.Clock().UtcNow() - engine::TimeSpan(1, 2, 3));
    scene.Frames(2);
    EXPECT_EQ(overlay.boxTimer->Text(), "+5 Boxes in 01:02:03") << "the elapsed span prints without a sign";
}

TEST(CanvasOpenBoxView, HideAtOnceAndShowFadesInThenTakesTouches) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    CanvasOpenBoxView& overlay = scene.Get<CanvasOpenBoxView>();
    engine::CanvasGroup& group = *overlay.canvasGroup;

    overlay.Hide();
    // No frame runs between Hide and these checks, so the call itself has to clear the alpha and
    // the touch flags.
    EXPECT_EQ(group.Alpha(), 0);
    EXPECT_FALSE(group.Interactable());
    EXPECT_FALSE(group.BlocksTouches());
    EXPECT_TRUE(overlay.uiAnimator->GetBool("Hide"));

    overlay.Show();
    EXPECT_FALSE(overlay.uiAnimator->GetBool("Hide"));
    scene.Wait(0.1);
    EXPECT_GT(group.Alpha(), 0);
    EXPECT_LT(group.Alpha(), CanvasOpenBoxView::TouchableAlpha);
    EXPECT_FALSE(group.Interactable()) << "not touchable while still faint";
    // Half a second after Show the alpha lies between TouchableAlpha and 1, which shows that
    // touches come back before the fade ends.
    scene.Wait(0.4);
    EXPECT_LT(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable()) << "touchable once mostly visible";
    EXPECT_TRUE(group.BlocksTouches());
    // A Hide during the fade does not stop it: it completes and makes the overlay touchable again.
    overlay.Hide();
    EXPECT_FALSE(group.Interactable());
    // This makes 1.1 s since Show, by which time the fade has run to its end.
    scene.Wait(0.6);
    EXPECT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(group.Interactable());
    EXPECT_TRUE(group.BlocksTouches());
}

TEST(CanvasOpenBoxView, ATapOnAnEnclosureZoomsAndOpensAndLeavingUndoesBoth) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    const CanvasOpenBoxView& overlay = scene.Get<CanvasOpenBoxView>();

    scene.TapEnclosure(AnimalKind::Zebra);
    // No box is opened here: the zoom sets Opening as well, so that flag alone does not tell
    // whether a box is in hand.
    EXPECT_TRUE(overlay.uiAnimator->GetBool("Opening"));
    EXPECT_TRUE(overlay.boxAnimator->GetBool("Opening"));
    EXPECT_TRUE(overlay.uiAnimator->GetBool("Zoom"));

    scene.Tap("leave");
    EXPECT_FALSE(overlay.uiAnimator->GetBool("Zoom"));
    EXPECT_FALSE(overlay.uiAnimator->GetBool("Opening"));
    EXPECT_FALSE(overlay.boxAnimator->GetBool("Opening"));
}

TEST(CanvasOpenBoxView, MoreBoxesButtonOpensTheOfferWall) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    scene.Tap("more-boxes");
    EXPECT_TRUE(scene.IsPopupOnScreen("OfferWall"));
}

TEST(BoxQueueView, ATapOnTheBoxOpensOneBox) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    int clicks = 0;
    scene.Get<BoxQueueView>().OnButtonClick.Add([&clicks] { ++clicks; });
    // Read before the tap, so the test holds for whatever stock the scene starts with.
    const int before = scene.Data().RemainingBoxes();

    scene.Tap("box");

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene.Data().RemainingBoxes(), before - 1);
    // Read with no frame in between: the counter text has to follow the model within the tap.
    EXPECT_EQ(scene.BoxCounterText(), engine::Format("{0}/50", before - 1));
}

TEST(OpenBoxView, TwoAnimalBoxesInARowDestroyTheFirstModel) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    const OpenBoxView& openBox = scene.Get<OpenBoxView>();

    scene.Tap("box");
    // The Ref turns false once its object is destroyed, which is how the checks below see whether
    // the first model is still there. A raw pointer could not tell.
    engine::Ref<engine::GameObject> first = openBox.CurrentAnimal();
    ASSERT_TRUE(first) << "island 0's first five boxes hold animals";
    EXPECT_EQ(first->GetTransform().Parent(), openBox.animationParent.Get());
    EXPECT_TRUE(Focus().BlockEnclosureFocus());
    EXPECT_TRUE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_TRUE(openBox.boxUIAnimator->GetBool("Opening"));
    EXPECT_FALSE(openBox.boxUIAnimator->GetBool("Food"));

    scene.Tap("claim");
    EXPECT_FALSE(Focus().BlockEnclosureFocus());
    EXPECT_TRUE(Focus().IsFocused()) << "the claim zooms into the animal's enclosure";
    // One animal from the start plus the claimed one.
    EXPECT_EQ(scene.Data().Islands()[0]->AnimalsCount(), 2);
    EXPECT_TRUE(first) << "the claimed animal's model stays until the next box";
    EXPECT_TRUE(openBox.boxAnimator->GetBool("Opening")) << "an animal claim leaves Opening set";

    // The claim left the camera zoomed in. Without leaving first, the overlay would not be back to
    // take the tap on the box.
    LeaveEnclosure(scene);
    scene.Tap("box");
    EXPECT_FALSE(first) << "the second animal box destroys the first model";
    ASSERT_NE(openBox.CurrentAnimal(), nullptr);
}

TEST(OpenBoxView, FoodAfterAnAnimalHidesTheModelAndTheNextAnimalHidesTheCan) {
    // Four animals held: the next box is the fifth animal, and then, with no food, a food box.
    TestScene scene(WithAnimals(4));
    Settle(scene);
    const OpenBoxView& openBox = scene.Get<OpenBoxView>();

    scene.Tap("box");
    engine::Ref<engine::GameObject> animal = openBox.CurrentAnimal();
    ASSERT_TRUE(animal);
    ASSERT_NE(openBox.FoodCan(), nullptr);
    // The can exists from the start and is only switched on and off, while an animal's model is
    // destroyed and a new one made for a later box.
    EXPECT_FALSE(openBox.FoodCan()->ActiveSelf());
    scene.Tap("claim");
    LeaveEnclosure(scene);

    scene.Tap("box");
    EXPECT_TRUE(openBox.GotFood());
    EXPECT_FALSE(animal) << "food after an animal destroys the animal model";
    EXPECT_EQ(openBox.CurrentAnimal(), nullptr);
    EXPECT_TRUE(openBox.FoodCan()->ActiveSelf());
    EXPECT_TRUE(openBox.boxUIAnimator->GetBool("Food"));

    scene.Tap("claim");
    EXPECT_EQ(scene.Data().CurrentFoodCount, 1);
    // Food differs from an animal here: its claim clears Opening on both animators, and no
    // enclosure has to be left before the next box.
    EXPECT_FALSE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(openBox.boxUIAnimator->GetBool("Opening"));

    // From five animals on, boxes hold animals or food by chance: claim food until an animal comes.
    scene.Wait(0.5);
    // The food box above left CurrentAnimal null, so the loop starts. Each food box is claimed to
    // free the next tap, while an animal box stays unclaimed and ends the loop with its model in
    // hand for the checks below. The limit of 20 keeps a run of nothing but food from looping
    // forever.
    for (int box = 0; box < 20 && !openBox.CurrentAnimal(); ++box) {
        scene.Tap("box");
        if (openBox.GotFood()) {
            scene.Tap("claim");
            scene.Wait(0.5);
        }
    }
    ASSERT_NE(openBox.CurrentAnimal(), nullptr);
    EXPECT_FALSE(openBox.FoodCan()->ActiveSelf()) << "the next animal box hides the can again";
    EXPECT_FALSE(openBox.GotFood());
}

TEST(OpenBoxView, WatchAsksForTheVideoAndClosesTheBox) {
    // With five animals and no cans the first box holds food, so this test does not depend on
    // chance.
    TestScene scene(WithAnimals(5));
    Settle(scene);
    OpenBoxView& openBox = scene.Get<OpenBoxView>();
    int watched = 0;
    openBox.OnMultipliedFoodClaimed.Add([&watched] { ++watched; });

    scene.Tap("box");
    ASSERT_TRUE(openBox.GotFood());
    scene.Tap("watch");

    EXPECT_EQ(watched, 1);
    // Watching ends the box as a claim does: the camera may focus again and the Opening flags are
    // cleared.
    EXPECT_FALSE(Focus().BlockEnclosureFocus());
    EXPECT_FALSE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(openBox.boxUIAnimator->GetBool("Opening"));
}

TEST(OpenBoxView, SkipDoesNothing) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    const OpenBoxView& openBox = scene.Get<OpenBoxView>();
    scene.Tap("box");
    scene.Wait(0.5);
    // Read after the box was opened, so the comparison below sees only what the skip does.
    const int boxes = scene.Data().RemainingBoxes();
    scene.Tap("skip");
    EXPECT_TRUE(openBox.IsBoxInHand());
    EXPECT_TRUE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_EQ(scene.Data().RemainingBoxes(), boxes);
}

// Back claims what the box gave, by Claim's own path, so the box is never lost and the game never
// locks: the next tap on the box opens the next box.
TEST(OpenBoxView, BackOnAnAnimalClaimsItAndTheNextBoxOpens) {
    TestScene scene(WithAnimals(1));
    Settle(scene);
    OpenBoxView& openBox = scene.Get<OpenBoxView>();
    std::vector<std::string> journal;
    openBox.OnAnimalClaimed.Add([&journal] { journal.push_back("animal"); });

    scene.Tap("box");
    ASSERT_TRUE(openBox.IsBoxInHand());
    scene.Tap("back");

    // The whole journal is compared, so a second claim from the same press would fail here too.
    EXPECT_EQ(journal, std::vector<std::string>{"animal"});
    EXPECT_EQ(scene.Data().Islands()[0]->AnimalsCount(), 2) << "the animal is in its enclosure";
    // Unlike a tap on "claim", which leaves Opening set after an animal, Back clears it although
    // the camera zooms in just the same.
    EXPECT_FALSE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(openBox.boxUIAnimator->GetBool("Opening"));
    EXPECT_FALSE(Focus().BlockEnclosureFocus());
    EXPECT_TRUE(Focus().IsFocused()) << "as Claim: the camera goes to the animal's enclosure";

    // The controls leave the screen with the next frame, not within the tap.
    scene.Frames(1);
    EXPECT_FALSE(scene.IsOnScreen("back")) << "the controls go with the box";
    // Called directly, since the button is no longer on screen to be tapped.
    openBox.OnBackButtonPressed();
    EXPECT_EQ(journal.size(), 1U) << "a second Back has nothing left to claim";

    LeaveEnclosure(scene);
    const int boxes = scene.Data().RemainingBoxes();
    scene.Tap("box");
    EXPECT_EQ(scene.Data().RemainingBoxes(), boxes - 1) << "the model took the next box";
    EXPECT_TRUE(openBox.IsBoxInHand());
}

TEST(OpenBoxView, BackOnFoodClaimsTheSingleFoodAndTheNextBoxOpens) {
    TestScene scene(WithAnimals(5));
    Settle(scene);
    OpenBoxView& openBox = scene.Get<OpenBoxView>();
    int watched = 0;
    openBox.OnMultipliedFoodClaimed.Add([&watched] { ++watched; });

    scene.Tap("box");
    ASSERT_TRUE(openBox.GotFood());
    scene.Tap("back");

    EXPECT_EQ(scene.Data().CurrentFoodCount, 1) << "the box's single food, as a normal claim";
    // Back must take the plain claim and never ask for the multiplied one, which needs the video.
    EXPECT_EQ(watched, 0);
    EXPECT_FALSE(openBox.boxAnimator->GetBool("Opening"));
    EXPECT_FALSE(Focus().BlockEnclosureFocus());

    scene.Wait(0.5);
    const int boxes = scene.Data().RemainingBoxes();
    scene.Tap("box");
    EXPECT_EQ(scene.Data().RemainingBoxes(), boxes - 1);
}

TEST(OpenBoxView, ParameterHashesAreTheAnimatorsOwn) {
    // The view addresses animator parameters by these constants. If a name or the hash function
    // changed on one side only, the view would set parameters the animator does not know.
    EXPECT_EQ(OpenBoxView::openHash, engine::Animator::StringToHash("Open"));
    EXPECT_EQ(OpenBoxView::skipHash, engine::Animator::StringToHash("Skip"));
    EXPECT_EQ(OpenBoxView::claimHash, engine::Animator::StringToHash("Claim"));
    EXPECT_EQ(OpenBoxView::openingHash, engine::Animator::StringToHash("Opening"));
    EXPECT_EQ(OpenBoxView::foodHash, engine::Animator::StringToHash("Food"));
}
