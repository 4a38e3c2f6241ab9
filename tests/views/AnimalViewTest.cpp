/*
 * Checks how one animal slot shows its health and passes on the player's requests. A health value
 * given to SetProgress drives the animator's state, the flies and the bar on the overlay, while
 * feeding and healing come back as events carrying the species and slot. The smaller tests build a
 * bare scene with one slot and set the health by hand. The last one plays the whole game from a
 * saved dead zebra, through taps and a rewarded video, until the model and the view agree that it
 * lives again.
 */
#include "views/AnimalView.h"

#include "engine/anim/Animator.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scene/CanvasBuilder.h"
#include "scene/ControllerLibrary.h"
#include "scene/SceneAssembly.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/TestScene.h"
#include "views/AnimalHUD.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zoo;
using zoo::test::TestScene;

namespace {

const SceneContent& Content() {
    // Loaded from the source tree on first use and then shared by the tests of this program, so
    // the content files are read once.
    static const SceneContent content = SceneContent::Load(std::filesystem::path(ZOO_SOURCE_DIR) / "content");
    return content;
}

// The game's health overlay and one animal slot in a bare scene; the slot's animator has `clips` clips.
struct LoneAnimal {
    // The scene owns the objects; the pointers below only refer to components inside it and stay
    // null for parts that were left out.
    engine::Scene scene;
    AnimalView* view = nullptr;
    HUDCanvas* hud = nullptr;
    engine::Animator* animator = nullptr;

    explicit LoneAnimal(int clips, bool withAnimator = true, bool withOverlay = true) {
        {
            // The inner braces end the build scope before the first step, so the fields are wired
            // by the time a frame runs.
            engine::Scene::BuildScope build(scene);
            if (withOverlay) {
                engine::GameObject& hudObject = scene.CreateGameObject("HUD");
                auto& canvas = hudObject.AddComponent<engine::Canvas>();
                hudObject.AddComponent<engine::CanvasGroup>();
                hud = &hudObject.AddComponent<HUDCanvas>();
                hud->canvas = &canvas;
                hud->camera = &scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
                hud->prefab = HealthBarTemplate(Content());
            }
            engine::GameObject& slot = scene.CreateGameObject("Slot");
            slot.GetTransform().SetPosition({0, 0, 5});
            if (withAnimator) {
                animator = &slot.AddComponent<engine::Animator>();
                animator->SetController(ControllerLibrary::Animal(clips));
            }
            view = &slot.AddComponent<AnimalView>();
            view->animalKind = AnimalKind::Lion;
            // The requests must carry this species and slot number; the feed and heal test expects
            // exactly Lion and 2 back.
            view->id = 2;
        }
        // One frame lets the overlay start, so a later SetProgress can get its bar from it.
        scene.Step(TestScene::FrameSeconds);
        // Empty templates are enough, since the tests only look at whether the effect objects are
        // active.
        view->SetAnimalFX(engine::Template("Flies", [](engine::GameObject&) {}),
                          engine::Template("HealFX", [](engine::GameObject&) {}));
    }
};

} // namespace

TEST(AnimalView, DeadStateByClipCount) {
    struct Case {
        int clips;
        int dead;
        bool flies;
    };
    // The dead state is the last clip's index for 6 and 9 clips, giving 5 and 8. With 7 clips
    // there is none: the animator stays at 0 and no flies appear, yet the bar still switches from
    // feeding to healing.
    for (const Case& c : {Case{6, 5, true}, Case{9, 8, true}, Case{7, 0, false}}) {
        SCOPED_TRACE(c.clips);
        LoneAnimal animal(c.clips);
        // Starts alive, so that the zero that follows is a real change from life to death.
        animal.view->SetProgress(0.5F);
        EXPECT_EQ(animal.animator->GetInteger("animation"), 0);
        EXPECT_FALSE(animal.view->Flies()->ActiveSelf());

        animal.view->SetProgress(0);
        EXPECT_EQ(animal.animator->GetInteger("animation"), c.dead);
        EXPECT_EQ(animal.view->Flies()->ActiveSelf(), c.flies);
        AnimalHUD& bar = *animal.view->AnimalHUD();
        EXPECT_TRUE(bar.healButton->GetGameObject().ActiveSelf());
        EXPECT_FALSE(bar.feedButton->GetGameObject().ActiveSelf());

        // Healed in the model: the next step brings the animal back.
        animal.view->SetProgress(0.5F);
        EXPECT_EQ(animal.animator->GetInteger("animation"), 0);
        EXPECT_FALSE(animal.view->Flies()->ActiveSelf());
    }
}

