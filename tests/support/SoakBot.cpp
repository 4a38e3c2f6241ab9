/*
 * Plays the game as a random but repeatable player until a given number of simulated days has
 * passed. Run builds the scene and then alternates one random action with a full check of the
 * error log, the live game and the save file. A failed check throws a SoakViolation, which Run
 * turns into a report with the seed and the last actions. The checks compare with what earlier
 * ones remembered: the animals seen, the last verified save and the animals in it. Every choice
 * comes from one seeded generator, so adding, removing or reordering a draw changes the whole run
 * for a given seed.
 */
#include "support/SoakBot.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/LogCapture.h"
#include "engine/base/SettableClock.h"
#include "engine/system/FrameRunner.h"
#include "flow/Game.h"
#include "platform/AdMediation.h"
#include "platform/DeveloperConsole.h"
#include "scene/GameScene.h"
#include "session/GameSession.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveCodec.h"
#include "state/SaveFile.h"
#include "support/TestScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace zoo::test {

namespace {

// The most boxes the live game or the save may hold; exactly 50 still passes.
constexpr int StockCap = 50;
// How many of the latest actions a report shows.
constexpr std::size_t KeptActions = 25;

// Errors the game logs on purpose: its surroundings failed it (a disk refusing a file, a desktop without
// a notification service), not its own logic. Anything else in the error log is a fault.
constexpr std::string_view IntendedErrors[] = {
    "The scheduled notifications were not saved: ",
    "Showing the notification \"",
    "Preferences not saved: ",
    "Screenshot failed: ",
};

// The on-screen controls of the scene that scripted play names.
constexpr std::string_view FixedTargets[] = {
    "box", "claim", "watch", "back", "skip", "more-boxes", "next", "leave", "close", "ad:close",
};

// A type of its own lets Run tell a failed check from an exception thrown by the game. It is a
// std::exception too, so the handlers for it must come before the general ones, or a finished
// report would be wrapped in a second one.
class SoakViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Duration(engine::TimeSpan span) {
    // Rounds to whole minutes first, then splits. 1501.4 minutes become 1501, which gives
    // "1d1h1m"; exactly one day gives "1d0h0m", as the hours are written whenever there is at
    // least one hour in all.
    const long long minutes = std::llround(span.TotalMinutes());
    std::string text;
    if (minutes >= 60 * 24) {
        text += std::to_string(minutes / (60 * 24)) + "d";
    }
    if (minutes >= 60) {
        text += std::to_string(minutes / 60 % 24) + "h";
    }
    return text + std::to_string(minutes % 60) + "m";
}

std::string PointText(engine::Vector2 p) {
    return "(" + Fixed(p.x, 0) + ", " + Fixed(p.y, 0) + ")";
}

// The group a target is drawn from, so that a popup or the health bars count once however many
// controls they have.
std::string GroupOf(const std::string& target) {
    // "feed:KIND:2" falls in the group "feed", and "popup:OfferWall:BUTTON:3" in
    // "popup:OfferWall". Names without a colon, and those of the ad, are groups of their own.
    const auto colon = target.find(':');
    if (colon == std::string::npos || target.starts_with("ad:")) {
        return target;
    }
    const std::string head = target.substr(0, colon);
    if (head == "popup") {
        return target.substr(0, target.find(':', colon + 1));
    }
    return head;
}

// A player mostly does what moves the game on and now and then pokes at the rest.
double WeightOf(const std::string& group) {
    // The weights are relative to the groups on screen at the time: with "box", "feed" and "back"
    // showing, the total is 4 + 2 + 1 = 7 and the box is tapped in 4 cases of 7.
    if (group == "box" || group == "claim" || group == "next" || group == "ad:close") {
        return 4;
    }
    if (group == "watch" || group == "leave" || group == "close" || group == "feed" || group == "heal" ||
        group.starts_with("popup:")) {
        return 2;
    }
    return 1;
}

// Walks the layout tree from the top down. A node marked as a button is added and its children are
// still searched, so buttons inside buttons are found as well.
void CollectButtons(const engine::Json& node, std::vector<std::string>& names) {
    if (const engine::Json* button = node.Find("button"); button && button->IsBool() && button->AsBool()) {
        names.push_back(node.Get("name").AsString());
    }
    if (const engine::Json* children = node.Find("children")) {
        for (const engine::Json& child : children->AsArray()) {
            CollectButtons(child, names);
        }
    }
}

} // namespace

