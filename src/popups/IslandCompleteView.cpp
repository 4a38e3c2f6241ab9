#include "popups/IslandCompleteView.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

#include <string>
#include <string_view>

namespace zoo {

namespace {

// Shows one wording of a pair and hides the other.
void Choose(const engine::GameObject& root, std::string_view usual, std::string_view lastIsland, bool last) {
    engine::Transform* usualText = root.GetTransform().FindDeep(usual);
    engine::Transform* lastText = root.GetTransform().FindDeep(lastIsland);
    if (usualText == nullptr || lastText == nullptr) {
        engine::Log::Warning("popup \"IslandCompleted\" needs both \"" + std::string(usual) + "\" and \"" +
                             std::string(lastIsland) + "\" to word the last island");
        return;
    }
    usualText->GetGameObject().SetActive(!last);
    lastText->GetGameObject().SetActive(last);
}

} // namespace

void IslandCompleteView::SetLastIsland(bool last) {
    Choose(GetGameObject(), "Body", "BodyLastIsland", last);
    Choose(button ? button->GetGameObject() : GetGameObject(), "Label", "LabelLastIsland", last);
}

} // namespace zoo
