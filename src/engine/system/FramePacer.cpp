#include "engine/system/FramePacer.h"

#include <algorithm>

namespace engine {

namespace {
FramePacer::Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double>(seconds));
}
} // namespace

FramePacer::FramePacer(bool vsyncRequested, double displaySeconds)
    : vsync(vsyncRequested), displaySeconds(displaySeconds > 0 ? displaySeconds : PacedFrameSeconds) {}

bool FramePacer::WantsPicture(std::optional<double> secondsToTimedChange, Clock::time_point now) const {
    const bool due = secondsToTimedChange && *secondsToTimedChange <= PacedFrameSeconds;
    return !Resting() || due || mustDraw || now - lastLooked >= Seconds(LookSeconds);
}

bool FramePacer::ShouldDraw(std::optional<float> shift, std::optional<double> secondsToTimedChange,
                            Clock::time_point now) {
    presentedThisFrame = false;
    lastLooked = now;
    const double sinceDrawn = std::chrono::duration<double>(now - lastDrawn).count();
    const bool due = secondsToTimedChange && *secondsToTimedChange <= PacedFrameSeconds;
    const bool changed = !shift || *shift >= UnseenShiftPixels;
    const bool fast = shift && *shift > DriftPixelsPerSecond * sinceDrawn;
    // Only what the scene has under way, or a fast move, is worth the full rate: input that starts
    // nothing leaves the ambient loops to move, which the rest shows well enough.
    const bool moving = changed && (due || fast);
    stillFrames = moving ? 0 : stillFrames + 1;
    if (Resting()) {
        // Presents around a rest are not back to back: they say nothing of vsync.
        lastPresented.reset();
    }
    const bool draw = changed || mustDraw || now - lastDrawn >= Seconds(RedrawSeconds);
    if (draw) {
        mustDraw = false;
        lastDrawn = now;
    }
    return draw;
}

void FramePacer::Presented(Clock::time_point now) {
    presentedThisFrame = true;
    if (vsync && samples < VsyncSamples) {
        if (lastPresented) {
            sampledSeconds += std::chrono::duration<double>(now - *lastPresented).count();
            if (++samples == VsyncSamples && sampledSeconds / samples < displaySeconds * 0.75) {
                vsync = false;
            }
        }
        lastPresented = now;
    }
}

FramePacer::Clock::time_point FramePacer::NextFrameAt(Clock::time_point frameBegan, Clock::time_point now,
                                                      std::optional<double> secondsToTimedChange) const {
    if (Resting()) {
        double wait = RestingFrameSeconds;
        if (secondsToTimedChange) {
            wait = std::clamp(*secondsToTimedChange, PacedFrameSeconds, RestingFrameSeconds);
        }
        return std::max(now, frameBegan + Seconds(wait));
    }
    if (vsync && presentedThisFrame) {
        // Presenting waited for the display already.
        return now;
    }
    return std::max(now, frameBegan + Seconds(PacedFrameSeconds));
}

void FramePacer::Wake() {
    stillFrames = 0;
}

void FramePacer::Invalidate() {
    stillFrames = 0;
    mustDraw = true;
}

} // namespace engine
