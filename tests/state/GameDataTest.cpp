/*
 * Drives a GameData through its public calls with a fixture clock, a seeded random generator and
 * recorded analytics, and checks what a player's taps change. Opening a box takes one from the
 * stock and puts an animal or food in hand; claiming it frees the hand for the next tap. Box
 * writes the game's callbacks down as text, so one comparison checks their content, number and
 * order. The random generator is shared state, so tests that depend on the draw seed it before the
 * game opens a box.
 */
#include "state/GameData.h"

#include "engine/base/AtomicFile.h"
#include "state/StateFixture.h"
#include "state/sGameData.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::DateTime;
using engine::TimeSpan;
using zoo::AnimalKind;
using zoo::EnclosureData;
using zoo::GameData;
using zoo::sGameData;

// What one box gave, as the callbacks told it.
struct Box {
    // One entry per callback in the order they fire, so comparing the whole list also catches an
    // extra, missing or swapped call.
    std::vector<std::string> calls;
    // The handlers capture this Box by pointer, so it must stay at the same address for as long as
    // the game may raise callbacks. Call it once per game, or each callback is recorded twice.
    void Listen(GameData& game) {
        game.OnBoxOpened.Add(
            [this](AnimalKind kind) { calls.push_back(std::string(zoo::AnimalKindName(kind))); });
        game.OnBoxWithFoodOpened.Add(
            [this](int amount) { calls.push_back("food " + std::to_string(amount)); });
        game.OnBoxesUpdated.Add([this](int remaining, int max) {
            calls.push_back("boxes " + std::to_string(remaining) + "/" + std::to_string(max));
        });
        game.OnRunOutOfBoxes.Add([this] { calls.push_back("no boxes"); });
        game.OnRunOutOfContetn.Add([this] { calls.push_back("no content"); });
        game.OnFillUpUpdated.Add([this](DateTime) { calls.push_back("countdown"); });
    }
    // Looks only at the first entry, because a box's content is announced before the stock
    // changes. Clear the list before each tap in a loop, or the answer describes an earlier box.
    // An empty list counts as no food.
    bool GaveFood() const { return !calls.empty() && calls[0] == "food 1"; }
};

class GameDataTest : public zoo::testing::StateFixture {
protected:
    // The r that OpenBox will draw: after the species pick, which the first-animal rule skips.
    static float NextDraw(const zoo::IslandData& island) {
        // A copy of the shared generator: drawing from it predicts the numbers without using them
        // up for the game.
        engine::Random probe = engine::Random::Shared();
        if (!island.FreeEnclosures().empty()) {
            probe.Range(0, static_cast<int>(island.FreeEnclosures().size()));
        }
        // Right only if taken before OpenBox, which moves the shared generator on.
        return probe.Range(0.0F, 1.0F);
    }
};

TEST_F(GameDataTest, ANewGameHasTheInitialLayoutAndStock) {
    const GameData game;
    EXPECT_EQ(game.RemainingBoxes(), 25);
    EXPECT_EQ(game.MaxBoxes(), 50);
    EXPECT_EQ(game.CurrentFoodCount, 0);
    EXPECT_EQ(game.CurrentIslandIndex, 0);
    EXPECT_EQ(game.TutorialStep, 0);
    EXPECT_FALSE(game.WaitingReward);
    EXPECT_EQ(game.FillUpTime(), DateTime::MinValue());
    EXPECT_LT(game.FillUpTime(), Now()); // the controller's first check already refills
    EXPECT_EQ(game.CurrentIsland(), game.Islands()[0].get());

    const std::vector<std::vector<AnimalKind>> layout = {
        {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant},
        {AnimalKind::Alpaca, AnimalKind::Bear, AnimalKind::Flamingo, AnimalKind::Giraffe,
         AnimalKind::Kangaroo, AnimalKind::Lion, AnimalKind::Monkey, AnimalKind::Rhino, AnimalKind::Turtle}};
    // An ASSERT, since the loop below indexes the islands by the expected layout.
    ASSERT_EQ(game.Islands().size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        std::vector<AnimalKind> kinds;
        for (const auto& enclosure : game.Islands()[i]->Enclosures()) {
            kinds.push_back(enclosure->AnimalKind());
            EXPECT_EQ(enclosure->MaxNumAnimals(), 3);
            EXPECT_TRUE(enclosure->IsEmpty());
        }
        EXPECT_EQ(kinds, layout[i]);
    }
    // Turtle is the ninth kind of the second island, hence index 8. Goat is in neither list, so
    // the lookup gives null.
    EXPECT_EQ(game.GetEnclosuresByAnimal(AnimalKind::Turtle), game.Islands()[1]->Enclosures()[8].get());
    EXPECT_EQ(game.GetEnclosuresByAnimal(AnimalKind::Goat), nullptr);
}

