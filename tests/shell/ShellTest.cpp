// The shell on the real scene: a platform's points (from the top, maybe several pixels each) land on
// the game's pixels (from the bottom), its shortcuts act on the game, its frame loop draws what the
// screenshots draw (also when it redraws only what changed) and spends frames on what input sets
// moving only, and damaged sounds stop the start.

#include "shell/Shell.h"

#include "engine/system/Application.h"
#include "engine/system/Audio.h"
#include "engine/system/FrameRunner.h"
#include "platform/DeveloperConsole.h"
#include "render/OffscreenRenderer.h"
#include "render/SdlBackend.h"
#include "render/StbFont.h"
#include "scene/ContentError.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"
#include "shell/Sound.h"
#include "support/TempFolder.h"
#include "support/TestScene.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using zoo::test::TestScene;

constexpr int Width = 1280;
constexpr int Height = 720;

// A window's picture kept in memory, drawn by SDL's software renderer as a window without a GPU is.
struct SoftwareScreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    render::StbFont font = render::StbFont::InContent(std::filesystem::path(ZOO_SOURCE_DIR) / "content");
    std::unique_ptr<render::SdlBackend> backend;

    SoftwareScreen() {
        if (!renderer) {
            throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
        }
        backend = std::make_unique<render::SdlBackend>(renderer, font);
        backend->FillTrianglesInto(*surface);
    }
    ~SoftwareScreen() {
        backend.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;
};

// A new game played to its first opened box, with the shell over it as scripted play has it: the
// script steps the game, the shell takes the input and draws.
struct ShellOnOpenedBox {
    TestScene driver{zoo::test::ForScripts()};
    SoftwareScreen screen;
    shell::Shell frameLoop{driver.Session(), *screen.backend, screen.font, false, 0};

    explicit ShellOnOpenedBox(float pixelsPerPoint = 1) {
        frameLoop.SetStepsGame(false);
        frameLoop.Resize(Width, Height, {pixelsPerPoint, pixelsPerPoint});
    }
    zoo::GameSession& Session() { return driver.Session(); }
};

TEST(Shell, APlatformsPointLandsOnTheGamesPixel) {
    for (const float pixelsPerPoint : {1.0f, 2.0f}) {
        SCOPED_TRACE(pixelsPerPoint);
        ShellOnOpenedBox s(pixelsPerPoint);
        ASSERT_TRUE(s.driver.Play("box-opened.script"));
        const zoo::ScreenTarget claim = s.Session().Locate("claim");
        ASSERT_TRUE(claim.point) << claim.problem;
        // Claim sits low on the screen: a point not turned over would miss it.
        ASSERT_LT(claim.point->y, Height / 3.0f);
        const engine::Vector2 point{claim.point->x / pixelsPerPoint,
                                    (static_cast<float>(Height) - claim.point->y) / pixelsPerPoint};
        s.frameLoop.Press(point);
        s.Session().Runner().RunFrame();
        s.frameLoop.Release(point);
        s.Session().Runner().RunFor(3);
        EXPECT_EQ(s.Session().Query("focused", {}), "Zebra");
    }
}

TEST(Shell, TheShortcutsActOnTheGame) {
    auto muted = [](zoo::GameSession& session) {
        return session.App().GetAudio().IsMuted() ? std::string("muted") : std::string("sounding");
    };
    auto zebrasHome = [](zoo::GameSession& session) { return session.Query("animals", {"Zebra"}); };
    struct Case {
        const char* what;
        shell::Key key;
        bool consoleOpen;
        std::string (*read)(zoo::GameSession&);
        std::string after;
    };
    for (const Case& c : {
             // Backing out of an opened box claims what it gave.
             Case{"Escape", shell::Key::Escape, false, +zebrasHome, "1"},
             Case{"M", shell::Key::M, false, +muted, "muted"},
             // The console is typed into: its M is a letter.
             Case{"M while the console is open", shell::Key::M, true, +muted, "sounding"},
         }) {
        SCOPED_TRACE(c.what);
        ShellOnOpenedBox s;
        ASSERT_TRUE(s.driver.Play("box-opened.script"));
        if (c.consoleOpen) {
            s.Session().Console().SetOpen(true);
            if (!s.Session().Console().IsOpen()) {
                continue; // A release build has no console.
            }
        }
        s.frameLoop.KeyDown(c.key);
        s.Session().Runner().RunFor(3);
        EXPECT_EQ(c.read(s.Session()), c.after);
    }
}

TEST(Shell, DrawsTheFirstFrameAsTheScreenshotsDoAndAStillOneOnce) {
    ShellOnOpenedBox s;
    ASSERT_TRUE(s.driver.Play("box-opened.script"));
    ASSERT_TRUE(s.frameLoop.RunFrame().drew);
    int width = 0, height = 0;
    const auto drawn = s.screen.backend->ReadPixels(width, height);
    render::OffscreenRenderer screenshot(Width, Height, s.screen.font);
    EXPECT_TRUE(drawn == screenshot.Draw(s.Session().Scene().Scene()));
    // Nothing stepped: the same picture is not drawn again.
    EXPECT_FALSE(s.frameLoop.RunFrame().drew);
}

