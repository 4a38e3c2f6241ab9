// The screen canvases under the popups: the health bars, and on the main canvas the box overlay,
// the opened box's controls, the top bar, the leave control, the guide's dialogue box, the lesson's
// pointer and the raycaster blocker.
#include "scene/CanvasBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FeedbackEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "flow/OnboardingDialogContent.h"
#include "flow/TypewriterText.h"
#include "scene/ContentError.h"
#include "scene/ControllerLibrary.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"
#include "services/RewardCountdownView.h"
#include "views/AnalyticsConsentView.h"
#include "views/AnimalHUD.h"
#include "views/AnimalTapView.h"
#include "views/BoxBannerView.h"
#include "views/BoxQueueView.h"
#include "views/BoxStageView.h"
#include "views/CanvasOpenBoxView.h"
#include "views/ClaimTravelView.h"
#include "views/EnclosureSigns.h"
#include "views/EnclosureView.h"
#include "views/GainFlightView.h"
#include "views/HUDCanvas.h"
#include "views/HealthHUD.h"
#include "views/IslandArrowsView.h"
#include "views/LeaveControl.h"
#include "views/MapPointer.h"
#include "views/MuteButtonView.h"
#include "views/OpenBoxView.h"
#include "views/TopBarView.h"

namespace zoo {

using engine::GameObject;

namespace {

// Returns a reference, so the builders below can store its address without a null check of their
// own.
engine::Button& ButtonIn(GameObject& root, const std::string& name) {
    return UiLayout::RequireComponent<engine::Button>(root, name);
}

// Creates no bars itself: HUDCanvas is handed a template to make them from. The main camera must
// already be set in the assembly, since its pointer is copied here.
void BuildHealthCanvas(SceneAssembly& assembly) {
    // The health bars follow the animals under everything else.
    GameObject& hudObject = assembly.Canvas("HUD Canvas", 0);
    hudObject.AddComponent<engine::CanvasGroup>();
    auto& hud = hudObject.AddComponent<HUDCanvas>();
    hud.camera = assembly.mainCamera;
    hud.canvas = hudObject.GetComponent<engine::Canvas>();
    hud.prefab = HealthBarTemplate(assembly.content, assembly.textureTable);
    TryOnce(assembly.scene, hud.prefab);
}

// Makes one label for each enclosure in the assembly, so the enclosures and their boards have to
// be built before the canvases.
void BuildSignCanvas(SceneAssembly& assembly) {
    // The world has no lettering of its own: each enclosure's name rides on a label over its sign board,
    // above the health bars and under every panel.
    GameObject& signObject = assembly.Canvas("Sign Canvas", 1);
    auto& signs = signObject.AddComponent<EnclosureSigns>();
    signs.camera = assembly.mainCamera;
    signs.canvas = signObject.GetComponent<engine::Canvas>();
    for (const auto& [kind, enclosure] : assembly.enclosures) {
        engine::Transform* board = enclosure->GetTransform().Find("Sign");
        // Stops the build at an enclosure without a "Sign" child, so no entry of `signs.signs` is
        // made with a null board.
        if (!board) {
            throw std::logic_error("the " + std::string(AnimalKindName(kind)) +
                                   " enclosure has no sign board");
        }
        GameObject& label = assembly.Layout("EnclosureSign", signObject);
        UiLayout::RequireComponent<engine::TextLabel>(label, "Name")
            .SetText(assembly.content.species.at(kind).descriptor.name);
        // Ties together the board to follow, the label's own rectangle and the kind of animal, so
        // the three cannot drift apart as separate lists could.
        signs.signs.push_back(
            {board, &UiLayout::RequireComponent<engine::RectTransform>(label, "EnclosureSign"), kind});
    }
}

// Moves the layout's parts under one new node, then hangs the animators and views on the result.
// It also sets `assembly.boxAnimator`, which BuildBoxReveal copies, so it has to run before that.
void BuildBoxOverlay(SceneAssembly& assembly, GameObject& mainCanvas) {
    // The box overlay with its counter, countdown and offer-wall button.
    GameObject& overlayRoot = assembly.Layout("BoxOverlay", mainCanvas);
    // Everything the overlay's animator moves aside sits under "Content".
    GameObject& content = Child(overlayRoot, "Content");
    content.AddComponent<engine::RectTransform>().Stretch();
    // Works on a copy of the child list, because SetParent changes the root's children while the
    // loop runs. "Content" was added before the copy was made and is therefore in it, which is why
    // the loop has to skip it: a node cannot become its own parent.
    std::vector<engine::Transform*> parts(overlayRoot.GetTransform().Children().begin(),
                                          overlayRoot.GetTransform().Children().end());
    for (engine::Transform* part : parts) {
        if (part != &content.GetTransform()) {
            part->SetParent(&content.GetTransform(), false);
        }
    }
    // The parts now sit a level deeper, below "Content", yet they are still looked up from the
    // overlay's root by name. The code below therefore does not depend on the move.
    GameObject& boxButtonObject = UiLayout::Require(overlayRoot, "BoxButton");
    // The box's animator sits above the box so that an open box can also move the refill pill aside.
    auto& boxAnimator = content.AddComponent<engine::Animator>();
    assembly.boxAnimator = &boxAnimator;
    boxAnimator.SetController(ControllerLibrary::Box());
    // A second animator, one level above the box's. This one sits on the root and the box's on
    // "Content", so the overlay and the box can be in different states at the same time.
    auto& overlayAnimator = overlayRoot.AddComponent<engine::Animator>();
    overlayAnimator.SetController(ControllerLibrary::BoxOverlay());
    auto& boxQueue = boxButtonObject.AddComponent<BoxQueueView>();
    boxQueue.button = &ButtonIn(overlayRoot, "BoxButton");
    boxQueue.pressedLook = &boxAnimator;
    // This view gets both animators, while BoxQueueView above gets only the box's, as the look of
    // a pressed button.
    auto& overlay = overlayRoot.AddComponent<CanvasOpenBoxView>();
    overlay.uiAnimator = &overlayAnimator;
    overlay.boxAnimator = &boxAnimator;
    overlay.progressor = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "Fill");
    overlay.progressorText = &UiLayout::RequireComponent<engine::TextLabel>(overlayRoot, "CounterText");
    overlay.boxTimer = &UiLayout::RequireComponent<engine::TextLabel>(overlayRoot, "TimerText");
    overlay.boxTimerRoot = &UiLayout::Require(overlayRoot, "TimerRoot");
    overlay.EnoughPackages = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "EnoughPackages");
    overlay.NoPackages = &UiLayout::RequireComponent<engine::Image>(overlayRoot, "NoPackages");
    overlay.particles = &UiLayout::Require(overlayRoot, "Particles");
    overlay.BoxButton = &ButtonIn(overlayRoot, "BoxButton");
    overlay.MoreBoxesbutton = &ButtonIn(overlayRoot, "MoreBoxes");
    auto& rewardTimer = overlayRoot.AddComponent<RewardCountdownView>();
    rewardTimer.label = &UiLayout::RequireComponent<engine::TextLabel>(overlayRoot, "RewardTimerText");
    rewardTimer.root = &UiLayout::Require(overlayRoot, "RewardTimer");
    // The assembly lists buttons under short keys of its own rather than their layout names, so
    // "BoxButton" is found as "box". It is the same button that BoxQueueView and CanvasOpenBoxView
    // already point to.
    assembly.buttons["box"] = &ButtonIn(overlayRoot, "BoxButton");
    assembly.buttons["more-boxes"] = &ButtonIn(overlayRoot, "MoreBoxes");
}

