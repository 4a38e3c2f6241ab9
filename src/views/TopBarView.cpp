/*
 * Polls the island and food sources at each fixed step and passes the numbers to the labels and
 * the bar. Show and Hide are static and reach the animator through Instance, so they have no
 * effect until Awake has set it.
 */
#include "views/TopBarView.h"

#include "engine/base/Format.h"
#include "state/IslandData.h"

namespace zoo {

void TopBarView::Awake() {
    Instance = this;
    if (topBarAnimator) {
        topBarAnimator->SetBool("Show", false);
    }
}

void TopBarView::OnDestroy() {
    // A later bar's Awake may have taken Instance over; that one must stay registered.
    if (Instance.Get() == this) {
        Instance.Reset();
    }
}

void TopBarView::SetFoodCount(int count) {
    if (foodCounter) {
        foodCounter->SetText(engine::Format("{0}", count));
    }
}

void TopBarView::SetProgress(float value, float max) {
    // previousValue starts at -1, so a first count of 0 is still drawn.
    if (value == previousValue) {
        return;
    }
    previousValue = value;
    maxValue = max;
    if (progressText) {
        progressText->SetText(engine::Format("{0}/{1}", value, max));
    }
    if (progressor) {
        progressor->SetValue(value / max);
    }
}

void TopBarView::Show() {
    if (Instance && Instance->topBarAnimator) {
        Instance->topBarAnimator->SetBool("Show", true);
    }
}

void TopBarView::Hide() {
    if (Instance && Instance->topBarAnimator) {
        Instance->topBarAnimator->SetBool("Show", false);
    }
}

void TopBarView::FixedUpdate() {
    IslandData* island = CurrentIsland();
    if (!island) {
        return;
    }
    SetFoodCount(FoodCount());
    SetProgress(island->AnimalsCount(), island->TotalAnimals());
}

} // namespace zoo
