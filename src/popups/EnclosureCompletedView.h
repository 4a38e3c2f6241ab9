/*
 * Holds the label references that the popup's handler fills when it has a completion to show,
 * skipping unset ones.
 */
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

namespace zoo {

// The enclosure-completed popup's texts.
class EnclosureCompletedView : public engine::Component {
public:
    engine::Ref<engine::TextLabel> Amount;
    engine::Ref<engine::TextLabel> AnimalEnclosure;
    engine::Ref<engine::TextLabel> Description;
};

} // namespace zoo
