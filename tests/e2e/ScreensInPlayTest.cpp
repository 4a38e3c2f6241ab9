// What the player reads and sees on the popups, the top bar and the box counter, played on the real
// scene.

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "services/OfferView.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "support/TestScene.h"
#include "views/CanvasOpenBoxView.h"
#include "views/TopBarView.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;
using zoo::test::TestScene;

// Fills the islands from index 0 up to, but not including, islandCount: 2 fills islands 0 and 1.
// Enclosures that are already full are left as they are. CurrentIslandIndex is not touched, so a
// caller that needs another island sets it itself.
void FillIslands(GameData& game, int islandCount) {
    for (int i = 0; i < islandCount; ++i) {
        for (const auto& enclosure : game.Islands()[static_cast<std::size_t>(i)]->Enclosures()) {
            while (!enclosure->IsFull()) {
                enclosure->AddAnimal();
            }
        }
    }
}

// Finds a popup that has already been shown, without creating or showing it. A missing one throws,
// which fails the test with the popup's name. The popup found may be hidden again, so callers
// check IsVisible themselves.
engine::Popup& LivePopup(const std::string& name) {
    engine::Popup* popup = engine::PopupCatalogue::Current().FindLive(name);
    if (!popup) {
        throw std::runtime_error("the popup \"" + name + "\" has never been shown");
    }
    return *popup;
}

// Searches the whole tree below root by name, so the nesting of a popup's parts can change without
// breaking the tests. A renamed part throws with both names in the message.
engine::GameObject& Part(engine::GameObject& root, const std::string& name) {
    engine::Transform* found = root.GetTransform().FindDeep(name);
    if (!found) {
        throw std::runtime_error(root.Name() + " has no \"" + name + "\"");
    }
    return found->GetGameObject();
}

// The object must have a RectTransform, as the result of the lookup is used unchecked.
engine::Rect ScreenRect(engine::GameObject& object) {
    return object.GetComponent<engine::RectTransform>()->ScreenRect();
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: x 0 with width
// 10 against x 10 gives 10 < 10, which is false.
bool Overlap(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Edges count as inside, so a rectangle lies inside itself.
bool Inside(engine::Rect inner, engine::Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::string Describe(engine::Rect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// Every text the player can see on a popup, one line each.
std::string VisibleTexts(engine::Popup& popup) {
    std::string texts;
    for (const engine::TextLabel* label :
         popup.GetGameObject().GetComponentsInChildren<engine::TextLabel>(false)) {
        // The line break after each label keeps a substring search from matching across the end of
        // one label and the start of the next.
        texts += label->Text() + "\n";
    }
    return texts;
}

} // namespace

TEST(ScreensInPlay, PopupTitlesStayClearOfTheCloseControl) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; });
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);

    for (const char* name :
         {"NoBoxes", "NoFood", "NoVideos", "BoxesReward", "ComingSoon", "EnclosureCompleted", "OfferWall"}) {
        SCOPED_TRACE(name);
        engine::Popup* popup = engine::PopupCatalogue::Current().Get(name);
        ASSERT_NE(popup, nullptr);
        popup->Show(true);
        // The rectangles are read only after a frame has run with the popup shown.
        driver.Session().Runner().RunFrame();
        const engine::Rect title = ScreenRect(Part(popup->GetGameObject(), "Title"));
        const engine::Rect close = ScreenRect(Part(popup->GetGameObject(), "close"));
        EXPECT_FALSE(Overlap(title, close)) << "title " << Describe(title) << ", close " << Describe(close);
        // The popup is hidden again before the next name's turn, because the whole list shares one
        // scene.
        popup->Hide(true);
        driver.Session().Runner().RunFrame();
    }
}

TEST(ScreensInPlay, EveryOfferOfTheWallLiesInsideItsCard) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; });
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);
    driver.Tap("more-boxes");
    driver.Session().Runner().RunFor(1);

    // The tap has to have opened the wall by now; otherwise this lookup throws.
    engine::Popup& wall = LivePopup("OfferWall");
    ASSERT_TRUE(wall.IsVisible());
    const engine::Rect card = ScreenRect(Part(wall.GetGameObject(), "Card"));
    const auto offers = wall.GetGameObject().GetComponentsInChildren<zoo::OfferView>(false);
    // Checking the count first keeps the loop below from passing on an empty list.
    ASSERT_EQ(offers.size(), 3U) << "the content's three offers";
    for (zoo::OfferView* offer : offers) {
        const engine::Rect entry = ScreenRect(offer->GetGameObject());
        EXPECT_TRUE(Inside(entry, card))
            << offer->title->Text() << ": entry " << Describe(entry) << ", card " << Describe(card);
    }
}

