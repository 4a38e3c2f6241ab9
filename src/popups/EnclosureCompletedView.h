/*
 * Holds only the label references; EnclosureCompletedPopUpHandler::ShowPopUp writes them and skips
 * any that is unassigned.
 */
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/TextLabel.h"

namespace zoo {

// The enclosure-completed popup's texts.
class EnclosureCompletedView : public engine::Component {
public:
    engine::Ref<engine::TextLabel> Amount;
    engine::Ref<engine::TextLabel> AnimalEnclosure;
    engine::Ref<engine::TextLabel> Description;
};

} // namespace zoo
