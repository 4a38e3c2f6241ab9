#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/IAnimatable.h"

#include <string_view>

namespace engine {

class GameObject;

// Alpha and touch handling for a whole UI subtree. Groups nest: the alphas of the enabled groups on an
// object and all its ancestors multiply, and their flags combine with AND, so an inner group can only
// take away what an outer one allows. An Animator can drive the "alpha" float.
class CanvasGroup : public Component, public IAnimatable {
public:
    float Alpha() const { return alpha; }
    // Clamped into [0, 1] (eased animations overshoot); throws std::invalid_argument for NaN.
    void SetAlpha(float value);
    // Buttons below take clicks only while this is set.
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // While cleared, nothing below takes touches: they pass to what lies underneath, down to the world.
    bool BlocksTouches() const { return blocksTouches; }
    void SetBlocksTouches(bool value) { blocksTouches = value; }

    // The product of the group alphas on the object and its ancestors (1 with no group).
    static float EffectiveAlpha(const GameObject& object);
    static bool IsInteractable(const GameObject& object);
    static bool IsBlockingTouches(const GameObject& object);

    bool SetAnimatedFloat(std::string_view property, float value) override;

private:
    float alpha = 1;
    bool interactable = true;
    bool blocksTouches = true;
};

} // namespace engine
