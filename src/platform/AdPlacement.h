#pragma once

#include <string>

namespace platform {

// Where a rewarded video was shown and what it rewards, as the ad mediation SDK reports it.
struct AdPlacement {
    std::string PlacementName;
    std::string RewardName;
    int RewardAmount = 0;
};

} // namespace platform
