// zoo-isles in a browser: the game on a WebGL canvas, a finger from touch or the mouse, the data
// folder in the browser's IndexedDB. The page (web/index.html, web/page.js) fills that folder from
// IndexedDB before this runs, once this tab is the one that plays, and writes it back when told.

#include "audio/WebAudio.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/system/Application.h"
#include "platform/AnalyticsEndpoint.h"
#include "platform/AnalyticsOutbox.h"
#include "platform/AnalyticsService.h"
#include "render/GlBackend.h"
#include "render/StbFont.h"
#include "scene/ContentError.h"
#include "session/GameSession.h"
#include "session/LayoutReport.h"
#include "session/ScriptRunner.h"
#include "shell/Shell.h"
#include "shell/Sound.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* Canvas = "#game";

// The page's side: flushing the data folder, opening a tab, saying that the game cannot run.
EM_JS(void, RequestFlush, (), { Module.zooFlush(); });
// The new tab gets no hold on this page (no opener); a blocked pop-up is a failure to open.
EM_JS(int, OpenInNewTab, (const char* address), {
    const tab = window.open(UTF8ToString(address), "_blank");
    if (!tab) {
        return 0;
    }
    tab.opener = null;
    return 1;
});
EM_JS(void, ShowFailure, (const char* message), { Module.zooFail(UTF8ToString(message)); });
EM_JS(void, TellFirstFrame, (), { Module.zooFirstFrame(); });
EM_JS(void, TellDataFolder, (const char* folder), { Module.zooDataFolder = UTF8ToString(folder); });
// The page was opened for scripted play (index.html?scripted): see zoo_play.
EM_JS(int, OpenedForScriptedPlay, (),
      { return new URLSearchParams(location.search).has("scripted") ? 1 : 0; });

// The page uploads the analytics (see the zoo_analytics_ entry points): told when a batch is due, or
// that what waits goes now.
EM_JS(void, WakeUploads, (), { Module.zooUploadWake(); });
EM_JS(void, FlushUploadsNow, (), { Module.zooUploadFlush(); });
EM_JS(void, TellAnalyticsProblem, (const char* message),
      { Module.zooAnalyticsProblem(UTF8ToString(message)); });

// Filled by the page from IndexedDB.
constexpr const char* DataFolder = "/data/zoo-isles";

void FlushWhenWritten(const std::filesystem::path&) {
    RequestFlush();
}

// The faces ship in the content folder: one missing is damaged content.
render::StbFont LoadFont(const std::filesystem::path& contentFolder) {
    try {
        return render::StbFont::InContent(contentFolder);
    } catch (const std::runtime_error& e) {
        throw zoo::ContentError(e.what());
    }
}

// The deployer's endpoint, set in index.html's meta (empty: none).
std::string PageAnalyticsEndpoint() {
    return emscripten_run_script_string(
        "(document.querySelector('meta[name=\"zoo-analytics-endpoint\"]') || {content: ''}).content.trim()");
}

// Events batch up to this many, as on the desktop; the page's keepalive bodies stay well under 64 KB.
constexpr int UploadBatchEvents = 50;

// The endpoint the page uploads to, empty when none is set or the one set is refused: then nothing
// leaves the device.
std::string StartAnalyticsUploads(const engine::Preferences& preferences) {
    const auto outbox = platform::AnalyticsService::Outbox();
    std::string endpoint = preferences.GetString(platform::AnalyticsService::EndpointPreference);
    const bool fromPreference = !endpoint.empty();
    if (!fromPreference) {
        endpoint = PageAnalyticsEndpoint();
    }
    if (endpoint.empty() || !outbox) {
        engine::Log::Info("Analytics: no endpoint; the events stay on this device");
        return {};
    }
    if (const std::string problem = platform::AnalyticsEndpointProblem(endpoint); !problem.empty()) {
        const std::string where =
            fromPreference
                ? "the preference \"" + std::string(platform::AnalyticsService::EndpointPreference) + "\""
                : "the page's zoo-analytics-endpoint";
        const std::string message =
            "Analytics: " + where + " (\"" + endpoint + "\") " + problem + "; the events stay on this device";
        engine::Log::Warning(message);
        TellAnalyticsProblem(message.c_str());
        return {};
    }
    engine::Log::Info("Analytics: uploading to " + endpoint +
                      (platform::AnalyticsService::HasConsent() ? "" : " once the player consents"));
    outbox->SetAppendListener([box = outbox.get()] {
        if (box->Waiting() >= static_cast<std::uint64_t>(UploadBatchEvents)) {
            WakeUploads();
        }
    });
    platform::AnalyticsService::SetUploadHooks({WakeUploads, FlushUploadsNow});
    return endpoint;
}

