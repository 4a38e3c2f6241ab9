// zoo-isles: the game in a window (the mouse is a finger), or headless for scripted play.

#include "app/WindowIcon.h"
#include "audio/SdlAudio.h"
#include "engine/base/Log.h"
#include "engine/system/Application.h"
#include "engine/system/FolderLock.h"
#include "engine/system/PicturesFolder.h"
#include "platform/AnalyticsEndpoint.h"
#include "platform/AnalyticsService.h"
#include "platform/AnalyticsUploader.h"
#include "platform/CurlTransport.h"
#include "render/OffscreenRenderer.h"
#include "render/PngWriter.h"
#include "render/SdlBackend.h"
#include "render/StbFont.h"
#include "scene/ContentError.h"
#include "session/GameSession.h"
#include "session/LayoutReport.h"
#include "session/ScriptNumbers.h"
#include "session/ScriptRunner.h"
#include "shell/Shell.h"
#include "shell/Sound.h"

#include <SDL.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr const char* Usage = R"(Usage: zoo-isles [options]

  --data-dir DIR      keep the save file, preferences and logs all in DIR (default: the save in
                      $XDG_DATA_HOME/ostrel/zoo-isles, else ~/.local/share/ostrel/zoo-isles; the
                      preferences in $XDG_CONFIG_HOME/..., else ~/.config/...; the log in
                      $XDG_STATE_HOME/..., else ~/.local/state/...)
  --headless          run without a window (a settable clock, 60 frames a second of game time)
  --script FILE       play a script headless, then exit (0: it passed; 1: an expectation failed
                      or the game failed; 2: a fault in the script, with its line)
  --seed N            seed the random source
  --window WxH        window or picture size in pixels (default 1280x720)
  --screenshot FILE   write a PNG of the frame after the script (or after two seconds) and exit
  --analytics-endpoint URL
                      upload the analytics to this http(s) address, once the player consents
                      (default: the preference "analyticsEndpoint"; none: nothing leaves the device)
  --measure-layout    with --script: sample the layout after every frame and print its report
                      (the smallest text and touch target, overlaps, what leaves the screen)
  --help              show this text
  --version           show the version

A value may also follow its option after an equals sign: --window=1600x900.

Bad content in the game's content folder exits with code 3. A second game on a data folder
that a game already plays on exits with code 4, touching nothing.
)";

// The data folder is another running game's.
constexpr int AlreadyRunning = 4;

// What Parse makes of the command line. The optionals keep an option that was left out apart from
// one that was given.
struct Options {
    std::filesystem::path dataDir;
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::uint64_t> seed;
    int width = 1280;
    int height = 720;
    std::optional<std::filesystem::path> screenshot;
    bool measureLayout = false;
    std::optional<std::string> analyticsEndpoint;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument naming the bad flag.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // "--flag=value" is the same as "--flag value".
        std::optional<std::string> attached;
        // Split at the first equals sign, so the value may hold more of them: --script=a=b.txt
        // gives the flag --script and the value a=b.txt.
        if (const auto equals = flag.find('='); flag.starts_with("--") && equals != std::string::npos) {
            attached = flag.substr(equals + 1);
            flag.resize(equals);
        }
        // Takes the attached value if there is one, else the next argument, stepping i past it.
        // That argument is taken whatever it looks like: --seed --headless reads "--headless" as
        // the seed and is refused for it.
        auto value = [&]() -> std::string {
            if (attached) {
                if (attached->empty()) {
                    throw std::invalid_argument(flag + " needs a value");
                }
                // Emptied as it is taken, so that the check at the end of the loop can tell a
                // value that was used from one that the flag has no use for.
                return *std::exchange(attached, std::nullopt);
            }
            if (i + 1 >= argc) {
                throw std::invalid_argument(flag + " needs a value");
            }
            return argv[++i];
        };
        if (flag == "--data-dir") {
            o.dataDir = value();
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--script") {
            o.script = value();
        } else if (flag == "--seed") {
            const std::string v = value();
            o.seed = zoo::ParseWholeNumber(v);
            if (!o.seed) {
                throw std::invalid_argument("--seed needs a whole number, not \"" + v + "\"");
            }
        } else if (flag == "--window") {
            const std::string v = value();
            const auto x = v.find('x');
            const auto width = zoo::ParseWholeNumber(std::string_view(v).substr(0, x));
            // Without an x, find gives npos, and npos + 1 wraps round to 0: the whole text would
            // be read again as the height, and --window 800 would pass as 800x800. So a missing x
            // means no height, which the test below refuses.
            const auto height = x == std::string::npos
                                    ? std::nullopt
                                    : zoo::ParseWholeNumber(std::string_view(v).substr(x + 1));
            if (!width || !height || *width < 160 || *height < 120 || *width > 8192 || *height > 8192) {
                throw std::invalid_argument(
                    "--window needs a size like 1280x720 (160x120 to 8192x8192), not \"" + v + "\"");
            }
            o.width = static_cast<int>(*width);
            o.height = static_cast<int>(*height);
        } else if (flag == "--screenshot") {
            o.screenshot = value();
        } else if (flag == "--analytics-endpoint") {
            o.analyticsEndpoint = value();
            if (const std::string problem = platform::AnalyticsEndpointProblem(*o.analyticsEndpoint);
                !problem.empty()) {
                throw std::invalid_argument("--analytics-endpoint \"" + *o.analyticsEndpoint + "\" " +
                                            problem);
            }
        } else if (flag == "--measure-layout") {
            o.measureLayout = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else {
            throw std::invalid_argument("unknown option \"" + flag + "\"");
        }
        // Still set means that no branch asked for it, as with --headless=yes: it is refused
        // rather than silently dropped.
        if (attached) {
            throw std::invalid_argument(flag + " takes no value, not \"" + *attached + "\"");
        }
    }
    if (o.measureLayout && !o.script) {
        throw std::invalid_argument(
            "--measure-layout needs --script: the layout is sampled while a script plays");
    }
    // main picks RunHeadless or RunWindow by this flag alone, and RunWindow looks at neither
    // option: without this a script would not be played.
    if (o.script || o.screenshot) {
        o.headless = true;
    }
    return o;
}