TEST(AnimalView, BarFollowsTheHealth) {
    LoneAnimal animal(9);
    EXPECT_EQ(animal.view->AnimalHUD(), nullptr) << "the view registered before the overlay started";

    animal.view->SetProgress(0.5F);
    AnimalHUD* bar = animal.view->AnimalHUD();
    ASSERT_NE(bar, nullptr) << "the first health update finds the overlay ready and makes the bar";
    // The overlay and the view must point at the same bar, the overlay by its RectTransform.
    EXPECT_EQ(animal.hud->BarOf(*animal.view), bar->GetComponent<engine::RectTransform>());
    EXPECT_FLOAT_EQ(bar->image->FillAmount(), 0.5F);
    EXPECT_TRUE(bar->feedButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(bar->feedButton->Interactable());
    EXPECT_FALSE(bar->healButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(bar->GetGameObject().ActiveSelf());

    animal.view->SetProgress(1.0F);
    EXPECT_TRUE(bar->feedButton->GetGameObject().ActiveSelf());
    EXPECT_FALSE(bar->feedButton->Interactable()) << "a full animal cannot be fed";

    animal.view->GetGameObject().SetActive(false);
    EXPECT_FALSE(bar->GetGameObject().ActiveSelf()) << "the bar hides with its slot";
}

TEST(AnimalView, ASecondBarIsIgnored) {
    LoneAnimal animal(9);
    animal.view->SetProgress(0.7F);
    AnimalHUD* first = animal.view->AnimalHUD();
    ASSERT_NE(first, nullptr);
    // Hidden by hand, so the test can tell whether offering another bar shows this one again.
    first->GetGameObject().SetActive(false);
    engine::GameObject& other = animal.scene.Instantiate(animal.hud->prefab, &animal.hud->GetTransform());
    animal.view->SetHUD(*other.GetComponent<AnimalHUD>());
    EXPECT_EQ(animal.view->AnimalHUD(), first);
    EXPECT_TRUE(first->GetGameObject().ActiveSelf()) << "the bound bar is shown again";
}

TEST(AnimalView, WithoutAnimatorOrOverlayNothingBreaks) {
    {
        LoneAnimal noAnimator(9, false);
        noAnimator.view->SetProgress(0);
        EXPECT_EQ(noAnimator.view->GetAnimator(), nullptr);
        EXPECT_FALSE(noAnimator.view->Flies()->ActiveSelf()) << "no animator, no flies";
        EXPECT_TRUE(noAnimator.view->AnimalHUD()->healButton->GetGameObject().ActiveSelf())
            << "the bar still works";
    }
    LoneAnimal noOverlay(9, true, false);
    noOverlay.view->SetProgress(0);
    EXPECT_EQ(noOverlay.view->AnimalHUD(), nullptr) << "no overlay: no bar, and no failure";
    EXPECT_EQ(noOverlay.animator->GetInteger("animation"), 8);
}

TEST(AnimalView, FeedAndHealButtonsRaiseTheRequestsWithTheSlot) {
    LoneAnimal animal(9);
    std::vector<std::pair<AnimalKind, int>> fed, healed;
    animal.view->OnAnimalFeed.Add([&fed](AnimalKind k, int i) { fed.emplace_back(k, i); });
    animal.view->OnAnimalHeal.Add([&healed](AnimalKind k, int i) { healed.emplace_back(k, i); });
    EXPECT_FALSE(animal.view->Heal()->ActiveSelf());

    // Raises the request and starts the sparkle without touching the health; bringing the animal
    // back is left to whoever handles the event.
    animal.view->OnHeal();
    EXPECT_TRUE(animal.view->Heal()->ActiveSelf()) << "the care sparkle plays";
    EXPECT_EQ(healed, (std::vector<std::pair<AnimalKind, int>>{{AnimalKind::Lion, 2}}));
    animal.view->OnFeed();
    EXPECT_EQ(fed, (std::vector<std::pair<AnimalKind, int>>{{AnimalKind::Lion, 2}}));
}

// The start offers to feed the dead zebra, whose bar then offers healing; a tap on it reaches the
// enclosure's request, and the video it asks for brings the zebra back.
TEST(AnimalView, TappingHealOnADeadAnimalsBarAsksToHealThatSlot) {
    TestScene scene(test::InNormalPlay([](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 2);
        EnclosureData& zebra = *data.GetEnclosuresByAnimal(AnimalKind::Zebra);
        // This is a copy, so the changed list has to be written back. Only slot 1 has run out,
        // which lets the later checks tell the dead zebra from its neighbour in slot 0.
        std::vector<engine::DateTime> lives = zebra.AnimalLifeExpiration();
        lives[1] = engine::DateTime(2026, 12, 19, 10, 0, 0, 0, engine::DateTimeKind::Utc); // a day ago
        zebra.SetAnimalLifeExpiration(lives);
    }));
    // Long enough for the first rewarded video to load.
    scene.Wait(2.1);
    EnclosureView& zebra = scene.Enclosure(AnimalKind::Zebra);
    std::vector<std::pair<AnimalKind, int>> healed;
    // Listens on the enclosure rather than on the animal's view, so the test also covers the
    // request being passed up.
    zebra.OnAnimalHealed.Add([&healed](AnimalKind k, int i) { healed.emplace_back(k, i); });

    scene.Tap("popup:FeedAnimals:feed");
    ASSERT_EQ(scene.Focused(), AnimalKind::Zebra);
    // The heal button has to be on screen before it is tapped, because Tap throws for a target
    // that is not.
    scene.Wait(1.2);

    AnimalView& dead = zebra.GetAnimalView(1);
    ASSERT_NE(dead.AnimalHUD(), nullptr);
    // Same number as in the nine-clip case above: 8 is the dead state.
    EXPECT_EQ(dead.GetAnimator()->GetInteger("animation"), 8);
    EXPECT_TRUE(dead.Flies()->ActiveSelf());
    EXPECT_FALSE(dead.AnimalHUD()->feedButton->GetGameObject().ActiveSelf());
    scene.Tap("heal:Zebra:1");

    // The request and the sparkle come right with the tap, before the video has ended; the health
    // is checked only after the video is closed.
    EXPECT_EQ(healed, (std::vector<std::pair<AnimalKind, int>>{{AnimalKind::Zebra, 1}}));
    EXPECT_TRUE(dead.Heal()->ActiveSelf());

    scene.Wait(6);
    scene.Tap("ad:close");
    // Six frames at 60 per second for the reward to reach the model and for the view to pick up
    // the new health.
    scene.Wait(0.1);
    EXPECT_GT(scene.Data().GetEnclosuresByAnimal(AnimalKind::Zebra)->GetAnimalHealth(1), 0);
    EXPECT_EQ(dead.GetAnimator()->GetInteger("animation"), 0);
}