// The stock is capped at 50 and the reward is 30 boxes, so the popup has to name the number really
// added: from 35 the sum of 65 is cut to 50, which leaves 15. The stocks of 49 and 50 cover the
// singular wording and the case where nothing fits.
TEST(ScreensInPlay, TheBoxesRewardSaysHowManyBoxesTheCapLetIn) {
    struct Case {
        int stock;
        const char* says;
    };
    const Case cases[] = {
        {10, "30 boxes have been added to your stock."},
        {35, "15 boxes have been added to your stock."},
        {49, "1 box has been added to your stock."},
        {50, "Your stock of boxes is already full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave([](GameData& game) { game.TutorialStep = 8; },
                         [&](sGameData& snapshot) {
                             snapshot.remainingBoxes = c.stock;
                             // The refill is due well after the start, so the count checked below
                             // comes from the saved stock and the reward alone.
                             snapshot.fillUpTime = zoo::test::ScriptStart().AddHours(8);
                             snapshot.waitingReward = true;
                             // The reward fell due a minute before the start, so it is paid out
                             // without waiting.
                             snapshot.rewardOnTime = zoo::test::ScriptStart().AddMinutes(-1);
                         });
        driver.Session().Start();
        driver.Session().Runner().RunFor(1);

        engine::Popup& reward = LivePopup("BoxesReward");
        EXPECT_TRUE(reward.IsVisible());
        EXPECT_EQ(driver.Session().Query("boxes", {}), std::to_string(std::min(c.stock + 30, 50)));
        const std::string texts = VisibleTexts(reward);
        EXPECT_THAT(texts, HasSubstr(c.says));
        // The first and last match are at the same place only if the phrase appears at most once.
        // For stocks of 49 and 50 it does not appear, and both searches return npos.
        EXPECT_EQ(texts.find("boxes have been added"), texts.rfind("boxes have been added")) << texts;
    }
}

TEST(ScreensInPlay, OnlyAnIslandWithAnotherAfterItPromisesANewIsland) {
    struct Case {
        int island;
        bool another;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.island);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave([&](GameData& game) {
            game.TutorialStep = 8;
            game.CurrentIslandIndex = c.island;
            // The current island and those before it are filled: index 1 fills islands 0 and 1.
            FillIslands(game, c.island + 1);
        });
        driver.Session().Start();
        // A relaunch on a full island runs its completion again.
        driver.Session().Runner().RunFor(4);

        engine::Popup& completed = LivePopup("IslandCompleted");
        ASSERT_TRUE(completed.IsVisible());
        const std::string texts = VisibleTexts(completed);
        if (c.another) {
            EXPECT_THAT(texts, HasSubstr("A new island awaits!"));
            EXPECT_THAT(texts, HasSubstr("Next island"));
        } else {
            // The lower-case fragment also catches other wordings of the promise, not just the
            // full sentence expected above.
            EXPECT_THAT(texts, Not(HasSubstr("new island")));
            EXPECT_THAT(texts, Not(HasSubstr("Next island")));
            EXPECT_THAT(texts, HasSubstr("coming soon"));
        }
        // The button leads on either way.
        driver.Tap("popup:IslandCompleted:next");
        driver.Session().Runner().RunFor(1);
        // The index moves on even from the last island, so island 1 gives 2, which has no island
        // behind it.
        EXPECT_EQ(driver.Session().Query("island", {}), std::to_string(c.island + 1));
    }
}

TEST(ScreensInPlay, TheDeadAnimalsPopupShowsTheDeadAnimalAndAsksForHealing) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        // Two kinds of animal are needed here: with zebras alone, the picture and the button could
        // not show which enclosure was chosen.
        game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
        game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
        game.GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal();
    });
    // Away for 30 hours: every animal has starved.
    driver.Session().Clock()->Advance(engine::TimeSpan::FromHours(30));
    // The clock has moved before the start, so the game begins with the absence already behind it.
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);

    engine::Popup& hungry = LivePopup("FeedAnimals");
    ASSERT_TRUE(hungry.IsVisible());
    // The picture shows the animal whose enclosure the button leads to: the tigers', the last one found.
    ASSERT_TRUE(zoo::AnimalRenderer::IsRendering());
    EXPECT_EQ(zoo::AnimalRenderer::instance->CurrentPrefab()->Name(),
              zoo::Game::GetAnimal(AnimalKind::Tiger).RewardPrefab().Name());
    // Dead animals take no food; only a heal brings them back, and the title says so first.
    const std::string texts = VisibleTexts(hungry);
    EXPECT_THAT(texts, Not(HasSubstr("need food")));
    // The title is read on its own, since the healing text must stand there and not just somewhere
    // on the popup.
    const std::string title = Part(hungry.GetGameObject(), "Title").GetComponent<engine::TextLabel>()->Text();
    EXPECT_THAT(title, testing::ContainsRegex("[Hh]eal"));
    EXPECT_THAT(title, Not(HasSubstr("Hungry")));

    driver.Tap("popup:FeedAnimals:feed");
    driver.Session().Runner().RunFor(2);
    // The button must lead to the same animal as the picture, not to the zebras, which are dead
    // too.
    EXPECT_EQ(driver.Session().Query("focused", {}), "Tiger");
}