std::string Describe(const SoakCounts& c) {
    std::ostringstream out;
    out << "steps " << c.Steps << ", simulated days " << Fixed(c.Days, 1) << ", restarts " << c.Restarts
        << "\n"
        << "taps on targets " << c.Taps << ", random taps " << c.RandomTaps << ", drags " << c.Drags
        << ", pauses " << c.Pauses << ", clock jumps " << c.ClockJumps << "\n"
        << "boxes opened " << c.BoxesOpened << ", feeds " << c.Feeds << ", heals " << c.Heals
        << ", animals held " << c.AnimalsHeld << ", deaths " << c.AnimalDeaths << "\n"
        << "videos rewarded " << c.VideosRewarded << ", videos failed " << c.VideosFailed
        << ", ad network changes " << c.AdSettingChanges << "\n"
        << "offers opened " << c.OffersOpened << ", offer rewards " << c.OfferRewards << ", console Boxes "
        << c.ConsoleBoxes << "\n"
        << "islands finished " << c.IslandsFinished << ", highest island index " << c.HighestIsland
        << ", tutorial step " << c.TutorialStep;
    return out.str();
}

SoakBot::SoakBot(SoakOptions opts) : options(std::move(opts)), random(options.Seed) {}

// Defined here, where the includes make the types the bot holds by pointer complete.
SoakBot::~SoakBot() = default;

SoakResult SoakBot::Run() {
    SoakResult result;
    // Capturing begins before the scene is built, so that errors logged while the game starts
    // reach the first check.
    log = std::make_unique<engine::LogCapture>();
    try {
        TestSceneOptions sceneOptions;
        sceneOptions.DataFolder = options.DataFolder;
        sceneOptions.Seed = options.Seed;
        sceneOptions.Start = options.Start;
        sceneOptions.RecordAddresses = false;
        scene = std::make_unique<TestScene>(sceneOptions);
        // Possible only now: a note carries the simulated day, which is read from the scene's
        // clock.
        Note("start");
        try {
            scene->Start();
            // The game gets half a second of frames before the targets are collected, since that
            // needs the running game's islands.
            RunSeconds(0.5);
            CollectTargets();
        } catch (const SoakViolation&) {
            // Passed on as it is, since its text is already a full report.
            throw;
        } catch (const std::exception& e) {
            Fail(std::string("the game did not start: ") + e.what());
        }
        // The first check also sets the starting point: the animal counts that later checks
        // compare with.
        Check();
        // Measured on the session's clock, which frames and clock jumps both move, so a simulated
        // day can take very few steps.
        while (ElapsedDays() < options.Days) {
            ++counts.Steps;
            try {
                Step();
            } catch (const SoakViolation&) {
                throw;
            } catch (const std::exception& e) {
                Fail(std::string("the step threw: ") + e.what());
            }
            Check();
        }
    } catch (const SoakViolation& violation) {
        result.Violation = violation.what();
    }
    if (scene) {
        // Read while the scene exists, as the clock goes with it.
        counts.Days = ElapsedDays();
        if (result.Violation) {
            // The report names this folder, so it has to outlast the scene.
            scene->KeepDataFolder();
        }
    }
    result.Counts = counts;
    // The scene goes before the log capture, so the capture is still in place while the game
    // closes.
    scene.reset();
    log.reset();
    return result;
}

// Lists every name the bot may try, whether or not it is on screen: TapTarget asks for the
// position each time and leaves out what cannot be located. The list is built once and serves for
// the whole run, restarts included.
void SoakBot::CollectTargets() {
    targets.assign(std::begin(FixedTargets), std::end(FixedTargets));
    for (const auto& island : Game::Instance->Data().Islands()) {
        for (const auto& enclosure : island->Enclosures()) {
            const std::string kind(AnimalKindName(enclosure->AnimalKind()));
            targets.push_back("enclosure:" + kind);
            // Goes up to the enclosure's capacity, not its present number of animals, so slots
            // filled later are covered.
            for (int slot = 0; slot < enclosure->MaxNumAnimals(); ++slot) {
                targets.push_back("feed:" + kind + ":" + std::to_string(slot));
                targets.push_back("heal:" + kind + ":" + std::to_string(slot));
            }
        }
    }
    // Every button the popup layouts declare, and those of each offer on the offer wall.
    const engine::Json popups = engine::Json::Parse(engine::ReadWholeFile(ContentFolder() / "popups.json"));
    for (const engine::Json& popup : popups.Get("popups").AsArray()) {
        popupNames.push_back(popup.Get("name").AsString());
        std::vector<std::string> buttons;
        CollectButtons(popup.Get("layout"), buttons);
        for (const std::string& button : buttons) {
            targets.push_back("popup:" + popup.Get("name").AsString() + ":" + button);
        }
    }
    std::vector<std::string> offerButtons;
    CollectButtons(popups.Get("offerEntry"), offerButtons);
    const engine::Json offers = engine::Json::Parse(engine::ReadWholeFile(ContentFolder() / "offers.json"));
    // Every entry of the offer wall has the same buttons, told apart by the offer's index at the
    // end of the name.
    for (std::size_t i = 0; i < offers.Get("offers").AsArray().size(); ++i) {
        for (const std::string& button : offerButtons) {
            targets.push_back("popup:OfferWall:" + button + ":" + std::to_string(i));
        }
    }
}

