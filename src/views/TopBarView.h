#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextLabel.h"

#include <functional>

namespace zoo {

class IslandData;

// The bar at the top of the screen: the current island's progress (animals housed out of the island's
// total, as a bar and as text) and the food counter, polled every fixed step. One per scene.
class TopBarView : public engine::Component {
public:
    engine::Ref<engine::ProgressBar> progressor;
    engine::Ref<engine::TextLabel> progressText;
    // The one top bar; reads empty before it is created and once it is destroyed.
    static inline engine::Ref<TopBarView> Instance;
    // Bool "Show": bar shown.
    engine::Ref<engine::Animator> topBarAnimator;
    engine::Ref<engine::TextLabel> foodCounter;
    // Island source; until wired it returns none.
    std::function<IslandData*()> CurrentIsland = [] { return static_cast<IslandData*>(nullptr); };
    // Food source; until wired it returns 0.
    std::function<int()> FoodCount = [] { return 0; };

    // "{0}" with the count.
    void SetFoodCount(int count);
    // Redraws text and bar only when the value changed since the last call.
    void SetProgress(float value, float max);
    // "Show" true / false on the one bar's animator; nothing while there is no bar.
    static void Show();
    static void Hide();

    float PreviousValue() const { return previousValue; }
    float MaxValue() const { return maxValue; }

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    float previousValue = -1;
    float maxValue = 0;
};

} // namespace zoo