// Copies three pointers from the assembly: the box animator, set by BuildBoxOverlay, and the
// stage's animator and turntable, set by BuildBoxStage. Both have to run first, since a pointer
// set later would not reach the views made here.
void BuildBoxReveal(SceneAssembly& assembly, GameObject& mainCanvas) {
    // The opened box: its picture and the Claim / Watch / Back / Skip controls.
    GameObject& revealRoot = assembly.Layout("BoxReveal", mainCanvas);
    auto& revealAnimator = revealRoot.AddComponent<engine::Animator>();
    revealAnimator.SetController(ControllerLibrary::BoxControls());
    auto& openBox = revealRoot.AddComponent<OpenBoxView>();
    openBox.boxAnimator = assembly.boxAnimator;
    openBox.boxUIAnimator = &revealAnimator;
    openBox.animationParent = assembly.boxStageParent;
    // The box stage's picture holds a figure this tall whole, the lid's pop included.
    openBox.maxShownHeight = 1.9f;
    openBox.claimButton = &ButtonIn(revealRoot, "ClaimButton");
    openBox.multiplyButton = &ButtonIn(revealRoot, "WatchButton");
    openBox.backButton = &ButtonIn(revealRoot, "BackButton");
    openBox.skipButton = &ButtonIn(revealRoot, "SkipButton");
    auto& banner = revealRoot.AddComponent<BoxBannerView>();
    banner.title = &UiLayout::RequireComponent<engine::TextLabel>(revealRoot, "BannerTitle");
    banner.progress = &UiLayout::RequireComponent<engine::TextLabel>(revealRoot, "BannerProgress");
    // Joins the two halves of the reveal: the animator of the controls on this canvas and that of
    // the off-screen stage. BuildGainFlights later fetches this component from "BoxReveal".
    auto& stage = revealRoot.AddComponent<BoxStageView>();
    stage.controls = &revealAnimator;
    stage.stage = assembly.boxStageAnimator;
    // ButtonIn has already found these four, so the pointers are copied instead of being looked up
    // a second time.
    assembly.buttons["claim"] = openBox.claimButton;
    assembly.buttons["watch"] = openBox.multiplyButton;
    assembly.buttons["back"] = openBox.backButton;
    assembly.buttons["skip"] = openBox.skipButton;
}

