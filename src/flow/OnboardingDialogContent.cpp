/*
 * Passes requests for the guide's box on to the one live instance, which either sets an animation
 * trigger or hands a line to the typewriter. Animation and typing are separate: Show and
 * SwitchDialog type nothing, and TypeDialog animates nothing, so a caller wanting both makes both
 * calls. TypeOrdered is the one operation that does the two together. A missing box, animator or
 * typer throws std::logic_error.
 */
#include "flow/OnboardingDialogContent.h"

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "flow/TypewriterText.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zoo {

void OnboardingDialogContent::Awake() {
    instance = this;
}

void OnboardingDialogContent::OnDestroy() {
    // Clears the pointer only if no later box has taken it over in Awake.
    if (instance == this) {
        instance = nullptr;
    }
}

// Succeeds only between a box's Awake and its OnDestroy, so the static operations must not be
// called earlier or later.
OnboardingDialogContent& OnboardingDialogContent::Box() {
    if (instance == nullptr) {
        throw std::logic_error("the scene has no OnboardingDialogContent (the guide's dialogue box)");
    }
    return *instance;
}

void OnboardingDialogContent::Trigger(const char* name) const {
    if (!OnboardingAnimator) {
        throw std::logic_error("OnboardingDialogContent \"" + GetGameObject().Name() +
                               "\" has no OnboardingAnimator");
    }
    // The latest request wins. A trigger stays set until a transition takes it, so an "End" for a box
    // that is already out would otherwise wait and close the next line as soon as it came in.
    for (const char* other : {"Start", "End", "SwitchMessage"}) {
        // Comparing through string_view compares the characters; two plain pointers would compare
        // addresses.
        if (std::string_view(other) != name) {
            OnboardingAnimator->ResetTrigger(other);
        }
    }
    OnboardingAnimator->SetTrigger(name);
}

const std::string& OnboardingDialogContent::Line(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= dialogueContents.size()) {
        throw std::out_of_range("dialogue line " + std::to_string(index) + " does not exist: the box holds " +
                                std::to_string(dialogueContents.size()) + " lines");
    }
    return dialogueContents[static_cast<std::size_t>(index)];
}

TypewriterText& OnboardingDialogContent::Typer() const {
    if (!typer) {
        throw std::logic_error("OnboardingDialogContent \"" + GetGameObject().Name() + "\" has no typer");
    }
    return *typer;
}

void OnboardingDialogContent::Show() {
    Box().Trigger("Start");
}

void OnboardingDialogContent::Hide() {
    Box().Trigger("End");
}

void OnboardingDialogContent::SwitchDialog() {
    Box().Trigger("SwitchMessage");
}

void OnboardingDialogContent::TypeDialog(int index) {
    Box().TypeFromList(index);
}

void OnboardingDialogContent::NextClicked() {
    // A copy: the step that runs usually replaces the slot while it runs.
    const std::function<void()> next = OnNextDialog;
    // Calling an empty std::function throws, so an emptied slot is treated as having no action.
    if (next) {
        next();
    }
}

// The typer and the index are both checked before PlayText runs, so a bad index leaves the current
// text untouched.
void OnboardingDialogContent::TypeFromList(int dialogNumber) {
    Typer().PlayText(Line(dialogNumber));
}

void OnboardingDialogContent::TypeAnything(const std::string& anything) {
    Typer().PlayText(anything);
}

void OnboardingDialogContent::TypeRandom() {
    const int count = static_cast<int>(dialogueContents.size());
    // With fewer than two lines there is no index besides 0, which the draw leaves out.
    if (count < 2) {
        throw std::logic_error("TypeRandom needs at least two dialogue lines, the box holds " +
                               std::to_string(count));
    }
    const int drawn = engine::Random::Shared().Range(1, count);
    engine::Log::Info(std::to_string(drawn));
    TypeFromList(drawn);
}

void OnboardingDialogContent::TypeOrdered() {
    if (displayedMessages == static_cast<int>(dialogueContents.size()) - 1) {
        Trigger("End");
        return;
    }
    Trigger("SwitchMessage");
    TypeFromList(displayedMessages);
    ++displayedMessages;
}

} // namespace zoo
