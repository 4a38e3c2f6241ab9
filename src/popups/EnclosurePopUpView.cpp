/*
 * Writes the enclosure popup's texts, bar and picture, skipping widgets that are not set. SetText
 * stores the name and fact and writes them openly; SetProgress then decides from the count whether
 * they stay visible, so it has to run after SetText.
 */
#include "popups/EnclosurePopUpView.h"

#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"

namespace zoo {

namespace {
void SetLabel(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
    if (label) {
        label->SetText(text);
    }
}
} // namespace

void EnclosurePopUpView::SetText(const std::string& name, const std::string& fact) {
    SetLabel(animalNameTMP, name);
    SetLabel(funFactTMP, fact);
    animalName = name;
    funFact = fact;
}

void EnclosurePopUpView::SetProgress(int count, int max) {
    SetLabel(progressorText, engine::Format("{0}/{1}", count, max));
    if (progressor) {
        // Both are cast first: 3 of 4 gives 0.75, where integer division would give 0.
        progressor->SetValue(static_cast<float>(count) / static_cast<float>(max));
    }
    // While the enclosure is empty its species stays a secret.
    const bool known = count != 0;
    SetLabel(animalNameTMP, known ? animalName : std::string("???"));
    SetLabel(funFactTMP, known ? funFact : std::string());
    if (image) {
        image->GetGameObject().SetActive(known);
    }
}

} // namespace zoo
