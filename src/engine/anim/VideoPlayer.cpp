/*
 * Keeps a playback clock and turns it into pictures in a render texture. Update feeds frame time
 * to Advance, which moves the clock, wraps or stops it at the clip's end and calls Draw; Draw
 * works out the frame and renders only if the frame or the target differs from the last one drawn.
 * Play needs a clip, so the automatic starts in SetClip, Start and OnEnable check for one first.
 */
#include "engine/anim/VideoPlayer.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"

#include <cmath>
#include <stdexcept>

namespace engine {

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> value) {
    playing = false;
    time = 0;
    // Forgetting the drawn frame makes the next Draw render even if the new clip also begins at
    // frame 0.
    drawnFrame = -1;
    clip = std::move(value);
    ownTexture.reset();
    if (clip) {
        ownTexture = std::make_unique<RenderTexture>(clip->Name(), clip->Width(), clip->Height());
        if (playOnEnable && started && IsActiveAndEnabled()) {
            Play();
        }
    }
}

RenderTexture* VideoPlayer::TargetTexture() const {
    return targetTexture ? targetTexture : ownTexture.get();
}

void VideoPlayer::SetTargetTexture(RenderTexture* texture) {
    targetTexture = texture;
    if (drawnFrame >= 0) {
        Draw();
    }
}

void VideoPlayer::Play() {
    if (!clip) {
        throw std::logic_error("video player \"" + GetGameObject().Name() + "\" has no clip to play");
    }
    playing = true;
    Draw();
}

void VideoPlayer::Pause() {
    playing = false;
}

void VideoPlayer::Stop() {
    playing = false;
    time = 0;
}

void VideoPlayer::Advance(double seconds) {
    if (!playing || !clip || !(seconds > 0)) {
        return;
    }
    time += seconds;
    const double length = clip->Length();
    if (time >= length) {
        if (looping) {
            // Keeps the overshoot: in a 2 s clip, 1.9 plus 0.3 goes on from 0.2.
            time = std::fmod(time, length);
        } else {
            time = length;
            playing = false;
        }
        // Drawn first, so listeners see the last picture of the play.
        Draw();
        // Raised last, so a listener that calls Stop or SetClip has its change kept.
        OnLoopPointReached.Raise();
        return;
    }
    Draw();
}

void VideoPlayer::Draw() {
    RenderTexture* target = TargetTexture();
    if (!clip || !target) {
        return;
    }
    // The upper bound matters at the very end: 2 s at 10 frames a second has frames 0 to 19, but
    // time 2 computes 20.
    const int frame =
        std::min(clip->FrameCount() - 1, static_cast<int>(std::floor(time * clip->FramesPerSecond())));
    if (frame == drawnFrame && drawnFrame >= 0 && target == lastTarget) {
        return;
    }
    clip->RenderFrame(frame, *target);
    drawnFrame = frame;
    lastTarget = target;
}

void VideoPlayer::Start() {
    started = true;
    if (playOnEnable && clip && !playing) {
        Play();
    }
}

void VideoPlayer::OnEnable() {
    // The first enable comes before the creator has set the clip; Start plays that one.
    if (started && playOnEnable && clip) {
        Play();
    }
}

// Pausing keeps the time, so OnEnable resumes from the same place.
void VideoPlayer::OnDisable() {
    Pause();
}

std::optional<double> VideoPlayer::SecondsToNextChange() const {
    return playing ? std::optional<double>(0) : std::nullopt;
}

void VideoPlayer::Update() {
    Advance(engine::Time::DeltaTime());
}

} // namespace engine
