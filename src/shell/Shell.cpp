/*
 * Feeds pointer, key and window events into a game session and decides, frame by frame, whether a
 * new picture is worth drawing. Events wake the pacer and may bring the next frame forward;
 * RunFrame then steps the game, builds a plan, and draws and presents it if the pacer or a lost
 * picture calls for it. Two plans take turns, one being built and one on screen, while the changed
 * areas add up until a draw uses them.
 */
#include "shell/Shell.h"

#include "engine/input/Input.h"
#include "platform/DeveloperConsole.h"
#include "render/Backend.h"
#include "session/BackOut.h"
#include "session/GameSession.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace shell {

namespace {

std::optional<engine::Key> SceneKeyOf(Key key) {
    switch (key) {
    case Key::M:
        return engine::Key::M;
    case Key::Backquote:
        return engine::Key::Backquote;
    case Key::Enter:
        return engine::Key::Enter;
    case Key::Backspace:
        return engine::Key::Backspace;
    case Key::Up:
        return engine::Key::Up;
    case Key::Down:
        return engine::Key::Down;
    // KeyDown handles Escape before it asks for a scene key, so it has no counterpart here.
    case Key::Escape:
        break;
    }
    return std::nullopt;
}

} // namespace

Shell::Shell(zoo::GameSession& session, render::Backend& backend, const render::TextMeasurer& measurer,
             bool vsync, double displaySeconds)
    : session(session), backend(backend), frames(measurer), pacer(vsync, displaySeconds) {}

void Shell::Resize(int newWidth, int newHeight, engine::Vector2 newPixelsPerPoint) {
    // Stored before the early return, since the ratio can change while the pixel size stays the
    // same.
    pixelsPerPoint = newPixelsPerPoint;
    if (newWidth == width && newHeight == height) {
        return;
    }
    width = newWidth;
    height = newHeight;
    session.Resize(width, height);
    Invalidate();
}

void Shell::Press(engine::Vector2 point) {
    Wake();
    session.Press(ToScreen(point));
    fingerDown = true;
}

void Shell::Move(engine::Vector2 point) {
    // A mouse moving without a press is no input: it does not end a rest.
    if (fingerDown) {
        Wake();
        session.Move(ToScreen(point));
    }
}

void Shell::Release(engine::Vector2 point) {
    if (fingerDown) {
        Wake();
        session.Release(ToScreen(point));
        fingerDown = false;
    }
}

engine::Vector2 Shell::ToScreen(engine::Vector2 point) const {
    // Scales to pixels, then flips y: with a height of 600 and a ratio of 2, the point (10, 20)
    // becomes (20, 560).
    return {point.x * pixelsPerPoint.x, static_cast<float>(height) - point.y * pixelsPerPoint.y};
}

engine::Vector2 Shell::ToPoint(engine::Vector2 screen) const {
    return {screen.x / pixelsPerPoint.x, (static_cast<float>(height) - screen.y) / pixelsPerPoint.y};
}

bool Shell::KeyDown(Key key) {
    Wake();
    if (key == Key::Escape) {
        zoo::BackOut(session);
        return true;
    }
    // While the console is open an M is a letter of its command, which arrives as text.
    if (key == Key::M && session.Console().IsOpen()) {
        return false;
    }
    const auto sceneKey = SceneKeyOf(key);
    engine::Input* input = engine::Input::Of(session.Scene().Scene());
    if (sceneKey && input) {
        input->PressKey(*sceneKey);
    }
    // A mapped key counts as the game's even if the scene has no Input to receive it.
    return sceneKey.has_value();
}

void Shell::EnterText(const std::string& utf8) {
    Wake();
    if (!session.Console().IsOpen()) {
        return;
    }
    if (engine::Input* input = engine::Input::Of(session.Scene().Scene())) {
        input->EnterText(utf8);
    }
}

void Shell::Pause(bool paused) {
    session.Pause(paused);
    Invalidate();
}

void Shell::Focus(bool focused) {
    session.Focus(focused);
    Invalidate();
}

void Shell::Wake() {
    pacer.Wake();
    const auto pacedFrame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(engine::FramePacer::PacedFrameSeconds));
    // Allows the next frame one paced frame after the last one began. The minimum means that
    // waking can bring a frame forward but never delay it.
    nextFrame = std::min(nextFrame, frameBegan + pacedFrame);
}

void Shell::Invalidate() {
    Wake();
    pacer.Invalidate();
    // The earlier picture can no longer be relied on, so the next draw must cover the whole area.
    unshown.AddEverything();
}

bool Shell::DueAtRefresh(Clock::time_point now) const {
    return !drawn || now + std::chrono::milliseconds(4) >= nextFrame;
}

Shell::FrameTimes Shell::RunFrame(bool drawAnyway) {
    FrameTimes times;
    frameBegan = Clock::now();
    if (stepsGame) {
        session.Runner().RunRealTimeFrame();
    }
    times.stepped = Clock::now();
    const auto timedChange = session.Scene().Scene().SecondsToNextTimedChange();
    const bool mustDraw = drawAnyway || !drawn;
    if (mustDraw || pacer.WantsPicture(timedChange, frameBegan)) {
        frames.Build(session.Scene().Scene(), width, height, plan);
        // Added on every build, drawn or not, so that a later draw also covers the changes of the
        // builds skipped before it.
        unshown.Add(frames.ScreenChanges());
        // ShouldDraw comes first in the condition so that the pacer is asked about each built
        // picture, even when the draw is forced.
        times.drew = pacer.ShouldDraw(render::PictureShift(shown, plan), timedChange, frameBegan) || mustDraw;
    }
    times.built = Clock::now();
    if (times.drew) {
        backend.DrawChanged(plan, unshown, width, height);
        unshown.Reset();
        backend.Present();
        pacer.Presented(Clock::now());
        // Swapped only after a present, so `shown` matches the screen for the next comparison and
        // for RedrawShown; the old plan is reused for building.
        std::swap(plan, shown);
        drawn = true;
    }
    nextFrame = pacer.NextFrameAt(frameBegan, Clock::now(), timedChange);
    return times;
}

void Shell::RedrawShown() {
    backend.Draw(shown, width, height);
}

} // namespace shell
