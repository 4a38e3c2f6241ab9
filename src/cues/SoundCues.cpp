/*
 * Forwards cue and music requests to the audio service of the current application.
 */
#include "cues/SoundCues.h"

#include "engine/system/Application.h"

namespace zoo {

void SoundCues::Play(std::string_view cue) {
    engine::Application::Current().GetAudio().Play(cue);
}

void SoundCues::SetMusic(bool playing) {
    engine::Application::Current().GetAudio().SetMusic(playing);
}

} // namespace zoo
