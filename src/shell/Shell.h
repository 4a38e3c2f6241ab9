#pragma once

#include "engine/math/Vector2.h"
#include "engine/system/FramePacer.h"
#include "render/FrameRenderer.h"

#include <string>

namespace render {
class Backend;
class TextMeasurer;
} // namespace render
namespace zoo {
class GameSession;
}

namespace shell {

// The keys the game answers; each front end names its platform's keys with these.
enum class Key { Escape, M, Backquote, Enter, Backspace, Up, Down };

// What the window and the page share around one session: the paced frame loop, the finger, the
// keyboard's shortcuts, pause and focus. A front end owns its window or canvas and turns its
// platform's events into these calls.
class Shell {
public:
    using Clock = engine::FramePacer::Clock;

    // `vsync`: presenting waits for the display; `displaySeconds`: its refresh period, 0 when unknown.
    Shell(zoo::GameSession& session, render::Backend& backend, const render::TextMeasurer& measurer,
          bool vsync, double displaySeconds);

    // The picture's size in pixels, and the pixels in a pointer's point along each axis (a window on a
    // high-density display, a page's device pixel ratio).
    void Resize(int width, int height, engine::Vector2 pixelsPerPoint);
    int Width() const { return width; }
    int Height() const { return height; }
    engine::Vector2 PixelsPerPoint() const { return pixelsPerPoint; }

    // The finger, in points from the top-left corner as platforms give them. Moving and lifting count
    // only after a press.
    void Press(engine::Vector2 point);
    void Move(engine::Vector2 point);
    void Release(engine::Vector2 point);
    // A platform's point as the game's screen pixel, whose y grows upwards, and back.
    engine::Vector2 ToScreen(engine::Vector2 point) const;
    engine::Vector2 ToPoint(engine::Vector2 screen) const;

    // Escape backs out, M turns the sound off and on (unless the developer console takes the typing),
    // the console's keys go to the scene. Returns whether the key was the game's.
    bool KeyDown(Key key);
    // Typed text, for the developer console while it is open.
    void EnterText(const std::string& utf8);

    // Minimised or hidden is the game's pause; the picture is drawn afresh when it comes back.
    void Pause(bool paused);
    void Focus(bool focused);
    // Input the game does not see still brings back the full frame rate.
    void Wake();
    // The window's picture was lost: the next frame is drawn whatever it shows.
    void Invalidate();

    // When the next frame is due, unless input comes first.
    Clock::time_point NextFrameAt() const { return nextFrame; }
    // Whether a display refresh at `now` runs a frame: one due within a few milliseconds runs now,
    // as refreshes come a little early or late.
    bool DueAtRefresh(Clock::time_point now) const;

    struct FrameTimes {
        bool drew = false;
        Clock::time_point stepped;
        Clock::time_point built;
    };
    // Steps the game in real time (unless scripted play steps it), builds its picture and draws and
    // presents it when the pacer lets it through; `drawAnyway` draws every frame (for measuring).
    // The first frame is always drawn.
    FrameTimes RunFrame(bool drawAnyway = false);
    // Draws the picture shown again without presenting it: after a present the back buffer holds
    // nothing certain, so reading the screen back starts here.
    void RedrawShown();
    bool HasDrawn() const { return drawn; }
    // Scripted play steps the game on its own clock; the shell then only draws.
    void SetStepsGame(bool steps) { stepsGame = steps; }

private:
    zoo::GameSession& session;
    render::Backend& backend;
    render::FrameRenderer frames;
    render::FramePlan plan;
    render::FramePlan shown;
    // Where the picture built last may differ from the one shown, over the builds not drawn.
    render::ChangedAreas unshown;
    engine::FramePacer pacer;
    Clock::time_point frameBegan{};
    Clock::time_point nextFrame{};
    int width = 0;
    int height = 0;
    engine::Vector2 pixelsPerPoint{1, 1};
    bool fingerDown = false;
    bool drawn = false;
    bool stepsGame = true;
};

} // namespace shell
