/*
 * Fills the ribbon's two text lines for an animal or a can of food, skipping a label that is not
 * set.
 */
#include "views/BoxBannerView.h"

#include "engine/base/Format.h"

namespace zoo {

void BoxBannerView::ShowAnimal(const std::string& name, int housed, int capacity) {
    if (title) {
        title->SetText("New friend: " + name);
    }
    if (progress) {
        // Zebra with 2 housed and room for 5 reads "Zebra enclosure 2/5"; otherwise the line is
        // cleared, so an earlier box's text cannot stay.
        progress->SetText(capacity > 0 ? engine::Format("{0} enclosure {1}/{2}", name, housed, capacity)
                                       : std::string());
    }
}

void BoxBannerView::ShowFood(int cansAfterClaim, bool firstCan) {
    if (title) {
        title->SetText("Yummy: a can of food");
    }
    if (!progress) {
        return;
    }
    if (firstCan) {
        progress->SetText("Your first can");
    } else if (cansAfterClaim == 1) {
        progress->SetText("1 can in your pantry");
    } else {
        progress->SetText(engine::Format("{0} cans in your pantry", cansAfterClaim));
    }
}

} // namespace zoo
