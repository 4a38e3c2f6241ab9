// Saves that the game's .NET formatter reads without complaint, some with values past the usual
// ranges, are played as they are: the game starts from each with its progress, and a heal, a feed
// and a box go through and are saved.
#include "engine/AtomicFile.h"
#include "state/SaveFile.h"
#include "support/GameDriver.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::AnimalKind;
using zoo::sGameData;
using zoo::test::GameDriver;
using zoo::test::SavedEnclosure;

// Taken from a build-time macro, so the scripts and fixtures are found whatever folder the tests
// are run from.
const std::filesystem::path SourceTree = ZOO_SOURCE_DIR;

// Returns the fixture's bytes unparsed, so WriteSaveBytes puts the odd save on disk exactly as it
// was recorded.
std::string Fixture(const std::string& name) {
    return engine::ReadWholeFile(SourceTree / "tests" / "fixtures" / "saves" / (name + ".bin"));
}

// Adds up the animals of all enclosures, so a case can state one total without saying which
// enclosure a box filled.
int Animals(const sGameData& saved) {
    int count = 0;
    for (const auto& [kind, enclosure] : saved.enclosures) {
        count += static_cast<int>(enclosure.enclosedAnimals.size());
    }
    return count;
}

// A .NET DateTime packs its ticks in the low 62 bits and its kind in the top two, so the shift
// leaves only the kind. The value 3 marks a local time that falls in daylight saving time during
// the hour that occurs twice.
std::uint64_t KindBits(engine::DateTime t) {
    return t.ToBinaryRaw() >> 62;
}

// The case table, Read and the check of the saved file fill this by position. All four fields are
// ints, so a changed order would still compile and compare the wrong numbers.
struct Counters {
    int boxes;
    int food;
    int island;
    int step;
};

struct UnusualSave {
    const char* name;
    Counters start;
    // Played after unusual-save-start and unusual-save-heal.
    std::vector<const char*> scripts;
    Counters end;
    // Counted over the whole saved file: 4 in the cases where a box is opened, 3 where the scripts
    // open none.
    int animalsAtEnd;
    // What else the saved file must keep.
    std::function<void(const sGameData&)> check;
};

// Asks the running session rather than the save. std::stoi throws if an answer does not start with
// a number.
Counters Read(GameDriver& driver) {
    const auto query = [&](const char* name) { return std::stoi(driver.Session().Query(name, {})); };
    return {query("boxes"), query("food"), query("island"), query("step")};
}

// Comparing texts instead of fields makes a failed check print all four counters at once.
std::string Text(const Counters& c) {
    return "boxes " + std::to_string(c.boxes) + ", food " + std::to_string(c.food) + ", island " +
           std::to_string(c.island) + ", step " + std::to_string(c.step);
}

const std::vector<UnusualSave>& Cases() {
    // The ordinary course: the feed uses one food and the box one box, so 20 boxes and 2 food end
    // as 19 and 1. Cases where one of these is not possible name their own scripts and keep that
    // counter unchanged, such as -3 boxes staying -3.
    const auto played = std::vector<const char*>{"unusual-save-feed.script", "unusual-save-box.script"};
    static const std::vector<UnusualSave> cases = {
        {"later-version", {20, 2, 0, 8}, played, {19, 1, 0, 8}, 4, nullptr},
        {"types-when-needed", {20, 2, 0, 8}, played, {19, 1, 0, 8}, 4, nullptr},
        {"step-nine", {20, 2, 0, 9}, played, {19, 1, 0, 9}, 4, nullptr},
        {"island-three",
         {20, 2, 3, 8},
         {"unusual-save-feed.script", "unusual-save-coming-soon.script"},
         {20, 1, 3, 8},
         3,
         nullptr},
        {"boxes-sixty", {60, 2, 0, 8}, played, {59, 1, 0, 8}, 4, nullptr},
        {"boxes-below-zero",
         {-3, 2, 0, 8},
         {"unusual-save-feed.script", "unusual-save-no-boxes.script"},
         {-3, 1, 0, 8},
         3,
         nullptr},
        {"food-below-zero",
         {20, -1, 0, 8},
         {"unusual-save-no-food.script", "unusual-save-box.script"},
         {19, -1, 0, 8},
         4,
         nullptr},
        {"long-expirations",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // All five entries must still be there after the game has loaded the save and written
             // it again.
             EXPECT_EQ(SavedEnclosure(saved, AnimalKind::Zebra).animalLifeExpiration->size(), 5u);
         }},
        {"local-dst-dates",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // Kind 3 must survive the round trip. Turning the date into a plain local one would
             // give 2 and lose which of the two repeated hours was meant.
             EXPECT_EQ(KindBits(saved.rewardOnTime), 3u);
             EXPECT_EQ(KindBits(SavedEnclosure(saved, AnimalKind::Hippo).animalLifeExpiration->at(1)), 3u);
         }},
        {"null-set",
         {20, 2, 0, 8},
         played,
         {19, 1, 0, 8},
         4,
         [](const sGameData& saved) {
             // The game's own set, empty unless the box gave an elephant.
             EXPECT_FALSE(SavedEnclosure(saved, AnimalKind::Elephant).enclosedAnimalsAbsent);
         }},
    };
    return cases;
}

TEST(UnusualSaves, StartWithTheirProgressAndPlayOn) {
    for (const UnusualSave& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, so no progress carries over from the save before.
        GameDriver driver(SourceTree);
        driver.WriteSaveBytes(Fixture(c.name));
        // ASSERT leaves the whole test, so a script that fails here also keeps the later cases
        // from running.
        ASSERT_TRUE(driver.Play("unusual-save-start.script"));
        // Read before anything is played that changes the counters, so a save replaced by a fresh
        // game shows up here.
        EXPECT_EQ(Text(Read(driver)), Text(c.start));
        EXPECT_TRUE(zoo::SaveFile::KeptUnreadable(driver.SavePath()).empty());

        ASSERT_TRUE(driver.Play("unusual-save-heal.script"));
        for (const char* script : c.scripts) {
            ASSERT_TRUE(driver.Play(script));
        }
        EXPECT_EQ(Text(Read(driver)), Text(c.end));

        const sGameData saved = driver.Saved();
        // The same end values are expected from the file as from the session above, which catches
        // a change that was played but not saved. The fields are listed in the order of Counters.
        EXPECT_EQ(Text({saved.remainingBoxes, saved.foodCount, saved.currentIslandId, saved.tutorialStep}),
                  Text(c.end));
        EXPECT_EQ(Animals(saved), c.animalsAtEnd);
        const auto& tiger = SavedEnclosure(saved, AnimalKind::Tiger);
        EXPECT_FALSE(tiger.deadAnimalTrackSent->at(0));
        // Cases without an extra check hold nullptr, and calling an empty std::function would
        // throw.
        if (c.check) {
            c.check(saved);
        }
    }
}

} // namespace