// ---- Actions ----------------------------------------------------------------------------------------

void SoakBot::Step() {
    // One draw picks the action, and each bound is the sum of the shares so far: 0.61 lies between
    // 0.60 and 0.63 and gives a drag, which has a share of 3%. Target taps have two ranges, 52%
    // and 6.5%, together 58.5%. When changing a share, keep the bounds in rising order.
    const double roll = Uniform(0, 1);
    if (roll < 0.52) {
        TapTarget();
    } else if (roll < 0.60) {
        TapAnywhere();
    } else if (roll < 0.63) {
        Drag();
    } else if (roll < 0.77) {
        const double seconds = Uniform(1, 8);
        Note("wait " + Fixed(seconds, 1) + " s");
        RunSeconds(seconds);
        // A wait has run its frames already, so it skips the settling time that follows the other
        // actions.
        return;
    } else if (roll < 0.81) {
        PauseAndResume();
    } else if (roll < 0.83) {
        FocusOffAndOn();
    } else if (roll < 0.845) {
        Relaunch();
    } else if (roll < 0.90) {
        JumpClock();
    } else if (roll < 0.93) {
        ChangeAdNetwork();
    } else if (roll < 0.935) {
        RunConsoleBoxes();
    } else {
        TapTarget();
    }
    Settle();
}

void SoakBot::TapTarget() {
    // Kept in a sorted map, so the groups are walked in the same order on every run and a seed
    // leads to the same choices.
    std::map<std::string, std::vector<std::pair<std::string, engine::Vector2>>> groups;
    for (const std::string& target : targets) {
        const ScreenTarget located = Session().Locate(target);
        if (located.point) {
            groups[GroupOf(target)].emplace_back(target, *located.point);
        }
    }
    if (groups.empty()) {
        TapAnywhere();
        return;
    }
    double total = 0;
    for (const auto& entry : groups) {
        total += WeightOf(entry.first);
    }
    // Draws a group by weight, by taking weights off the roll until it falls below zero. With back
    // 1, box 4 and feed 2, a roll of 4.5 goes to 3.5 and then to -0.5, so box is chosen. The loop
    // stops at the last group whatever is left, so rounding cannot carry it past the end.
    auto group = groups.begin();
    for (double roll = Uniform(0, total); group != std::prev(groups.end()); ++group) {
        roll -= WeightOf(group->first);
        if (roll < 0) {
            break;
        }
    }
    // Within the group all targets are equally likely. A group is only created together with its
    // first target, so there is at least one to pick from.
    const auto& [target, point] = group->second[Pick(group->second.size())];
    ++counts.Taps;
    Tap("tap " + target, point);
}

void SoakBot::TapAnywhere() {
    const engine::Vector2 point{static_cast<float>(Uniform(0, Session().Scene().Width())),
                                static_cast<float>(Uniform(0, Session().Scene().Height()))};
    ++counts.RandomTaps;
    Tap("tap anywhere", point);
}

void SoakBot::Tap(const std::string& what, engine::Vector2 point) {
    // Noted before the tap, so that the report shows the action even if the game throws while
    // handling it.
    Note(what + " " + PointText(point));
    Session().Press(point);
    Session().Runner().RunFrame();
    Session().Release(point);
    Session().Runner().RunFrame();
}

