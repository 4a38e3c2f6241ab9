#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/TextLabel.h"

#include <string>

namespace zoo {

struct SaveOutcome;

// The banner that tells the player their progress is not being saved, and why, for as long as saving
// fails; once a save of the whole state works again it says so for a few seconds. It takes no touches:
// play goes on under it, and the game tries again on a timer until the state is on disk.
class SaveNoticeView : public engine::Component {
public:
    // How long "saved again" stays up.
    static constexpr double SavedAgainSeconds = 4.0;

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::TextLabel> text;

    static std::string FailedText(const std::string& reason);
    static std::string HeldText(const std::string& reason);
    static std::string SavedAgainText();

    bool IsShown() const;
    // The banner's text; empty while it is hidden.
    std::string Shown() const;

    // Listens from Awake on: the save is loaded in a Start, and a held save is reported there.
    void Awake() override;
    void Update() override;

private:
    void Hear(const SaveOutcome& outcome);
    void Show(const std::string& message);

    engine::ScopedConnection listening;
    bool troubled = false;
    double hideAt = -1;
};

} // namespace zoo