// A preference that the game cannot start with, named with its file.
class BadPreference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The uploader of the analytics when an endpoint is set, nullptr when none is: then nothing leaves
// the device. Throws BadPreference for an endpoint preference that is not an http(s) address.
std::unique_ptr<platform::AnalyticsUploader> StartAnalyticsUploads(zoo::GameSession& session,
                                                                   const Options& options) {
    const engine::Preferences& preferences = session.App().GetPreferences();
    // An address on the command line wins over the preference. It has passed the same check in
    // Parse, so a problem found below lies in the preference, and the message can name its file.
    std::string endpoint = options.analyticsEndpoint.value_or(
        preferences.GetString(platform::AnalyticsService::EndpointPreference));
    if (endpoint.empty() || !platform::AnalyticsService::Outbox()) {
        engine::Log::Info("Analytics: no endpoint; the events stay on this device");
        return nullptr;
    }
    if (const std::string problem = platform::AnalyticsEndpointProblem(endpoint); !problem.empty()) {
        throw BadPreference(preferences.File().string() + ": \"" +
                            std::string(platform::AnalyticsService::EndpointPreference) + "\" (\"" +
                            endpoint + "\") " + problem);
    }
    engine::Log::Info("Analytics: uploading to " + endpoint +
                      (platform::AnalyticsService::HasConsent() ? "" : " once the player consents"));
    return std::make_unique<platform::AnalyticsUploader>(platform::AnalyticsService::Outbox(),
                                                         std::move(endpoint),
                                                         std::make_unique<platform::CurlTransport>());
}

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
    stopRequested = 1;
}

// The faces every picture is drawn with ship in the content folder: one missing is bad content.
render::StbFont LoadFont(const std::filesystem::path& contentFolder) {
    try {
        return render::StbFont::InContent(contentFolder);
    } catch (const std::runtime_error& e) {
        throw zoo::ContentError(e.what());
    }
}

void Screenshot(zoo::GameSession& session, const std::filesystem::path& path, render::StbFont& font) {
    render::OffscreenRenderer renderer(session.Scene().Width(), session.Scene().Height(), font);
    renderer.WritePng(session.Scene().Scene(), path);
    engine::Log::Info("Screenshot written to " + path.string());
}

