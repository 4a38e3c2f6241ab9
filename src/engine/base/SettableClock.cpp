/*
 * Holds one moment, always as UTC: local times are converted, other kinds keep their ticks and are
 * relabelled.
 */
#include "engine/base/SettableClock.h"

namespace engine {

SettableClock::SettableClock(DateTime start) {
    Set(start);
}

void SettableClock::Set(DateTime moment) {
    now = moment.Kind() == DateTimeKind::Local ? moment.ToUniversalTime()
                                               : DateTime(moment.Ticks(), DateTimeKind::Utc);
}

} // namespace engine
