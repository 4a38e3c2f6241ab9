/*
 * Checks how an enclosure turns its animals' health into a single warning mark, which slots it
 * shows, and when a finger on it zooms the camera. The mark and slot tests use a LoneEnclosure: on
 * a fixed step the view asks for the health of each enclosed slot, shows the mark for the worst
 * one and reports a dead slot. Healths and animals therefore have to be set before the scene is
 * stepped. The finger tests run the whole game instead, because touch input, camera focus and the
 * box overlay decide the outcome together.
 */
#include "views/EnclosureView.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/base/LogCapture.h"
#include "flow/EnclosureCameraHandler.h"
#include "scene/IslandBuilder.h"
#include "scene/SceneAssembly.h"
#include "state/GameData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/CanvasOpenBoxView.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

using namespace zoo;
using zoo::test::TestScene;

namespace {

// Loaded on the first call and then shared by the tests here, so they must treat it as read-only.
// The path starts at the source directory, which makes it independent of where the tests are run
// from.
const SceneContent& Content() {
    static const SceneContent content = SceneContent::Load(std::filesystem::path(ZOO_SOURCE_DIR) / "content");
    return content;
}

// The game's Zebra enclosure on its own in a bare scene, built from the content by the game's builder:
// three slots with the figures, the three marks, and the health and death functions a test wires as the
// game controller would.
struct LoneEnclosure {
    engine::Scene scene;
    // Points into the scene, which owns the view.
    EnclosureView* view = nullptr;
    // Indexed by slot. A slot past the end counts as full health, so a test lists only the values
    // it cares about.
    std::vector<float> healths;
    std::vector<std::pair<int, bool>> deaths;
    // The slots in the order the view asked for them, one entry per question.
    std::vector<int> healthAsked;

    // The callbacks capture this, so the struct has to stay where it was built and must not be
    // copied or moved. With wire false both functions stay unset.
    explicit LoneEnclosure(bool wire = true) {
        {
            // The inner braces end the build scope before the callbacks are wired and before any
            // step runs.
            engine::Scene::BuildScope build(scene);
            static const EnclosureRecipe recipe = IslandRecipes::Read(Content()).enclosure;
            view = &BuildEnclosure(scene.CreateGameObject("Island"), recipe,
                                   Content().species.at(AnimalKind::Zebra), {});
        }
        if (wire) {
            view->GetAnimalHealth = [this](int i) {
                healthAsked.push_back(i);
                // With healths {0.4}, slot 0 gives 0.4 and slot 1 gives 1.0.
                return i < static_cast<int>(healths.size()) ? healths[static_cast<std::size_t>(i)] : 1.0F;
            };
            view->TrackAnimalDeath = [this](int i, bool onload) { deaths.emplace_back(i, onload); };
        }
    }

    // Fills the slots from the front: a count of 3 encloses {0, 1, 2}. A test that needs a gap
    // calls SetNumAnimals itself.
    void Animals(int count) {
        std::set<std::int32_t> enclosed;
        for (int i = 0; i < count; ++i) {
            enclosed.insert(i);
        }
        view->SetNumAnimals(enclosed);
    }

    // Enough frames for fixed steps to run.
    void Steps(int frames = 3) {
        // Three frames of 1/60 s make 0.05 s, room for two fixed steps of 0.02 s, whereas a single
        // frame may hold none.
        for (int i = 0; i < frames; ++i) {
            scene.Step(TestScene::FrameSeconds);
        }
    }

    static bool On(const engine::Ref<engine::FeedbackEffect>& mark) {
        return mark->GetGameObject().ActiveSelf() && mark->IsPlaying();
    }
    // Not the opposite of On: a mark that is hidden but still playing, or visible but stopped, is
    // neither. That is why the tests check Off by itself.
    static bool Off(const engine::Ref<engine::FeedbackEffect>& mark) {
        return !mark->GetGameObject().ActiveSelf() && !mark->IsPlaying();
    }
};

} // namespace

