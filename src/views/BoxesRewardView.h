#pragma once

#include "engine/Component.h"

namespace zoo {

// The empty marker component carried by the "BoxesReward" popup: no fields and no behaviour.
class BoxesRewardView : public engine::Component {};

} // namespace zoo
