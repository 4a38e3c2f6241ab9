/*
 * Hides the enclosing popup on a button click; without a button or a popup nothing happens.
 */
#include "popups/ComebackSoonPopUp.h"

#include "engine/scene/GameObject.h"

namespace zoo {

void ComebackSoonPopUp::Start() {
    popUp = GetGameObject().GetComponentInParent<engine::Popup>();
    if (Button) {
        buttonClick = Button->OnClick.AddScoped([this] {
            if (popUp) {
                popUp->Hide(false);
            }
        });
    }
}

} // namespace zoo
