#include "engine/system/FrameRunner.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "flow/Game.h"
#include "flow/IslandView.h"
#include "flow/OnboardingDialogContent.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/EnclosureView.h"
#include "views/MapPointer.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;
using zoo::test::TestScene;

// Where the saved game stands in the world.
enum class Isle { ZeroEmpty, ZeroWithAnimals, ZeroFull, One, OneFull, Two };

const char* Name(Isle isle) {
    switch (isle) {
    case Isle::ZeroEmpty:
        return "IslandZeroEmpty";
    case Isle::ZeroWithAnimals:
        return "IslandZeroWithAnimals";
    case Isle::ZeroFull:
        return "IslandZeroFull";
    case Isle::One:
        return "IslandOne";
    case Isle::OneFull:
        return "IslandOneFull";
    case Isle::Two:
        return "IslandTwo";
    }
    return "?";
}

void AddAnimals(GameData& game, AnimalKind kind, int count) {
    for (int i = 0; i < count; ++i) {
        game.GetEnclosuresByAnimal(kind)->AddAnimal();
    }
}

void FillIsland(GameData& game, std::size_t index) {
    for (const auto& enclosure : game.Islands().at(index)->Enclosures()) {
        AddAnimals(game, enclosure->AnimalKind(), enclosure->MaxNumAnimals() - enclosure->NumAnimals());
    }
}

void Shape(GameData& game, Isle isle) {
    switch (isle) {
    case Isle::ZeroEmpty:
        break;
    case Isle::ZeroWithAnimals:
        // Five animals: without food the next box is the first food, the one that starts the lesson.
        AddAnimals(game, AnimalKind::Zebra, 2);
        AddAnimals(game, AnimalKind::Tiger, 1);
        AddAnimals(game, AnimalKind::Hippo, 1);
        AddAnimals(game, AnimalKind::Elephant, 1);
        break;
    case Isle::ZeroFull:
        // Left while the island-finished sequence ran.
        FillIsland(game, 0);
        break;
    case Isle::One:
        FillIsland(game, 0);
        game.CurrentIslandIndex = 1;
        AddAnimals(game, AnimalKind::Alpaca, 1);
        AddAnimals(game, AnimalKind::Bear, 2);
        break;
    case Isle::OneFull:
        FillIsland(game, 0);
        FillIsland(game, 1);
        game.CurrentIslandIndex = 1;
        break;
    case Isle::Two:
        FillIsland(game, 0);
        FillIsland(game, 1);
        game.CurrentIslandIndex = 2;
        break;
    }
}

std::map<AnimalKind, std::set<std::int32_t>> AnimalsIn(const sGameData& saved) {
    std::map<AnimalKind, std::set<std::int32_t>> animals;
    for (const auto& [kind, enclosure] : saved.enclosures) {
        animals[kind] = enclosure.enclosedAnimals;
    }
    return animals;
}

// Plays the real scene as a player who does what the screen asks for: answers the popup on top,
// claims an opened box, taps the guide's "next", follows the guide's pointer, leaves an enclosure, and
// otherwise taps the box. It fails when, for some seconds, nothing on screen can be done.
class Player {
public:
    explicit Player(TestScene& driver) : driver(driver), script(driver.Session(), nullptr) {}

    // A player who does not follow the guide's pointer.
    bool ignorePointer = false;
    int boxesOpened = 0;
    int boxTapsAnswered = 0;
    int feeds = 0;

    // The next control to tap and the seconds to give the game after it, waiting up to `patience`
    // seconds for one; nullopt when nothing can be done.
    std::optional<std::pair<std::string, double>> NextThingToDo(double patience = 12) {
        for (double waited = 0; waited <= patience; waited += Poll) {
            if (auto thing = Choose()) {
                return thing;
            }
            driver.Session().Runner().RunFor(Poll);
        }
        return std::nullopt;
    }

