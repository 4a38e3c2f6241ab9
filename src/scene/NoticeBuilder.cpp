// The save notice: a banner on a canvas of its own, over the popups so a failed save is seen whatever
// is open, and under the rewarded video and the console.
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"
#include "scene/SceneAssembly.h"
#include "views/SaveNoticeView.h"

namespace zoo {

void BuildNotices(SceneAssembly& assembly) {
    engine::GameObject& noticeCanvas = assembly.Canvas("Notice Canvas", 15);
    engine::GameObject& banner = assembly.Layout("SaveNotice", noticeCanvas);
    // On the canvas, which stays active, so the view can hide the banner after a while.
    auto& notice = noticeCanvas.AddComponent<SaveNoticeView>();
    notice.panel = &banner;
    notice.text = &UiLayout::RequireComponent<engine::TextLabel>(banner, "Text");
}

} // namespace zoo