struct WebGame {
    zoo::GameSession session;
    render::StbFont font;
    std::unique_ptr<render::GlBackend> backend;
    std::unique_ptr<shell::Shell> frameLoop;
    std::optional<shell::Sound<audio::WebAudio>> sound;
    int touch = -1;
    // Scripted play: the scripts step the game on a settable clock, the page only draws.
    bool scripted = false;
    // measureFrames: every frame drawn and timed to its end on the GPU side.
    bool measuring = false;
    // Per frame drawn while measuring, in milliseconds: the whole, and its parts (game step, draw
    // lists, drawing).
    std::vector<double> frameTimes;
    std::vector<double> stepTimes;
    std::vector<double> buildTimes;
    std::vector<double> drawTimes;
    std::vector<double> submitTimes;
    double lastFlush = 0;
    // layoutStart: every frame the game steps is sampled, at the page's device scale.
    std::optional<zoo::LayoutReport> layout;
    // Where the analytics go, empty when nowhere.
    std::string analyticsEndpoint;

    explicit WebGame(zoo::SessionOptions options)
        : session(std::move(options)), font(LoadFont(session.Options().contentFolder)) {}
};

WebGame* game = nullptr;

// A page opened for scripted play has no game until its first lines run.
bool Playing() {
    return game->session.IsStarted();
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 || !Playing()) {
        return EM_FALSE;
    }
    const engine::Vector2 point{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        game->frameLoop->Press(point);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        game->frameLoop->Move(point);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        game->frameLoop->Release(point);
    }
    return EM_TRUE;
}

// The first finger down is the finger; others are ignored until it lifts.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!Playing()) {
        return EM_FALSE;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) {
            continue;
        }
        const engine::Vector2 point{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && game->touch < 0) {
            game->touch = t.identifier;
            game->frameLoop->Press(point);
        } else if (t.identifier == game->touch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                game->frameLoop->Move(point);
            } else {
                game->frameLoop->Release(point);
                game->touch = -1;
            }
        }
    }
    // Handled here: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!Playing()) {
        return EM_FALSE;
    }
    const std::string key = e->key;
    if (key == "Escape" || key == "m" || key == "M") {
        game->frameLoop->KeyDown(key == "Escape" ? shell::Key::Escape : shell::Key::M);
        return EM_TRUE;
    }
    game->frameLoop->Wake();
    return EM_FALSE;
}

// Hidden is the application's pause, visible its resume; the folder is flushed on the way out.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!Playing()) {
        return EM_FALSE;
    }
    const bool hidden = e->hidden != 0;
    game->frameLoop->Pause(hidden);
    game->frameLoop->Focus(!hidden);
    if (game->sound) {
        hidden ? game->sound->Get().Suspend() : game->sound->Get().Resume();
    }
    if (hidden) {
        RequestFlush();
    }
    return EM_FALSE;
}

struct CanvasSize {
    int width;
    int height;
    double ratio;
};

// The canvas fills the window: its backing store follows the CSS size at the device's pixel ratio.
CanvasSize MeasureCanvas() {
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    return {std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
            std::max(1, static_cast<int>(std::lround(cssHeight * ratio))), ratio};
}

void FollowTheWindow() {
    const auto [w, h, ratio] = MeasureCanvas();
    if (w != game->frameLoop->Width() || h != game->frameLoop->Height()) {
        emscripten_set_canvas_element_size(Canvas, w, h);
    }
    const auto scale = static_cast<float>(ratio);
    game->frameLoop->Resize(w, h, {scale, scale});
}

// A resized or turned window is followed at once, even while the island rests.
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    if (Playing()) {
        FollowTheWindow();
        game->frameLoop->Wake();
    }
    return EM_FALSE;
}

double Milliseconds(shell::Shell::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Called at every display refresh; the shell's pacer decides, as in the window, which of them step
// the game and which draw (the canvas keeps what it shows).
void Frame() {
    try {
        using Clock = shell::Shell::Clock;
        const Clock::time_point began = Clock::now();
        if (!game->measuring && !game->frameLoop->DueAtRefresh(began)) {
            return;
        }
        if (game->scripted && !game->session.IsStarted()) {
            return;
        }
        FollowTheWindow();
        const bool first = !game->frameLoop->HasDrawn();
        const shell::Shell::FrameTimes times = game->frameLoop->RunFrame(game->measuring);
        if (first && times.drew) {
            TellFirstFrame();
        }
        if (game->measuring) {
            // Reading a pixel waits until the GPU side has drawn the frame.
            const Clock::time_point submitted = Clock::now();
            game->submitTimes.push_back(Milliseconds(submitted - times.built));
            std::uint8_t pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            const Clock::time_point end = Clock::now();
            game->frameTimes.push_back(Milliseconds(end - began));
            game->stepTimes.push_back(Milliseconds(times.stepped - began));
            game->buildTimes.push_back(Milliseconds(times.built - times.stepped));
            game->drawTimes.push_back(Milliseconds(end - times.built));
        }
        // The analytics and the log are appended, not written whole: they reach storage now and then.
        const double now = emscripten_get_now();
        if (now - game->lastFlush > 10000) {
            game->lastFlush = now;
            RequestFlush();
        }
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        ShowFailure(e.what());
    }
}

} // namespace