void BuildTopBar(SceneAssembly& assembly, GameObject& mainCanvas) {
    GameObject& topBarRoot = assembly.Layout("TopBar", mainCanvas);
    auto& topBarAnimator = topBarRoot.AddComponent<engine::Animator>();
    topBarAnimator.SetController(ControllerLibrary::TopBar());
    auto& topBar = topBarRoot.AddComponent<TopBarView>();
    // The bar component is added in code to the layout's "Progress" node, and the image it fills
    // is the separate "Fill" part of the same layout.
    auto& progress = UiLayout::Require(topBarRoot, "Progress").AddComponent<engine::ProgressBar>();
    progress.SetFillImage(&UiLayout::RequireComponent<engine::Image>(topBarRoot, "Fill"));
    topBar.progressor = &progress;
    topBar.progressText = &UiLayout::RequireComponent<engine::TextLabel>(topBarRoot, "ProgressText");
    topBar.topBarAnimator = &topBarAnimator;
    topBar.foodCounter = &UiLayout::RequireComponent<engine::TextLabel>(topBarRoot, "FoodCounter");
    // On the bar's root, which is always active, so the M key and the kept choice work before the bar shows.
    auto& mute = topBarRoot.AddComponent<MuteButtonView>();
    mute.button = &ButtonIn(topBarRoot, "MuteButton");
    // Searches inside "MuteButton" and not the whole bar, because the analytics button has a part
    // called "Icon" as well.
    mute.icon =
        &UiLayout::RequireComponent<engine::TextLabel>(UiLayout::Require(topBarRoot, "MuteButton"), "Icon");
    mute.background = UiLayout::Require(topBarRoot, "MuteButton").GetComponent<engine::Image>();
    // Through the current application at each use: a test or a front end may change its sound later.
    mute.IsMuted = [] { return engine::Application::Current().GetAudio().IsMuted(); };
    mute.SetMuted = [](bool muted) { engine::Application::Current().GetAudio().SetMuted(muted); };
    // The choice is kept as text. Where none has been stored, the fallback "false" is compared
    // with "true" and the sound counts as not muted.
    mute.KeptChoice = [] {
        return engine::Application::Current().GetPreferences().GetString(MuteButtonView::PreferenceKey,
                                                                         "false") == "true";
    };
    // Has to write the very spelling that KeptChoice compares with; any text other than "true"
    // would be read back as not muted.
    mute.KeepChoice = [](bool muted) {
        engine::Application::Current().GetPreferences().SetString(MuteButtonView::PreferenceKey,
                                                                  muted ? "true" : "false");
    };
    assembly.buttons["mute"] = mute.button;
    GameObject& analyticsButton = UiLayout::Require(topBarRoot, "AnalyticsButton");
    // Sits on the button itself, unlike the mute view on the bar's root, and takes its icon and
    // background from that same object.
    auto& consent = analyticsButton.AddComponent<AnalyticsConsentView>();
    consent.button = &ButtonIn(topBarRoot, "AnalyticsButton");
    consent.icon = &UiLayout::RequireComponent<engine::TextLabel>(analyticsButton, "Icon");
    consent.background = analyticsButton.GetComponent<engine::Image>();
    assembly.buttons["analytics"] = consent.button;
}