// Plays a script, or two seconds for a screenshot, or on until a signal comes, and returns the
// exit code. A failed script returns before the final screenshot is written.
int PlayHeadless(zoo::GameSession& session, const Options& options, render::StbFont& font) {
    if (options.script) {
        std::error_code ec;
        // On Linux a folder can be opened as an input stream and then yields no lines, which would
        // look like an empty script. With ec, a path that does not exist falls through to the
        // message below.
        if (std::filesystem::is_directory(*options.script, ec)) {
            std::cerr << "zoo-isles: the script \"" << options.script->string() << "\" is a folder\n";
            return 2;
        }
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            std::cerr << "zoo-isles: cannot open the script \"" << options.script->string() << "\"\n";
            return 2;
        }
        zoo::ScriptRunner runner(session,
                                 [&font](zoo::GameSession& played, const std::filesystem::path& path) {
                                     Screenshot(played, path, font);
                                 });
        try {
            runner.Run(in, options.script->string());
        } catch (const zoo::ScriptError& e) {
            std::cerr << "zoo-isles: " << e.what() << "\n";
            return e.GetKind() == zoo::ScriptError::Kind::FailedExpectation ? 1 : 2;
        } catch (const zoo::ContentError&) {
            // Left to main, which reports bad content and exits with 3; in the next catch it would
            // count as a failure of the game.
            throw;
        } catch (const std::exception& e) {
            // The game itself failed, not the script: say where the script was.
            std::cerr << "zoo-isles: " << options.script->string() << ":" << runner.LineNumber()
                      << ": the game failed: " << e.what() << "\n";
            return 1;
        }
        // A script may end without having started the game. It is then started and stepped once,
        // so that a screenshot or a layout report has a frame to show.
        if (!session.IsStarted()) {
            session.Start();
            session.Runner().RunFrame();
        }
    } else {
        session.Start();
        if (options.screenshot) {
            session.Runner().RunFor(2.0);
        } else {
            // Plays on in real time until interrupted.
            std::signal(SIGINT, RequestStop);
            std::signal(SIGTERM, RequestStop);
            // The signal handler just raises the flag, so the loop ends between two frames and the
            // session in main is destroyed in the normal way, which dying from the signal would
            // skip.
            while (!stopRequested) {
                session.Runner().RunFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
    }
    if (options.screenshot) {
        Screenshot(session, *options.screenshot, font);
    }
    return 0;
}

// With --measure-layout, the report follows the play, whatever its outcome: a failed script still
// shows the layout up to its failing line.
int RunHeadless(zoo::GameSession& session, const Options& options, render::StbFont& font) {
    if (!options.measureLayout) {
        return PlayHeadless(session, options, font);
    }
    // The 1 is the scale in pixels per point: a headless picture has no window whose points could
    // differ from its pixels.
    zoo::LayoutReport report(font, 1);
    session.SetAfterFrame([&] { report.Sample(session.Scene().Scene()); });
    const int code = PlayHeadless(session, options, font);
    // The hook refers to the local report, while the session lives on in main, so it comes off
    // before the report is gone.
    session.SetAfterFrame(nullptr);
    std::cout << report.Summary() << "\n";
    for (const std::string& miss : report.Misses()) {
        std::cout << "  misses: " << miss << "\n";
    }
    for (const std::string& offender : report.Offenders()) {
        std::cout << "  " << offender << "\n";
    }
    return code;
}

// The keys handed to the shell by name; for a key that gives nothing here, RunWindow just wakes
// the shell. Typed text arrives separately as SDL_TEXTINPUT, so M can come both as this key and as
// text.
std::optional<shell::Key> KeyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
        return shell::Key::Escape;
    case SDLK_m:
        return shell::Key::M;
    case SDLK_BACKQUOTE:
        return shell::Key::Backquote;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return shell::Key::Enter;
    case SDLK_BACKSPACE:
        return shell::Key::Backspace;
    case SDLK_UP:
        return shell::Key::Up;
    case SDLK_DOWN:
        return shell::Key::Down;
    default:
        return std::nullopt;
    }
}

// The window and its renderer, let go in the right order however the run ends.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_RendererInfo info{};

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // The renderer goes before the window it draws into, and SDL itself last. Either pointer is
    // null if Open stopped halfway, and SDL_Quit may be called even when SDL_Init failed.
    ~Window() {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

// Opens the window and a renderer into it, or says why not.
bool Open(Window& w, const Options& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "zoo-isles: cannot open a window (" << SDL_GetError()
                  << "); use --headless to play without one\n";
        return false;
    }
    // High DPI gives the window all the pixels of a dense display, so its size in pixels can
    // exceed its size in points; followTheWindow in RunWindow makes up for that.
    w.window = SDL_CreateWindow("Zoo Isles", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        std::cerr << "zoo-isles: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    SetWindowIcon(w.window);
    // The window's surface is only the software renderer's: presenting it needs no OpenGL, which
    // SDL would otherwise take for it (and which a software GL makes slower than the copy it saves).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // First choice is the graphics hardware, with presents that wait for the display; failing
    // that, the software renderer is asked for without that wait.
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) {
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w.renderer) {
        std::cerr << "zoo-isles: cannot draw into the window: " << SDL_GetError() << "\n";
        return false;
    }
    // No flags means neither vsync nor software: RunWindow then tells the shell that presenting
    // does not wait, and leaves the direct filling of triangles off.
    if (SDL_GetRendererInfo(w.renderer, &w.info) != 0) {
        w.info.flags = 0;
    }
    return true;
}

