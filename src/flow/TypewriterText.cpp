#include "flow/TypewriterText.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>
#include <stdexcept>

namespace zoo {

namespace {

// Every single space separates two words, so a double space leaves an empty word between them.
std::vector<std::string> SplitAtSpaces(const std::string& line) {
    std::vector<std::string> words;
    std::string::size_type begin = 0;
    while (true) {
        const std::string::size_type space = line.find(' ', begin);
        if (space == std::string::npos) {
            words.push_back(line.substr(begin));
            return words;
        }
        words.push_back(line.substr(begin, space - begin));
        begin = space + 1;
    }
}

} // namespace

engine::TextLabel& TypewriterText::Label() {
    if (!textmesh) {
        textmesh = GetComponent<engine::TextLabel>();
    }
    if (!textmesh) {
        throw std::logic_error("TypewriterText \"" + GetGameObject().Name() +
                               "\" has no text label to write into");
    }
    return *textmesh;
}

void TypewriterText::Start() {
    Label().SetText("");
}

void TypewriterText::PlayText(const std::string& textContent) {
    tokens = SplitAtSpaces(textContent);
    delay = 0.5F;
    text = textContent;
    Label().SetText("");
    // A new line replaces a running reveal; an empty one leaves the label empty.
    playText = !textContent.empty();
    index = 0;
}

std::optional<double> TypewriterText::SecondsToNextChange() const {
    return playText ? std::optional<double>(std::max(0.0f, delay)) : std::nullopt;
}

void TypewriterText::Update() {
    if (!playText) {
        return;
    }
    const float frame = engine::Time::DeltaTime();
    if (delay > 0) {
        delay -= frame;
        return;
    }
    engine::TextLabel& label = Label();
    if (label.Text().empty()) {
        label.SetText(tokens.front() + " ");
    }
    if (deltaTime < timePerCharacter) {
        deltaTime += frame;
        return;
    }
    // Restarting after every word keeps the pace at one word per timePerCharacter.
    deltaTime = 0;
    ++index;
    if (static_cast<std::size_t>(index) < tokens.size()) {
        label.SetText(label.Text() + tokens[static_cast<std::size_t>(index)] + " ");
    } else {
        playText = false;
    }
}

} // namespace zoo
