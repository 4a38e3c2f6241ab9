#pragma once

#include "engine/DateTime.h"
#include "session/GameSession.h"
#include "state/AnimalKind.h"
#include "state/sGameData.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class LocalNotifications;
}
namespace zoo {
class GameData;
}

namespace zoo::test {

// One line of analytics.jsonl.
struct AnalyticsLine {
    std::string utc;
    // "design" or "error".
    std::string kind;
    // Design events.
    std::string id;
    std::optional<double> value;
    // Error events.
    std::string severity;
    std::string message;
};

// Plays whole sessions of the real game headless, the way a player would: the scene built from
// content/, a data folder of its own that is removed afterwards, the settable clock moving with the
// frames, and session scripts from tests/e2e/ run line by line, taps going through the input path.
// Several scripts played in a row continue one session.
class GameDriver {
public:
    // The moment the session scripts set with their `clock` line. Saved games written before a run
    // are made at this moment, so their animals' clocks and refill times line up with the script.
    static engine::DateTime ScriptStart();

    // Where the session's reminders go.
    enum class Notifications {
        // Kept in memory: every restart begins with none.
        Memory,
        // The shipped game's desktop adapter, keeping them in the data folder across restarts. No
        // notifier program is started: due notifications go to player.log.
        Desktop,
    };

    // Content and scripts come from the source tree: content/ and tests/e2e/.
    explicit GameDriver(const std::filesystem::path& sourceTree,
                        Notifications notifications = Notifications::Memory);
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    const std::filesystem::path& DataFolder() const { return dataFolder; }
    std::filesystem::path SavePath() const { return dataFolder / "gsf.bin"; }

    // Before the first script: saves a game for the session to load, made at ScriptStart. `shape`
    // plays with a new game through the model; `edit` then changes its snapshot where the model has
    // no operation for it (the box stock, the refill moment).
    void WriteSave(const std::function<void(GameData&)>& shape,
                   const std::function<void(sGameData&)>& edit = nullptr);
    // Before the first script: these bytes as the save file.
    void WriteSaveBytes(const std::string& bytes);

    // Plays tests/e2e/NAME in this driver's session; fails with the message of the first line that
    // did not hold or could not run.
    ::testing::AssertionResult Play(const std::string& name);

    GameSession& Session() { return *session; }
    // The running scene's notification adapter: what is pending and what was shown. Throws when the
    // scene has none.
    const platform::LocalNotifications& Reminders() const;

    // The save file through the codec, without loading it into a game (which would report deaths
    // found on load a second time). Throws when there is none or it cannot be decoded.
    sGameData Saved() const;
    // Every line of analytics.jsonl, in the order the events were sent.
    std::vector<AnalyticsLine> Analytics() const;
    // The ids of the design events, in order.
    std::vector<std::string> DesignIds() const;
    int Count(std::string_view designId) const;
    std::string PlayerLog() const;

private:
    std::filesystem::path dataFolder;
    std::filesystem::path scriptFolder;
    std::unique_ptr<GameSession> session;
};

// A finger pressed on a scripted-play target's point and lifted on the next frame, through the input
// path, as scripted play taps it; fails the test when the target is not on screen.
void TapTarget(GameSession& session, const std::string& target);

// The saved enclosure of a species; throws when the save has none.
const sEnclosureData& SavedEnclosure(const sGameData& saved, AnimalKind kind);

} // namespace zoo::test