TEST(EnclosureView, LevelsTableShowsTheMarkOfTheWorstAnimal) {
    enum class Mark { None, Food, Exclamation, Skull };
    struct Case {
        std::vector<float> healths;
        Mark shown;
        std::vector<std::pair<int, bool>> deaths;
    };
    const std::vector<Case> cases = {
        {{1.0F, 0.6F, 0.5F}, Mark::None, {}},             // level 4: 0.5 is not below 0.5
        {{1.0F, 0.49F}, Mark::Food, {}},                  // level 3
        {{0.31F, 0.29F}, Mark::Exclamation, {}},          // level 2
        {{0.8F, 0.0F}, Mark::Skull, {{1, false}}},        // level 1: exactly 0 counts as dead
        {{0.0F, 0.5F, -0.2F}, Mark::Skull, {{0, false}}}, // only the first dead slot is reported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.healths));
        LoneEnclosure enclosure;
        enclosure.healths = c.healths;
        // One animal per listed health, so no slot falls back to full health.
        enclosure.Animals(static_cast<int>(c.healths.size()));
        // Exactly one fixed step long, so a dead slot is reported once and not several times.
        enclosure.scene.Step(0.02);

        EnclosureView& v = *enclosure.view;
        EXPECT_EQ(LoneEnclosure::On(v.Food), c.shown == Mark::Food);
        EXPECT_EQ(LoneEnclosure::On(v.Exclamation), c.shown == Mark::Exclamation);
        EXPECT_EQ(LoneEnclosure::On(v.Skull), c.shown == Mark::Skull);
        for (const auto& mark : {v.Food, v.Exclamation, v.Skull}) {
            if (!LoneEnclosure::On(mark)) {
                EXPECT_TRUE(LoneEnclosure::Off(mark));
            }
        }
        EXPECT_EQ(enclosure.deaths, c.deaths) << "one death report per enclosure and step";
        // Every slot's view got its health, dead or alive.
        for (std::size_t i = 0; i < c.healths.size(); ++i) {
            // Healths of 0.0, 0.5 and -0.2 give 8, 0 and 8: the third animal is missing from the
            // death report, yet its view still shows it dead.
            const int expected = c.healths[i] > 0 ? 0 : 8;
            EXPECT_EQ(v.GetAnimalView(static_cast<int>(i)).GetAnimator()->GetInteger("animation"), expected);
        }
    }
}

TEST(EnclosureView, TwoDeadAnimalsReportOnlyTheFirstOnEveryStep) {
    LoneEnclosure enclosure;
    enclosure.healths = {-0.1F, 0.9F, -0.5F};
    enclosure.Animals(3);
    // The view keeps no memory of what it reported. The same slot comes again on every step, so
    // whoever receives the reports has to cope with repeats.
    for (int step = 0; step < 3; ++step) {
        enclosure.scene.Step(0.02);
    }
    EXPECT_EQ(enclosure.deaths, (std::vector<std::pair<int, bool>>{{0, false}, {0, false}, {0, false}}));
}

TEST(EnclosureView, ASteadyMarkIsNotRestarted) {
    LoneEnclosure enclosure;
    enclosure.healths = {0.4F};
    enclosure.Animals(1);
    enclosure.scene.Step(0.02);
    ASSERT_TRUE(LoneEnclosure::On(enclosure.view->Food));
    // Ten frames last about 0.17 s. A mark restarted on each step would never get past 0.1 s.
    enclosure.Steps(10);
    EXPECT_TRUE(LoneEnclosure::On(enclosure.view->Food));
    EXPECT_GT(enclosure.view->Food->Elapsed(), 0.1F) << "a playing mark keeps running instead of restarting";

    // A change of condition hides the food sign and starts the exclamation mark from its rest.
    enclosure.healths = {0.2F};
    enclosure.Steps(2);
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Food));
    EXPECT_TRUE(LoneEnclosure::On(enclosure.view->Exclamation));
}

TEST(EnclosureView, EmptyEnclosureShowsNoMark) {
    LoneEnclosure enclosure;
    // This health would bring up the skull if slot 0 were enclosed, so the test shows that empty
    // slots are not even asked.
    enclosure.healths = {0.0F};
    enclosure.Animals(0);
    enclosure.Steps();
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Skull));
    EXPECT_TRUE(enclosure.deaths.empty());
    EXPECT_TRUE(enclosure.healthAsked.empty());
}

TEST(EnclosureView, UnwiredHealthCountsEveryAnimalAsFull) {
    LoneEnclosure enclosure(false);
    enclosure.Animals(2);
    enclosure.Steps();
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Food));
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Exclamation));
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Skull));
}

TEST(EnclosureView, ZoomedIntoAnyEnclosureHidesTheMarksUntilTheZoomOut) {
    LoneEnclosure enclosure;
    enclosure.healths = {0.1F};
    enclosure.Animals(1);
    enclosure.Steps();
    ASSERT_TRUE(LoneEnclosure::On(enclosure.view->Exclamation));

    // A Lion zoom reaches a Zebra enclosure: the marks go away whichever species is zoomed into.
    enclosure.view->OnZoomIn(AnimalKind::Lion);
    enclosure.Steps();
    EXPECT_TRUE(LoneEnclosure::Off(enclosure.view->Exclamation));

    enclosure.view->OnZoomOut();
    enclosure.scene.Step(0.02);
    EXPECT_TRUE(LoneEnclosure::On(enclosure.view->Exclamation));
}

