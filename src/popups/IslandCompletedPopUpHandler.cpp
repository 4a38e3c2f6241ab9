#include "popups/IslandCompletedPopUpHandler.h"

#include "engine/Log.h"

namespace zoo {

void IslandCompletedPopUpHandler::PostAwake() {
    PopUpName = "IslandCompleted";
}

void IslandCompletedPopUpHandler::ShowPopUp() {
    PopUpHandler::ShowPopUp();
    view = &ViewOnPopUp<IslandCompleteView>("IslandCompleteView");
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
