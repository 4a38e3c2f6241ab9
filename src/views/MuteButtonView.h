#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

#include <functional>
#include <string_view>

namespace zoo {

// The sound switch in the top bar, also worked by the M key. The player's choice is kept in the
// preferences, so a muted game starts muted.
class MuteButtonView : public engine::Component {
public:
    // "true" or "false" in prefs.json.
    static constexpr std::string_view PreferenceKey = "muted";

    engine::Ref<engine::Button> button;
    engine::Ref<engine::TextLabel> icon;
    engine::Ref<engine::Image> background;
    // Joined by the scene to the application's sound and to the preferences that keep the choice;
    // unjoined, the switch only shows itself.
    std::function<bool()> IsMuted = [] { return false; };
    std::function<void(bool muted)> SetMuted = [](bool) {};
    std::function<bool()> KeptChoice = [] { return false; };
    std::function<void(bool muted)> KeepChoice = [](bool) {};

    void Toggle();

    void Awake() override;
    void Start() override;

private:
    void Show(bool muted);

    engine::ScopedConnection click;
    engine::ScopedConnection key;
};

} // namespace zoo
