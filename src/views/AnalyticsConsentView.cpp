#include "views/AnalyticsConsentView.h"

#include "engine/system/Application.h"
#include "platform/AnalyticsService.h"

namespace zoo {

namespace {
constexpr engine::Color SharingColor{0.114f, 0.820f, 0.631f, 1};
constexpr engine::Color KeptColor{0.698f, 0.745f, 0.765f, 1};
} // namespace

void AnalyticsConsentView::Awake() {
    Show(platform::AnalyticsService::HasConsent());
    if (button) {
        click = button->OnClick.AddScoped([this] { Toggle(); });
    }
}

void AnalyticsConsentView::Toggle() {
    const bool consent = !platform::AnalyticsService::HasConsent();
    engine::Application::Current().GetPreferences().SetString(platform::AnalyticsService::ConsentPreference,
                                                              consent ? "true" : "false");
    platform::AnalyticsService::SetConsent(consent);
    Show(consent);
}

void AnalyticsConsentView::Show(bool consent) {
    if (icon) {
        // Arrows up and down while the statistics are shared, a barred circle while they stay here:
        // not the sound switch's cross, which sits beside it.
        icon->SetText(consent ? "\u21c5" : "\u2298");
    }
    if (background) {
        background->SetColor(consent ? SharingColor : KeptColor);
    }
}

} // namespace zoo
