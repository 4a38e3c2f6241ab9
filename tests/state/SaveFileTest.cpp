/*
 * Exercises the save file from writing to recovery, on real files in the fixture's private folder
 * and under a clock that moves only when told. Played games and stored fixtures go through Save
 * and Load and are compared as snapshots. Unreadable files must give a new game, log entries and a
 * kept copy, and a save that fails partway must leave the old file as it was. Log and analytics
 * records gather over a test, so they are cleared or checked before the step whose output matters.
 * The fault hook is shared state that has to be reset after use.
 */
#include "state/SaveFile.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/LogCapture.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveFileError.h"
#include "state/StateFixture.h"
#include "state/sGameData.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogLevel;
using engine::TimeSpan;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::SaveFile;
using zoo::sEnclosureData;
using zoo::sGameData;

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path Fixtures = ZOO_NRBF_FIXTURES;

// Shorthand for a UTC moment in December 2026, the month of the fixture's starting clock: At(20,
// 10) is exactly that start.
DateTime At(int day, int hour, int minute = 0) {
    return DateTime(2026, 12, day, hour, minute, 0, 0, DateTimeKind::Utc);
}

void ExpectSameDates(const std::vector<DateTime>& a, const std::vector<DateTime>& b,
                     const std::string& where) {
    // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves just this
    // helper, so the calling test goes on.
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Ticks(), b[i].Ticks()) << where << " slot " << i;
        // Kind is checked apart from the ticks, so a moment that came back with the right ticks
        // but as Unspecified instead of Utc is still caught.
        EXPECT_EQ(a[i].Kind(), b[i].Kind()) << where << " slot " << i;
    }
}

// Every saved value of two games, dates with their kinds.
void ExpectSameState(const GameData& actual, const GameData& expected) {
    // Both games are turned into snapshots first, so the comparison covers the form that is saved
    // and not event handlers or other live state.
    const sGameData a(actual);
    const sGameData b(expected);
    EXPECT_EQ(a.waitingReward, b.waitingReward);
    ExpectSameDates({a.rewardOnTime, a.fillUpTime}, {b.rewardOnTime, b.fillUpTime}, "reward and refill");
    EXPECT_EQ(a.remainingBoxes, b.remainingBoxes);
    EXPECT_EQ(a.currentIslandId, b.currentIslandId);
    EXPECT_EQ(a.tutorialStep, b.tutorialStep);
    EXPECT_EQ(a.foodCount, b.foodCount);
    // Stops before the loop below would index past the shorter list. Entries are then compared by
    // position, so their order counts as well.
    ASSERT_EQ(a.enclosures.size(), b.enclosures.size());
    for (std::size_t i = 0; i < a.enclosures.size(); ++i) {
        const std::string name(zoo::AnimalKindName(b.enclosures[i].first));
        const sEnclosureData& x = a.enclosures[i].second;
        const sEnclosureData& y = b.enclosures[i].second;
        EXPECT_EQ(a.enclosures[i].first, b.enclosures[i].first);
        EXPECT_EQ(x.animalIndex, y.animalIndex) << name;
        EXPECT_EQ(x.animalKind, y.animalKind) << name;
        EXPECT_EQ(x.enclosedAnimals, y.enclosedAnimals) << name;
        EXPECT_EQ(x.maxNumAnimals, y.maxNumAnimals) << name;
        // The dereference relies on both snapshots carrying expirations. A snapshot read from a
        // file may lack them, so this helper takes games and builds the snapshots itself.
        ExpectSameDates(*x.animalLifeExpiration, *y.animalLifeExpiration, name);
        EXPECT_EQ(x.deadAnimalTrackSent, y.deadAnimalTrackSent) << name;
    }
}

void ExpectNewGame(const GameData& game) {
    const GameData fresh;
    ExpectSameState(game, fresh);
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    engine::WriteFileAtomically(path, bytes);
}

Bytes FileBytes(const std::filesystem::path& path) {
    const std::string text = engine::ReadWholeFile(path);
    // Where char is signed, bytes from 0x80 up are negative in the string. Conversion to uint8_t
    // wraps modulo 256 and gives the original byte back.
    return Bytes(text.begin(), text.end());
}

Bytes GoodSave() {
    const GameData fresh;
    return zoo::EncodeSave(sGameData(fresh));
}

