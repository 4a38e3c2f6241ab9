#pragma once

#include "engine/system/Application.h"
#include "engine/system/SoundBank.h"
#include "session/GameSession.h"

namespace shell {

// The content's sounds. Throws zoo::ContentError naming the file when they cannot be read.
engine::SoundBank LoadSounds(const zoo::GameSession& session);

// The front end's mixer playing the content's sounds for the session, from before the game starts
// until this is destroyed. A bad sounds file is bad content; a missing device is only silence, which
// the mixer keeps to itself.
template <class Mixer> class Sound {
public:
    explicit Sound(zoo::GameSession& session) : session(session), mixer(LoadSounds(session)) {
        session.App().SetAudio(&mixer);
    }
    ~Sound() { session.App().SetAudio(nullptr); }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    Mixer& Get() { return mixer; }

private:
    zoo::GameSession& session;
    Mixer mixer;
};

} // namespace shell
