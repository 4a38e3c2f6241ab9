#pragma once

#include <chrono>
#include <optional>

namespace engine {

// Decides when a windowed frame loop runs its next frame and whether it draws it.
//
// Moving pictures are paced to the display's vertical sync when presenting is seen to wait for it,
// otherwise to 60 frames a second by sleeping; the loop never spins. A picture within a pixel of the
// one shown is not drawn again. The loop rests, stepping the scene a few times a second, when the
// picture is still or when the scene is calm: nothing due in the scene
// (Scene::SecondsToNextTimedChange) and nothing moving fast, so that only its ambient loops (rocking
// animals, drifting clouds) move; those are drawn twice a second. A present at least once a second
// keeps the window's picture. Input runs the next frames at once; anything the scene has due, or a
// fast move, keeps the full rate.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double PacedFrameSeconds = 1.0 / 60.0;
    // Scene steps while resting: well under FrameRunner::MaxRealFrameSeconds, so no game time is lost.
    static constexpr double RestingFrameSeconds = 0.1;
    // A picture shifted less than this from the one shown is not drawn: edges are drawn to whole
    // pixels, so it would look the same.
    static constexpr float UnseenShiftPixels = 1.0f;
    // While resting with nothing due, the picture is built and compared this often: a calm scene's
    // ambient loops and its clocks are shown at this rate. Building it is most of a resting frame.
    static constexpr double LookSeconds = 0.5;
    // Faster shifts than this, in pixels a second since the last drawn frame, keep the full rate.
    static constexpr double DriftPixelsPerSecond = 20.0;
    // An unchanged picture is still presented this often (a compositor may have dropped it).
    static constexpr double RedrawSeconds = 1.0;
    // Unchanged frames in a row before the loop rests: a picture that holds for a single frame
    // inside a movement does not slow it down.
    static constexpr int StillFramesBeforeRest = 3;
    // Presents timed before vsync is judged; presenting faster than 3/4 of the display's period means
    // it does not wait for the display.
    static constexpr int VsyncSamples = 20;

    // `vsyncRequested`: the renderer was made to wait for vsync; `displaySeconds`: the display's
    // refresh period (0 when unknown: 60 Hz is assumed).
    FramePacer(bool vsyncRequested, double displaySeconds);

    // After a frame was stepped: whether to build its picture for ShouldDraw at all.
    bool WantsPicture(std::optional<double> secondsToTimedChange, Clock::time_point now) const;
    // After a frame was built: whether it is drawn and presented. `shift`: how far its picture is from
    // the one shown (render::PictureShift), nullopt when it differs in more than where things are;
    // `secondsToTimedChange`: what the scene reports (Scene::SecondsToNextTimedChange).
    bool ShouldDraw(std::optional<float> shift, std::optional<double> secondsToTimedChange,
                    Clock::time_point now);
    // Right after presenting the frame that ShouldDraw let through.
    void Presented(Clock::time_point now);
    // The moment to begin the next frame, unless input comes first. `frameBegan`: when the frame just
    // done began (before its events); `secondsToTimedChange`: what the scene reports
    // (Scene::SecondsToNextTimedChange).
    Clock::time_point NextFrameAt(Clock::time_point frameBegan, Clock::time_point now,
                                  std::optional<double> secondsToTimedChange) const;
    // Input came: the next frames run at the full rate, and go on at it while they move.
    void Wake();
    // The window's picture was lost or resized: the next frame is drawn whatever it shows.
    void Invalidate();

    bool Resting() const { return stillFrames >= StillFramesBeforeRest; }
    // True while vsync was requested and not yet seen to fail.
    bool TrustsVsync() const { return vsync; }

private:
    bool vsync;
    double displaySeconds;
    int stillFrames = 0;
    bool mustDraw = true;
    bool presentedThisFrame = false;
    Clock::time_point lastDrawn{};
    Clock::time_point lastLooked{};
    std::optional<Clock::time_point> lastPresented;
    int samples = 0;
    double sampledSeconds = 0;
};

} // namespace engine
