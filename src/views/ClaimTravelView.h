#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

namespace zoo {

class AnimalView;
class BoxStageView;

// On a claim the animal is seen going home: the opened box's picture of it leaves the box and flies,
// shrinking, to its slot while the camera zooms in, and the animal stands in its pen only once the
// picture lands there. The model housed it at the claim already: this is presentation alone.
class ClaimTravelView : public engine::Component {
public:
    // The flying picture (a raw image of the box stage), anchored at the canvas centre; hidden between
    // travels.
    engine::Ref<engine::RectTransform> traveller;
    // Where it leaves from: the opened box's picture.
    engine::Ref<engine::RectTransform> from;
    // The box stage, held open while the picture flies, and its gift box, hidden meanwhile so that the
    // animal flies alone.
    engine::Ref<BoxStageView> stage;
    engine::Ref<engine::GameObject> giftBox;
    // The world's camera, which the slot is seen through.
    engine::Ref<engine::Camera> camera;
    float duration = 0.9f;
    // The picture's smallest side on landing, in canvas units; it lands as large as the figure stands.
    float arrivalSize = 110;

    // Sends the animal of this slot home: its model is hidden until the picture lands. A travel still
    // under way lands at once.
    void Send(AnimalView& slot);
    bool IsTravelling() const { return static_cast<bool>(slot); }

    void Update() override;
    // While the picture flies.
    std::optional<double> SecondsToNextChange() const override;

private:
    engine::Vector2 CanvasPoint(engine::Vector2 screen) const;
    engine::GameObject* ModelOf(AnimalView& view) const;
    void Land();

    engine::Ref<AnimalView> slot;
    float elapsed = 0;
    engine::Vector2 start;
    float startSize = 0;
};

} // namespace zoo