void SoakBot::Drag() {
    const engine::Vector2 start{static_cast<float>(Uniform(0, Session().Scene().Width())),
                                static_cast<float>(Uniform(0, Session().Scene().Height()))};
    const engine::Vector2 offset{static_cast<float>(Uniform(-300, 300)),
                                 static_cast<float>(Uniform(-300, 300))};
    ++counts.Drags;
    Note("drag from " + PointText(start) + " by " + PointText(offset));
    Session().Press(start);
    Session().Runner().RunFrame();
    constexpr int moves = 6;
    // The finger moves in six equal steps, one a frame: an offset of 300 is reached over 50, 100,
    // 150 and so on. The last step lands on the point of the release. The offset can lead outside
    // the screen.
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / moves;
        Session().Move({start.x + offset.x * t, start.y + offset.y * t});
        Session().Runner().RunFrame();
    }
    Session().Release({start.x + offset.x, start.y + offset.y});
    Session().Runner().RunFrame();
}

void SoakBot::PauseAndResume() {
    ++counts.Pauses;
    std::string action = "pause";
    Session().Pause(true);
    Session().Runner().RunFrame();
    // In half of the pauses the clock moves on while the game is paused, as it would for a player
    // who left the app and came back later.
    if (Chance(0.5)) {
        const engine::TimeSpan away = AwayTime();
        Session().Clock()->Advance(away);
        ++counts.ClockJumps;
        action += ", away " + Duration(away);
    }
    Note(action + ", resume");
    Session().Pause(false);
    Session().Runner().RunFrame();
}

void SoakBot::FocusOffAndOn() {
    Note("focus off, on");
    Session().Focus(false);
    Session().Runner().RunFrame();
    RunSeconds(Uniform(0, 2));
    Session().Focus(true);
    Session().Runner().RunFrame();
}

void SoakBot::Relaunch() {
    // What a relaunch must bring back is what the save holds; Check has already held the live game
    // against it.
    CheckSave();
    // What the save held before the restart, to compare with the game that comes up from it.
    const std::map<zoo::AnimalKind, int> saved = savedAnimals;
    std::string action = "restart";
    if (Chance(0.5)) {
        const engine::TimeSpan away = AwayTime();
        // Moved before the restart, so the new session loads a save that has aged by that time.
        Session().Clock()->Advance(away);
        ++counts.ClockJumps;
        action += " after " + Duration(away);
    }
    Note(action);
    ++counts.Restarts;
    Session().Restart();
    // The bot's own flags carry the chosen ad behaviour over the restart, so it is applied to the
    // new session before its first frames.
    ApplyAdNetwork();
    Session().Runner().RunFrames(2);
    for (const auto& [kind, count] : LiveAnimals()) {
        const auto it = saved.find(kind);
        const int inSave = it == saved.end() ? 0 : it->second;
        // The counts must be equal here, while Check only objects when the live game holds more
        // than the save.
        if (count != inSave) {
            Fail("after the restart the " + std::string(AnimalKindName(kind)) + " enclosure holds " +
                 std::to_string(count) + " animals where the save held " + std::to_string(inSave));
        }
    }
}

void SoakBot::JumpClock() {
    const engine::TimeSpan jump = AwayTime();
    ++counts.ClockJumps;
    Note("clock forward " + Duration(jump));
    Session().Clock()->Advance(jump);
}

void SoakBot::ChangeAdNetwork() {
    // Two separate draws: in 0.7 x 0.7 = 49% of the changes videos are available and showing them
    // works.
    videosUnavailable = Chance(0.3);
    showFails = Chance(0.3);
    ++counts.AdSettingChanges;
    Note(std::string("ad network: videos ") + (videosUnavailable ? "unavailable" : "available") +
         (showFails ? ", showing fails" : ", showing works"));
    ApplyAdNetwork();
}

void SoakBot::ApplyAdNetwork() {
    Session().Ads().SetVideosUnavailable(videosUnavailable);
    Session().Ads().SetShowFails(showFails);
}

void SoakBot::RunConsoleBoxes() {
    ++counts.ConsoleBoxes;
    Note("console Boxes");
    if (!Session().Console().Execute("Boxes")) {
        const auto& output = Session().Console().Output();
        Fail("the console command Boxes failed: " + (output.empty() ? std::string() : output.back()));
    }
}

void SoakBot::RunSeconds(double seconds) {
    Session().Runner().RunFor(seconds);
}

// Most actions are followed by a moment's look; now and then the player lingers.
void SoakBot::Settle() {
    RunSeconds(Chance(0.85) ? Uniform(0.05, 0.6) : Uniform(0.6, 4));
}