// The change is made to the snapshot and encoded straight away, without passing through a
// GameData. That lets a case write values that loading would refuse, such as a negative island.
Bytes Snapshot(const std::function<void(sGameData&)>& change) {
    const GameData fresh;
    sGameData snapshot(fresh);
    change(snapshot);
    return zoo::EncodeSave(snapshot);
}

class SaveFileTest : public zoo::testing::StateFixture {
protected:
    // The hook outlives a test. If an ASSERT returned early while it was installed, later tests
    // would have their writes fail, so it is removed here however the test ended.
    ~SaveFileTest() override { engine::SetFileFaultHook(nullptr); }

    engine::LogCapture log;
};

TEST_F(SaveFileTest, NoFileIsANewGameAndNothingToReport) {
    const auto game = SaveFile::Load(SavePath());
    ExpectNewGame(*game);
    EXPECT_TRUE(log.Entries().empty());
    // Loading alone must not create a file. Read tells the absence apart by returning null, where
    // Load makes a new game of it.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(SaveFile::Read(SavePath()), nullptr);
}

TEST_F(SaveFileTest, SaveThenLoadReproducesThePlayedState) {
    GameData game;
    game.SetSavePath(SavePath());
    game.HookIslands(nullptr, nullptr);
    game.FillUp();
    bool animal = false;
    // A box holds either an animal or food, and the event raised by OpenBox tells which. The flag
    // carries that to the loop, which has to claim the right kind before it opens the next box.
    game.OnBoxOpened.Add([&](AnimalKind) { animal = true; });
    game.OnBoxWithFoodOpened.Add([&](int) { animal = false; });
    for (int i = 0; i < 9; ++i) {
        game.OpenBox();
        animal ? game.ClaimAnimal() : game.ClaimFood();
        // Nine steps of 37 minutes spread the play over 5 hours 33 minutes, so claims happen at
        // different moments.
        clock.Advance(TimeSpan::FromMinutes(37));
    }
    zoo::EnclosureData& zebra = *game.GetEnclosuresByAnimal(AnimalKind::Zebra);
    zebra.HealAnimal(0);
    clock.Advance(TimeSpan::FromHours(13));
    zebra.TrackAnimalDeath(0, false); // reported before saving: not reported again on load
    game.CurrentFoodCount = 4;
    game.TutorialStep = 8;
    // The reward lies five minutes ahead while the flag is then set to false, so a loader that
    // worked out the flag from the moment would fail the check below.
    game.SetRewardOnTime(Now() + TimeSpan::FromMinutes(5));
    game.WaitingReward = false; // the saved flag wins over the moment
    SaveFile::Save(SavePath(), game);

    // Drops the events of play, among them the death tracked above, so that the count after
    // loading covers the load alone.
    analytics.Clear();
    const auto loaded = SaveFile::Load(SavePath());
    ExpectSameState(*loaded, game);
    EXPECT_FALSE(loaded->WaitingReward);
    EXPECT_EQ(loaded->MaxBoxes(), 50);
    EXPECT_EQ(analytics.Count("AnimalDied:OnLoad"), 0);
    EXPECT_TRUE(log.Entries().empty());
    // No box is in hand after loading.
    int boxes = 0;
    loaded->OnBoxesUpdated.Add([&](int, int) { ++boxes; });
    loaded->OpenBox();
    EXPECT_EQ(boxes, 1);
}

TEST_F(SaveFileTest, EntriesAreFoundBySpeciesWhateverTheirOrder) {
    WriteBytes(SavePath(), Snapshot([](sGameData& s) {
                   Occupy(s, AnimalKind::Hippo, {0, 1, 2});
                   // The reversal comes before Goat is added, so the file has the known species
                   // backwards and the unknown one last.
                   std::reverse(s.enclosures.begin(), s.enclosures.end());
                   sEnclosureData goat;
                   goat.animalIndex = 2;
                   goat.animalKind = AnimalKind::Goat;
                   goat.maxNumAnimals = 7; // no Goat enclosure in the layout: ignored
                   s.enclosures.emplace_back(AnimalKind::Goat, goat);
               }));
    const auto game = SaveFile::Load(SavePath());
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(game->GetEnclosuresByAnimal(AnimalKind::Hippo)->IsFull());
    // The result is in layout order although the file was reversed. Hippo is missing from it
    // because its three slots are taken.
    EXPECT_EQ(game->Islands()[0]->FreeEnclosures(),
              (std::vector<AnimalKind>{AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Elephant}));
}

