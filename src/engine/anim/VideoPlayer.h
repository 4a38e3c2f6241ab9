#pragma once

#include "engine/anim/VideoClip.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/RenderTexture.h"

#include <memory>

namespace engine {

// Plays a VideoClip into a RenderTexture, rendering a new picture only when the clip's frame changes.
// Without a target of its own choosing it draws into a texture it owns, sized like the clip.
class VideoPlayer : public Component {
public:
    const VideoClip* Clip() const { return clip.get(); }
    // Stops playback; the new clip starts from its beginning on the next Play (or at once, when the
    // player is set to play on enable and is active).
    void SetClip(std::shared_ptr<const VideoClip> value);

    // The texture drawn into: the one set, else the player's own (nullptr before a clip is set).
    RenderTexture* TargetTexture() const;
    // Not owned; must outlive the player or be unset first. nullptr returns to the player's own.
    void SetTargetTexture(RenderTexture* texture);

    bool IsLooping() const { return looping; }
    void SetLooping(bool value) { looping = value; }
    bool PlaysOnEnable() const { return playOnEnable; }
    void SetPlayOnEnable(bool value) { playOnEnable = value; }

    // Draws the current frame at once. Throws std::logic_error naming the object when there is no clip.
    void Play();
    // Pauses where it is.
    void Pause();
    // Ends playback and rewinds to the start.
    void Stop();
    bool IsPlaying() const { return playing; }
    // Seconds into the clip.
    double PlaybackSeconds() const { return time; }
    // The frame last drawn; -1 before any.
    int Frame() const { return drawnFrame; }

    // Raised each time playback reaches the end of the clip (every loop when looping; a clip that does
    // not loop stops on its last frame first).
    Event<> OnLoopPointReached;

    // Moves playback on; Update calls it with the frame time.
    void Advance(double seconds);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // While it plays, its picture changes.
    std::optional<double> SecondsToNextChange() const override;

private:
    void Draw();

    std::shared_ptr<const VideoClip> clip;
    std::unique_ptr<RenderTexture> ownTexture;
    RenderTexture* targetTexture = nullptr;
    // Where drawnFrame went, so a change of target redraws even the same frame.
    RenderTexture* lastTarget = nullptr;
    bool looping = true;
    bool playOnEnable = true;
    bool playing = false;
    bool started = false;
    double time = 0;
    int drawnFrame = -1;
};

} // namespace engine
