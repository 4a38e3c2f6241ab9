/*
 * Shows the island-completed popup, picks its wording and turns a click on its button into
 * OnNextIsland. NextLevel asks for the hide before it raises the event, so listeners run after
 * that.
 */
#include "popups/IslandCompletedPopUpHandler.h"

#include "cues/SoundCues.h"
#include "engine/base/Log.h"
#include "flow/Game.h"
#include "state/GameData.h"

#include <cstddef>

namespace zoo {

void IslandCompletedPopUpHandler::PostAwake() {
    PopUpName = "IslandCompleted";
}

void IslandCompletedPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<IslandCompleteView>("IslandCompleteView");
    SoundCues::Play(SoundCues::Complete);
    // The popup comes before the move on, so the island just finished is still the current one.
    const GameData* data = Game::Instance != nullptr ? &Game::Instance->Data() : nullptr;
    // With 4 islands, index 3 gives 4 >= 4 and counts as the last, while index 2 gives 3 and does
    // not. Without a game the usual wording is shown.
    view->SetLastIsland(data != nullptr &&
                        static_cast<std::size_t>(data->CurrentIslandIndex) + 1 >= data->Islands().size());
    if (view != joinedView && view->button) {
        buttonClick = view->button->OnClick.AddScoped([this] { NextLevel(); });
        joinedView = view;
    }
}

void IslandCompletedPopUpHandler::NextLevel() {
    HidePopUp();
    engine::Log::Info("WorldUnlocked");
    OnNextIsland.Raise();
}

void IslandCompletedPopUpHandler::OnIslandFinished() {
    ShowPopUp();
}

} // namespace zoo
