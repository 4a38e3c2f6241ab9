#pragma once

#include <array>
#include <string_view>

namespace zoo {

// The sounds the game asks for, by their names in content/sounds.json.
struct SoundCues {
    static constexpr std::string_view Tap = "tap";
    static constexpr std::string_view BoxOpen = "box-open";
    static constexpr std::string_view Arrival = "arrival";
    static constexpr std::string_view Claim = "claim";
    static constexpr std::string_view Feed = "feed";
    static constexpr std::string_view Heal = "heal";
    static constexpr std::string_view Complete = "complete";
    static constexpr std::string_view Island = "island";
    static constexpr std::array All{Tap, BoxOpen, Arrival, Claim, Feed, Heal, Complete, Island};

    // Through the application's audio service: silent unless the front end installed a mixer.
    static void Play(std::string_view cue);
    static void SetMusic(bool playing);
};

} // namespace zoo