TEST_F(GameDataTest, TappingWithoutBoxesOrWithoutIslandsUsesNoBox) {
    struct Case {
        const char* name;
        int boxes;
        int island;
        std::vector<std::string> calls;
        const char* event;
    };
    // Islands are numbered 0 and 1, so index 2 means both are used up. The middle row has neither
    // boxes nor an island and shows that the stock is checked first.
    for (const Case& c : {Case{"no boxes", 0, 0, {"no boxes"}, "TryOpenWithoutBox"},
                          Case{"no boxes beats no island", 0, 2, {"no boxes"}, "TryOpenWithoutBox"},
                          Case{"no island left", 10, 2, {"no content"}, "RunOutOfContent"}}) {
        auto game = LoadedGame([&](sGameData& s) {
            s.remainingBoxes = c.boxes;
            s.currentIslandId = c.island;
        });
        Box box;
        box.Listen(*game);
        // Drops whatever loading reported, so the events below come from the tap alone.
        analytics.Clear();
        game->OpenBox();
        EXPECT_EQ(box.calls, c.calls) << c.name;
        EXPECT_EQ(analytics.DesignIds(), std::vector<std::string>{c.event}) << c.name;
        EXPECT_EQ(game->RemainingBoxes(), c.boxes) << c.name;
        // Still nothing in hand: the next tap is answered the same way.
        game->OpenBox();
        EXPECT_EQ(box.calls.size(), 2U) << c.name;
    }
}

TEST_F(GameDataTest, ASecondTapBeforeTheClaimIsIgnored) {
    GameData game;
    game.SetSavePath(SavePath());
    Box box;
    box.Listen(game);
    game.OpenBox();
    // A new game holds 25 boxes, so the first tap leaves 24 of 50. The stock is below the cap
    // already, so no countdown entry appears.
    EXPECT_EQ(box.calls, (std::vector<std::string>{"Zebra", "boxes 24/50"}));
    EXPECT_EQ(analytics.DesignIds(), std::vector<std::string>{"OpenedBox"});
    game.OpenBox();
    // Still the two entries of the first tap: the ignored one raised no callback at all.
    EXPECT_EQ(box.calls.size(), 2U);
    EXPECT_EQ(game.RemainingBoxes(), 24);
    EXPECT_FALSE(Saved()) << "opening does not save; the claim does";

    game.ClaimAnimal();
    EXPECT_TRUE(Saved());
    EXPECT_EQ(game.GetEnclosuresByAnimal(AnimalKind::Zebra)->NumAnimals(), 1);
    game.OpenBox();
    // The claim emptied the hand, so this tap is answered with two more entries.
    EXPECT_EQ(box.calls.size(), 4U);
}

TEST_F(GameDataTest, TakingTheFirstBoxOfAFullStockStartsTheCountdown) {
    // Only a full stock shows the start of the countdown; a new game's 25 boxes are already below
    // the cap of 50.
    auto game = LoadedGame([](sGameData& s) { s.remainingBoxes = 50; });
    std::vector<DateTime> countdowns;
    game->OnFillUpUpdated.Add([&](DateTime at) { countdowns.push_back(at); });
    game->OpenBox();
    EXPECT_EQ(game->RemainingBoxes(), 49);
    // Comparing the whole list also proves that the callback fired exactly once.
    EXPECT_EQ(countdowns, std::vector<DateTime>{Now() + TimeSpan::FromHours(8)});
    EXPECT_EQ(game->FillUpTime(), Now() + TimeSpan::FromHours(8));
    EXPECT_EQ(game->FillUpTime().Kind(), engine::DateTimeKind::Utc);
}