// Each gain flies into its counter: the animals housed, the food held and the box stock.
void BuildGainFlights(SceneAssembly& assembly, GameObject& mainCanvas) {
    // Its targets are looked up across the whole main canvas, so the layouts that hold them must
    // be in place by now. That is why BuildCanvases calls this after the overlay, the reveal and
    // the top bar.
    GameObject& root = assembly.Layout("GainFlights", mainCanvas);
    auto& view = root.AddComponent<GainFlightView>();
    // Sets up one kind of gain: puts a pulse on the counter it flies to, then records the flying
    // icon, the counter's rectangle and the pulse. The last field stays empty here.
    const auto flight = [&](GainFlightView::Gain gain, const char* icon, GameObject& target) {
        auto& pulse = target.AddComponent<engine::FeedbackEffect>();
        pulse.SetMotion(engine::FeedbackMotion::Pulse);
        pulse.SetAmplitude(0.35f);
        pulse.SetFrequency(2.5f);
        // With a frequency of 2.5, a duration of 0.4 makes 2.5 x 0.4 = 1, so each gain gives the
        // counter one whole pulse and, as looping is off, no more.
        pulse.SetDuration(0.4f);
        pulse.SetLooping(false);
        view.flights[gain] = {&UiLayout::RequireComponent<engine::RectTransform>(root, icon),
                              target.GetComponent<engine::RectTransform>(),
                              &pulse,
                              {}};
    };
    flight(GainFlightView::Animals, "FlyingAnimal", UiLayout::Require(mainCanvas, "IslandIcon"));
    flight(GainFlightView::Food, "FlyingCan", UiLayout::Require(mainCanvas, "FoodIcon"));
    // Comes after the call for food because `flight` assigns the whole entry and would wipe a
    // burst set earlier. Only food gets one.
    view.flights[GainFlightView::Food].burst =
        &UiLayout::RequireComponent<engine::TextLabel>(root, "FoodBurst");
    flight(GainFlightView::Boxes, "FlyingBox", UiLayout::Require(mainCanvas, "Counter"));

    auto& travel = root.AddComponent<ClaimTravelView>();
    travel.traveller = &UiLayout::RequireComponent<engine::RectTransform>(root, "ClaimTraveller");
    // The start of the journey is the "Stage" part inside the reveal. Narrowing the search to
    // "BoxReveal" keeps a part of the same name elsewhere on the canvas from being taken.
    travel.from = &UiLayout::RequireComponent<engine::RectTransform>(
        UiLayout::Require(mainCanvas, "BoxReveal"), "Stage");
    // BuildBoxReveal added this view to the "BoxReveal" root, so it can be fetched only after that
    // has run.
    travel.stage = UiLayout::Require(mainCanvas, "BoxReveal").GetComponent<BoxStageView>();
    travel.camera = assembly.mainCamera;
    // The gift box stands beside the lift that carries the animal, on the box stage.
    if (engine::Transform* lift = assembly.boxStageParent ? assembly.boxStageParent->Parent() : nullptr) {
        // Climbs from the turntable "AnimationParent" to "Lift" and on to "BoxStage", then looks
        // down for "GiftBox". Each step is checked, so where one is absent the view's gift box is
        // simply not set. A change to the nesting in BuildBoxStage has to be matched here.
        if (engine::Transform* giftBox = lift->Parent() ? lift->Parent()->Find("GiftBox") : nullptr) {
            travel.giftBox = &giftBox->GetGameObject();
        }
    }
}

