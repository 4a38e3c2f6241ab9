#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Animator;
} // namespace engine

namespace zoo {

class TypewriterText;

// The guide's dialogue box: its lines, its show, hide and switch animations (triggers "Start", "End" and
// "SwitchMessage"), and the "next" action that the onboarding script sets before each line. The script
// reaches it through the static operations, so it needs no reference to the box. Each of the three
// requests withdraws the others still pending: the box ends up as it was asked last.
class OnboardingDialogContent : public engine::Component {
public:
    // The guide's lines, by index; the onboarding uses 0 to 7.
    std::vector<std::string> dialogueContents;
    engine::Ref<TypewriterText> typer;
    engine::Ref<engine::Animator> OnboardingAnimator;

    static inline OnboardingDialogContent* instance = nullptr;
    // What the box's "next" control does. Replaced (never combined) by each script step; it outlives
    // scenes, so whoever stores an action that points into a scene puts the do-nothing action back
    // when that scene ends.
    static inline std::function<void()> OnNextDialog = [] {};

    // Triggers "Start": the box comes in.
    static void Show();
    // Triggers "End": the box goes out.
    static void Hide();
    // Triggers "SwitchMessage": the box changes to a new line.
    static void SwitchDialog();
    // Types line index in the box; throws std::out_of_range for an index outside the lines.
    static void TypeDialog(int index);

    // The box's "next" control: runs OnNextDialog, which keeps its value afterwards.
    void NextClicked();
    void TypeFromList(int dialogNumber);
    void TypeAnything(const std::string& anything);
    // Types a line drawn from 1 to (number of lines - 1), never the first; needs at least two lines.
    void TypeRandom();
    // Types lines 0 to (number - 2), one per call, and closes the box instead of typing the last one.
    void TypeOrdered();
    void ResetDisplayedMessages() { displayedMessages = 0; }
    int DisplayedMessages() const { return displayedMessages; }

    void Awake() override;
    void OnDestroy() override;

private:
    static OnboardingDialogContent& Box();
    void Trigger(const char* name) const;
    const std::string& Line(int index) const;
    TypewriterText& Typer() const;

    int displayedMessages = 0;
};

} // namespace zoo
