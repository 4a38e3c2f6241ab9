#pragma once

#include "engine/scene/Component.h"

namespace zoo {

// An empty marker component of the health bar layout: no fields, no behaviour.
class HealthHUD : public engine::Component {
public:
    void Awake() override {}
    void OnDestroy() override {}
};

} // namespace zoo