// F12: the picture on screen as a PNG in the player's pictures folder, where screenshots are looked for.
void WriteScreenshot(shell::Shell& frameLoop, render::SdlBackend& backend) {
    try {
        const auto folder = engine::PicturesFolder() / "Zoo Isles";
        std::filesystem::create_directories(folder);
        const auto path = render::ScreenshotPath(folder, std::time(nullptr));
        // After a present SDL leaves the renderer's buffer undefined, so the shown picture is
        // drawn again before ReadPixels takes it.
        frameLoop.RedrawShown();
        int w = 0, h = 0;
        const auto pixels = backend.ReadPixels(w, h);
        render::WritePng(path, w, h, pixels);
        engine::Log::Info("Screenshot written to " + path.string());
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("Screenshot failed: ") + error.what());
    }
}

// Opens the window, builds the sound, the backend and the shell around the session, then
// alternates between taking input and running a frame until SDL_QUIT. Returns 1 when no window or
// renderer can be had, else 0.
int RunWindow(zoo::GameSession& session, const Options& options, render::StbFont& font) {
    // Declared first and so destroyed last: the backend is given w.renderer and must be gone
    // before it.
    Window w;
    if (!Open(w, options)) {
        return 1;
    }
    // The sounds are read before the window plays.
    shell::Sound<audio::SdlAudio> sound(session);
    render::SdlBackend backend(w.renderer, font);
    // SDL's software renderer draws into the window's surface; its flat triangles, the frame's main
    // cost, are filled straight into it as for screenshots, and only what changed is redrawn and
    // sent to the screen. The surface changes with the size.
    auto fillDirectly = [&] {
        // Null for a hardware renderer, whose window is not asked for a surface. Both formats
        // accepted hold 32 bits a pixel with the colours in the same places; they differ in the
        // top byte, alpha in one and unused in the other.
        SDL_Surface* surface =
            (w.info.flags & SDL_RENDERER_SOFTWARE) ? SDL_GetWindowSurface(w.window) : nullptr;
        if (surface && (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                        surface->format->format == SDL_PIXELFORMAT_RGB888)) {
            backend.FillTrianglesInto(*surface);
            backend.PresentChangesOf(*w.window);
        }
    };
    fillDirectly();
    SDL_DisplayMode mode{};
    // A refresh rate of 0 is SDL's word for unknown and becomes 0 seconds here; 60 Hz becomes
    // 1/60, about 0.0167.
    const double displaySeconds =
        SDL_GetWindowDisplayMode(w.window, &mode) == 0 && mode.refresh_rate > 0 ? 1.0 / mode.refresh_rate : 0;
    // What the renderer says it got, not what was asked: the pacer still checks that it holds.
    shell::Shell frameLoop(session, backend, font, (w.info.flags & SDL_RENDERER_PRESENTVSYNC) != 0,
                           displaySeconds);
    // SDL's mouse is in window points, the picture in pixels.
    auto followTheWindow = [&] {
        // The scale is pixels per point on each axis: 2560 pixels across a window of 1280 points
        // gives 2. A window with no width or height in points gets 1 in place of a division by
        // zero.
        int width = 0, height = 0, pointsWide = 0, pointsHigh = 0;
        SDL_GetRendererOutputSize(w.renderer, &width, &height);
        SDL_GetWindowSize(w.window, &pointsWide, &pointsHigh);
        frameLoop.Resize(width, height,
                         {pointsWide > 0 ? static_cast<float>(width) / static_cast<float>(pointsWide) : 1,
                          pointsHigh > 0 ? static_cast<float>(height) / static_cast<float>(pointsHigh) : 1});
    };
    // Before Start, so that the game begins with the window's real size in pixels, which can
    // differ from the one asked for in the options.
    followTheWindow();
    session.Start();
    SDL_StartTextInput();
    auto pointOf = [](int x, int y) { return engine::Vector2{static_cast<float>(x), static_cast<float>(y)}; };
    for (;;) {
        // Takes input until the next frame is due.
        for (;;) {
            // Worked out anew for each event, since handling one may change when the next frame is
            // due. The cast drops the part of a millisecond: with 12.7 ms left SDL waits for 12 at
            // most, and sleep_until below covers the last 0.7.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                frameLoop.NextFrameAt() - shell::Shell::Clock::now());
            SDL_Event e;
            // Once the frame is due, events already waiting are polled without blocking until none
            // is left. An overdue frame has a negative time left, which must not reach
            // SDL_WaitEventTimeout: -1 there means to wait without end.
            if (left.count() > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(left.count())) == 0
                                 : SDL_PollEvent(&e) == 0) {
                break;
            }
            switch (e.type) {
            case SDL_QUIT:
                return 0;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    frameLoop.Press(pointOf(e.button.x, e.button.y));
                } else {
                    frameLoop.Wake();
                }
                break;
            case SDL_MOUSEMOTION:
                frameLoop.Move(pointOf(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    frameLoop.Release(pointOf(e.button.x, e.button.y));
                } else {
                    frameLoop.Wake();
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F12) {
                    frameLoop.Wake();
                    WriteScreenshot(frameLoop, backend);
                } else if (const auto key = KeyOf(e.key.keysym.sym)) {
                    frameLoop.KeyDown(*key);
                } else {
                    frameLoop.Wake();
                }
                break;
            case SDL_TEXTINPUT:
                frameLoop.EnterText(e.text.text);
                break;
            case SDL_WINDOWEVENT:
                // SDL_WINDOWEVENT_SIZE_CHANGED comes for a change made by the program or the
                // system as well as by the player. A new size makes the old window surface
                // invalid, so fillDirectly has to fetch it again before the next frame is drawn.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    followTheWindow();
                    fillDirectly();
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    frameLoop.Pause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    frameLoop.Pause(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    frameLoop.Focus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    frameLoop.Focus(true);
                }
                // Reached by window events of all kinds, being uncovered among them: the window
                // may have lost its picture, and a redraw of just the changes would not restore
                // it.
                frameLoop.Invalidate();
                break;
            default:
                frameLoop.Wake();
                break;
            }
        }
        std::this_thread::sleep_until(frameLoop.NextFrameAt());
        frameLoop.RunFrame();
    }
}

} // namespace

