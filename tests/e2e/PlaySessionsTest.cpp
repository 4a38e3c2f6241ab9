#include "Screenshot.h"
#include "engine/base/AtomicFile.h"
#include "engine/system/Application.h"
#include "engine/ui/TextLabel.h"
#include "popups/NoBoxesView.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveFile.h"
#include "support/TestScene.h"
#include "views/CanvasOpenBoxView.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;
using zoo::test::SavedEnclosure;
using zoo::test::TestScene;

void AddAnimals(GameData& game, AnimalKind kind, int count) {
    for (int i = 0; i < count; ++i) {
        game.GetEnclosuresByAnimal(kind)->AddAnimal();
    }
}

// A game whose feeding lesson is over, with its first zebra.
void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    AddAnimals(game, AnimalKind::Zebra, 1);
}

// Every id of `expected` appears in `ids`, in this order (other ids may come between).
testing::AssertionResult InOrder(const std::vector<std::string>& ids,
                                 const std::vector<std::string>& expected) {
    auto at = ids.begin();
    for (const std::string& id : expected) {
        at = std::find(at, ids.end(), id);
        if (at == ids.end()) {
            return testing::AssertionFailure() << "\"" << id << "\" is missing or out of order";
        }
        ++at;
    }
    return testing::AssertionSuccess();
}

// The health of a saved slot at a moment, in hours of life left.
double HoursLeft(const sGameData& saved, AnimalKind kind, int slot, engine::DateTime at) {
    const auto& expirations = SavedEnclosure(saved, kind).animalLifeExpiration.value();
    return (expirations.at(static_cast<std::size_t>(slot)) - at).TotalHours();
}

engine::DateTime Moment(const std::string& utc) {
    engine::DateTime moment;
    EXPECT_TRUE(engine::DateTime::TryParseIso(utc, moment)) << utc;
    return moment;
}

} // namespace

TEST(PlaySessions, TheGuideLeadsANewPlayerThroughTheFeedingLesson) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("onboarding.script"));

    // Each line with a step number is reported once, in the order of the lesson; line 7 has none,
    // and the lesson's feeding is not reported as a feed.
    const auto ids = driver.DesignIds();
    EXPECT_TRUE(InOrder(ids, {"Onboarding:Step_0", "Onboarding:Step_1", "OpenedBox", "Onboarding:Step_2",
                              "NormalClaimPressed", "Onboarding:Step_5", "Onboarding:Step_6"}));
    for (const char* id : {"Onboarding:Step_0", "Onboarding:Step_1", "Onboarding:Step_2", "Onboarding:Step_5",
                           "Onboarding:Step_6"}) {
        EXPECT_EQ(driver.Count(id), 1) << id;
    }
    EXPECT_EQ(driver.Count("Onboarding:Step_7"), 0);
    EXPECT_EQ(driver.Count("OpenedBox"), 6);
    EXPECT_EQ(driver.Count("FeedAnimal"), 0);
    EXPECT_EQ(driver.Count("FilledBoxes"), 1);

    const sGameData saved = driver.Saved();
    EXPECT_EQ(saved.tutorialStep, 8);
    EXPECT_EQ(saved.foodCount, 0);
    EXPECT_EQ(saved.remainingBoxes, 24);
    EXPECT_EQ(saved.currentIslandId, 0);
    int animals = 0;
    for (const AnimalKind kind :
         {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant}) {
        animals += static_cast<int>(SavedEnclosure(saved, kind).enclosedAnimals.size());
    }
    EXPECT_EQ(animals, 5);
    // Normal play begins with every animal at full health: a day of life from the end of the lesson.
    const engine::DateTime end = driver.Session().Clock()->UtcNow();
    for (const auto& [kind, enclosure] : saved.enclosures) {
        for (const int slot : enclosure.enclosedAnimals) {
            EXPECT_NEAR(HoursLeft(saved, kind, slot, end), 24.0, 0.01) << zoo::AnimalKindName(kind) << slot;
        }
    }
}