TEST_F(GameDataTest, TheFirstIslandGivesFiveAnimalsStartingWithAZebraThenFoodWhenNoneIsHeld) {
    // If these boxes were even draws, five animals in a row would come about once in 32 seeds.
    // Twelve seeds in a row show that a rule decides, not luck.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        engine::Random::Shared().Seed(seed);
        GameData game;
        game.SetSavePath(SavePath());
        Box box;
        box.Listen(game);
        for (int i = 0; i < 5; ++i) {
            box.calls.clear();
            game.OpenBox();
            ASSERT_FALSE(box.GaveFood()) << "seed " << seed << ", box " << i;
            if (i == 0) {
                EXPECT_EQ(box.calls[0], "Zebra");
            }
            EXPECT_EQ(box.calls[0], zoo::AnimalKindName(game.NextAnimal()));
            // Without the claim the next OpenBox would be ignored and the cleared list would stay
            // empty.
            game.ClaimAnimal();
        }
        box.calls.clear();
        // The sixth box: five animals are held and no food, so food comes whatever the seed.
        game.OpenBox();
        EXPECT_TRUE(box.GaveFood()) << "seed " << seed;
        game.ClaimFood();
        EXPECT_EQ(game.CurrentFoodCount, 1);
    }
}

TEST_F(GameDataTest, OtherwiseABoxIsAnAnimalWhenTheDrawIsAtMostOneHalf) {
    struct Case {
        const char* name;
        int island;
        int food;
    };
    // The first row holds one food because with none the first island would force a food box, as
    // the test above shows. The second row can leave it at 0.
    for (const Case& c : {Case{"first island, five animals and food held", 0, 1},
                          Case{"second island, the five-animal rule does not apply", 1, 0}}) {
        int animals = 0;
        int food = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            engine::Random::Shared().Seed(seed);
            auto game = LoadedGame([&](sGameData& s) {
                s.currentIslandId = c.island;
                s.foodCount = c.food;
                // Three zebras and two tigers make the five animals that end the first island's
                // run of certain animals.
                zoo::testing::StateFixture::Occupy(s, AnimalKind::Zebra, {0, 1, 2});
                zoo::testing::StateFixture::Occupy(s, AnimalKind::Tiger, {0, 2});
            });
            game->HookIslands(nullptr,
                              nullptr); // island 1 keeps index 0, and the first-animal rule, until hooked
            Box box;
            box.Listen(*game);
            // Has to come before OpenBox, while the shared generator still stands where the game
            // will start drawing.
            const float r = NextDraw(*game->CurrentIsland());
            game->OpenBox();
            EXPECT_EQ(!box.GaveFood(), r <= 0.5F) << c.name << ", seed " << seed << ", r " << r;
            (box.GaveFood() ? food : animals)++;
        }
        // Guards against an empty proof: over the 40 seeds both outcomes must occur, or the
        // comparison with r would have tested one side only.
        EXPECT_GT(animals, 0) << c.name;
        EXPECT_GT(food, 0) << c.name;
    }
}

