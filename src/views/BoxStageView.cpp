#include "views/BoxStageView.h"

namespace zoo {

void BoxStageView::Update() {
    if (!controls || !stage) {
        return;
    }
    // The controls enter their shown state on the frame after "Open"; a new box after a claim always
    // passes through the hidden state first, so every box pops the lid once.
    const bool nowShown = held || !controls->IsInState(hiddenState);
    if (nowShown != shown) {
        shown = nowShown;
        stage->SetBool("Shown", shown);
    }
}

} // namespace zoo
