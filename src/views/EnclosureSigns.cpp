#include "views/EnclosureSigns.h"

#include "engine/scene/GameObject.h"
#include "views/CanvasMapper.h"

#include <algorithm>

namespace zoo {

void EnclosureSigns::FollowFocus(engine::Event<zoo::AnimalKind>& zoomInEvent, engine::Event<>& zoomOutEvent) {
    zoomIn = zoomInEvent.AddScoped([this](zoo::AnimalKind) { SetHidden(true); });
    zoomOut = zoomOutEvent.AddScoped([this] { SetHidden(false); });
}

namespace {
// Room left between two signs lifted apart, in canvas units.
constexpr float SignGap = 4;
} // namespace

void EnclosureSigns::LateUpdate() {
    if (hidden || !canvas || !camera) {
        return;
    }
    struct Placed {
        engine::RectTransform* label;
        engine::Vector2 at;
    };
    std::vector<Placed> shown;
    for (const Entry& entry : signs) {
        if (!entry.board || !entry.label) {
            continue;
        }
        // A board behind the camera would otherwise show mirrored into the view; a pen of an island
        // peeking in at the edge is not named (the arrows lead there).
        const bool ahead = camera->WorldToScreenPoint(entry.board->Position()).z > 0;
        const bool onViewedIsland = IsOnViewedIsland(entry.kind);
        entry.label->GetGameObject().SetActive(ahead && onViewedIsland);
        if (ahead && onViewedIsland) {
            shown.push_back(
                {entry.label.Get(), CanvasMapper::WorldToCanvas(*canvas, entry.board->Position(), *camera)});
        }
    }
    // The nearest pens sit lowest on screen: they keep their places, and a farther sign that would
    // touch one already placed is lifted above it (far pens lie close together on screen).
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Placed& a, const Placed& b) { return a.at.y < b.at.y; });
    const engine::Rect window = canvas->PixelRect();
    const float scale = canvas->ScaleFactor();
    std::vector<engine::Rect> taken;
    for (Placed& sign : shown) {
        sign.label->SetAnchoredPosition(sign.at);
        engine::Rect rect = sign.label->ScreenRect();
        for (std::size_t tries = 0; tries < shown.size(); ++tries) {
            const auto hit = std::find_if(taken.begin(), taken.end(),
                                          [&](const engine::Rect& other) { return rect.Overlaps(other); });
            if (hit == taken.end()) {
                break;
            }
            sign.at.y += (hit->y + hit->height - rect.y) / scale + SignGap;
            sign.label->SetAnchoredPosition(sign.at);
            rect = sign.label->ScreenRect();
        }
        // A sign cut by the window's edge names a pen of an island the player is not looking at:
        // better no name than half of one.
        const bool whole = window.Contains(rect);
        sign.label->GetGameObject().SetActive(whole);
        if (whole) {
            taken.push_back(rect);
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
