/*
 * Combines the enabled canvas groups on an object and up its parent chain into one alpha and two
 * flags. The three queries share one upward walk that stops when its visitor returns false; no
 * result is stored, so a change to a group shows on the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// Calls `visit` with every enabled group on the object and its ancestors, innermost first, until it
// returns false.
template <class F> void ForEachGroup(const GameObject& object, F&& visit) {
    for (const GameObject* o = &object; o; o = o->ParentObject()) {
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (group->IsEnabled() && !visit(*group)) {
                return;
            }
        }
    }
}
} // namespace

void CanvasGroup::SetAlpha(float value) {
    if (std::isnan(value)) {
        throw std::invalid_argument("canvas group \"" + GetGameObject().Name() + "\": alpha is not a number");
    }
    alpha = std::clamp(value, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float product = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        product *= g.alpha;
        // Once the product is 0 no outer group can raise it, so the walk ends.
        return product > 0;
    });
    return product;
}

bool CanvasGroup::IsInteractable(const GameObject& object) {
    bool result = true;
    // The assignment is also the visitor's answer: the first cleared flag ends the walk with
    // false, and with no enabled group the result stays true.
    ForEachGroup(object, [&](const CanvasGroup& g) { return result = g.interactable; });
    return result;
}

bool CanvasGroup::IsBlockingTouches(const GameObject& object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return result = g.blocksTouches; });
    return result;
}

bool CanvasGroup::SetAnimatedFloat(std::string_view property, float value) {
    if (property != "alpha") {
        return false;
    }
    SetAlpha(value);
    return true;
}

} // namespace engine
