#include "scene/GameScene.h"

#include "engine/input/PointerRouter.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "scene/SceneAssembly.h"
#include "scene/UiLayout.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/EnclosureView.h"

#include <cstdlib>
#include <stdexcept>

#ifndef ZOO_SOURCE_CONTENT_DIR
#define ZOO_SOURCE_CONTENT_DIR ""
#endif
#ifndef ZOO_BUILD_DIR
#define ZOO_BUILD_DIR ""
#endif

namespace zoo {

using engine::GameObject;
using engine::Vector3;

GameScene::GameScene(const std::filesystem::path& contentFolder, const SceneServices& services, int width,
                     int height)
    : scene(std::make_unique<engine::Scene>()), width(width), height(height) {
    // Content first: a bad file fails before anything is built.
    built = std::make_unique<SceneAssembly>(*scene, SceneContent::Load(contentFolder), services);
    SceneAssembly& assembly = *built;
    // What the off-screen cameras film, for the layouts that show it.
    assembly.Texture("BoxStage", 384, 384);
    assembly.Texture("AnimalRender", 256, 256);

    engine::Scene::BuildScope build(*scene);
    BuildWorld(assembly);
    BuildIslands(assembly);
    BuildBoxStage(assembly);
    BuildCanvases(assembly);
    BuildPopups(assembly);
    BuildOverlays(assembly);
    BuildManagers(assembly);
    assembly.content.CheckPortraitPaths();
    for (engine::GameObject* root : scene->RootObjects()) {
        UiLayout::RequireAnimatedChildren(*root);
    }
    if (services.beforeWake) {
        services.beforeWake(*scene);
    }
    Resize(width, height);
}

// Stays true for a control that has since been destroyed, which lets a caller tell a gone control
// from a misspelt name when Control returns nullptr.
bool GameScene::IsControlName(std::string_view name) const {
    return built->buttons.contains(name);
}

EnclosureView* GameScene::Enclosure(AnimalKind kind) const {
    const auto it = built->enclosures.find(kind);
    return it == built->enclosures.end() ? nullptr : it->second;
}

const engine::Camera& GameScene::MainCamera() const {
    return *built->mainCamera;
}

const engine::PopupCatalogue& GameScene::Catalogue() const {
    return *built->catalogue;
}

engine::Button* GameScene::Control(std::string_view name) const {
    const auto it = built->buttons.find(name);
    return it == built->buttons.end() ? nullptr : it->second.Get();
}

// Members are destroyed in reverse order of declaration, which would free `built` before the
// scene; the explicit reset turns that round.
GameScene::~GameScene() {
    scene.reset(); // the components refer to the textures and content kept in `built`
}

void GameScene::Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    engine::Canvas::ResizeAll(*scene, width, height);
    for (engine::Camera* camera : engine::Camera::AllCameras(*scene)) {
        // A camera filming into a texture keeps the texture's size; only those drawing to the
        // window follow it.
        if (!camera->TargetTexture()) {
            camera->SetPixelSize(width, height);
        }
    }
    if (built->mainCamera) {
        built->mainCamera->SetPixelSize(width, height);
    }
}

std::filesystem::path GameScene::FindContentFolder(const std::filesystem::path& programPath) {
    if (const char* fromEnvironment = std::getenv("ZOO_CONTENT_DIR"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    // The program's own file, wherever it was started from (argv[0] is a bare name when found on
    // PATH); argv[0] where the system cannot say.
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) {
        program = std::filesystem::absolute(programPath, ec);
    }
    const std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "content", folder.parent_path() / "share" / "zoo-isles" / "content"}) {
        if (std::filesystem::is_directory(candidate, ec)) {
            return candidate;
        }
    }
    // A program still in its build folder plays the content of the source tree it was built from;
    // an installed one never does.
    const std::string buildFolder = ZOO_BUILD_DIR;
    if (!buildFolder.empty() && program.string().starts_with(buildFolder + "/")) {
        return ZOO_SOURCE_CONTENT_DIR;
    }
    return folder.parent_path() / "share" / "zoo-isles" / "content";
}

} // namespace zoo