// The arrows that look at the other open islands, over the box overlay and under the guide.
void BuildIslandArrows(SceneAssembly& assembly, GameObject& mainCanvas) {
    GameObject& root = assembly.Layout("IslandArrows", mainCanvas);
    auto& arrows = root.AddComponent<IslandArrowsView>();
    arrows.leftButton = &ButtonIn(root, "LeftArrow");
    arrows.rightButton = &ButtonIn(root, "RightArrow");
    // Both arrows have a part called "Badge", so each is looked up inside its own arrow; a search
    // from the root could not tell them apart.
    arrows.leftBadge = &UiLayout::Require(UiLayout::Require(root, "LeftArrow"), "Badge");
    arrows.rightBadge = &UiLayout::Require(UiLayout::Require(root, "RightArrow"), "Badge");
    assembly.buttons["look:left"] = arrows.leftButton;
    assembly.buttons["look:right"] = arrows.rightButton;
}

void BuildLeaveControl(SceneAssembly& assembly, GameObject& mainCanvas) {
    GameObject& leaveRoot = assembly.Layout("LeaveButton", mainCanvas);
    // The control sits on the main canvas and only points at the button, so hiding the button's
    // object does not switch off the control with it.
    auto& leave = mainCanvas.AddComponent<LeaveControl>();
    leave.button = leaveRoot.GetComponent<engine::Button>();
    // The button is expected on the layout's root itself, not on a part inside it. The error names
    // the place in the content to mend, and the button is listed below only once it is known to
    // exist.
    if (!leave.button) {
        throw ContentError("content/ui.json: layouts.LeaveButton: the leave control must be a button");
    }
    assembly.buttons["leave"] = leave.button;
}

void BuildDialogueBox(SceneAssembly& assembly, GameObject& mainCanvas) {
    GameObject& dialogueRoot = assembly.Layout("DialogueBox", mainCanvas);
    auto& dialogueAnimator = dialogueRoot.AddComponent<engine::Animator>();
    dialogueAnimator.SetController(ControllerLibrary::DialogueBox());
    // The guide's face gets an animator of its own, apart from the box's, so its expression can
    // change while the box stays as it is.
    UiLayout::Require(dialogueRoot, "Avatar")
        .AddComponent<engine::Animator>()
        .SetController(ControllerLibrary::GuideFace());
    GameObject& dialogueText = UiLayout::Require(dialogueRoot, "Text");
    // The result is dropped on purpose: the call is a check that "Text" carries a label before the
    // typewriter is added to the same object.
    UiLayout::RequireComponent<engine::TextLabel>(dialogueRoot, "Text");
    auto& typer = dialogueText.AddComponent<TypewriterText>();
    typer.timePerCharacter = assembly.content.dialogue.Float("secondsPerWord", 0.08f);
    auto& dialogueBox = dialogueRoot.AddComponent<OnboardingDialogContent>();
    const ContentNode lines = assembly.content.dialogue["lines"];
    // Eight is the least, not the exact number: seven lines fail with "found 7", while a longer
    // list passes and is copied whole and in order by the loop below.
    if (lines.Size() < 8) {
        lines.Fail("the guide needs 8 lines, found " + std::to_string(lines.Size()));
    }
    for (std::size_t i = 0; i < lines.Size(); ++i) {
        dialogueBox.dialogueContents.push_back(lines.At(i).String());
    }
    dialogueBox.typer = &typer;
    dialogueBox.OnboardingAnimator = &dialogueAnimator;
    assembly.buttons["next"] = &ButtonIn(dialogueRoot, "NextButton");
    // Captures nothing and looks the guide up at the moment of the click, so a click while no
    // guide exists does nothing and no pointer to an old one is held.
    ButtonIn(dialogueRoot, "NextButton").OnClick.Add([] {
        if (OnboardingDialogContent::instance) {
            OnboardingDialogContent::instance->NextClicked();
        }
    });
}

