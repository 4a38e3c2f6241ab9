#pragma once

#include <string_view>

namespace engine {

// The game's sound: short cues by name, one music loop, and a mute that silences both. This base is
// the silent service every run starts with (headless play, tests, a machine without a sound device);
// the front end installs a real mixer through Application::SetAudio.
class Audio {
public:
    virtual ~Audio() = default;

    // Starts the named cue over whatever is playing; an unknown name is ignored by the silent service
    // and logged once by a mixer.
    virtual void Play(std::string_view cue) { (void)cue; }
    virtual void SetMusic(bool playing) { music = playing; }
    bool IsMusicOn() const { return music; }
    // Muting stops what is playing and keeps everything quiet until unmuted; the music resumes then.
    virtual void SetMuted(bool value) { muted = value; }
    bool IsMuted() const { return muted; }

private:
    bool music = false;
    bool muted = false;
};

} // namespace engine