TEST(PlaySessions, FillingIslandZeroOpensIslandOneWithTheGuidesTwoLines) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("onboarding.script"));
    ASSERT_TRUE(driver.Play("island0.script"));

    EXPECT_TRUE(InOrder(driver.DesignIds(),
                        {"IslandFinished:Island_1", "Onboarding:Step_3", "Onboarding:Step_4", "OpenedBox"}));
    EXPECT_EQ(driver.Count("IslandFinished:Island_1"), 1);
    EXPECT_EQ(driver.Count("IslandFinished:Island_2"), 0);
    // Line 4 comes with the refill it announces: five boxes.
    const auto lines = driver.Analytics();
    const auto step4 =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.id == "Onboarding:Step_4"; });
    ASSERT_GE(lines.end() - step4, 3);
    EXPECT_EQ(std::next(step4)->id, "FilledBoxes");
    EXPECT_EQ(std::next(step4, 2)->id, "AddedBoxes");
    EXPECT_EQ(std::next(step4, 2)->value, 5.0);

    const sGameData saved = driver.Saved();
    EXPECT_EQ(saved.currentIslandId, 1);
    EXPECT_EQ(saved.tutorialStep, 8);
    EXPECT_EQ(std::to_string(saved.remainingBoxes), driver.Session().Query("boxes", {}));
    for (const AnimalKind kind :
         {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant}) {
        EXPECT_EQ(SavedEnclosure(saved, kind).enclosedAnimals, (std::set<std::int32_t>{0, 1, 2}));
    }
    // The camera looks at island 1 now.
    EXPECT_TRUE(driver.Session().Locate("enclosure:Alpaca").point);
    EXPECT_TRUE(driver.Session().Locate("enclosure:Turtle").point);
}

TEST(PlaySessions, TheLastBoxBringsTheCountdownAndEightHoursBringFiveBoxes) {
    TestScene driver(zoo::test::ForScripts());
    const engine::DateTime refill = zoo::test::ScriptStart().AddHours(8);
    driver.WriteSave([](GameData& game) { LessonDone(game); },
                     [&](sGameData& snapshot) {
                         snapshot.remainingBoxes = 1;
                         snapshot.fillUpTime = refill;
                     });
    ASSERT_TRUE(driver.Play("out-of-boxes.script"));
    zoo::test::KeepScreenshot(driver.Session(), "out-of-boxes");

    // The popup and the box overlay count down to the refill (the script took seconds of it).
    const auto* view = driver.Session().Scene().Scene().FindObjectOfType<zoo::NoBoxesView>();
    ASSERT_NE(view, nullptr);
    EXPECT_THAT(view->countdownText->Text(), StartsWith("07:59:"));
    EXPECT_THAT(zoo::CanvasOpenBoxView::Instance->boxTimer->Text(), StartsWith("+5 Boxes in 07:59:"));
    // Reported once, when the popup followed the last box; the tap on the empty box is a try.
    EXPECT_EQ(driver.Count("RunOutOfBoxes"), 1);
    EXPECT_EQ(driver.Count("TryOpenWithoutBox"), 1);
    EXPECT_EQ(driver.Saved().remainingBoxes, 0);

    ASSERT_TRUE(driver.Play("refill.script"));
    EXPECT_TRUE(InOrder(driver.DesignIds(), {"TryOpenWithoutBox", "FilledBoxes", "AddedBoxes", "OpenedBox"}));
    const auto lines = driver.Analytics();
    const auto added =
        std::find_if(lines.rbegin(), lines.rend(), [](const auto& l) { return l.id == "AddedBoxes"; });
    ASSERT_NE(added, lines.rend());
    EXPECT_EQ(added->value, 5.0);
    const sGameData saved = driver.Saved();
    EXPECT_EQ(saved.remainingBoxes, 4);
    // The countdown started again from the refill.
    EXPECT_GT(saved.fillUpTime, refill.AddHours(8));
}