    // Taps the target the way scripted play does and lets the game run on.
    void Do(const std::string& target, double seconds) {
        Note("tap " + target);
        const int boxesBefore = Data().RemainingBoxes();
        script.RunLine("tap " + target);
        driver.Session().Runner().RunFor(seconds);
        if (target == "box") {
            const bool opened = Data().RemainingBoxes() < boxesBefore;
            boxesOpened += opened ? 1 : 0;
            // Past the last island the box answers with "coming soon".
            if (opened || Query("popup", "ComingSoon") != "hidden") {
                ++boxTapsAnswered;
            }
        }
        if (target.starts_with("feed:")) {
            ++feeds;
        }
    }

    // Plays until `reached` holds.
    ::testing::AssertionResult PlayUntil(const std::function<bool()>& reached, int actions = 80) {
        for (int i = 0; i < actions && !reached(); ++i) {
            const auto thing = NextThingToDo();
            if (!thing) {
                return ::testing::AssertionFailure() << "nothing on screen can be done\n" << Trace();
            }
            Do(thing->first, thing->second);
        }
        if (!reached()) {
            return ::testing::AssertionFailure() << "not there after " << actions << " actions\n" << Trace();
        }
        return ::testing::AssertionSuccess();
    }

    // Plays until the player stands at the box in normal play (the lesson not running) after at
    // least one box tap that the game answered, and taps it once more.
    ::testing::AssertionResult PlayToTheBox(int actions = 60) {
        for (int i = 0; i < actions; ++i) {
            const auto thing = NextThingToDo();
            if (!thing) {
                return ::testing::AssertionFailure() << "nothing on screen can be done\n" << Trace();
            }
            const int step = Data().TutorialStep;
            if (thing->first == "box" && boxTapsAnswered > 0 && (step < 5 || step > 7)) {
                const int answered = boxTapsAnswered;
                Do("box", 3);
                if (boxTapsAnswered == answered) {
                    return ::testing::AssertionFailure() << "the box did not answer the tap\n" << Trace();
                }
                return ::testing::AssertionSuccess();
            }
            Do(thing->first, thing->second);
        }
        return ::testing::AssertionFailure() << "no end after " << actions << " actions\n" << Trace();
    }

    std::string Trace() const {
        std::ostringstream out;
        for (const std::string& line : trace) {
            out << "  " << line << "\n";
        }
        return out.str();
    }

private:
    static constexpr double Poll = 0.25;

    const GameData& Data() const { return zoo::Game::Instance->Data(); }

    std::string Query(const std::string& name, const std::string& argument = {}) const {
        return driver.Session().Query(name, argument.empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{argument});
    }

    bool OnScreen(const std::string& target) const {
        return driver.Session().Locate(target).point.has_value();
    }

    void Note(const std::string& action) {
        trace.push_back(action + "  [step " + Query("step") + ", island " + Query("island") + ", boxes " +
                        Query("boxes") + ", food " + Query("food") + ", focused " + Query("focused") + "]");
    }

    std::optional<std::pair<std::string, double>> Choose() const {
        if (const engine::Popup* top = engine::PopupCatalogue::Current().Topmost()) {
            if (!top->IsVisible()) {
                return std::nullopt;
            }
            static const std::map<std::string, std::string> answers = {
                {"IslandCompleted", "popup:IslandCompleted:next"},
                {"FeedAnimals", "popup:FeedAnimals:feed"},
                {"EnclosureCompleted", "popup:EnclosureCompleted:close"},
            };
            const auto answer = answers.find(top->Name());
            const std::string target = answer != answers.end() ? answer->second : "close";
            return OnScreen(target) ? std::optional(std::pair{target, 2.0}) : std::nullopt;
        }
        if (OnScreen("claim")) {
            return std::pair{std::string("claim"), 3.0};
        }
        if (OnScreen("next")) {
            return std::pair{std::string("next"), 2.0};
        }
        if (auto pointed = PointerTarget(); pointed && OnScreen(*pointed)) {
            return std::pair{*pointed, 2.0};
        }
        if (Query("focused") != "none" && OnScreen("leave")) {
            return std::pair{std::string("leave"), 2.0};
        }
        if (OnScreen("box")) {
            return std::pair{std::string("box"), 3.0};
        }
        return std::nullopt;
    }

