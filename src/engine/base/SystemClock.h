#pragma once

#include "engine/base/Clock.h"

namespace engine {

// The device's real time.
class SystemClock final : public Clock {
public:
    DateTime UtcNow() const override;
};

} // namespace engine
