/*
 * Keeps each label over its board's place on the canvas, and hides the labels between the zoom-in
 * and zoom-out events. LateUpdate does the placing and SetHidden the switching, joined by the
 * hidden flag.
 */
#include "views/EnclosureSigns.h"

#include "engine/GameObject.h"
#include "flow/EnclosureCameraHandler.h"
#include "views/CanvasMapper.h"

namespace zoo {

void EnclosureSigns::Start() {
    if (EnclosureCameraHandler* focus = EnclosureCameraHandler::Instance) {
        zoomIn = focus->ZoomIn.AddScoped([this](zoo::AnimalKind) { SetHidden(true); });
        zoomOut = focus->ZoomOut.AddScoped([this] { SetHidden(false); });
    }
}

void EnclosureSigns::LateUpdate() {
    // Without the hidden test, the next frame would turn labels back on during a zoom.
    if (hidden || !canvas || !camera) {
        return;
    }
    for (const Entry& entry : signs) {
        if (!entry.board || !entry.label) {
            continue;
        }
        // A board behind the camera would otherwise show mirrored into the view.
        const bool ahead = camera->WorldToScreenPoint(entry.board->Position()).z > 0;
        entry.label->GetGameObject().SetActive(ahead);
        if (ahead) {
            entry.label->SetAnchoredPosition(
                CanvasMapper::WorldToCanvas(*canvas, entry.board->Position(), *camera));
        }
    }
}

void EnclosureSigns::SetHidden(bool value) {
    hidden = value;
    for (const Entry& entry : signs) {
        if (entry.label) {
            // Unhiding turns on labels of boards behind the camera too; the next LateUpdate that
            // runs its loop turns those off again.
            entry.label->GetGameObject().SetActive(!value);
        }
    }
}

} // namespace zoo