// The page's test hook, as scripted play has it: where a target is, and the game's values.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* zoo_locate(const char* target) {
    static std::string reply;
    try {
        const zoo::ScreenTarget found = game->session.Locate(target);
        if (!found.point) {
            reply = "!" + found.problem;
        } else {
            const engine::Vector2 point = game->frameLoop->ToPoint(*found.point);
            std::ostringstream out;
            out << point.x << " " << point.y;
            reply = out.str();
        }
    } catch (const std::exception& e) {
        reply = std::string("!") + e.what();
    }
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zoo_query(const char* line) {
    static std::string reply;
    try {
        reply = game->session.QueryLine(line);
    } catch (const std::exception& e) {
        reply = std::string("!") + e.what();
    }
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int zoo_playing() {
    return game && game->session.IsPlaying() ? 1 : 0;
}

// Runs lines of scripted play (the desktop's --script language) on a page opened for it: the same
// game, seed and clock give the same frame as the desktop, for the tests to hold the two pictures
// side by side. "" when the lines ran, else "!" and what went wrong.
EMSCRIPTEN_KEEPALIVE const char* zoo_play(const char* lines) {
    static std::string reply;
    if (!game->scripted) {
        reply = "!scripted play needs the page opened with ?scripted";
        return reply.c_str();
    }
    zoo::ScriptRunner runner(game->session, [](zoo::GameSession&, const std::filesystem::path&) {
        throw std::runtime_error("a page writes no screenshot files: take the canvas's picture");
    });
    std::istringstream script(lines);
    try {
        runner.Run(script, "page");
        reply.clear();
    } catch (const std::exception& e) {
        reply = std::string("!") + e.what();
    }
    game->frameLoop->Wake();
    return reply.c_str();
}

// The layout report over the frames from now on (see LayoutReport): the frames that scripted play
// or the page steps.
EMSCRIPTEN_KEEPALIVE void zoo_layout_start() {
    game->layout.emplace(game->font, game->frameLoop->PixelsPerPoint().x);
    game->session.SetAfterFrame([] {
        if (game->session.IsStarted()) {
            game->layout->Sample(game->session.Scene().Scene());
        }
    });
}

// The summary line, then a line for each rule missed ("misses: ...") and each offender; the report
// goes on.
EMSCRIPTEN_KEEPALIVE const char* zoo_layout_report() {
    static std::string reply;
    if (!game->layout) {
        reply = "!no layout report: start one with layoutStart()";
        return reply.c_str();
    }
    reply = game->layout->Summary() + "\n";
    for (const std::string& miss : game->layout->Misses()) {
        reply += "  misses: " + miss + "\n";
    }
    for (const std::string& offender : game->layout->Offenders()) {
        reply += "  " + offender + "\n";
    }
    return reply.c_str();
}

// The picture the canvas holds, redrawn in parts frame after frame, against the last frame drawn
// again whole: "DIFFERING_PIXELS PIXELS".
EMSCRIPTEN_KEEPALIVE const char* zoo_redrawn_whole() {
    static std::string reply;
    int width = 0, height = 0;
    emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), &width, &height);
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> kept(size), whole(size);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, kept.data());
    game->backend->Forget();
    game->frameLoop->RedrawShown();
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, whole.data());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < size; i += 4) {
        differing += std::memcmp(kept.data() + i, whole.data() + i, 4) != 0;
    }
    reply = std::to_string(differing) + " " + std::to_string(size / 4);
    return reply.c_str();
}

// The analytics upload, driven by page.js: the endpoint while uploads are on (set and consented to),
// else empty; the events waiting; the next batch ("LAST_SEQ COUNT\n" and its lines); the server has
// every line up to a seq.
EMSCRIPTEN_KEEPALIVE const char* zoo_analytics_endpoint() {
    const auto outbox = platform::AnalyticsService::Outbox();
    static const std::string none;
    return outbox && outbox->IsUploading() ? game->analyticsEndpoint.c_str() : none.c_str();
}

