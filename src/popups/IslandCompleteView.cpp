/*
 * Switches between two wordings by activating one object of each pair and deactivating the other;
 * an object that is not set is skipped.
 */
#include "popups/IslandCompleteView.h"

#include "engine/scene/GameObject.h"

namespace zoo {

namespace {

void Choose(const engine::Ref<engine::GameObject>& usual, const engine::Ref<engine::GameObject>& lastIsland,
            bool last) {
    if (usual) {
        usual->SetActive(!last);
    }
    if (lastIsland) {
        lastIsland->SetActive(last);
    }
}

} // namespace

void IslandCompleteView::SetLastIsland(bool last) {
    Choose(body, bodyLastIsland, last);
    Choose(label, labelLastIsland, last);
}

} // namespace zoo
