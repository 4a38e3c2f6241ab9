#pragma once

#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Vector2.h"
#include "state/AnimalKind.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Application;
class Button;
class Camera;
class GameObject;
} // namespace engine

namespace platform {
class AdMediation;
class DeveloperConsole;
} // namespace platform

namespace zoo {

class EnclosureView;

// What the scene needs from the program around it; everything here outlives the scene.
struct SceneServices {
    engine::Application* application = nullptr;
    platform::AdMediation* ads = nullptr;
    platform::DeveloperConsole* console = nullptr;
    // Notifications go through the desktop adapter in the data folder unless a test installs another.
    bool memoryNotifications = false;
    // The desktop adapter's notifier program; unset finds notify-send, empty logs every notification.
    std::optional<std::string> desktopNotifier;
};

// The game's scene, assembled from content/ in a fixed order so that every Awake runs before any
// Start: systems, cameras, the world (sea, islands, enclosures, animals), the box, the canvases, the
// popup catalogue, then the game's components. Throws ContentError naming the file and field of bad
// content.
class GameScene {
public:
    GameScene(const std::filesystem::path& contentFolder, const SceneServices& services, int width,
              int height);
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    engine::Scene& Scene() { return *scene; }
    const engine::Scene& Scene() const { return *scene; }

    // Gives the screen cameras and canvases the window's pixel size.
    void Resize(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }

    // The folder holding content/ of this checkout or installation: $ZOO_CONTENT_DIR, next to the
    // program, or the source tree the program was built from.
    static std::filesystem::path FindContentFolder(const std::filesystem::path& programPath);

    // Where a scripted tap on a named target lands, in screen pixels (origin bottom-left); nullopt
    // with a reason when the target is unknown or not on screen.
    struct TargetPoint {
        std::optional<engine::Vector2> point;
        std::string problem;
    };
    TargetPoint Locate(const std::string& target) const;

private:
    struct Built;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<Built> built;
    int width;
    int height;
};

} // namespace zoo