// The out-of-boxes popup that a box tap opens shows the Monkey, not the dead animal that the popup
// before it drew (and the enclosure it led to drew again).
TEST(ScreensInPlay, TheOutOfBoxesPictureIsTheMonkeyAfterTheDeadAnimalsPopup) {
    TestScene driver(zoo::test::ForScripts());
    const engine::DateTime away = zoo::test::ScriptStart().AddHours(30);
    driver.WriteSave(
        [](GameData& game) {
            game.TutorialStep = 8;
            game.GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal();
        },
        [&](sGameData& snapshot) {
            snapshot.remainingBoxes = 0;
            // The refill time counts from the return, not from the save: eight hours after the
            // save would already have passed at hour 30, and the stock could be filled before the
            // box is tapped.
            snapshot.fillUpTime = away.AddHours(8);
        });
    driver.Session().Clock()->Set(away);
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);
    ASSERT_TRUE(LivePopup("FeedAnimals").IsVisible());
    const auto picture = [] { return zoo::AnimalRenderer::instance->CurrentPrefab()->Name(); };
    // This makes sure the tiger really was drawn first; without it the last check would not show
    // that the picture changed.
    ASSERT_EQ(picture(), zoo::Game::GetAnimal(AnimalKind::Tiger).RewardPrefab().Name());

    // The order matters: the button leads into the tigers' enclosure, leaving it brings the box
    // back within reach, and tapping the box with no stock opens the popup.
    for (const char* target : {"popup:FeedAnimals:feed", "leave", "box"}) {
        driver.Tap(target);
        driver.Session().Runner().RunFor(2);
    }
    ASSERT_TRUE(LivePopup("NoBoxes").IsVisible());
    EXPECT_EQ(picture(), zoo::Game::GetAnimal(AnimalKind::Monkey).RewardPrefab().Name());
}

TEST(ScreensInPlay, PastTheLastIslandTheTopBarShowsItFullAndTheFoodHeld) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.CurrentFoodCount = 3;
        FillIslands(game, 2);
        // Index 2 lies past both filled islands, so the bar has no current island to read its
        // progress from.
        game.CurrentIslandIndex = 2;
    });
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);

    const zoo::TopBarView& bar = *zoo::TopBarView::Instance;
    EXPECT_EQ(bar.progressText->Text(), "27/27");
    EXPECT_EQ(bar.foodCounter->Text(), "3");
    EXPECT_EQ(bar.progressor->Value(), 1.0f);
}

TEST(ScreensInPlay, ARelaunchOnAFullIslandKeepsTheBoxCounterHiddenUntilTheNextIsland) {
    for (const int island : {0, 1}) {
        SCOPED_TRACE(island);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave([&](GameData& game) {
            game.TutorialStep = 8;
            game.CurrentIslandIndex = island;
            FillIslands(game, island + 1);
        });
        zoo::GameSession& session = driver.Session();
        session.Start();
        session.Runner().RunFrame();
        const engine::CanvasGroup& counter = *zoo::CanvasOpenBoxView::Instance->canvasGroup;
        const auto completionShown = [] {
            // LivePopup would throw here, because the popup has not been shown yet during the
            // first frames.
            const engine::Popup* popup = engine::PopupCatalogue::Current().FindLive("IslandCompleted");
            return popup && popup->IsVisible();
        };
        // The counter is checked on each frame until the popup appears, so even a single frame in
        // which it shows up is caught.
        while (!completionShown()) {
            // The limit of 300 frames makes the test fail instead of looping forever when the
            // popup does not come.
            ASSERT_LT(session.Runner().GetScene().FrameCount(), 5 * 60) << "no island-completed popup";
            EXPECT_EQ(counter.Alpha(), 0);
            EXPECT_FALSE(counter.Interactable());
            EXPECT_FALSE(counter.BlocksTouches());
            // One visible frame is enough to fail, so the loop stops there and does not repeat the
            // message for the frames that follow.
            if (counter.Alpha() != 0) {
                break;
            }
            session.Runner().RunFrame();
        }
        session.Runner().RunFor(2);
        EXPECT_EQ(counter.Alpha(), 0) << "hidden while the popup waits";

        driver.Tap("popup:IslandCompleted:next");
        session.Runner().RunFor(2);
        if (island == 1) {
            // Past the last island the box comes back at once.
            EXPECT_EQ(counter.Alpha(), 1);
            EXPECT_TRUE(counter.Interactable());
        } else {
            // The guide's new-island lines come first.
            EXPECT_EQ(counter.Alpha(), 0);
        }
    }
}
