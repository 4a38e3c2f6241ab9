/*
 * Turns save outcomes into a retry schedule that is polled through Due; no save starts here.
 */
#include "state/SaveRetry.h"

#include "engine/base/Time.h"
#include "state/SaveFile.h"

#include <algorithm>

namespace zoo {

SaveRetry::SaveRetry()
    : listening(SaveFile::OnSaveOutcome.AddScoped([this](const SaveOutcome& outcome) { Hear(outcome); })) {}

bool SaveRetry::Due() const {
    return behind && engine::Time::TimeSinceStart() >= nextTry;
}

void SaveRetry::Hear(const SaveOutcome& outcome) {
    switch (outcome.result) {
    case SaveOutcome::Result::Saved:
        behind = false;
        delay = FirstDelaySeconds;
        return;
    case SaveOutcome::Result::Failed:
        behind = true;
        // The current wait is used before it doubles, so failures in a row wait 1, 2, 4, 8, 16,
        // then 30 seconds, as 32 is capped.
        nextTry = engine::Time::TimeSinceStart() + delay;
        delay = std::min(delay * 2, LongestDelaySeconds);
        return;
    case SaveOutcome::Result::Held:
        return;
    }
}

} // namespace zoo
