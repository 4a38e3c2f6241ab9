/*
 * Asks for the pending reward every fixed step and writes it into the label, or hides the root
 * when there is none. Awake has to run first, because it checks the references FixedUpdate relies
 * on. It also keeps the authored text, which the first SetText replaces on the label.
 */
#include "services/RewardCountdownView.h"

#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/base/TimeSpan.h"
#include "services/OfferForwarder.h"

#include <cstdio>
#include <stdexcept>

namespace zoo {

std::string RewardCountdownView::Remaining(std::int64_t ticks) {
    // Adding one tick less than a second before dividing rounds up: 299 seconds and one tick
    // become 300, shown as 5:00, while exactly 299 seconds stay 4:59.
    const std::int64_t seconds =
        ticks <= 0 ? 0 : (ticks + engine::TimeSpan::TicksPerSecond - 1) / engine::TimeSpan::TicksPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

void RewardCountdownView::Awake() {
    if (!label) {
        throw std::logic_error("RewardCountdownView on \"" + GetGameObject().Name() + "\" has no label");
    }
    if (!root || root.Get() == &GetGameObject()) {
        throw std::logic_error("RewardCountdownView on \"" + GetGameObject().Name() +
                               "\" needs a root other than its own object to show and hide");
    }
    pattern = label->Text();
}

void RewardCountdownView::FixedUpdate() {
    const std::optional<PendingReward> reward = ReadPendingReward();
    if (root->ActiveSelf() != reward.has_value()) {
        root->SetActive(reward.has_value());
    }
    if (!reward) {
        return;
    }
    std::string text =
        engine::Format(pattern, Remaining((reward->due - engine::Clock::Now()).Ticks()), reward->boxes);
    if (tellsUnopenedPage && !OfferForwarder::LastLinkReached()) {
        text = "No program could open the page. " + text;
    }
    label->SetText(text);
}

} // namespace zoo
