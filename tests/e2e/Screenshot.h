#pragma once

#include "engine/scene/Scene.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "scene/GameScene.h"
#include "session/GameSession.h"

#include <filesystem>
#include <string>

namespace zoo::test {

// Keeps what the session shows right now as NAME.png beside the window-size pictures in the build
// folder, so a moment of play can be looked at after the run.
inline void KeepScreenshot(GameSession& session, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(ZOO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    render::StbFont font = render::StbFont::InContent(session.Options().contentFolder);
    render::OffscreenRenderer(session.Options().width, session.Options().height, font)
        .WritePng(session.Scene().Scene(), folder / (name + ".png"));
}

} // namespace zoo::test