TEST(PlaySessions, AnOfferLinkGrantsThirtyBoxesOnceFiveMinutesAfterTheLastLink) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { LessonDone(game); });
    ASSERT_TRUE(driver.Play("offer.script"));

    const auto ids = driver.DesignIds();
    EXPECT_TRUE(InOrder(ids, {"OpenOfferWall", "OpenLink:puzzle_harbour", "OpenOfferWall",
                              "OpenLink:sky_gardens", "RewardedBoxes", "AddedBoxes"}));
    EXPECT_EQ(driver.Count("RewardedBoxes"), 1);
    // 30 boxes promised, 20 fitted under the cap.
    const auto lines = driver.Analytics();
    EXPECT_EQ(lines.back().id, "AddedBoxes");
    EXPECT_EQ(lines.back().value, 20.0);

    // The tracked links went to the log, since headless play opens no browser: the offer's address with
    // the request tag (game, first and current version, medium, source, tracking id, a draw).
    const std::string log = driver.PlayerLog();
    const std::string version = driver.Session().App().Version();
    for (const auto& [product, tracking] :
         {std::pair{"puzzleharbour", "puzzle_harbour"}, {"skygardens", "sky_gardens"}}) {
        const std::string address =
            std::string("Opening the address https://play.example.com/store/apps/details?id=com.ostrel.") +
            product + "&referrer=zooisles-cohort:" + version + "-current:" + version + "-video-offerwall-" +
            tracking + "-";
        EXPECT_THAT(log, HasSubstr(address));
    }

    // The reward was due five minutes after the second link.
    const sGameData saved = driver.Saved();
    EXPECT_FALSE(saved.waitingReward);
    EXPECT_EQ(saved.remainingBoxes, 50);
    const auto second = std::find_if(lines.begin(), lines.end(),
                                     [](const auto& l) { return l.id == "OpenLink:sky_gardens"; });
    ASSERT_NE(second, lines.end());
    EXPECT_NEAR((saved.rewardOnTime - Moment(second->utc)).TotalMinutes(), 5.0, 0.001 / 60);
}

TEST(PlaySessions, AnimalsStarveWhileThePlayerIsAwayAndAVideoHealsOne) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        LessonDone(game);
        AddAnimals(game, AnimalKind::Zebra, 1);
        AddAnimals(game, AnimalKind::Tiger, 1);
        AddAnimals(game, AnimalKind::Elephant, 2);
    });
    ASSERT_TRUE(driver.Play("starving.script"));

    const auto ids = driver.DesignIds();
    // Found on load, once each, and never again after being saved as reported.
    EXPECT_EQ(driver.Count("AnimalDied:OnLoad"), 5);
    EXPECT_EQ(driver.Count("AnimalDied:OnGameplay"), 0);
    EXPECT_EQ(driver.Count("NotEnoughFoodShown"), 1);
    EXPECT_EQ(driver.Count("HealAnimal"), 1);
    EXPECT_EQ(driver.Count("PlayedRewardVideo:source_heal"), 1);
    EXPECT_EQ(driver.Count("NoVideosTryAgainLater:source_heal"), 1);
    EXPECT_TRUE(InOrder(ids, {"AnimalDied:OnLoad", "NoVideosTryAgainLater:source_heal", "HealAnimal",
                              "PlayedRewardVideo:source_heal", "NotEnoughFoodShown"}));
    const auto lines = driver.Analytics();
    const auto failure =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.kind == "error"; });
    ASSERT_NE(failure, lines.end());
    EXPECT_EQ(failure->severity, "warning");
    EXPECT_EQ(failure->message, "IronSourceFailedPlayingVideo");
    EXPECT_EQ(std::next(failure)->id, "NoVideosTryAgainLater:source_heal");

    const sGameData saved = driver.Saved();
    // The healed elephant's death is no longer on record; the others stay reported.
    EXPECT_THAT(SavedEnclosure(saved, AnimalKind::Elephant).deadAnimalTrackSent.value(),
                ElementsAre(false, true, false));
    EXPECT_THAT(SavedEnclosure(saved, AnimalKind::Zebra).deadAnimalTrackSent.value(),
                ElementsAre(true, true, false));
    const engine::DateTime now = driver.Session().Clock()->UtcNow();
    EXPECT_NEAR(HoursLeft(saved, AnimalKind::Elephant, 0, now), 12.0, 0.05);
    EXPECT_LT(HoursLeft(saved, AnimalKind::Elephant, 1, now), -6.0);
}

