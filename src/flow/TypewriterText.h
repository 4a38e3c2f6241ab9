#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

namespace engine {
class TextLabel;
} // namespace engine

namespace zoo {

// Reveals a line in a text label word by word after a 0.5 s lead-in. Every word, the last one included,
// is followed by one space. A word is added on a frame where the accumulated frame time has reached
// timePerCharacter, and the accumulator restarts after every word, so the reveal runs at one word per
// timePerCharacter whatever the frame rate (at most one word a frame).
class TypewriterText : public engine::Component {
public:
    // The label being written; when not set, the label on the same object is taken.
    engine::Ref<engine::TextLabel> textmesh;
    // Not read by any operation.
    float characterDelay = 0.032F;
    // Seconds that must accumulate before a further word is added.
    float timePerCharacter = 0.025F;

    // Starts revealing textContent, replacing a reveal that runs; an empty line shows nothing.
    void PlayText(const std::string& textContent);

    // A reveal is running.
    bool IsPlaying() const { return playText; }
    // The whole line being (or last) revealed.
    const std::string& Text() const { return text; }

    void Start() override;
    void Update() override;
    // While it types (or waits to start), its words appear.
    std::optional<double> SecondsToNextChange() const override;

private:
    engine::TextLabel& Label();

    bool playText = false;
    float delay = 0;
    std::string text;
    float deltaTime = 0;
    int index = 0;
    std::vector<std::string> tokens;
};

} // namespace zoo
