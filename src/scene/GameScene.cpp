#include "scene/GameScene.h"

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/PointerRouter.h"
#include "engine/Popup.h"
#include "engine/PopupCatalogue.h"
#include "scene/SceneAssembly.h"
#include "scene/ScriptNumbers.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/EnclosureView.h"

#include <cstdlib>
#include <stdexcept>

#ifndef ZOO_SOURCE_CONTENT_DIR
#define ZOO_SOURCE_CONTENT_DIR ""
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
    if (services.beforeWake) {
        services.beforeWake(*scene);
    }
    Resize(width, height);
}

engine::Button* GameScene::Control(std::string_view name) const {
    const auto it = built->buttons.find(name);
    return it == built->buttons.end() ? nullptr : it->second.Get();
}

GameScene::~GameScene() {
    scene.reset(); // the components refer to the textures and content kept in `built`
}

void GameScene::Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    engine::Canvas::ResizeAll(*scene, width, height);
    for (engine::Camera* camera : engine::Camera::AllCameras(*scene)) {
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
    std::error_code ec;
    const std::filesystem::path beside = programPath.parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) {
        return beside;
    }
    const std::filesystem::path shared = programPath.parent_path() / ".." / "share" / "zoo-isles" / "content";
    if (std::filesystem::is_directory(shared, ec)) {
        return shared;
    }
    return ZOO_SOURCE_CONTENT_DIR;
}

GameScene::TargetPoint GameScene::Locate(const std::string& target) const {
    const SceneAssembly& b = *built;
    auto onScreen = [&](const GameObject* object, const std::string& what) -> TargetPoint {
        if (!object) {
            return {std::nullopt, what + " does not exist"};
        }
        if (!engine::PointerRouter::IsOnScreen(*object)) {
            return {std::nullopt, what + " is not on screen"};
        }
        return {engine::PointerRouter::ScreenPoint(*object), ""};
    };
    auto parts = [&] {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (true) {
            const std::size_t colon = target.find(':', start);
            out.push_back(target.substr(start, colon - start));
            if (colon == std::string::npos) {
                return out;
            }
            start = colon + 1;
        }
    }();

    if (const auto it = b.buttons.find(target); it != b.buttons.end()) {
        return onScreen(it->second ? &it->second->GetGameObject() : nullptr, "\"" + target + "\"");
    }
    if (parts[0] == "enclosure" && parts.size() == 2) {
        const auto kind = ParseAnimalKind(parts[1]);
        const auto it = kind ? b.enclosures.find(*kind) : b.enclosures.end();
        if (it == b.enclosures.end()) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        const Vector3 world = it->second->GetTransform().Position() + Vector3{0, 0.6f, 0};
        const Vector3 screen = b.mainCamera->WorldToScreenPoint(world);
        if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(width) ||
            screen.y > static_cast<float>(height)) {
            return {std::nullopt, "the " + parts[1] + " enclosure is not on screen"};
        }
        return {engine::Vector2{screen.x, screen.y}, ""};
    }
    if ((parts[0] == "feed" || parts[0] == "heal") && parts.size() == 3) {
        const auto kind = ParseAnimalKind(parts[1]);
        const auto it = kind ? b.enclosures.find(*kind) : b.enclosures.end();
        if (it == b.enclosures.end()) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        const auto slot = ParseWholeNumber(parts[2]);
        if (!slot || *slot >= it->second->animalParents.size()) {
            return {std::nullopt, "no slot \"" + parts[2] + "\" in the " + parts[1] + " enclosure"};
        }
        const AnimalHUD* bar = it->second->GetAnimalView(static_cast<int>(*slot)).AnimalHUD();
        if (!bar) {
            return {std::nullopt, "the animal in slot " + parts[2] + " has no health bar"};
        }
        const auto& control = parts[0] == "feed" ? bar->feedButton : bar->healButton;
        return onScreen(control ? &control->GetGameObject() : nullptr, "the " + parts[0] + " button");
    }
    if (!b.catalogue) {
        return {std::nullopt, "there is no popup catalogue"};
    }
    if (target == "close") {
        engine::Popup* top = b.catalogue->Topmost();
        if (!top) {
            return {std::nullopt, "no popup is open"};
        }
        engine::Button* close = top->FindButton("close");
        if (!close) {
            close = top->FindButton("ok");
        }
        return onScreen(close ? &close->GetGameObject() : nullptr,
                        "the close control of \"" + top->Name() + "\"");
    }
    if (parts[0] == "popup" && (parts.size() == 3 || parts.size() == 4)) {
        if (!b.catalogue->Contains(parts[1])) {
            return {std::nullopt, "no popup named \"" + parts[1] + "\""};
        }
        const auto index = parts.size() == 4 ? ParseWholeNumber(parts[3]) : std::optional<std::uint64_t>(0);
        if (!index) {
            return {std::nullopt, "\"" + parts[3] + "\" is not a button number"};
        }
        engine::Popup* popup = b.catalogue->FindLive(parts[1]);
        if (!popup || popup->IsHidden()) {
            return {std::nullopt, "the popup \"" + parts[1] + "\" is not open"};
        }
        engine::Button* control = popup->FindButton(parts[2], static_cast<std::size_t>(*index));
        return onScreen(control ? &control->GetGameObject() : nullptr,
                        "the button \"" + parts[2] + "\" of \"" + parts[1] + "\"");
    }
    return {std::nullopt, "unknown target \"" + target + "\""};
}

} // namespace zoo
