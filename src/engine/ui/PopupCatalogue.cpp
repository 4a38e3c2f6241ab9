/*
 * Keeps popup templates by name and turns them into instances on demand. Get first looks for a
 * live instance among the children of the catalogue's object and instantiates the template only
 * when there is none. No separate list of instances is held: the child order is both the record of
 * what is live and the stack, so Popup::Show reorders the stack just by moving its transform. A
 * name must be registered before Get can make its popup.
 */
#include "engine/ui/PopupCatalogue.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// NaN fails the first comparison and infinity the second test, so neither gets into the
// animation's divisions.
bool ValidSeconds(float seconds) {
    return seconds >= 0 && std::isfinite(seconds);
}
} // namespace

PopupCatalogue& PopupCatalogue::Current() {
    Scene* scene = Scene::Active();
    PopupCatalogue* catalogue = scene ? scene->FindObjectOfType<PopupCatalogue>(true) : nullptr;
    if (!catalogue) {
        throw std::logic_error("the active scene has no PopupCatalogue");
    }
    return *catalogue;
}

void PopupCatalogue::Register(std::string name, Template popupTemplate, PopupSettings settings) {
    if (name.empty()) {
        throw std::invalid_argument("popup catalogue: a popup needs a name");
    }
    if (!popupTemplate.IsValid()) {
        throw std::invalid_argument("popup catalogue: popup \"" + name +
                                    "\" has a template without a builder");
    }
    if (!ValidSeconds(settings.ShowSeconds) || !ValidSeconds(settings.HideSeconds)) {
        throw std::invalid_argument("popup catalogue: popup \"" + name +
                                    "\" has a show or hide time that is not 0 or more");
    }
    const std::string key = name;
    // emplace leaves an existing entry untouched and reports false, so a duplicate throws without
    // replacing the first registration.
    if (!entries.emplace(key, Entry{std::move(popupTemplate), settings}).second) {
        throw std::invalid_argument("popup catalogue: popup \"" + name + "\" is registered already");
    }
}

bool PopupCatalogue::Contains(std::string_view name) const {
    return entries.find(name) != entries.end();
}

Popup* PopupCatalogue::Get(std::string_view name) {
    if (Popup* live = FindLive(name)) {
        return live;
    }
    auto it = entries.find(name);
    if (it == entries.end()) {
        return nullptr;
    }
    // Checked before instantiating, so a misplaced catalogue throws without leaving a half-made
    // popup behind.
    if (!Canvas::Of(GetGameObject())) {
        throw std::logic_error("popup catalogue \"" + GetGameObject().Name() + "\" is not below a canvas");
    }
    GameObject& root = GetScene().Instantiate(it->second.popupTemplate, &GetTransform());
    root.SetName(it->first);
    Popup* popup = root.GetComponent<Popup>();
    if (!popup) {
        popup = &root.AddComponent<Popup>();
    }
    // The name marks the instance as this catalogue's own; without it LivePopups would skip it and
    // the next Get would make a second one.
    popup->name = it->first;
    popup->settings = it->second.settings;
    popup->state = PopupState::Hidden;
    popup->progress = 0;
    popup->Apply();
    root.SetActive(false);
    return popup;
}

Popup* PopupCatalogue::FindLive(std::string_view name) const {
    for (Popup* popup : LivePopups()) {
        if (popup->Name() == name) {
            return popup;
        }
    }
    return nullptr;
}

std::vector<Popup*> PopupCatalogue::LivePopups() const {
    std::vector<Popup*> popups;
    for (Transform* child : GetTransform().Children()) {
        GameObject& object = child->GetGameObject();
        // An object due for destruction may still be a child until the frame ends. Skipping it
        // lets Get make a replacement in the same frame.
        if (object.IsDestroyRequested()) {
            continue;
        }
        // Only popups this catalogue made carry a name.
        if (Popup* popup = object.GetComponent<Popup>(); popup && !popup->Name().empty()) {
            popups.push_back(popup);
        }
    }
    return popups;
}

Popup* PopupCatalogue::Topmost() const {
    const std::vector<Popup*> popups = LivePopups();
    // Searched from the top down. With A visible, B visible and C hiding above them, the answer is
    // B.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if ((*it)->BlocksTouches()) {
            return *it;
        }
    }
    return nullptr;
}

} // namespace engine
