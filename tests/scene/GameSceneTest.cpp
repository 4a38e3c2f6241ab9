#include "engine/AtomicFile.h"
#include "engine/LogCapture.h"
#include "render/OffscreenRenderer.h"
#include "scene/ContentError.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::filesystem::path SourceContent = std::filesystem::path(ZOO_SOURCE_DIR) / "content";

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("zoo-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

zoo::SessionOptions Headless(const std::filesystem::path& data,
                             const std::filesystem::path& content = SourceContent) {
    zoo::SessionOptions o;
    o.dataFolder = data;
    o.contentFolder = content;
    o.headless = true;
    o.seed = 1;
    o.logToStderr = false;
    o.memoryNotifications = true;
    return o;
}

} // namespace

TEST(GameScene, BadContentNamesTheFileAndTheField) {
    struct Case {
        std::string file;
        std::string from, to;
        std::string message;
    };
    const Case cases[] = {
        {"animals.json", "\"clips\": 9", "\"clips\": 7", "content/animals.json: animals[0].clips"},
        {"animals.json", "\"#F4F4F0\"", "\"white\"", "content/animals.json: animals[0].model[0].color"},
        {"islands.json", "\"kind\": \"Tiger\"", "\"kind\": \"Tigger\"", "unknown species \"Tigger\""},
        {"ui.json", "\"name\": \"BoxButton\"", "\"name\": \"Box\"", "\"BoxButton\""},
        {"dialogue.json", "{", "[", "content/dialogue.json"},
        {"models.json", "\"burst\": 26", "\"burst\": -1",
         "content/models.json: heal.particles: Burst must be >= 0"},
        {"models.json", "\"swirl\"", "\"spiral\"",
         "content/models.json: rewardedVideo.style: unknown clip style"},
        {"popups.json", "\"name\": \"ComingSoon\"", "\"name\": \"ComingLater\"",
         "the game has no popup \"ComingLater\""},
    };
    for (const Case& c : cases) {
        TempFolder data;
        const auto content = data.path / "content";
        std::filesystem::copy(SourceContent, content);
        std::string text = engine::ReadWholeFile(content / c.file);
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        std::ofstream(content / c.file, std::ios::trunc) << text;

        zoo::GameSession session(Headless(data.path / "save", content));
        try {
            session.Start();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const zoo::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(GameScene, ANewGameStartsWithTheGuideAndItsPictureHasTheGameOnIt) {
    TempFolder data;
    zoo::GameSession session(Headless(data.path));
    zoo::ScriptRunner runner(session, nullptr);
    std::istringstream script("wait 1.5\nexpect step 0\nexpect boxes 30\nexpect popup NoBoxes hidden\n");
    runner.Run(script, "start");
    EXPECT_NE(session.Query("dialogue", {}), "");

    render::OffscreenRenderer renderer(1280, 720);
    const auto pixels = renderer.Draw(session.Scene().Scene());
    auto at = [&](int x, int yFromTop) {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * 1280 + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    // The sea at the top corner, the island in the middle, the guide's white box along the bottom.
    const auto sea = at(20, 20);
    EXPECT_GT(sea[2], sea[0] + 60) << "blue sea in the corner";
    const auto island = at(640, 300);
    EXPECT_NE(island, sea) << "something drawn over the sea in the middle";
    const auto dialogue = at(640, 690);
    EXPECT_GT(dialogue[0] + dialogue[1] + dialogue[2], 3 * 235) << "the guide's box is white";
    int distinct = 0;
    std::array<int, 3> last{-1, -1, -1};
    for (int x = 0; x < 1280; x += 8) {
        const auto c = at(x, 600);
        distinct += c != last;
        last = c;
    }
    EXPECT_GT(distinct, 10) << "the picture is not blank";
}

TEST(GameScene, ALogFileThatIsNotAFileIsLeftAloneAndTheGamePlaysOn) {
    TempFolder data;
    ASSERT_EQ(::mkfifo((data.path / "player.log").c_str(), 0600), 0);
    engine::LogCapture logs;
    zoo::GameSession session(Headless(data.path));
    zoo::ScriptRunner runner(session, nullptr);
    std::istringstream script("wait 1.5\nexpect step 0\nexpect boxes 30\n");
    runner.Run(script, "start");
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "playing on without the log file"));
    EXPECT_TRUE(std::filesystem::is_fifo(data.path / "player.log"));
}
