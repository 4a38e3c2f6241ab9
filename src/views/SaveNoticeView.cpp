/*
 * Turns save outcomes into a banner. Awake hides the panel and subscribes, Hear chooses the text
 * and the hide time, and Update takes the banner down once that time has come. Trouble notices set
 * no hide time, so they stay up until a successful save replaces them.
 */
#include "views/SaveNoticeView.h"

#include "engine/base/Time.h"
#include "state/SaveFile.h"

namespace zoo {

std::string SaveNoticeView::FailedText(const std::string& reason) {
    return "Your progress can't be saved: " + reason + ". The game keeps trying.";
}

std::string SaveNoticeView::HeldText(const std::string& reason) {
    return "Your saved game can't be opened: " + reason +
           ". It is kept as it is, and nothing is saved over it until the game can open it.";
}

std::string SaveNoticeView::SavedAgainText() {
    return "Your progress is saved again.";
}

void SaveNoticeView::Awake() {
    if (panel) {
        panel->SetActive(false);
    }
    // The callback tests its Ref first, so an outcome that arrives after the view is gone is
    // dropped.
    listening = SaveFile::OnSaveOutcome.AddScoped(
        [self = engine::Ref<SaveNoticeView>(this)](const SaveOutcome& outcome) {
            if (self) {
                self->Hear(outcome);
            }
        });
}

void SaveNoticeView::Hear(const SaveOutcome& outcome) {
    switch (outcome.result) {
    case SaveOutcome::Result::Failed:
        troubled = true;
        // Cancels a countdown left by "saved again", which would otherwise hide this new notice
        // within 4 seconds.
        hideAt = -1;
        Show(FailedText(outcome.reason));
        return;
    case SaveOutcome::Result::Held:
        troubled = true;
        hideAt = -1;
        Show(HeldText(outcome.reason));
        return;
    case SaveOutcome::Result::Saved:
        break;
    }
    // Ordinary saves show nothing: the first success after a Failed or Held speaks, and clearing
    // the flag keeps the next one quiet.
    if (troubled) {
        troubled = false;
        Show(SavedAgainText());
        hideAt = engine::Time::TimeSinceStart() + SavedAgainSeconds;
    }
}

void SaveNoticeView::Show(const std::string& message) {
    if (text) {
        text->SetText(message);
    }
    if (panel) {
        panel->SetActive(true);
    }
}

void SaveNoticeView::Update() {
    if (hideAt >= 0 && engine::Time::TimeSinceStart() >= hideAt) {
        hideAt = -1;
        if (panel) {
            panel->SetActive(false);
        }
    }
}

bool SaveNoticeView::IsShown() const {
    return panel && panel->ActiveInHierarchy();
}

std::string SaveNoticeView::Shown() const {
    return IsShown() && text ? text->Text() : std::string();
}

} // namespace zoo
