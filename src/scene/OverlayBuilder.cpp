// What draws over everything: the rewarded video with its countdown and close control, and the
// developer console.
#include "engine/anim/VideoPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/TextLabel.h"
#include "scene/AdVideoOverlay.h"
#include "scene/ConsoleOverlay.h"
#include "scene/EffectRecipes.h"
#include "scene/SceneAssembly.h"

namespace zoo {

using engine::GameObject;

void BuildOverlays(SceneAssembly& assembly) {
    // The clip comes first because the texture takes its width and height from it. The texture in
    // turn exists before the ad layout is built.
    const auto clip = ReadVideoClip(assembly.content.models["rewardedVideo"], "RewardedVideo");
    engine::RenderTexture& adTexture = assembly.Texture("AdVideo", clip->Width(), clip->Height());

    BuildNotices(assembly);

    GameObject& adCanvas = assembly.Canvas("Ad Canvas", 20);
    GameObject& adRoot = assembly.Layout("AdOverlay", adCanvas);
    // On the canvas rather than on the panel, so hiding the panel leaves the overlay active and
    // able to show it again. The console overlay below is set up the same way.
    auto& adOverlay = adCanvas.AddComponent<AdVideoOverlay>();
    adOverlay.Ads = assembly.services.ads;
    adOverlay.panel = &adRoot;
    adOverlay.countdown = &UiLayout::RequireComponent<engine::TextLabel>(adRoot, "Countdown");
    adOverlay.closeButton = &UiLayout::RequireComponent<engine::Button>(adRoot, "AdClose");
    auto& adVideo = UiLayout::Require(adRoot, "Video").AddComponent<engine::VideoPlayer>();
    adVideo.SetTargetTexture(&adTexture);
    adVideo.SetClip(clip);
    // A clip shorter than the countdown starts over instead of stopping.
    adVideo.SetLooping(true);
    adOverlay.video = &adVideo;
    // The button is also listed by name, under the same pointer the overlay holds.
    assembly.buttons["ad:close"] = adOverlay.closeButton;

    GameObject& consoleCanvas = assembly.Canvas("Console Canvas", 30);
    GameObject& consoleRoot = assembly.Layout("Console", consoleCanvas);
    auto& consoleOverlay = consoleCanvas.AddComponent<ConsoleOverlay>();
    consoleOverlay.Console = assembly.services.console;
    consoleOverlay.panel = &consoleRoot;
    consoleOverlay.output = &UiLayout::RequireComponent<engine::TextLabel>(consoleRoot, "Output");
    consoleOverlay.inputLine = &UiLayout::RequireComponent<engine::TextLabel>(consoleRoot, "InputLine");
}

} // namespace zoo