TEST_F(GameDataTest, AFinishedIslandThatIsStillCurrentGivesOnlyFood) {
    auto game = LoadedGame([](sGameData& s) {
        for (const AnimalKind kind :
             {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant}) {
            zoo::testing::StateFixture::Occupy(s, kind, {0, 1, 2});
        }
    });
    // Confirms the setup: all four enclosures are full, yet the island is still the current one
    // because only the snapshot was edited.
    ASSERT_TRUE(game->CurrentIsland()->IsFinished());
    Box box;
    box.Listen(*game);
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        engine::Random::Shared().Seed(seed);
        box.calls.clear();
        game->OpenBox();
        EXPECT_TRUE(box.GaveFood());
        // With food in hand there is no next animal to name, and asking is an error rather than a
        // default kind.
        EXPECT_THROW(game->NextAnimal(), std::logic_error);
        game->ClaimFood();
    }
    // This box is left unclaimed and holds food, so claiming an animal from it must throw.
    game->OpenBox();
    EXPECT_THROW(game->ClaimAnimal(), std::logic_error);
}

TEST_F(GameDataTest, AddingBoxesStopsAtTheCap) {
    struct Case {
        const char* name;
        int stock;
        int amount;
        std::vector<std::string> calls;
        std::vector<std::string> events;
        int left;
        bool saved;
    };
    for (const Case& c : {
             // A row below the cap restarts the countdown and saves; a row that reaches the cap
             // does neither.
             Case{"below the cap", 20, 5, {"countdown", "boxes 25/50"}, {"AddedBoxes"}, 25, true},
             Case{"reaching the cap keeps the countdown", 40, 30, {"boxes 50/50"}, {"AddedBoxes"}, 50, false},
             Case{"at the cap nothing happens", 50, 5, {}, {}, 50, false},
         }) {
        // The first row writes a save file; left in place, it would make Saved() true for the rows
        // after it.
        std::filesystem::remove(SavePath());
        auto game = LoadedGame([&](sGameData& s) { s.remainingBoxes = c.stock; });
        Box box;
        box.Listen(*game);
        analytics.Clear();
        game->AddBoxes(c.amount);
        EXPECT_EQ(box.calls, c.calls) << c.name;
        EXPECT_EQ(analytics.DesignIds(), c.events) << c.name;
        EXPECT_EQ(game->RemainingBoxes(), c.left) << c.name;
        EXPECT_EQ(Saved(), c.saved) << c.name;
        if (!c.events.empty()) {
            // The event carries what fitted, not what was asked: 40 boxes plus 30 stops at 50 and
            // reports 10.
            EXPECT_EQ(analytics.Events()[0].Value, static_cast<float>(c.left - c.stock)) << c.name;
        }
        // The saved flag doubles as the sign of a restarted countdown, since both happen in the
        // same row. Otherwise the time keeps its loaded value.
        EXPECT_EQ(game->FillUpTime(), c.saved ? Now() + TimeSpan::FromHours(8) : DateTime::MinValue())
            << c.name;
    }
}

TEST_F(GameDataTest, TheTimedRefillIsReportedEvenWhenNothingFits) {
    // At 47 three boxes fit and are reported as added; at 50 none fit and only the refill itself
    // is reported.
    for (const int stock : {47, 50}) {
        auto game = LoadedGame([&](sGameData& s) { s.remainingBoxes = stock; });
        analytics.Clear();
        game->FillUp();
        EXPECT_EQ(game->RemainingBoxes(), 50);
        if (stock == 47) {
            ASSERT_EQ(analytics.DesignIds(), (std::vector<std::string>{"FilledBoxes", "AddedBoxes"}));
            EXPECT_EQ(analytics.Events()[1].Value, 3.0F);
        } else {
            EXPECT_EQ(analytics.DesignIds(), std::vector<std::string>{"FilledBoxes"});
        }
    }
}

