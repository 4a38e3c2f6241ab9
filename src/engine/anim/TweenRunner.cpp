/*
 * Keeps a scene's tweens in one list and advances them once per frame. Fade builds a tween around
 * a canvas group and hands it to the runner that Of finds or creates; Add stamps it with the
 * current frame number, and Update skips tweens carrying this frame's stamp. Callers share
 * ownership of the tweens, so they can still query one after the runner has dropped it.
 */
#include "engine/anim/TweenRunner.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

std::shared_ptr<Tween> TweenRunner::Fade(CanvasGroup& group, float alpha, float duration) {
    if (!(alpha >= 0 && alpha <= 1)) {
        throw std::invalid_argument("fade of \"" + group.GetGameObject().Name() + "\": alpha " +
                                    std::to_string(alpha) + " is outside 0..1");
    }
    Ref<CanvasGroup> ref(group);
    // The functions hold a Ref instead of a plain reference, so IsAlive can report the group's end
    // before Get or Set touches it.
    Tween::Target target{[ref] { return ref->Alpha(); }, [ref](float value) { ref->SetAlpha(value); },
                         [ref] { return static_cast<bool>(ref); }};
    return Of(group.GetScene()).Add(std::make_shared<Tween>(std::move(target), alpha, duration));
}

TweenRunner& TweenRunner::Of(Scene& scene) {
    if (TweenRunner* runner = scene.FindObjectOfType<TweenRunner>(true)) {
        return *runner;
    }
    return scene.CreateGameObject("TweenRunner").AddComponent<TweenRunner>();
}

std::shared_ptr<Tween> TweenRunner::Add(std::shared_ptr<Tween> tween) {
    if (!tween) {
        throw std::invalid_argument("tween runner: no tween given");
    }
    tween->addedFrame = GetScene().FrameCount();
    tweens.push_back(tween);
    return tween;
}

std::optional<double> TweenRunner::SecondsToNextChange() const {
    return ActiveCount() > 0 ? std::optional<double>(0.0) : std::nullopt;
}

std::size_t TweenRunner::ActiveCount() const {
    std::size_t count = 0;
    for (const auto& tween : tweens) {
        count += tween->IsActive() ? 1 : 0;
    }
    return count;
}

void TweenRunner::Update() {
    const std::int64_t frame = GetScene().FrameCount();
    // Callbacks may start tweens; those wait for the next frame anyway.
    const std::vector<std::shared_ptr<Tween>> current = tweens;
    for (const auto& tween : current) {
        if (tween->addedFrame == frame) {
            continue;
        }
        // Caught per tween, so one failure does not hold up the rest. A throwing callback leaves
        // its tween Completed, and it is dropped below.
        try {
            tween->Advance(Time::DeltaTime());
        } catch (const std::exception& e) {
            Log::Error(std::string("Tween failed: ") + e.what());
        }
    }
    // Erases from the live list, not the copy, so tweens added by callbacks during the loop are
    // kept.
    std::erase_if(tweens, [](const auto& tween) { return !tween->IsActive(); });
}

void TweenRunner::OnDestroy() {
    for (const auto& tween : tweens) {
        tween->Kill();
    }
    tweens.clear();
}

} // namespace engine
