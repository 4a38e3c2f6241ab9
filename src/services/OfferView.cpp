#include "services/OfferView.h"

#include "engine/base/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"
#include "services/OfferForwarder.h"

#include <stdexcept>
#include <string>

namespace zoo {

namespace {
// Turns an unassigned scene reference into an exception that names the object and the field,
// instead of a null dereference later.
template <class T> T& Required(const engine::Ref<T>& field, const OfferView& view, const char* name) {
    if (!field) {
        throw std::logic_error("OfferView on \"" + view.GetGameObject().Name() + "\" has no " + name);
    }
    return *field;
}
} // namespace

void OfferView::Awake() {
    // The lambda captures this, so the connection is kept in a member to tie the subscription to
    // the view's life.
    buttonClick = Required(button, *this, "button").OnClick.AddScoped([this] { OpenLink(); });
    videoButtonClick = Required(videoButton, *this, "videoButton").OnClick.AddScoped([this] { OpenLink(); });
}

void OfferView::SetDescriptor(const VideoOfferDescriptor& dscptr) {
    // Stored first, because the texture and clip below are taken from this copy, not from the
    // caller's object.
    descriptor = dscptr;
    Required(renderImage, *this, "renderImage").SetTexture(descriptor.renderTexture.get());
    engine::VideoPlayer& player = Required(videoPlayer, *this, "videoPlayer");
    player.SetTargetTexture(descriptor.renderTexture.get());
    player.SetClip(descriptor.videoClip);
    Required(title, *this, "title").SetText(descriptor.productName);
}

void OfferView::SetOfferInformation(int packages, int playTimeForReward) {
    Required(description, *this, "description")
        .SetText(
            engine::Format("Play {0} minutes, <color=#EF4B4B>GET {1} BOXES", playTimeForReward, packages));
}

void OfferView::OpenLink() {
    OfferForwarder::OpenLink(descriptor.linkFormat, "video", "offerwall", descriptor.trackingId);
}

} // namespace zoo