// Input that starts nothing costs a few frames, not seconds of them at the full rate: the rocking
// animals alone move, and the resting rate shows them.
TEST(Shell, ATapOnTheEmptySeaDrawsOnlyTheFramesRightAfterIt) {
    ShellOnOpenedBox s;
    ASSERT_TRUE(s.driver.Play("onboarding.script"));
    auto play = [&](int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            s.Session().Runner().RunFrame();
            drawn += s.frameLoop.RunFrame().drew ? 1 : 0;
        }
        return drawn;
    };
    play(engine::FramePacer::StillFramesBeforeRest + 1);
    // Left of the box, below the island: only water there.
    const engine::Vector2 sea{150, 600};
    s.frameLoop.Press(sea);
    const int pressed = play(2);
    s.frameLoop.Release(sea);
    const int drawn = pressed + play(60);
    EXPECT_EQ(s.Session().Query("focused", {}), "none");
    EXPECT_LE(drawn, 2 * engine::FramePacer::StillFramesBeforeRest + 2) << "of 62 frames";
}

// What a tap starts is drawn every frame while it runs: the claimed animal's flight home and the
// camera zooming after it.
TEST(Shell, AClaimsFlightAndCameraMoveAreDrawnEveryFrame) {
    ShellOnOpenedBox s;
    ASSERT_TRUE(s.driver.Play("box-opened.script"));
    const zoo::ScreenTarget claim = s.Session().Locate("claim");
    ASSERT_TRUE(claim.point) << claim.problem;
    const engine::Vector2 point = s.frameLoop.ToPoint(*claim.point);
    s.frameLoop.Press(point);
    s.Session().Runner().RunFrame();
    s.frameLoop.Release(point);
    int drawn = 0;
    for (int i = 0; i < 45; ++i) {
        s.Session().Runner().RunFrame();
        drawn += s.frameLoop.RunFrame().drew ? 1 : 0;
    }
    EXPECT_GE(drawn, 43) << "of 45 frames";
}

// The guide's next line is typed out word by word: each word is drawn on the frame it appears, not
// in clumps at the resting rate.
TEST(Shell, EveryWordOfTheGuidesNextLineIsDrawnAsItAppears) {
    ShellOnOpenedBox s;
    ASSERT_TRUE(s.driver.Play("start.script"));
    const zoo::ScreenTarget next = s.Session().Locate("next");
    ASSERT_TRUE(next.point) << next.problem;
    const engine::Vector2 point = s.frameLoop.ToPoint(*next.point);
    s.frameLoop.Press(point);
    s.Session().Runner().RunFrame();
    s.frameLoop.Release(point);
    int words = 0;
    int unseen = 0;
    for (int i = 0; i < 120; ++i) {
        const std::string before = s.Session().Query("dialogue", {});
        s.Session().Runner().RunFrame();
        const bool drew = s.frameLoop.RunFrame().drew;
        if (s.Session().Query("dialogue", {}) != before) {
            ++words;
            unseen += drew ? 0 : 1;
        }
    }
    EXPECT_GE(words, 5);
    EXPECT_EQ(unseen, 0) << "of " << words << " words";
}

// The window keeps its picture and the frame loop redraws only the rectangles that changed, over
// frames the pacer did not draw too: a rectangle missed shows against a picture drawn whole.
TEST(Shell, APictureRedrawnWhereItChangedMatchesOneDrawnWhole) {
    ShellOnOpenedBox s;
    zoo::ScriptRunner script(s.Session(), nullptr);
    script.RunLine("seed 1");
    script.RunLine("clock 2026-12-20T10:00:00Z");
    // The guide, a box opened and its animal's flight home, the enclosure left: some frames change
    // a few rectangles, some most of the screen, some all of it.
    const std::vector<std::pair<std::string, int>> play = {
        {"frames 1", 30}, {"tap next", 30},  {"tap next", 40},
        {"tap box", 40},  {"tap claim", 90}, {"tap leave", 30},
    };
    int frame = 0;
    int drawn = 0;
    for (const auto& [line, frames] : play) {
        script.RunLine(line);
        for (int i = 0; i < frames; ++i, ++frame) {
            script.RunLine("frames 1");
            // A frame the pacer lets by leaves an older picture on the screen.
            if (!s.frameLoop.RunFrame().drew || ++drawn % 2 != 0) {
                continue;
            }
            int width = 0, height = 0;
            const auto picture = s.screen.backend->ReadPixels(width, height);
            render::OffscreenRenderer whole(Width, Height, s.screen.font);
            ASSERT_TRUE(picture == whole.Draw(s.Session().Scene().Scene()))
                << "at frame " << frame << " after " << line;
        }
    }
    EXPECT_GT(drawn, frame / 2);
}

// Both programs read the sounds before they play: a damaged file stops the start as bad content.
TEST(Shell, DamagedSoundsAreBadContentNamingTheFile) {
    zoo::test::TempFolder folder("shell-sounds");
    std::filesystem::copy(std::filesystem::path(ZOO_SOURCE_DIR) / "content", folder / "content",
                          std::filesystem::copy_options::recursive);
    std::ofstream(folder / "content" / "sounds.json") << R"({"cues": )";
    zoo::SessionOptions options;
    options.contentFolder = folder / "content";
    options.dataFolder = folder / "data";
    options.headless = true;
    options.logToStderr = false;
    zoo::GameSession session(options);
    try {
        shell::LoadSounds(session);
        ADD_FAILURE() << "a damaged sounds file was read";
    } catch (const zoo::ContentError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("sounds.json"));
    }
}

} // namespace
