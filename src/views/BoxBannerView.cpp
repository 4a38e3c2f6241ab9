/*
 * Fills the ribbon's two text lines for an animal or for food, skipping a label that is
 * unassigned.
 */
#include "views/BoxBannerView.h"

#include "engine/Format.h"

namespace zoo {

void BoxBannerView::ShowAnimal(const std::string& name, int housed, int capacity) {
    if (title) {
        title->SetText("New friend: " + name);
    }
    if (progress) {
        // Zebra with 2 housed of 5 reads "Zebra enclosure 2/5"; the empty string clears whatever
        // an earlier box left here.
        progress->SetText(capacity > 0 ? engine::Format("{0} enclosure {1}/{2}", name, housed, capacity)
                                       : std::string());
    }
}

void BoxBannerView::ShowFood(int cansAfterClaim) {
    if (title) {
        title->SetText("Yummy: a can of food");
    }
    if (progress) {
        progress->SetText(cansAfterClaim == 1 ? std::string("Your first can")
                                              : engine::Format("{0} cans in your pantry", cansAfterClaim));
    }
}

} // namespace zoo