TEST(EnclosureView, SetNumAnimalsShowsTheSlotsInTheSetAndWarnsAboutTooMany) {
    // Created before the enclosure, so the count of zero warnings below covers building it as
    // well.
    engine::LogCapture log;
    LoneEnclosure enclosure;
    // The gap at slot 1 shows that the view goes by the numbers in the set; going by the count of
    // 2 would switch on slots 0 and 1.
    enclosure.view->SetNumAnimals({0, 2});
    EXPECT_TRUE(enclosure.view->animalParents[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(enclosure.view->animalParents[1]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(enclosure.view->animalParents[2]->GetGameObject().ActiveSelf());
    EXPECT_EQ(enclosure.view->enclosedAnimalsCount, 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);

    enclosure.view->SetNumAnimals({0, 1, 2, 3});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Trying to add too many animals"));
    // The count keeps all four although only three slots can be shown.
    EXPECT_EQ(enclosure.view->enclosedAnimalsCount, 4);
    enclosure.healthAsked.clear();
    enclosure.scene.Step(0.02);
    EXPECT_EQ(enclosure.healthAsked, (std::vector<int>{0, 1, 2, 3}))
        << "the slot without a view is asked and ignored";
}

TEST(EnclosureView, CreationMakesOneAnimalViewPerSlotAndForwardsTheirRequests) {
    LoneEnclosure enclosure;
    std::vector<std::pair<AnimalKind, int>> fed, healed;
    enclosure.view->OnAnimalFeeded.Add([&fed](AnimalKind k, int i) { fed.emplace_back(k, i); });
    enclosure.view->OnAnimalHealed.Add([&healed](AnimalKind k, int i) { healed.emplace_back(k, i); });
    for (int i = 0; i < 3; ++i) {
        AnimalView& slot = enclosure.view->GetAnimalView(i);
        EXPECT_EQ(slot.id, i);
        EXPECT_EQ(slot.animalKind, AnimalKind::Zebra);
    }
    EXPECT_FALSE(enclosure.view->Exclamation->GetGameObject().ActiveSelf());
    // A slot number past the last view throws, so a step over four enclosed animals must not look
    // up the fourth this way.
    EXPECT_THROW(enclosure.view->GetAnimalView(3), std::out_of_range);

    // A slot's view knows only that it was asked to feed or heal; the enclosure's event adds the
    // species and the slot number.
    enclosure.view->GetAnimalView(1).OnFeed();
    enclosure.view->GetAnimalView(2).OnHeal();
    EXPECT_EQ(fed, (std::vector<std::pair<AnimalKind, int>>{{AnimalKind::Zebra, 1}}));
    EXPECT_EQ(healed, (std::vector<std::pair<AnimalKind, int>>{{AnimalKind::Zebra, 2}}));
}

// The finger rules, through the input path: touch selection reports the finger's movement every frame.
TEST(EnclosureView, AFingerThatMovesLittleZoomsInOneThatDragsDoesNot) {
    TestScene scene(test::InNormalPlay([](GameData& data) { test::AddAnimals(data, AnimalKind::Tiger, 1); }));
    scene.Wait(1.2);
    EnclosureView& zebra = scene.Enclosure(AnimalKind::Zebra);
    const engine::Vector3 at = zebra.GetTransform().Position();

    scene.Drag(at, {1.5F, 0});
    EXPECT_EQ(scene.Focused(), AnimalKind::Zebra) << "1.5 pixels in total is a tap";
    EXPECT_TRUE(scene.Get<CanvasOpenBoxView>().uiAnimator->GetBool("Opening"));
    // The total goes back to 0 when the finger lifts, after a tap and after a drag alike.
    EXPECT_EQ(zebra.FingerMovement(), 0);

    scene.Tap("leave");
    scene.Wait(0.3);
    scene.Drag(at, {3, 0});
    EXPECT_FALSE(scene.Focused().has_value()) << "a drag of 3 pixels never zooms";
    EXPECT_EQ(zebra.FingerMovement(), 0);

    // Were the 3 pixels of the last drag still counted, this touch would come to 4.5 and be taken
    // for a drag.
    scene.Drag(at, {1.5F, 0});
    EXPECT_EQ(scene.Focused(), AnimalKind::Zebra) << "the next touch starts again from 0";
}

TEST(EnclosureView, ALiftWhileABoxIsOpenDoesNotZoom) {
    TestScene scene(test::InNormalPlay([](GameData& data) { test::AddAnimals(data, AnimalKind::Tiger, 1); }));
    scene.Wait(1.2);
    scene.Tap("box");
    ASSERT_TRUE(EnclosureCameraHandler::Instance->BlockEnclosureFocus());

    // A touch without any movement is a plain tap, so only the open box can be what stops the
    // zoom.
    scene.Drag(scene.Enclosure(AnimalKind::Zebra).GetTransform().Position(), {0, 0});
    EXPECT_FALSE(scene.Focused().has_value());
}
