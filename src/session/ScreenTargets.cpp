/*
 * Resolves a target's name to a point by trying one form after another; the first that fits
 * decides, and a text that fits none is reported as unknown. Interface controls share one
 * on-screen check, while an enclosure is projected through the camera and checked here. Failures
 * come back as a reason in the result, and nothing in the scene is tapped.
 */
#include "session/ScreenTargets.h"

#include "engine/input/PointerRouter.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupCatalogue.h"
#include "scene/GameScene.h"
#include "session/ScriptNumbers.h"
#include "views/AnimalHUD.h"
#include "views/AnimalView.h"
#include "views/EnclosureView.h"

#include <vector>

namespace zoo {

using engine::GameObject;
using engine::Vector3;

ScreenTarget LocateTarget(const GameScene& scene, const std::string& target) {
    // Takes a null object as a control that does not exist, so callers can pass on a failed lookup
    // as it is.
    auto onScreen = [&](const GameObject* object, const std::string& what) -> ScreenTarget {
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
            // After the last colon the length is far larger than what remains, and substr cuts it
            // to the end. "feed:KIND:2" gives three parts; a text without a colon gives one, so
            // the first part always exists.
            out.push_back(target.substr(start, colon - start));
            if (colon == std::string::npos) {
                return out;
            }
            start = colon + 1;
        }
    }();

    // Control names come first, so one that looks like another form still means the control.
    if (scene.IsControlName(target)) {
        const engine::Button* control = scene.Control(target);
        return onScreen(control ? &control->GetGameObject() : nullptr, "\"" + target + "\"");
    }
    // A screen of 1280×720 gives the point 640, 432, measured from the bottom left.
    if (target == "world") {
        // Above the box and its counters and below the top bar, in portrait and landscape alike.
        return {engine::Vector2{static_cast<float>(scene.Width()) * 0.5F,
                                static_cast<float>(scene.Height()) * 0.6F},
                ""};
    }
    if (parts[0] == "enclosure" && parts.size() == 2) {
        const auto kind = ParseAnimalKind(parts[1]);
        const EnclosureView* enclosure = kind ? scene.Enclosure(*kind) : nullptr;
        if (!enclosure) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        // Aims 0.6 units above the enclosure's position.
        const Vector3 world = enclosure->GetTransform().Position() + Vector3{0, 0.6f, 0};
        const Vector3 screen = scene.MainCamera().WorldToScreenPoint(world);
        // A point at or behind the camera can still project to coordinates within the screen, so
        // depth is checked too. Points exactly on an edge count as on screen.
        if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(scene.Width()) ||
            screen.y > static_cast<float>(scene.Height())) {
            return {std::nullopt, "the " + parts[1] + " enclosure is not on screen"};
        }
        return {engine::Vector2{screen.x, screen.y}, ""};
    }
    if ((parts[0] == "feed" || parts[0] == "heal") && parts.size() == 3) {
        const auto kind = ParseAnimalKind(parts[1]);
        const EnclosureView* enclosure = kind ? scene.Enclosure(*kind) : nullptr;
        if (!enclosure) {
            return {std::nullopt, "no enclosure of \"" + parts[1] + "\""};
        }
        const auto slot = ParseWholeNumber(parts[2]);
        // Slots count from 0: with three animal parents, 0 to 2 pass. The check must come before
        // the view is fetched by that index.
        if (!slot || *slot >= enclosure->animalParents.size()) {
            return {std::nullopt, "no slot \"" + parts[2] + "\" in the " + parts[1] + " enclosure"};
        }
        const AnimalHUD* bar = enclosure->GetAnimalView(static_cast<int>(*slot)).AnimalHUD();
        if (!bar) {
            return {std::nullopt, "the animal in slot " + parts[2] + " has no health bar"};
        }
        // Only "feed" and "heal" reach this line, so anything but "feed" means the heal button.
        const auto& control = parts[0] == "feed" ? bar->feedButton : bar->healButton;
        return onScreen(control ? &control->GetGameObject() : nullptr, "the " + parts[0] + " button");
    }
    const engine::PopupCatalogue& catalogue = scene.Catalogue();
    if (target == "close") {
        engine::Popup* top = catalogue.Topmost();
        if (!top) {
            return {std::nullopt, "no popup is open"};
        }
        // A popup without a "close" button is closed by its "ok" button; with neither, the target
        // does not exist.
        engine::Button* close = top->FindButton("close");
        if (!close) {
            close = top->FindButton("ok");
        }
        return onScreen(close ? &close->GetGameObject() : nullptr,
                        "the close control of \"" + top->Name() + "\"");
    }
    if (parts[0] == "popup" && (parts.size() == 3 || parts.size() == 4)) {
        if (!catalogue.Contains(parts[1])) {
            return {std::nullopt, "no popup named \"" + parts[1] + "\""};
        }
        // Without a fourth part the index is 0, the first match. The error below reads the fourth
        // part, which is there whenever parsing can fail.
        const auto index = parts.size() == 4 ? ParseWholeNumber(parts[3]) : std::optional<std::uint64_t>(0);
        if (!index) {
            return {std::nullopt, "\"" + parts[3] + "\" is not a button number"};
        }
        // A name in the catalogue does not mean an open popup: it may have no live instance, or a
        // hidden one.
        engine::Popup* popup = catalogue.FindLive(parts[1]);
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