// From a minute to a day, most of them short.
engine::TimeSpan SoakBot::AwayTime() {
    // Spread evenly over the logarithm, so short and long times get equal shares by ratio: half of
    // the results are below about 38 minutes, the square root of 1440.
    return engine::TimeSpan::FromMinutes(std::exp(Uniform(0, std::log(24.0 * 60))));
}

// ---- Checks -----------------------------------------------------------------------------------------

void SoakBot::Check() {
    // Comes first, so that an error the game logged is reported rather than a wrong number that
    // may follow from it.
    CheckLog();
    if (!Game::Instance) {
        Fail("the game controller is not running");
    }
    const GameData& data = Game::Instance->Data();
    if (data.RemainingBoxes() < 0 || data.RemainingBoxes() > StockCap) {
        Fail("the stock holds " + std::to_string(data.RemainingBoxes()) + " boxes");
    }
    if (data.CurrentFoodCount < 0) {
        Fail("the food count is " + std::to_string(data.CurrentFoodCount));
    }
    // Refreshes savedAnimals, which the comparison below depends on.
    CheckSave();
    const std::map<zoo::AnimalKind, int> live = LiveAnimals();
    counts.AnimalsHeld = 0;
    for (const auto& [kind, count] : live) {
        const std::string name(AnimalKindName(kind));
        // No enclosure may hold fewer animals than at the check before, and there is no exception
        // for deaths or restarts.
        if (const auto seen = animalsSeen.find(kind); seen != animalsSeen.end() && count < seen->second) {
            Fail("the " + name + " enclosure went from " + std::to_string(seen->second) + " to " +
                 std::to_string(count) + " animals");
        }
        const auto saved = savedAnimals.find(kind);
        const int inSave = saved == savedAnimals.end() ? 0 : saved->second;
        // With 3 animals live and 2 in the save, one would be gone after a relaunch.
        if (count > inSave) {
            Fail("the " + name + " enclosure holds " + std::to_string(count) + " animals but the save only " +
                 std::to_string(inSave) + ": a relaunch now would lose some");
        }
        counts.AnimalsHeld += count;
    }
    animalsSeen = live;
    counts.HighestIsland = std::max(counts.HighestIsland, data.CurrentIslandIndex);
    counts.TutorialStep = data.TutorialStep;
    Tally();
    if (options.Trace) {
        *options.Trace << "    boxes " << data.RemainingBoxes() << ", food " << data.CurrentFoodCount
                       << ", island " << data.CurrentIslandIndex << ", animals " << counts.AnimalsHeld
                       << ", step " << data.TutorialStep;
        for (const std::string& popup : popupNames) {
            // A popup is written to the trace only while it is not hidden.
            if (const std::string state = Session().Query("popup", {popup}); state != "hidden") {
                *options.Trace << ", " << popup << " " << state;
            }
        }
        *options.Trace << "\n";
    }
}

void SoakBot::CheckLog() {
    for (const engine::LogEntry& entry : log->Entries()) {
        if (entry.Level != engine::LogLevel::Error) {
            continue;
        }
        const bool intended =
            std::any_of(std::begin(IntendedErrors), std::end(IntendedErrors),
                        [&](std::string_view prefix) { return entry.Text.starts_with(prefix); });
        // Compared by the beginning only, since the rest of these messages varies with the cause.
        if (!intended) {
            Fail("error logged: " + entry.Text);
        }
    }
    // Emptied so that each entry is judged once and the log does not grow over a long run.
    log->Clear();
}

