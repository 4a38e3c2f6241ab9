#include "cues/SoundCues.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "engine/system/Audio.h"
#include "engine/system/FrameRunner.h"
#include "engine/system/Preferences.h"
#include "engine/system/SoundBank.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::AnimalKind;
using zoo::GameData;
using zoo::SoundCues;
using zoo::test::TestScene;

const std::filesystem::path SourceTree = ZOO_SOURCE_DIR;

// Stands in for the window's mixer: keeps what the game asked for.
class RecordingAudio : public engine::Audio {
public:
    std::vector<std::string> cues;
    void Play(std::string_view cue) override { cues.emplace_back(cue); }
};

// Every cue of `expected` appears in `cues`, in this order (others may come between).
testing::AssertionResult InOrder(const std::vector<std::string>& cues,
                                 const std::vector<std::string_view>& expected) {
    auto at = cues.begin();
    for (const std::string_view cue : expected) {
        at = std::find(at, cues.end(), cue);
        if (at == cues.end()) {
            return testing::AssertionFailure() << "\"" << cue << "\" is missing or out of order";
        }
        ++at;
    }
    return testing::AssertionSuccess();
}

void LessonDone(GameData& game) {
    game.TutorialStep = 8;
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
}

void PressM(TestScene& driver) {
    engine::Input::Of(driver.Session().Scene().Scene())->PressKey(engine::Key::M);
    driver.Session().Runner().RunFrame();
}

std::string KeptChoice(const TestScene& driver) {
    // Read from the file, as the next launch will.
    return engine::Preferences(driver.DataFolder() / engine::Preferences::FileName).GetString("muted");
}

} // namespace

TEST(Sound, EveryMomentOfAFirstIslandSoundsAndEachCueIsInTheContent) {
    RecordingAudio audio;
    TestScene driver(zoo::test::ForScripts());
    driver.Session().App().SetAudio(&audio);
    ASSERT_TRUE(driver.Play("onboarding.script"));
    ASSERT_TRUE(driver.Play("island0.script"));

    EXPECT_TRUE(audio.IsMusicOn());
    // The first box: the tap, the lid, the animal, its claim; then the lesson's feeding; at the end
    // the island's completion and the move on.
    EXPECT_TRUE(
        InOrder(audio.cues, {"tap", "box-open", "arrival", "tap", "claim", "feed", "complete", "island"}));
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "island"), 1);

    const engine::SoundBank bank = engine::SoundBank::Load(SourceTree / "content" / "sounds.json");
    for (const std::string_view cue : SoundCues::All) {
        EXPECT_NE(bank.Find(cue), nullptr) << "content/sounds.json has no cue \"" << cue << "\"";
    }
    for (const std::string& cue : audio.cues) {
        EXPECT_NE(bank.Find(cue), nullptr) << "the game raised \"" << cue << "\", which has no sound";
    }
    EXPECT_TRUE(bank.Music().has_value());
}

TEST(Sound, AHealSoundsOnlyWhenTheVideoHealsAndFeedingWithoutFoodIsSilent) {
    RecordingAudio audio;
    TestScene driver(zoo::test::ForScripts());
    driver.Session().App().SetAudio(&audio);
    driver.WriteSave([](GameData& game) {
        LessonDone(game);
        game.GetEnclosuresByAnimal(AnimalKind::Zebra)->AddAnimal();
        game.GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal();
        game.GetEnclosuresByAnimal(AnimalKind::Elephant)->AddAnimal();
        game.GetEnclosuresByAnimal(AnimalKind::Elephant)->AddAnimal();
    });
    ASSERT_TRUE(driver.Play("starving.script"));

    // Two videos did not heal; the one watched to the end did, once.
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "heal"), 1);
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "feed"), 0);
}

TEST(Sound, FeedingFromTheFoodHeldSoundsOnce) {
    RecordingAudio audio;
    TestScene driver(zoo::test::ForScripts());
    driver.Session().App().SetAudio(&audio);
    driver.WriteSave([](GameData& game) {
        LessonDone(game);
        game.CurrentFoodCount = 2;
    });
    ASSERT_TRUE(driver.Play("feed.script"));
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "feed"), 1);
    EXPECT_TRUE(InOrder(audio.cues, {"tap", "feed"}));
}

TEST(Sound, FoodWatchedForIsClaimedWithASoundWhenTheVideoEnds) {
    RecordingAudio audio;
    TestScene driver(zoo::test::ForScripts());
    driver.Session().App().SetAudio(&audio);
    // Every enclosure full but the turtles', which holds two.
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        game.CurrentIslandIndex = 1;
        for (const auto& island : game.Islands()) {
            for (const auto& enclosure : island->Enclosures()) {
                const AnimalKind kind = enclosure->AnimalKind();
                for (int i = enclosure->MaxNumAnimals() - (kind == AnimalKind::Turtle ? 1 : 0); i > 0; --i) {
                    enclosure->AddAnimal();
                }
            }
        }
    });
    ASSERT_TRUE(driver.Play("coming-soon.script"));

    // A food box claimed, a food box watched for, the last turtle claimed; then the last island is done.
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "claim"), 3);
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "box-open"), 3);
    EXPECT_EQ(std::count(audio.cues.begin(), audio.cues.end(), "arrival"), 1);
    EXPECT_TRUE(InOrder(audio.cues, {"claim", "claim", "arrival", "claim", "complete", "island"}));
}

TEST(Sound, TheMuteControlAndTheMKeyAreKeptAcrossARelaunch) {
    RecordingAudio audio;
    TestScene driver(zoo::test::ForScripts());
    driver.Session().App().SetAudio(&audio);
    driver.WriteSave(LessonDone);
    ASSERT_TRUE(driver.Play("start.script"));
    EXPECT_FALSE(audio.IsMuted());

    ASSERT_TRUE(driver.Play("mute.script"));
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_EQ(KeptChoice(driver), "true");

    // A relaunch starts muted: the choice is applied when the scene wakes, not left to the mixer.
    audio.SetMuted(false);
    driver.Session().Restart();
    driver.Session().Runner().RunFrame();
    EXPECT_TRUE(audio.IsMuted());

    PressM(driver);
    EXPECT_FALSE(audio.IsMuted());
    EXPECT_EQ(KeptChoice(driver), "false");
    PressM(driver);
    EXPECT_TRUE(audio.IsMuted());
    EXPECT_EQ(KeptChoice(driver), "true");
}
