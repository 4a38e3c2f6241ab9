#include "views/MuteButtonView.h"

#include "engine/input/Input.h"

namespace zoo {

namespace {
constexpr engine::Color SoundOnColor{0.329f, 0.627f, 1.0f, 1};
constexpr engine::Color MutedColor{0.698f, 0.745f, 0.765f, 1};
} // namespace

void MuteButtonView::Awake() {
    const bool muted = KeptChoice();
    SetMuted(muted);
    Show(muted);
    if (button) {
        click = button->OnClick.AddScoped([this] { Toggle(); });
    }
}

void MuteButtonView::Start() {
    // The Input is added by the pointer router when it wakes, which may come after this view.
    if (engine::Input* input = engine::Input::Of(GetScene())) {
        key = input->KeyPressed.AddScoped([this](engine::Key pressed) {
            if (pressed == engine::Key::M) {
                Toggle();
            }
        });
    }
}

void MuteButtonView::Toggle() {
    const bool muted = !IsMuted();
    SetMuted(muted);
    KeepChoice(muted);
    Show(muted);
}

void MuteButtonView::Show(bool muted) {
    if (icon) {
        // A note while the game sounds, a cross while it is quiet.
        icon->SetText(muted ? "\u2715" : "\u266a");
    }
    if (background) {
        background->SetColor(muted ? MutedColor : SoundOnColor);
    }
}

} // namespace zoo