TEST_F(GameDataTest, ARewardIsGrantedOnceAndOnlyWhenPending) {
    GameData game;
    game.SetSavePath(SavePath());
    // No reward is pending yet, so the call changes no stock and reports nothing.
    game.Reward(30);
    EXPECT_EQ(game.RemainingBoxes(), 25);
    EXPECT_TRUE(analytics.Events().empty());

    // The clock does not move in this test, so the grant below depends on the pending flag and not
    // on this time having come.
    game.SetRewardOnTime(Now() + TimeSpan::FromMinutes(5));
    EXPECT_TRUE(game.WaitingReward);
    // Starts as true so that the check below also fails if the callback never runs.
    bool pendingDuringAdd = true;
    game.OnBoxesUpdated.Add([&](int, int) { pendingDuringAdd = game.WaitingReward; });
    game.Reward(30);
    EXPECT_FALSE(pendingDuringAdd) << "the reward is consumed before the boxes are added";
    // 25 plus 30 would be 55; the cap holds it at 50.
    EXPECT_EQ(game.RemainingBoxes(), 50);
    EXPECT_EQ(analytics.DesignIds(), (std::vector<std::string>{"RewardedBoxes", "AddedBoxes"}));
    game.Reward(30);
    EXPECT_EQ(analytics.Events().size(), 2U);
}

TEST_F(GameDataTest, FoodIsSpentOnlyWhenHeldAndSpendingSaves) {
    GameData game;
    game.SetSavePath(SavePath());
    EXPECT_FALSE(game.DeductFood());
    EXPECT_FALSE(Saved());
    // Written straight to the field, which saves nothing, so the file found below comes from
    // DeductFood.
    game.CurrentFoodCount = 2;
    EXPECT_TRUE(game.DeductFood());
    EXPECT_EQ(game.CurrentFoodCount, 1);
    EXPECT_TRUE(Saved());
}

TEST_F(GameDataTest, SavingWithoutASavePathIsAnError) {
    // A game built directly has no save path until SetSavePath gives it one, and claiming has to
    // save.
    GameData game;
    EXPECT_THROW(game.ClaimFood(), std::logic_error);
}

TEST_F(GameDataTest, HookedIslandsCallTheCameraFocusThenThePopupThenAnalytics) {
    auto game = LoadedGame([](sGameData& s) {
        // Three enclosures are full and Elephant lacks one animal, so a single AddAnimal finishes
        // the island. Bear also lacks one, but its island has other empty enclosures.
        for (const AnimalKind kind : {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo}) {
            zoo::testing::StateFixture::Occupy(s, kind, {0, 1, 2});
        }
        zoo::testing::StateFixture::Occupy(s, AnimalKind::Elephant, {0, 1});
        zoo::testing::StateFixture::Occupy(s, AnimalKind::Bear, {1, 2});
    });
    std::vector<std::string> calls;
    // Added before HookIslands, to show that hooking keeps earlier handlers and runs them first.
    game->Islands()[0]->OnIslandFinished.Add(
        [&](int index) { calls.push_back("first " + std::to_string(index)); });
    bool componentsAlive = true;
    game->HookIslands(
        [&](int index) {
            if (componentsAlive) {
                // Counts the report at the moment of the camera call; 0 shows that analytics comes
                // afterwards.
                calls.push_back("camera " + std::to_string(index) + ", reported " +
                                std::to_string(analytics.Count("IslandFinished:Island_1")));
            }
        },
        [&](EnclosureData& data) {
            if (componentsAlive) {
                calls.push_back("popup " + std::string(zoo::AnimalKindName(data.AnimalKind())));
            }
        });
    EXPECT_EQ(game->Islands()[1]->Index, 1);

    game->GetEnclosuresByAnimal(AnimalKind::Elephant)->AddAnimal();
    // No popup entry for Elephant: filling the enclosure that finishes the island calls the camera
    // only.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "camera 0, reported 0"}));
    EXPECT_EQ(analytics.DesignIds(), std::vector<std::string>{"IslandFinished:Island_1"});

    calls.clear();
    game->GetEnclosuresByAnimal(AnimalKind::Bear)->AddAnimal();
    EXPECT_EQ(calls, std::vector<std::string>{"popup Bear"});

    // With the components gone, analytics still hears of the finished island.
    componentsAlive = false;
    calls.clear();
    // Fills the second island to its end, with the handlers still attached but silent.
    for (const auto& enclosure : game->Islands()[1]->Enclosures()) {
        while (!enclosure->IsFull()) {
            enclosure->AddAnimal();
        }
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(analytics.Count("IslandFinished:Island_2"), 1);
}

} // namespace
