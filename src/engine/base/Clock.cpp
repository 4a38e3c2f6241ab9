/*
 * Answers which clock is current through one borrowed pointer that SetCurrent writes and nothing
 * here frees; null selects the static system clock.
 */
#include "engine/base/Clock.h"

#include "engine/base/SystemClock.h"

namespace engine {

namespace {

Clock* installed = nullptr;

} // namespace

Clock& Clock::Current() {
    static SystemClock systemClock;
    return installed != nullptr ? *installed : systemClock;
}

void Clock::SetCurrent(Clock* clock) {
    installed = clock;
}

Clock* Clock::Installed() {
    return installed;
}

} // namespace engine