TEST(PlaySessions, AnUnreadableSaveIsKeptAsideAndANewGameStarts) {
    // A save cut short: the first half of a real one.
    std::string realSave;
    {
        TestScene writer(zoo::test::ForScripts());
        writer.WriteSave([](GameData& game) { LessonDone(game); });
        realSave = engine::ReadWholeFile(writer.SaveFilePath());
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    const char garbage[] = "\x7f\x13garbage\x00\xff not a save at all";
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", std::string(garbage, sizeof garbage - 1)},
        {"cut short", realSave.substr(0, realSave.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSaveBytes(c.bytes);
        ASSERT_TRUE(driver.Play("corrupt-save.script"));

        const auto kept = zoo::SaveFile::KeptUnreadable(driver.SaveFilePath());
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_EQ(engine::ReadWholeFile(kept[0]), c.bytes);
        EXPECT_THAT(driver.PlayerLog(), HasSubstr("Error cannot load the saved game"));
        const sGameData saved = driver.Saved();
        EXPECT_EQ(saved.tutorialStep, 0);
        EXPECT_EQ(saved.remainingBoxes, 29);
        EXPECT_EQ(SavedEnclosure(saved, AnimalKind::Zebra).enclosedAnimals, (std::set<std::int32_t>{0}));
        EXPECT_EQ(driver.Count("Onboarding:Step_0"), 1);
    }
}

TEST(PlaySessions, AfterTheLastIslandTheBoxIsComingSoon) {
    TestScene driver(zoo::test::ForScripts());
    // Every enclosure full but the turtles', which holds two.
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.CurrentIslandIndex = 1;
        for (const auto& island : game.Islands()) {
            for (const auto& enclosure : island->Enclosures()) {
                const AnimalKind kind = enclosure->AnimalKind();
                AddAnimals(game, kind, enclosure->MaxNumAnimals() - (kind == AnimalKind::Turtle ? 1 : 0));
            }
        }
    });
    ASSERT_TRUE(driver.Play("coming-soon.script"));

    EXPECT_TRUE(InOrder(driver.DesignIds(), {"IslandFinished:Island_2", "RunOutOfContent"}));
    EXPECT_EQ(driver.Count("IslandFinished:Island_2"), 1);
    EXPECT_EQ(driver.Count("RunOutOfContent"), 3);
    EXPECT_EQ(driver.Count("OpenedBox"), 3);
    EXPECT_EQ(driver.Count("NormalClaimPressed"), 1);
    EXPECT_TRUE(InOrder(driver.DesignIds(), {"WatchClaimPressed", "PlayedRewardVideo:source_claim"}));
    // Reaching island 2 has no guide lines and no free boxes.
    EXPECT_EQ(driver.Count("Onboarding:Step_3"), 0);
    EXPECT_EQ(driver.Count("FilledBoxes"), 1);

    const sGameData saved = driver.Saved();
    EXPECT_EQ(saved.currentIslandId, 2);
    EXPECT_EQ(saved.remainingBoxes, 27);
    EXPECT_EQ(saved.foodCount, 3);
    EXPECT_EQ(SavedEnclosure(saved, AnimalKind::Turtle).enclosedAnimals, (std::set<std::int32_t>{0, 1, 2}));
    // A game past island 1 still looks at island 1.
    EXPECT_TRUE(driver.Session().Locate("enclosure:Turtle").point);
}

// The move to the next island leaves nothing of island 0's moments behind: a look into one of its
// enclosures ends, and the dead-animals popup does not come back for animals healed since the start.
TEST(PlaySessions, TheNextIslandLeavesIslandZerosMomentsBehind) {
    struct Case {
        const char* script;
        std::function<void(GameData&)> shape;
        std::function<void(sGameData&)> edit;
    };
    const Case cases[] = {
        {"island-change-zoomed.script",
         [](GameData& game) {
             game.TutorialStep = 8;
             for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
                 AddAnimals(game, enclosure->AnimalKind(), enclosure->MaxNumAnimals());
             }
         },
         nullptr},
        {"healed-before-next-island.script",
         [](GameData& game) {
             game.TutorialStep = 8;
             for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
                 const AnimalKind kind = enclosure->AnimalKind();
                 AddAnimals(game, kind, enclosure->MaxNumAnimals() - (kind == AnimalKind::Elephant ? 1 : 0));
             }
         },
         [](sGameData& saved) {
             for (auto& [kind, enclosure] : saved.enclosures) {
                 if (kind == AnimalKind::Tiger) {
                     enclosure.animalLifeExpiration->at(0) = zoo::test::ScriptStart().AddHours(-1);
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(c.shape, c.edit);
        EXPECT_TRUE(driver.Play(c.script));
    }
}