    // What the guide's pointer shows: an enclosure, or the feed control of a health bar.
    std::optional<std::string> PointerTarget() const {
        const zoo::MapPointer* pointer = zoo::MapPointer::instance.Get();
        if (ignorePointer || pointer == nullptr) {
            return std::nullopt;
        }
        for (const auto& island : zoo::Game::Instance->islandViews) {
            for (const auto& view : island->Enclosures()) {
                const std::string kind(zoo::AnimalKindName(view->AnimalKind()));
                if (pointer->enclosureView.Get() == view.Get()) {
                    return "enclosure:" + kind;
                }
                for (int slot = 0; pointer->animalHUD && slot < static_cast<int>(view->animalParents.size());
                     ++slot) {
                    if (view->GetAnimalView(slot).AnimalHUD() == pointer->animalHUD.Get()) {
                        return "feed:" + kind + ":" + std::to_string(slot);
                    }
                }
            }
        }
        return std::nullopt;
    }

    TestScene& driver;
    zoo::ScriptRunner script;
    std::vector<std::string> trace;
};

struct Relaunch {
    int step;
    int food;
    Isle isle;
};

std::string RowName(const ::testing::TestParamInfo<Relaunch>& info) {
    return "Step" + std::to_string(info.param.step) + "Food" + std::to_string(info.param.food) +
           Name(info.param.isle);
}

class RelaunchTest : public ::testing::TestWithParam<Relaunch> {};

// A relaunch at any point of the game leads the player on to the box, and the run keeps what was saved:
// animals and islands are never lost, boxes and food go only where the player spent them.
TEST_P(RelaunchTest, ThePlayerCanAlwaysGoOnAndKeepsWhatWasSaved) {
    const Relaunch row = GetParam();
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([&](GameData& game) {
        Shape(game, row.isle);
        game.TutorialStep = row.step;
        game.CurrentFoodCount = row.food;
    });
    const sGameData loaded = driver.Saved();
    driver.Session().Start();
    driver.Session().Runner().RunFrame();

    Player player(driver);
    ASSERT_TRUE(player.PlayToTheBox());

    const sGameData saved = driver.Saved();
    EXPECT_GE(saved.currentIslandId, loaded.currentIslandId);
    const auto before = AnimalsIn(loaded);
    const auto after = AnimalsIn(saved);
    for (const auto& [kind, slots] : before) {
        for (const std::int32_t slot : slots) {
            EXPECT_TRUE(after.at(kind).contains(slot)) << zoo::AnimalKindName(kind) << " " << slot;
        }
    }
    EXPECT_GE(saved.foodCount, loaded.foodCount - player.feeds);
    // The first frame's refill only adds to the stock.
    EXPECT_GE(saved.remainingBoxes, loaded.remainingBoxes - player.boxesOpened);
    // A lesson left half-way restarts from its first line and runs to its end.
    if (row.step >= 5 && row.step <= 7) {
        EXPECT_EQ(saved.tutorialStep, 8);
    } else {
        EXPECT_GE(saved.tutorialStep, loaded.tutorialStep);
    }
}

// Every saved step, with 0, 1 and 3 food, on each kind of island, paired the way saves come about (a
// full island left during its completion sequence, a lesson carried to island 1 by a player who ignored
// the pointer) and the way an edited save could have them.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, RelaunchTest,
    ::testing::Values(Relaunch{0, 0, Isle::ZeroEmpty}, Relaunch{0, 0, Isle::ZeroWithAnimals},
                      Relaunch{1, 1, Isle::ZeroEmpty}, Relaunch{2, 0, Isle::ZeroFull},
                      Relaunch{3, 3, Isle::ZeroWithAnimals}, Relaunch{4, 1, Isle::One},
                      Relaunch{4, 0, Isle::Two}, Relaunch{5, 1, Isle::ZeroWithAnimals},
                      Relaunch{5, 0, Isle::ZeroFull}, Relaunch{5, 3, Isle::One},
                      Relaunch{6, 3, Isle::ZeroWithAnimals}, Relaunch{6, 1, Isle::OneFull},
                      Relaunch{7, 1, Isle::ZeroWithAnimals}, Relaunch{7, 3, Isle::ZeroFull},
                      Relaunch{8, 0, Isle::ZeroFull}, Relaunch{8, 1, Isle::One},
                      Relaunch{8, 0, Isle::OneFull}, Relaunch{8, 3, Isle::Two}),
    RowName);