EMSCRIPTEN_KEEPALIVE double zoo_analytics_waiting() {
    const auto outbox = platform::AnalyticsService::Outbox();
    return outbox && outbox->IsUploading() ? static_cast<double>(outbox->Waiting()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* zoo_analytics_batch() {
    static std::string reply;
    const auto outbox = platform::AnalyticsService::Outbox();
    const platform::AnalyticsBatch batch =
        outbox && outbox->IsUploading() ? outbox->NextBatch(UploadBatchEvents) : platform::AnalyticsBatch{};
    reply = std::to_string(batch.LastSeq) + " " + std::to_string(batch.Count) + "\n" + batch.Lines;
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void zoo_analytics_acknowledge(double lastSeq) {
    if (const auto outbox = platform::AnalyticsService::Outbox()) {
        if (const std::string problem = outbox->Acknowledge(static_cast<std::uint64_t>(lastSeq));
            !problem.empty()) {
            engine::Log::Warning("Analytics: " + problem + "; the batch may be sent again");
        }
    }
}

// The upload's notes (a refused batch, a failing endpoint) go to player.log as the desktop's do.
EMSCRIPTEN_KEEPALIVE void zoo_analytics_note(int warning, const char* text) {
    engine::Log::Write(warning ? engine::LogLevel::Warning : engine::LogLevel::Plain, text);
}

EMSCRIPTEN_KEEPALIVE void zoo_measure_start() {
    game->measuring = true;
    for (auto* times :
         {&game->frameTimes, &game->stepTimes, &game->buildTimes, &game->drawTimes, &game->submitTimes}) {
        times->clear();
    }
}

// "frames median p95 stepMedian buildMedian drawMedian" in milliseconds.
EMSCRIPTEN_KEEPALIVE const char* zoo_measure_stop() {
    static std::string reply;
    game->measuring = false;
    const auto at = [](std::vector<double> times, double share) {
        std::sort(times.begin(), times.end());
        return times.empty()
                   ? 0.0
                   : times[std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()))];
    };
    std::ostringstream out;
    out << game->frameTimes.size() << " " << at(game->frameTimes, 0.5) << " " << at(game->frameTimes, 0.95)
        << " " << at(game->stepTimes, 0.5) << " " << at(game->buildTimes, 0.5) << " "
        << at(game->drawTimes, 0.5) << " " << at(game->submitTimes, 0.5);
    reply = out.str();
    return reply.c_str();
}
}

int main() {
    try {
        zoo::SessionOptions options;
        options.dataFolder = DataFolder;
        TellDataFolder(DataFolder);
        options.contentFolder = "/content";
        // Reminders wait in notifications.json, as on a desktop without a notifier.
        options.desktopNotifier = std::string();
        options.logToStderr = true;
        // The page lets one tab at a time play on the folder.
        options.lockDataFolder = false;
        options.headless = OpenedForScriptedPlay() != 0;
        const CanvasSize size = MeasureCanvas();
        options.width = size.width;
        options.height = size.height;
        const bool scripted = options.headless;
        game = new WebGame(std::move(options));
        game->scripted = scripted;
        if (!game->scripted) {
            game->session.App().SetAddressOpener(engine::AddressOpener::Handing(
                [](const std::string& address) { return OpenInNewTab(address.c_str()) != 0; }));
        }
        engine::SetFileWrittenListener(FlushWhenWritten);
        game->analyticsEndpoint = StartAnalyticsUploads(game->session.App().GetPreferences());

        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_FALSE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        // The canvas keeps its picture, so that a frame redraws only what changed.
        attributes.preserveDrawingBuffer = EM_TRUE;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(Canvas, &attributes);
        if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
            ShowFailure("This browser cannot draw the game: WebGL is turned off or missing.");
            return 1;
        }
        game->backend = std::make_unique<render::GlBackend>(game->font, true);
        // The page's refreshes are paced to the display already (presenting never waits).
        game->frameLoop = std::make_unique<shell::Shell>(game->session, *game->backend, game->font, true, 0);
        game->frameLoop->SetStepsGame(!game->scripted);
        FollowTheWindow();
        game->sound.emplace(game->session);

        emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnMouse);
        emscripten_set_mousemove_callback(Canvas, nullptr, EM_TRUE, OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
        emscripten_set_touchstart_callback(Canvas, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchmove_callback(Canvas, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchend_callback(Canvas, nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchcancel_callback(Canvas, nullptr, EM_TRUE, OnTouch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
        emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);

        if (!game->scripted) {
            game->session.Start();
        }
        emscripten_set_main_loop(Frame, 0, EM_FALSE);
    } catch (const zoo::ContentError& e) {
        ShowFailure((std::string("The game's content is damaged: ") + e.what()).c_str());
        return 3;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return 1;
    }
    return 0;
}
