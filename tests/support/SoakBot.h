#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/TimeSpan.h"
#include "engine/math/Vector2.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {
class LogCapture;
}
namespace zoo {
class GameSession;
}

namespace zoo::test {

class TestScene;

struct SoakOptions {
    // Drives the bot's choices and the game's random source, so a run can be replayed.
    std::uint64_t Seed = 1;
    // Play until the UTC clock has moved this far from Start.
    double Days = 3;
    // Empty: a fresh folder under the temporary folder, removed after a clean run and kept after a
    // violation so its files can be inspected.
    std::filesystem::path DataFolder;
    engine::DateTime Start = engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    // When set, every action is written here as it happens, for replaying a reported seed.
    std::ostream* Trace = nullptr;
};

// What one run did, from the game's own analytics and the bot's bookkeeping.
struct SoakCounts {
    long long Steps = 0;
    double Days = 0;
    int Restarts = 0;
    int Taps = 0;
    int RandomTaps = 0;
    int Drags = 0;
    int Pauses = 0;
    int ClockJumps = 0;
    int AdSettingChanges = 0;
    int ConsoleBoxes = 0;
    int BoxesOpened = 0;
    int Feeds = 0;
    int Heals = 0;
    int VideosRewarded = 0;
    int VideosFailed = 0;
    int OffersOpened = 0;
    int OfferRewards = 0;
    int AnimalDeaths = 0;
    int IslandsFinished = 0;
    // The highest CurrentIslandIndex seen: 2 means both islands were finished.
    int HighestIsland = 0;
    int AnimalsHeld = 0;
    // The onboarding's TutorialStep at the end: 8 once the feeding lesson is over.
    int TutorialStep = 0;
};

std::string Describe(const SoakCounts& counts);

struct SoakResult {
    SoakCounts Counts;
    // The first broken promise, with the seed, the step and the last actions; empty after a clean run.
    std::optional<std::string> Violation;
};

// Plays the real scene headless with seeded random actions (taps on what is on screen and anywhere,
// drags, videos that succeed and fail, offers, pauses, restarts, clock jumps, the console's boxes) and
// checks after every step what the game promises whatever the player does: a stock of 0 to 50 boxes,
// no negative food, no animal lost (also across restarts), a save file that always loads, and no error
// in the log beyond those the game reports on purpose.
class SoakBot {
public:
    explicit SoakBot(SoakOptions options);
    ~SoakBot();
    SoakBot(const SoakBot&) = delete;
    SoakBot& operator=(const SoakBot&) = delete;

    SoakResult Run();

private:
    void Step();
    void TapTarget();
    void TapAnywhere();
    void Drag();
    void Tap(const std::string& what, engine::Vector2 point);
    void PauseAndResume();
    void FocusOffAndOn();
    void Relaunch();
    void JumpClock();
    void ChangeAdNetwork();
    void RunSeconds(double seconds);
    void Settle();
    void ApplyAdNetwork();
    engine::TimeSpan AwayTime();

    GameSession& Session() const;
    void Check();
    void CheckLog();
    void CheckSave();
    void Tally();
    void RunConsoleBoxes();
    std::map<zoo::AnimalKind, int> LiveAnimals() const;
    void CollectTargets();
    double ElapsedDays() const;
    void Note(std::string action);
    [[noreturn]] void Fail(const std::string& what) const;
    std::string Report(const std::string& what) const;

    double Uniform(double low, double high);
    bool Chance(double probability);
    std::size_t Pick(std::size_t count);

    SoakOptions options;
    std::mt19937_64 random;
    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<TestScene> scene;
    std::vector<std::string> targets;
    std::vector<std::string> popupNames;
    SoakCounts counts;
    std::deque<std::string> lastActions;
    std::map<zoo::AnimalKind, int> animalsSeen;
    std::map<zoo::AnimalKind, int> savedAnimals;
    // The bytes of the save file as last loaded by the check; nothing before the first save.
    std::optional<std::string> verifiedSave;
    bool videosUnavailable = false;
    bool showFails = false;
};

} // namespace zoo::test
