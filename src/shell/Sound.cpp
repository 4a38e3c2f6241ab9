/*
 * Loads the sound bank from sounds.json in the session's content folder, turning an
 * invalid_argument into a ContentError with the same message.
 */
#include "shell/Sound.h"

#include "scene/ContentError.h"

#include <stdexcept>

namespace shell {

engine::SoundBank LoadSounds(const zoo::GameSession& session) {
    try {
        return engine::SoundBank::Load(session.Options().contentFolder / "sounds.json");
    } catch (const std::invalid_argument& e) {
        throw zoo::ContentError(e.what());
    }
}

} // namespace shell