// Answers --help and --version before a session is made, then loads the font, opens the session
// and plays. Exceptions become exit codes here: 1 for a general failure, 2 for bad usage, 3 for
// bad content or a bad preference, 4 for a data folder in use.
int main(int argc, char** argv) {
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "zoo-isles: " << e.what() << "\n\n" << Usage;
        return 2;
    }
    if (options.help) {
        std::cout << Usage;
        return 0;
    }
    if (options.version) {
        std::cout << "Zoo Isles " << engine::Application::BuildVersion() << "\n";
        return 0;
    }
    try {
        zoo::SessionOptions session;
        session.dataFolder = options.dataDir;
        session.contentFolder = zoo::GameScene::FindContentFolder(argv[0]);
        session.width = options.width;
        session.height = options.height;
        session.headless = options.headless;
        // A release build keeps its developer log in player.log; the terminal is the player's.
        session.logToStderr = engine::Application::BuildIsDevelopment();
        session.seed = options.seed;
        // Loaded first, so that a missing face ends the run before a session is made on the data
        // folder.
        render::StbFont font = LoadFont(session.contentFolder);
        zoo::GameSession game(session);
        // Held by name for the whole of play, since an uploader that nobody keeps would be
        // destroyed at once. Declared after game and so destroyed before it, while the session
        // still stands.
        const auto uploads = StartAnalyticsUploads(game, options);
        return options.headless ? RunHeadless(game, options, font) : RunWindow(game, options, font);
    } catch (const engine::FolderInUse& e) {
        std::cerr << "zoo-isles: the game is already running on this data folder: " << e.what() << "\n";
        // A headless run is followed from its terminal or by a script, so no box is put up to wait
        // for a click.
        if (!options.headless) {
            // Started from a menu, the player sees no terminal. Without a display this shows nothing.
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Zoo Isles",
                                     "Zoo Isles is already running: switch to its window.", nullptr);
        }
        return AlreadyRunning;
    } catch (const zoo::ContentError& e) {
        std::cerr << "zoo-isles: bad scene content: " << e.what() << "\n";
        return 3;
    } catch (const BadPreference& e) {
        std::cerr << "zoo-isles: bad preference: " << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "zoo-isles: " << e.what() << "\n";
        return 1;
    }
}