void SoakBot::CheckSave() {
    const std::filesystem::path path = Game::SafeFilePath();
    if (!SaveFile::KeptUnreadable(path).empty()) {
        Fail("the game found its own save unreadable and kept it aside");
    }
    if (!std::filesystem::exists(path)) {
        // No file is fine until a save has been verified once; from then on it must exist.
        if (verifiedSave) {
            Fail("the save file is gone");
        }
        savedAnimals.clear();
        return;
    }
    std::string bytes = engine::ReadWholeFile(path);
    // The same bytes as last time need no second decoding, and savedAnimals still describes them.
    if (verifiedSave && bytes == *verifiedSave) {
        return;
    }
    std::unique_ptr<GameData> saved;
    try {
        saved = SaveFile::Read(path);
    } catch (const std::exception& e) {
        std::string messages;
        // Joins the messages of the exception into one line, parted by colons.
        for (const std::string& message : ErrorMessages(e)) {
            messages += (messages.empty() ? "" : ": ") + message;
        }
        Fail("the save does not load: " + messages);
    }
    if (!saved) {
        Fail("the save file vanished while it was read");
    }
    if (saved->RemainingBoxes() < 0 || saved->RemainingBoxes() > StockCap) {
        Fail("the save holds " + std::to_string(saved->RemainingBoxes()) + " boxes");
    }
    if (saved->CurrentFoodCount < 0) {
        Fail("the save holds " + std::to_string(saved->CurrentFoodCount) + " food");
    }
    savedAnimals.clear();
    for (const auto& island : saved->Islands()) {
        for (const auto& enclosure : island->Enclosures()) {
            savedAnimals[enclosure->AnimalKind()] = enclosure->NumAnimals();
        }
    }
    // Remembered only after all checks on it have passed.
    verifiedSave = std::move(bytes);
}

void SoakBot::Tally() {
    for (const platform::AnalyticsEvent& event : scene->AnalyticsEvents().Events()) {
        if (event.Kind != platform::AnalyticsEventKind::Design) {
            continue;
        }
        const std::string& id = event.Id;
        // Each comparison adds 1 or 0. Ids that carry a detail after the name are matched by their
        // beginning, the others as a whole.
        counts.BoxesOpened += id == "OpenedBox";
        counts.Feeds += id == "FeedAnimal";
        counts.Heals += id == "HealAnimal";
        counts.OfferRewards += id == "RewardedBoxes";
        counts.AnimalDeaths += id == "AnimalDied:OnGameplay";
        counts.VideosRewarded += id.starts_with("PlayedRewardVideo:");
        counts.VideosFailed += id.starts_with("NoVideosTryAgainLater:");
        counts.OffersOpened += id.starts_with("OpenLink:");
        counts.IslandsFinished += id.starts_with("IslandFinished");
    }
    // Cleared so that the next check does not count these events again.
    scene->AnalyticsEvents().Clear();
}

// Includes enclosures with no animals, as a count of 0. The game instance must exist.
std::map<zoo::AnimalKind, int> SoakBot::LiveAnimals() const {
    std::map<zoo::AnimalKind, int> live;
    for (const auto& island : Game::Instance->Data().Islands()) {
        for (const auto& enclosure : island->Enclosures()) {
            live[enclosure->AnimalKind()] = enclosure->NumAnimals();
        }
    }
    return live;
}

GameSession& SoakBot::Session() const {
    return scene->Session();
}

double SoakBot::ElapsedDays() const {
    return (Session().Clock()->UtcNow() - options.Start).TotalDays();
}

// ---- Reporting --------------------------------------------------------------------------------------

void SoakBot::Note(std::string action) {
    lastActions.push_back("step " + std::to_string(counts.Steps) + ", day " + Fixed(ElapsedDays(), 2) + ": " +
                          std::move(action));
    if (options.Trace) {
        *options.Trace << lastActions.back() << "\n";
    }
    // Dropped after adding, so at most 25 actions remain and the newest is among them.
    if (lastActions.size() > KeptActions) {
        lastActions.pop_front();
    }
}

// Does not return. Callers depend on that: Check, for one, uses the game instance right after
// failing on a null one.
void SoakBot::Fail(const std::string& what) const {
    throw SoakViolation(Report(what));
}

// Reads the clock and the folder from the scene, so it can be made only while the scene exists.
std::string SoakBot::Report(const std::string& what) const {
    std::ostringstream out;
    out << "soak seed " << options.Seed << ", step " << counts.Steps << ", day " << Fixed(ElapsedDays(), 2)
        << " (" << Session().Clock()->UtcNow().ToIsoString() << "): " << what << "\n"
        << "replay with ZOO_SOAK_SEED=" << options.Seed << " ZOO_SOAK_DAYS=" << Fixed(options.Days, 2) << "\n"
        << "data folder: " << scene->DataFolder().string() << "\n"
        << "last actions:\n";
    for (const std::string& action : lastActions) {
        out << "  " << action << "\n";
    }
    return out.str();
}

double SoakBot::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

bool SoakBot::Chance(double probability) {
    return Uniform(0, 1) < probability;
}

// The count must be at least 1: for 0 the upper bound would wrap round to the largest index.
std::size_t SoakBot::Pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

} // namespace zoo::test
