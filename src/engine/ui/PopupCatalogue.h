#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/ui/Popup.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The popups of the game by name: a template and settings for each. It sits on the popup canvas (or
// below a canvas); popup instances are made under its object, at most one live instance per name.
// "Live" means made and not destroyed nor due to be destroyed; a popup kept after hiding stays live.
//
// The popups of the catalogue form a stack in show order, the most recently shown on top (their
// sibling order under the catalogue's object).
class PopupCatalogue : public Component {
public:
    // The catalogue of the active scene, inactive objects included; throws std::logic_error when the
    // active scene has none.
    static PopupCatalogue& Current();

    // Throws std::invalid_argument for an empty name, a name registered already, a template without a
    // builder, or negative or non-finite durations.
    void Register(std::string name, Template popupTemplate, PopupSettings settings = {});
    bool Contains(std::string_view name) const;

    // The live popup of that name, made hidden when there is none (the template's components Awake at
    // once, then its object is switched off until shown); nullptr for a name that is not registered.
    // Throws std::logic_error when the catalogue is not below a canvas.
    Popup* Get(std::string_view name);
    // The live popup of that name, or nullptr; never makes one.
    Popup* FindLive(std::string_view name) const;
    // Live popups, bottom of the stack first, hidden ones included.
    std::vector<Popup*> LivePopups() const;
    // The highest popup that is showing or visible, or nullptr.
    Popup* Topmost() const;

private:
    struct Entry {
        Template popupTemplate;
        PopupSettings settings;
    };
    std::map<std::string, Entry, std::less<>> entries;
};

} // namespace engine
