#pragma once

#include <string>

namespace platform {

// Why the ad mediation SDK could not load or show a video.
struct AdError {
    static constexpr int NotInitialised = 1;
    static constexpr int NoVideoAvailable = 2;
    static constexpr int ShowFailed = 3;
    static constexpr int AlreadyShowing = 4;
    static constexpr int LoadFailed = 5;

    int Code = 0;
    std::string Description;
};

} // namespace platform
