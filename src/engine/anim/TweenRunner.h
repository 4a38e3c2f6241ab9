#pragma once

#include "engine/anim/Tween.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine {

class CanvasGroup;
class Scene;

// Advances the tweens of a scene in its Update phase, by the frame's game time. It lives on a root
// object "TweenRunner" that the first tween of a scene creates. A completion callback that throws is
// logged and the other tweens go on.
class TweenRunner : public Component {
public:
    // Fades a canvas group's alpha to `alpha` (0..1) over `duration` seconds, linear until SetEase.
    // Throws std::invalid_argument for an alpha outside [0, 1] and as Tween does.
    static std::shared_ptr<Tween> Fade(CanvasGroup& group, float alpha, float duration);
    // The scene's runner, created when it has none.
    static TweenRunner& Of(Scene& scene);

    // Runs a tween made by the caller.
    std::shared_ptr<Tween> Add(std::shared_ptr<Tween> tween);
    std::size_t ActiveCount() const;

    void Update() override;
    // Every frame while a tween is active, its delay included.
    std::optional<double> SecondsToNextChange() const override;
    // Tweens still running when the runner goes are killed, so their holders see them end.
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<Tween>> tweens;
};

} // namespace engine
