#pragma once

#include "engine/math/Vector2.h"

#include <optional>
#include <string>

namespace zoo {

class GameScene;

// Where a scripted tap on a named target lands, in screen pixels (origin bottom-left); no point,
// with the reason, when the target is unknown or not on screen.
struct ScreenTarget {
    std::optional<engine::Vector2> point;
    std::string problem;
};

// The targets of scripted play (see the README): the named controls, `world`, `enclosure:KIND`,
// `feed:KIND:SLOT`, `heal:KIND:SLOT`, `close` and `popup:NAME:BUTTON[:INDEX]`.
ScreenTarget LocateTarget(const GameScene& scene, const std::string& target);

} // namespace zoo
