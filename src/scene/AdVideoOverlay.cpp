/*
 * Update advances the ads first and then sets the panel, video, countdown and close button from
 * the resulting state, while Start only connects the close button.
 */
#include "scene/AdVideoOverlay.h"

#include "engine/base/Format.h"
#include "engine/base/Time.h"
#include "platform/AdMediation.h"

#include <cmath>

namespace zoo {

void AdVideoOverlay::Start() {
    if (closeButton) {
        click = closeButton->OnClick.AddScoped([this] {
            if (Ads) {
                Ads->Close();
            }
        });
    }
}

void AdVideoOverlay::Update() {
    if (!Ads) {
        return;
    }
    Ads->Update(engine::Time::DeltaTime());
    const bool onScreen =
        Ads->VideoState() == platform::RewardedVideoState::Playing || Ads->IsCloseControlShown();
    // Acts only when visibility flips, so the video is not started afresh each frame.
    if (panel && panel->ActiveSelf() != onScreen) {
        panel->SetActive(onScreen);
        if (video) {
            onScreen ? video->Play() : video->Stop();
        }
    }
    if (!onScreen) {
        return;
    }
    if (countdown) {
        // Rounds up, so 2.1 seconds left reads as 3 and 0 appears only once no time is left.
        countdown->SetText(
            Ads->IsCloseControlShown()
                ? std::string("Reward earned!")
                : engine::Format("Reward in {0} s", static_cast<int>(std::ceil(Ads->SecondsLeft()))));
    }
    if (closeButton && closeButton->GetGameObject().ActiveSelf() != Ads->IsCloseControlShown()) {
        closeButton->GetGameObject().SetActive(Ads->IsCloseControlShown());
    }
}

} // namespace zoo