// The guide's box does what it was asked last, within a frame or across frames: a line that comes in
// after the box was sent away stays until its "next".
TEST(GuideBox, TheLatestRequestWins) {
    struct Case {
        const char* name;
        std::vector<std::string> requests;
        bool shown;
    };
    const Case cases[] = {
        {"shown after a hide of a box already out", {"hide", "settle", "show"}, true},
        {"hidden and shown in one frame", {"show", "settle", "hide", "show"}, true},
        {"shown and hidden in one frame", {"show", "hide"}, false},
        {"switched and hidden in one frame", {"show", "settle", "switch", "hide"}, false},
        {"hidden and switched in one frame", {"show", "settle", "hide", "switch"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene driver(zoo::test::ForScripts());
        // Normal play: the start sent the box away.
        driver.WriteSave([](GameData& game) {
            game.TutorialStep = 8;
            AddAnimals(game, AnimalKind::Zebra, 1);
        });
        driver.Session().Start();
        engine::FrameRunner& runner = driver.Session().Runner();
        runner.RunFor(1);
        ASSERT_FALSE(driver.Session().Locate("next").point);
        for (const std::string& request : c.requests) {
            if (request == "show") {
                zoo::OnboardingDialogContent::Show();
            } else if (request == "hide") {
                zoo::OnboardingDialogContent::Hide();
            } else if (request == "switch") {
                zoo::OnboardingDialogContent::SwitchDialog();
            } else {
                runner.RunFor(1);
            }
        }
        runner.RunFor(1);
        EXPECT_EQ(driver.Session().Locate("next").point.has_value(), c.shown);
        runner.RunFor(3);
        EXPECT_EQ(driver.Session().Locate("next").point.has_value(), c.shown);
    }
}

// After a start into normal play the guide's next line stays on screen: line 3 when a finished
// island 0 leads on to island 1 (also when the game was left between "Next island" and that line),
// line 5 with the first food.
TEST(GuideBox, TheNextLineAfterAStartIntoNormalPlayStays) {
    struct Case {
        const char* script;
        std::function<void(GameData&)> save;
    };
    const auto fullIslandZero = [](GameData& game) {
        game.TutorialStep = 8;
        FillIsland(game, 0);
    };
    const Case cases[] = {
        {"relaunch-new-island.script", fullIslandZero},
        {"relaunch-after-next-island.script", fullIslandZero},
        {"relaunch-first-food.script", [](GameData& game) { Shape(game, Isle::ZeroWithAnimals); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave(c.save);
        EXPECT_TRUE(driver.Play(c.script));
    }
}

// A player who ignores the pointer to the hungry zebras and fills island 0 leaves the lesson behind:
// on island 1 it is over, and the animals' clock runs.
TEST(FeedingLesson, EndsWhenThePlayerMovesPastIslandZero) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) {
        // One elephant short of a full island.
        for (const AnimalKind kind : {AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo}) {
            AddAnimals(game, kind, 3);
        }
        AddAnimals(game, AnimalKind::Elephant, 2);
        game.TutorialStep = 5;
        game.CurrentFoodCount = 1;
    });
    driver.Session().Start();
    driver.Session().Runner().RunFrame();

    Player player(driver);
    player.ignorePointer = true;
    ASSERT_TRUE(player.PlayUntil([&] { return zoo::Game::Instance->Data().CurrentIslandIndex == 1; }));
    ASSERT_TRUE(player.PlayToTheBox());
    EXPECT_EQ(driver.Saved().tutorialStep, 8);
    const zoo::MapPointer* pointer = zoo::MapPointer::instance.Get();
    ASSERT_NE(pointer, nullptr);
    EXPECT_FALSE(pointer->enclosureView);

    // A day later the zebras are no longer held at half a life, nor the others at a full one.
    driver.Session().Clock()->Set(driver.Session().Clock()->UtcNow().AddHours(25));
    driver.Session().Runner().RunFrame();
    for (const char* kind : {"Zebra", "Tiger"}) {
        EXPECT_LT(std::stod(driver.Session().Query("health", {kind, "0"})), 0) << kind;
    }
}

} // namespace
