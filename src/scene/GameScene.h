#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "state/AnimalKind.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Application;
class Button;
class Camera;
class GameObject;
class PopupCatalogue;
} // namespace engine

namespace platform {
class AdMediation;
class DeveloperConsole;
} // namespace platform

namespace zoo {

class EnclosureView;
struct SceneAssembly;

// What the scene needs from the program around it; everything here outlives the scene.
struct SceneServices {
    engine::Application* application = nullptr;
    platform::AdMediation* ads = nullptr;
    platform::DeveloperConsole* console = nullptr;
    // Notifications go through the desktop adapter in the data folder unless a test installs another.
    bool memoryNotifications = false;
    // Runs on the assembled scene before its components wake: where a test watches a template.
    std::function<void(engine::Scene&)> beforeWake;
    // The desktop adapter's notifier program; unset finds notify-send, empty logs every notification.
    std::optional<std::string> desktopNotifier;
};

// The game's scene, assembled from a content folder by the builders of SceneAssembly.h in a fixed
// order, inside one build scope so that every Awake runs before any Start: the world and cameras,
// the islands and enclosures, the box stage, the canvases, the popups, the overlays, then the
// managers and the game controller. The game, the tests and the benchmarks all build it this way.
// Throws ContentError naming the file and field of bad content.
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
    // program, share/zoo-isles/content beside the program's bin/, or (for a program in its build
    // folder) the source tree it was built from.
    static std::filesystem::path FindContentFolder(const std::filesystem::path& programPath);

    // A control that scripted play taps by name ("box", "claim", "next", "leave", "ad:close" ...);
    // nullptr for another name or a control that is gone.
    engine::Button* Control(std::string_view name) const;
    bool IsControlName(std::string_view name) const;
    // The enclosure view of a species, nullptr when the layout has none.
    EnclosureView* Enclosure(AnimalKind kind) const;
    const engine::Camera& MainCamera() const;
    const engine::PopupCatalogue& Catalogue() const;

private:
    std::unique_ptr<engine::Scene> scene;
    // The content, the render textures and the named controls, which the components refer to.
    std::unique_ptr<SceneAssembly> built;
    int width;
    int height;
};

} // namespace zoo