TEST_F(SaveFileTest, TheMidGameFixtureLoadsAsDocumented) {
    const auto game = SaveFile::Load(Fixtures / "mid-game.bin");
    ASSERT_TRUE(log.Entries().empty());
    EXPECT_TRUE(game->WaitingReward);
    EXPECT_EQ(game->RewardOnTime(), At(20, 10, 5));
    EXPECT_EQ(game->FillUpTime(), At(20, 18));
    EXPECT_EQ(game->RemainingBoxes(), 17);
    EXPECT_EQ(game->CurrentFoodCount, 3);
    EXPECT_EQ(game->TutorialStep, 8);
    EXPECT_EQ(game->CurrentIslandIndex, 0);

    const zoo::EnclosureData& zebra = *game->GetEnclosuresByAnimal(AnimalKind::Zebra);
    EXPECT_TRUE(zebra.IsFull());
    EXPECT_TRUE(zebra.HasDeathAnimals());
    // The dead zebra in slot 1 still takes up its place: the enclosure counts as full and has a
    // death at the same time.
    EXPECT_EQ(zebra.DeadAnimalTrackSent(), (std::vector<bool>{false, true, false}));
    // A full life is 24 hours. At 10:00 this zebra has 20 hours left, so its health is 20/24,
    // about 0.83.
    EXPECT_FLOAT_EQ(zebra.GetAnimalHealth(0), 20.0F / 24.0F);
    EXPECT_EQ(game->GetEnclosuresByAnimal(AnimalKind::Tiger)->NumAnimals(), 1);
    EXPECT_EQ(game->GetEnclosuresByAnimal(AnimalKind::Hippo)->NumAnimals(), 2);
    // Free means not full. Tiger with one animal and Hippo with two both still have room, while
    // Zebra is full and left out.
    EXPECT_EQ(game->Islands()[0]->FreeEnclosures(),
              (std::vector<AnimalKind>{AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant}));
    // The dead zebra was reported before the save.
    EXPECT_EQ(analytics.Count("AnimalDied:OnLoad"), 0);
    // The hippos run out at 13:00 and the zebra in slot 2 at 15:00, so the earlier one is the
    // answer. The zebra already dead is not considered.
    EXPECT_EQ(game->GetNextStarvingAnimalDate(), At(20, 13));
}

TEST_F(SaveFileTest, ADeathWhileTheGameWasClosedIsReportedOnceAtLoad) {
    // The clock must be moved before Load, since that is when lives are compared with the current
    // moment.
    clock.Set(At(20, 16)); // the hippos ran out at 13:00, the zebra in slot 2 at 15:00
    const auto game = SaveFile::Load(Fixtures / "mid-game.bin");
    // Three reports: two hippos and the zebra in slot 2. The zebra in slot 1 adds none because its
    // flag was already set in the file.
    EXPECT_EQ(analytics.DesignIds(), std::vector<std::string>(3, "AnimalDied:OnLoad"));
    EXPECT_EQ(game->GetEnclosuresByAnimal(AnimalKind::Zebra)->DeadAnimalTrackSent(),
              (std::vector<bool>{false, true, true}));
    // The third hippo slot is empty: its run-out life is no death.
    EXPECT_EQ(game->GetEnclosuresByAnimal(AnimalKind::Hippo)->DeadAnimalTrackSent(),
              (std::vector<bool>{true, true, false}));
    // Saving stores the flags that loading has just set. The second load at the same moment
    // therefore finds nothing new to report.
    SaveFile::Save(SavePath(), *game);
    analytics.Clear();
    SaveFile::Load(SavePath());
    EXPECT_TRUE(analytics.Events().empty());
}

