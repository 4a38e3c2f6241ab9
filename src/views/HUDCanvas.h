#pragma once

#include "engine/anim/Tween.h"
#include "engine/base/Event.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "state/AnimalKind.h"

#include <memory>
#include <vector>

namespace zoo {

class AnimalView;

// The screen overlay of the health bars: one bar per AnimalView, faded in on a zoom-in showing only the
// zoomed species' bars, hidden on zoom-out, and the visible bars kept over their animals after all
// frame updates.
class HUDCanvas : public engine::Component {
public:
    // One entry per view that has a bar, in the order the bars were made.
    struct Entry {
        engine::Ref<AnimalView> view;
        engine::Ref<engine::RectTransform> bar;
    };

    // The camera the world is seen through, and the overlay canvas; set in the scene.
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::Canvas> canvas;
    // Taken from its own object when it starts.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // The health bar template: an AnimalHUD and a RectTransform on its root.
    engine::Template prefab;
    std::vector<Entry> rectTransforms;
    // The overlay, set when it starts; reads empty before and once it is destroyed.
    static inline engine::Ref<HUDCanvas> instance;
    // The last zoom-in fade.
    std::shared_ptr<engine::Tween> tween;
    // The species zoomed into last.
    zoo::AnimalKind choosenAnimal = zoo::AnimalKind::Zebra;

    // Makes the view's bar and hands it over; nothing before the overlay started or when the view has
    // one already.
    static void Add(AnimalView& animalView);
    // Shows the zoomed species' bars and fades in after 0.5 s over 0.5 s (out-cubic).
    void OnZoomIn(zoo::AnimalKind animalKind);
    // Hidden at once, also in the middle of the fade.
    void OnZoomOut();

    // The bar of a view, or nullptr.
    engine::RectTransform* BarOf(const AnimalView& view) const;

    void Start() override;
    void LateUpdate() override;
    // Releases every view's bar.
    void OnDestroy() override;

private:
    void SetHidden();

    engine::ScopedConnection zoomIn, zoomOut;
};

} // namespace zoo
