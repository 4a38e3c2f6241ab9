#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <vector>

namespace zoo {

class AnimalView;

// Turns a finger's tap on an animal in the world into that animal's answer (a hop and a twirl, with a
// sound). It only listens: the tap still goes on to the enclosure, which zooms as before, and a drag or
// a tap on the screen's controls gets no answer.
class AnimalTapView : public engine::Component {
public:
    // The world's camera, which the taps are seen through.
    engine::Ref<engine::Camera> camera;

    // The animal whose figure the screen point falls on, the nearest if several; nullptr for none.
    AnimalView* AnimalAt(engine::Vector2 screen) const;

    void Start() override;

private:
    void Pressed(int finger, engine::Vector2 screen);
    void Released(int finger, engine::Vector2 screen);

    // Where each finger that went down on the world went down.
    std::map<int, engine::Vector2> presses;
    std::vector<engine::ScopedConnection> connections;
};

} // namespace zoo