TEST_F(SaveFileTest, TheOtherFixturesLoadAsDocumented) {
    const auto island = SaveFile::Load(Fixtures / "island-one.bin");
    EXPECT_TRUE(island->Islands()[0]->IsFinished());
    EXPECT_EQ(island->CurrentIsland(), island->Islands()[1].get());
    EXPECT_EQ(island->RemainingBoxes(), 50);
    EXPECT_LT(island->FillUpTime(), Now());

    const auto fresh = SaveFile::Load(Fixtures / "new-game.bin");
    EXPECT_EQ(fresh->RemainingBoxes(), 25);
    EXPECT_EQ(fresh->FillUpTime(), DateTime::MinValue());
    EXPECT_EQ(fresh->FillUpTime().Kind(), DateTimeKind::Unspecified);
    EXPECT_TRUE(fresh->Islands()[0]->AreEnclosuresEmpty());
    EXPECT_TRUE(fresh->Islands()[1]->AreEnclosuresEmpty());
    EXPECT_EQ(fresh->GetEnclosuresByAnimal(AnimalKind::Turtle)->AnimalLifeExpiration()[2], At(20, 10));
    // Written back by us, the untouched moments keep their Unspecified kind.
    SaveFile::Save(SavePath(), *fresh);
    ExpectSameState(*SaveFile::Load(SavePath()), *fresh);

    // Without saved expirations and flags the animal is at full health from the moment of loading.
    clock.Set(At(24, 12));
    const auto noArrays = SaveFile::Load(Fixtures / "no-arrays.bin");
    const zoo::EnclosureData& zebra = *noArrays->GetEnclosuresByAnimal(AnimalKind::Zebra);
    EXPECT_EQ(zebra.EnclosedAnimals(), (std::set<std::int32_t>{0}));
    EXPECT_FLOAT_EQ(zebra.GetAnimalHealth(0), 1.0F);
    EXPECT_EQ(zebra.DeadAnimalTrackSent(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(noArrays->TutorialStep, 3);
    EXPECT_TRUE(analytics.Events().empty());
    EXPECT_TRUE(log.Entries().empty());
}

struct UnreadableCase {
    const char* name;
    // A function and not ready bytes: the table is built before any test runs, while the saves are
    // to be made inside the test, under the fixture's clock.
    std::function<Bytes()> bytes;
    // Null where the expected wording is left open. Such a case still has to log at least two
    // errors.
    const char* cause; // part of the innermost message, when the model finds the fault
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

// Offset of the length of the first primitive array of date-times: record 15, object id, length 3, type 13.
std::size_t DateArrayLengthOffset(const Bytes& bytes) {
    // Written as i + 10 <= size because size - 10 would wrap around for an input shorter than ten
    // bytes. A match at i has its record byte there, four id bytes after it and the length from i
    // + 5.
    for (std::size_t i = 0; i + 10 <= bytes.size(); ++i) {
        if (bytes[i] == 15 && bytes[i + 5] == 3 && bytes[i + 6] == 0 && bytes[i + 7] == 0 &&
            bytes[i + 8] == 0 && bytes[i + 9] == 13) {
            return i + 5;
        }
    }
    // Throwing keeps the case from going on with an offset that would damage some other part of
    // the save.
    throw std::logic_error("no array of date-times in the stream");
}

const UnreadableCase UnreadableCases[] = {
    {"Empty", [] { return Bytes(); }, nullptr},
    {"Truncated",
     [] {
         Bytes bytes = GoodSave();
         // Half of a valid save: the beginning is right and the stream then ends early.
         bytes.resize(bytes.size() / 2);
         return bytes;
     },
     nullptr},
    {"RandomBytes",
     [] {
         // The generator has its own fixed seed, so the same 4096 bytes come up on each run.
         engine::Random random(99);
         Bytes bytes(4096);
         for (std::uint8_t& byte : bytes) {
             byte = static_cast<std::uint8_t>(random.NextUInt32());
         }
         return bytes;
     },
     nullptr},
    {"AbsurdArrayLength",
     [] {
         Bytes bytes = GoodSave();
         const std::size_t at = DateArrayLengthOffset(bytes);
         // The length is stored low byte first, so FF FF FF 7F reads as 2147483647, the largest
         // signed 32-bit value, in place of 3. The data that follows is unchanged.
         bytes[at] = 0xFF;
         bytes[at + 1] = 0xFF;
         bytes[at + 2] = 0xFF;
         bytes[at + 3] = 0x7F;
         return bytes;
     },
     nullptr},
    {"MissingSpecies",
     [] {
         return Snapshot([](sGameData& s) {
             // The file is well formed and lacks just one enclosure of the layout. This is the
             // reverse of the extra Goat entry, which is ignored.
             std::erase_if(s.enclosures, [](const auto& entry) { return entry.first == AnimalKind::Hippo; });
         });
     },
     "no entry for the Hippo enclosure"},
    {"MoreAnimalsThanAnyGame",
     [] {
         return Snapshot([](sGameData& s) {
             sEnclosureData& tiger = zoo::testing::StateFixture::Entry(s, AnimalKind::Tiger);
             // Slots 0 to 64 are 65 different numbers, so the set keeps them all and the message
             // gives 65.
             for (int slot = 0; slot < 65; ++slot) {
                 tiger.enclosedAnimals.insert(slot);
             }
         });
     },
     "Tiger enclosure holds 65 animals"},
    {"NegativeIsland", [] { return Snapshot([](sGameData& s) { s.currentIslandId = -1; }); },
     "currentIslandId -1"},
    {"StockBeyondCounting", [] { return Snapshot([](sGameData& s) { s.remainingBoxes = 2'000'000'000; }); },
     "remainingBoxes 2000000000"},
    {"NegativeStep", [] { return Snapshot([](sGameData& s) { s.tutorialStep = -1; }); }, "tutorialStep -1"},
    {"FoodBeyondCounting", [] { return Snapshot([](sGameData& s) { s.foodCount = -2'000'000'000; }); },
     "foodCount -2000000000"},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from SaveFileTest.
class UnreadableSaveTest : public SaveFileTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableSaveTest, GivesANewGameAnErrorInTheLogAndKeepsTheFile) {
    const Bytes bad = GetParam().bytes();
    WriteBytes(SavePath(), bad);
    // An earlier unreadable save kept under the very name this one would get.
    WriteBytes(SaveFile::UnreadablePath(SavePath(), Now()), Bytes{'o', 'l', 'd'});

    // Read has to be tried before Load, because Load moves the bad file away. Read leaves it in
    // place and reports through the exception.
    EXPECT_THROW(SaveFile::Read(SavePath()), zoo::SaveFileError);
    EXPECT_TRUE(log.Entries().empty()) << "reading alone logs nothing";

    const auto game = SaveFile::Load(SavePath());
    ExpectNewGame(*game);
    // Collects the error texts in the order they were logged: the outer failure, which names the
    // file, comes first and the innermost cause last.
    std::vector<std::string> errors;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.Level == LogLevel::Error) {
            errors.push_back(entry.Text);
        }
    }
    // An ASSERT, because front and back on an empty vector are undefined.
    ASSERT_GE(errors.size(), 2U) << "the failure and what it wraps";
    EXPECT_NE(errors.front().find(SavePath().string()), std::string::npos) << errors.front();
    if (GetParam().cause != nullptr) {
        EXPECT_NE(errors.back().find(GetParam().cause), std::string::npos) << errors.back();
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "gsf.bin.unreadable"));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    const std::vector<std::filesystem::path> kept = SaveFile::KeptUnreadable(SavePath());
    // Two kept files show that the clash of names was resolved with a second name. The older one
    // is listed first, and the indexing below depends on both being there.
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(FileBytes(kept[0]), (Bytes{'o', 'l', 'd'})) << "an earlier kept file is never replaced";
    EXPECT_EQ(FileBytes(kept[1]), bad);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, kept[1].filename().string())) << "the log says where";
    EXPECT_TRUE(analytics.Events().empty());

    // The new game's first save leaves the kept file alone.
    game->ClaimFood();
    EXPECT_EQ(FileBytes(kept[1]), bad);
    EXPECT_EQ(SaveFile::Load(SavePath())->CurrentFoodCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSaveTest, ::testing::ValuesIn(UnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SaveFileTest, ARejectedSnapshotChangesNothingAndReportsNoDeath) {
    clock.Advance(TimeSpan::FromHours(30)); // every saved life has run out
    const GameData fresh;
    sGameData snapshot(fresh);
    Occupy(snapshot, AnimalKind::Zebra, {0});
    snapshot.remainingBoxes = 10;
    // Key and kind now disagree for Turtle. A loader that applied entries as it checked them would
    // by then have filled Zebra and set the boxes to 10.
    Entry(snapshot, AnimalKind::Turtle).animalKind = AnimalKind::Tiger; // the last of the layout is bad

    GameData game;

    game.SetSavePath(SavePath());
    EXPECT_THROW(game.Load(snapshot), std::invalid_argument);
    // 25 is the stock of a new game, so the snapshot's 10 was never taken over.
    EXPECT_EQ(game.RemainingBoxes(), 25);
    EXPECT_TRUE(game.GetEnclosuresByAnimal(AnimalKind::Zebra)->IsEmpty());
    EXPECT_TRUE(analytics.Events().empty());
}

// FailStep receives only the step being tried, so the one to fail is handed over through this
// variable. Set it before installing the hook.
engine::FileStep failingStep = engine::FileStep::Open;
int FailStep(engine::FileStep step) {
    // A nonzero result is the error the step fails with, here a full disk. Zero lets the step go
    // ahead.
    return step == failingStep ? ENOSPC : 0;
}

class FailedSaveTest : public SaveFileTest, public ::testing::WithParamInterface<engine::FileStep> {};

TEST_P(FailedSaveTest, KeepsTheChangeInMemoryAndLeavesTheOldFileIntact) {
    GameData game;
    game.SetSavePath(SavePath());
    // Writes the file with one piece of food. That is the old save which the failures below must
    // not touch.
    game.ClaimFood();
    const Bytes old = FileBytes(SavePath());

    failingStep = GetParam();
    engine::SetFileFaultHook(&FailStep);
    // Claims the second food while writes fail: the count in memory goes to 2 and the file stays
    // at 1. The explicit Save that follows shows that the failure is returned as false, not
    // thrown.
    game.ClaimFood();
    EXPECT_FALSE(SaveFile::Save(SavePath(), game));
    // Removed before the checks, so that the load at the end works with ordinary file access.
    engine::SetFileFaultHook(nullptr);

    EXPECT_EQ(game.CurrentFoodCount, 2) << "the change made before the save stays in memory";
    EXPECT_EQ(FileBytes(SavePath()), old);
    // A default-built directory_iterator is the end, so the distance is the number of entries in
    // the folder. One means just the save itself.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
    EXPECT_EQ(SaveFile::Load(SavePath())->CurrentFoodCount, 1);
}

std::string StepName(const ::testing::TestParamInfo<engine::FileStep>& info) {
    switch (info.param) {
    case engine::FileStep::Open:
        return "Open";
    case engine::FileStep::Write:
        return "Write";
    case engine::FileStep::Flush:
        return "Flush";
    case engine::FileStep::Rename:
        return "Rename";
    case engine::FileStep::Append:
        return "Append";
    // Leaves the switch to share the return below, which also gives the function a result for a
    // value outside the enumerators.
    case engine::FileStep::FlushFolder:
        break;
    }
    return "FlushFolder";
}

// Four of the steps named in StepName run here. For each of them a failure has to leave the old
// file complete.
INSTANTIATE_TEST_SUITE_P(Steps, FailedSaveTest,
                         ::testing::Values(engine::FileStep::Open, engine::FileStep::Write,
                                           engine::FileStep::Flush, engine::FileStep::Rename),
                         StepName);

TEST_F(SaveFileTest, ASaveIntoAMissingFolderFails) {
    GameData game;
    game.SetSavePath(SavePath());
    // The missing folder is not created, and the caller gets false. The game's own save path plays
    // no part, as Save uses the path it is given.
    EXPECT_FALSE(SaveFile::Save(folder / "gone" / "gsf.bin", game));
}

} // namespace

TEST_F(SaveFileTest, LoadingClearsTheTemporaryFilesOfInterruptedSaves) {
    SaveFile::Save(SavePath(), GameData());
    // Both names start with the save's name after a dot. This one ends in six characters and the
    // other in seven, and just this one is taken for a leftover.
    const std::filesystem::path leftover = folder / ".gsf.bin.Ab3xZ9";
    const std::filesystem::path other = folder / ".gsf.bin.notours";
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before Load looks at the folder.
    std::ofstream(leftover) << "half a save";
    std::ofstream(other) << "kept";
    EXPECT_NE(SaveFile::Load(SavePath()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
}