void BuildPointer(SceneAssembly& assembly, GameObject& mainCanvas) {
    GameObject& pointerRoot = assembly.Layout("Pointer", mainCanvas);
    // As with the leave control, the component sits on the canvas and is given the pointer's
    // rectangle to work on.
    auto& pointer = mainCanvas.AddComponent<MapPointer>();
    pointer.camera = assembly.mainCamera;
    pointer.canvas = mainCanvas.GetComponent<engine::Canvas>();
    // One Canvas component fills both fields, the canvas and its scaler.
    pointer.canvasScaler = mainCanvas.GetComponent<engine::Canvas>();
    pointer.pointer = pointerRoot.GetComponent<engine::RectTransform>();
    auto& bob = pointerRoot.AddComponent<engine::FeedbackEffect>();
    bob.SetMotion(engine::FeedbackMotion::Pulse);
    bob.SetAmplitude(0.12f);
    bob.SetFrequency(1.5f);
    // Starts with the object, so showing the pointer is enough to set it pulsing.
    bob.SetPlayOnEnable(true);
}

} // namespace

engine::Template HealthBarTemplate(const SceneContent& content, const UiLayout::TextureTable& textures) {
    const ContentNode barLayout = content.ui["layouts"]["HealthBar"];
    const auto barPortrait = content.PortraitOf("HealthBar");
    // The function runs whenever a bar is made, after this call has returned. It therefore
    // captures the layout, the portrait and the texture table by value; a reference to `textures`
    // could outlive the caller's table.
    return engine::Template("HealthBar", [barLayout, barPortrait, textures](GameObject& root) {
        // The template's root is the bar itself.
        UiLayout::Apply(barLayout, root, textures, barPortrait);
        auto& bar = root.AddComponent<AnimalHUD>();
        // The parts are looked up from the new bar's own root, so each bar is wired to its own
        // fill and buttons and not to those of another.
        bar.image = &UiLayout::RequireComponent<engine::Image>(root, "Fill");
        bar.feedButton = &UiLayout::RequireComponent<engine::Button>(root, "FeedButton");
        bar.healButton = &UiLayout::RequireComponent<engine::Button>(root, "HealButton");
        root.AddComponent<HealthHUD>();
    });
}

// The order of the calls matters twice. BuildBoxReveal needs the animator from BuildBoxOverlay,
// and BuildGainFlights needs the reveal's stage view. The order also decides what lies over what
// on the main canvas, with later layouts above earlier ones.
void BuildCanvases(SceneAssembly& assembly) {
    BuildHealthCanvas(assembly);
    BuildSignCanvas(assembly);
    // Order 5 puts this canvas above the health bars at 0 and the signs at 1, with the numbers
    // between left free.
    GameObject& mainCanvas = assembly.Canvas("Main Canvas", 5);
    // Its children are ui.json's layouts: a control looked up across them names that file.
    UiLayout::MarkSource(mainCanvas, assembly.content.ui["layouts"]);
    BuildBoxOverlay(assembly, mainCanvas);
    BuildBoxReveal(assembly, mainCanvas);
    BuildTopBar(assembly, mainCanvas);
    BuildGainFlights(assembly, mainCanvas);
    BuildIslandArrows(assembly, mainCanvas);
    BuildLeaveControl(assembly, mainCanvas);
    BuildDialogueBox(assembly, mainCanvas);
    BuildPointer(assembly, mainCanvas);
    // Laid out last, so that it lies above the main canvas's other layouts and can take taps meant
    // for them.
    assembly.raycasterBlocker = &assembly.Layout("RaycasterBlocker", mainCanvas);
    // Its picture is what takes the taps it blocks.
    UiLayout::RequireComponent<engine::Image>(*assembly.raycasterBlocker, "RaycasterBlocker");
    // The animals answer taps on them; the world's taps themselves go on to the enclosures.
    assembly.scene.CreateGameObject("AnimalTaps").AddComponent<AnimalTapView>().camera = assembly.mainCamera;
}

} // namespace zoo
