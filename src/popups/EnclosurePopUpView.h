#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"

#include <string>

namespace zoo {

// The enclosure popup's contents: species name, fun fact, places taken and the animal's picture. While
// the enclosure is empty the species stays a secret ("???", no fun fact, no picture).
class EnclosurePopUpView : public engine::Component {
public:
    engine::Ref<engine::TextLabel> animalNameTMP;
    engine::Ref<engine::TextLabel> funFactTMP;
    engine::Ref<engine::ProgressBar> progressor;
    // "{0}/{1}": animals and places.
    engine::Ref<engine::TextLabel> progressorText;
    // Shows the animal render texture; hidden while the enclosure is empty.
    engine::Ref<engine::RawImage> image;
    // The last name and fun fact given to SetText.
    std::string animalName;
    std::string funFact;

    // Writes both labels and remembers both strings.
    void SetText(const std::string& animalName, const std::string& funFact);
    // Counter and bar; with count 0 the labels read "???" and "" and the picture is hidden, otherwise the
    // remembered name and fun fact show with the picture.
    void SetProgress(int count, int max);
};

} // namespace zoo
