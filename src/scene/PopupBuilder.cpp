// The popup catalogue: each popup of popups.json is its layout plus the view its name binds to it.
#include "scene/PopupBuilder.h"

#include "engine/anim/FeedbackEffect.h"
#include "engine/anim/VideoPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupCatalogue.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "flow/EnclosureCameraHandler.h"
#include "popups/ComebackSoonPopUp.h"
#include "popups/EnclosureCompletedView.h"
#include "popups/EnclosurePopUpView.h"
#include "popups/FeedAnimalsView.h"
#include "popups/IslandCompleteView.h"
#include "popups/NoBoxesView.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"
#include "services/OfferView.h"
#include "services/OfferWallView.h"
#include "services/RewardCountdownView.h"
#include "views/BoxesRewardView.h"
#include "views/ConfettiView.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace zoo {

using engine::GameObject;

namespace {

// What a binder may use besides the popup's own objects.
struct PopupContext {
    // Everything is held by value because templates capture the context and run after the function
    // that made it has returned.
    ContentNode offerEntry;
    std::optional<ContentNode> offerEntryPortrait;
    float entrySpacing;
    UiLayout::TextureTable textures;
};

template <class T> T& In(GameObject& root, const std::string& name) {
    return UiLayout::RequireComponent<T>(root, name);
}

void BindEnclosurePopUp(GameObject& root, const PopupContext&) {
    auto& view = root.AddComponent<EnclosurePopUpView>();
    view.animalNameTMP = &In<engine::TextLabel>(root, "AnimalName");
    view.funFactTMP = &In<engine::TextLabel>(root, "FunFact");
    auto& bar = UiLayout::Require(root, "Progress").AddComponent<engine::ProgressBar>();
    bar.SetFillImage(&In<engine::Image>(root, "Fill"));
    view.progressor = &bar;
    view.progressorText = &In<engine::TextLabel>(root, "ProgressText");
    view.image = &In<engine::RawImage>(root, "Picture");
    // Closing the enclosure card leaves the enclosure, which puts the card away.
    In<engine::Button>(root, "close").OnClick.Add([] {
        // The handler may be absent, and then a click does nothing. The click does not hide the
        // card directly, which is why this popup is bound with `closesItself` false.
        if (EnclosureCameraHandler::Instance) {
            EnclosureCameraHandler::Instance->FocusOut();
        }
    });
}

// The completion cards celebrate: confetti rains down behind what they say.
void Celebrate(GameObject& root) {
    UiLayout::Require(root, "Confetti").AddComponent<ConfettiView>();
}

void BindEnclosureCompleted(GameObject& root, const PopupContext&) {
    Celebrate(root);
    auto& view = root.AddComponent<EnclosureCompletedView>();
    view.Amount = &In<engine::TextLabel>(root, "Amount");
    view.AnimalEnclosure = &In<engine::TextLabel>(root, "AnimalEnclosure");
    view.Description = &In<engine::TextLabel>(root, "Description");
}

void BindFeedAnimals(GameObject& root, const PopupContext&) {
    root.AddComponent<FeedAnimalsView>().Button = &In<engine::Button>(root, "feed");
}

void BindNoBoxes(GameObject& root, const PopupContext&) {
    auto& view = root.AddComponent<NoBoxesView>();
    view.countdownText = &In<engine::TextLabel>(root, "CountdownText");
    view.button = &In<engine::Button>(root, "offers");
}

void BindIslandCompleted(GameObject& root, const PopupContext&) {
    Celebrate(root);
    // The three stars twinkle in turn.
    for (const char* name : {"S1", "S2", "S3"}) {
        auto& twinkle = UiLayout::Require(root, name).AddComponent<engine::FeedbackEffect>();
        twinkle.SetMotion(engine::FeedbackMotion::Pulse);
        twinkle.SetAmplitude(0.18f);
        // The second character of the name picks the speed: S2 pulses at 1.1, S1 and S3 at 0.8, so
        // S2 drifts out of step with the other two.
        twinkle.SetFrequency(name[1] == '2' ? 1.1f : 0.8f);
        twinkle.SetPlayOnEnable(true);
    }
    auto& view = root.AddComponent<IslandCompleteView>();
    // Both labels are looked up under this button, while both bodies are looked up under the
    // popup. The view gets two forms of each, the usual one and the one for the last island.
    GameObject& next = In<engine::Button>(root, "next").GetGameObject();
    view.button = next.GetComponent<engine::Button>();
    view.body = &UiLayout::Require(root, "Body");
    view.bodyLastIsland = &UiLayout::Require(root, "BodyLastIsland");
    view.label = &UiLayout::Require(next, "Label");
    view.labelLastIsland = &UiLayout::Require(next, "LabelLastIsland");
}

void BindBoxesReward(GameObject& root, const PopupContext&) {
    root.AddComponent<BoxesRewardView>().body = &In<engine::TextLabel>(root, "Body");
}

// Sets up the wall without any entries; those come from the nested template, which places each one
// by its position in the list.
void BindOfferWall(GameObject& root, const PopupContext& context) {
    auto& view = root.AddComponent<OfferWallView>();
    view.title = &In<engine::TextLabel>(root, "Title");
    auto& note = root.AddComponent<RewardCountdownView>();
    note.label = &In<engine::TextLabel>(root, "NoteText");
    note.root = &UiLayout::Require(root, "Note");
    note.tellsUnopenedPage = true;
    view.listRoot = &UiLayout::Require(root, "List").GetTransform();
    // The context is copied into the template, because entries are built after this binder has
    // returned.
    view.offerView = engine::Template("Offer", [context](GameObject& entry) {
        engine::Transform* list = entry.GetTransform().Parent();
        // The entry is already a child of the list, so the count includes it: the first gets index
        // 0, the third gets 2. That also keeps the subtraction from going below zero. An entry
        // without a parent is placed as the first.
        const std::size_t index = list ? list->ChildCount() - 1 : 0;
        GameObject& built = UiLayout::Build(context.offerEntry, entry.GetTransform(), context.textures,
                                            context.offerEntryPortrait);
        entry.SetLayer(engine::Layers::UI);
        auto& rect = entry.AddComponent<engine::RectTransform>();
        // Anchored to the top edge at full width, the entry hangs down from its pivot. With a
        // spacing of 166 it is 150 high, which leaves a gap of 16, and the entry with index 2
        // starts 332 below the top.
        rect.SetAnchors({0, 1}, {1, 1});
        rect.SetPivot({0.5f, 1});
        rect.SetSizeDelta({0, context.entrySpacing - 16});
        rect.SetAnchoredPosition({0, -context.entrySpacing * static_cast<float>(index)});
        built.GetComponent<engine::RectTransform>()->Stretch();
        auto& offer = entry.AddComponent<OfferView>();
        // "Video" has two roles, the picture that shows the clip and a button of its own. The
        // player is added to the same object.
        offer.renderImage = &In<engine::RawImage>(built, "Video");
        offer.videoButton = &In<engine::Button>(built, "Video");
        offer.button = &In<engine::Button>(built, "offer");
        offer.title = &In<engine::TextLabel>(built, "ProductName");
        offer.description = &In<engine::TextLabel>(built, "Description");
        offer.videoPlayer = &UiLayout::Require(built, "Video").AddComponent<engine::VideoPlayer>();
    });
}

// How a catalogue entry gets its behaviour. A null `bind` means the layout gets no view of its
// own, and `needsCloseControl` counts only while `closesItself` is true.
struct PopupBinding {
    void (*bind)(GameObject& root, const PopupContext& context);
    // Whether its "close" and "ok" controls hide it; the enclosure card is put away by leaving the
    // enclosure instead.
    bool closesItself = true;
    // Whether "close" or "ok" is the player's one way out of it (the feeding and island popups have
    // a button of their own).
    bool needsCloseControl = true;
};

// Every popup the game shows, by its name in the catalogue.
const std::map<std::string_view, PopupBinding>& Bindings() {
    // Built on the first call and kept. The keys view string literals, which last as long as the
    // program.
    static const std::map<std::string_view, PopupBinding> bindings = {
        {"EnclosurePopUp", {BindEnclosurePopUp, false}},
        {"EnclosureCompleted", {BindEnclosureCompleted}},
        {"FeedAnimals", {BindFeedAnimals, true, false}},
        {"NoBoxes", {BindNoBoxes}},
        {"NoFood", {nullptr}},
        {"NoVideos", {nullptr}},
        {"IslandCompleted", {BindIslandCompleted, true, false}},
        {"BoxesReward", {BindBoxesReward}},
        {"OfferWall", {BindOfferWall}},
        {"ComingSoon", {nullptr}},
    };
    return bindings;
}

// Each closing control hides the popup it sits on.
void CloseFromOwnControls(GameObject& root, bool needed) {
    bool closable = false;
    for (const char* control : {"close", "ok"}) {
        engine::Transform* found = root.GetTransform().FindDeep(control);
        // An object with the right name but no Button counts as missing. Both controls are wired
        // when both exist.
        if (auto* button = found ? found->GetGameObject().GetComponent<engine::Button>() : nullptr) {
            found->GetGameObject().AddComponent<ComebackSoonPopUp>().Button = button;
            closable = true;
        }
    }
    // A popup the player could not leave is refused while it is being built.
    if (needed && !closable) {
        UiLayout::FailLayout(root, "no \"close\" or \"ok\" button, which the player needs to close it");
    }
}

// Gathers what the binders need from the content. Without an "entrySpacing" the offers sit 166
// apart.
PopupContext ContextOf(const SceneContent& content, const UiLayout::TextureTable& textures) {
    const ContentNode& popups = content.popups;
    return {popups["offerEntry"], content.uiPortrait.Optional("offerEntry"),
            popups.Between("entrySpacing", 166, 0, 10000), textures};
}

engine::Template MakePopup(const std::string& name, const PopupBinding& bound, const ContentNode& layout,
                           const SceneContent& content, const PopupContext& context) {
    const auto portrait = content.PortraitOfPopup(name);
    // The order matters: the layout makes the objects, the binder finds them by name, and the
    // closing controls are looked up last. The captures are copies, since the fill runs when the
    // popup is built, after MakePopup has returned.
    auto fill = [layout, portrait, bound, context](GameObject& root) {
        UiLayout::Apply(layout, root, context.textures, portrait);
        if (bound.bind) {
            bound.bind(root, context);
        }
        if (bound.closesItself) {
            CloseFromOwnControls(root, bound.needsCloseControl);
        }
    };
    return engine::Template(name, fill);
}

} // namespace

// Makes one popup by name without a scene or a catalogue. The name has to be both bound in code
// and listed in the content; if either is lacking, the loop finds nothing and the call ends in
// Fail, which throws, so no return follows it. The first match in the list wins.
engine::Template PopupTemplate(const SceneContent& content, std::string_view name,
                               const UiLayout::TextureTable& textures) {
    const ContentNode list = content.popups["popups"];
    const auto binding = Bindings().find(name);
    for (std::size_t i = 0; binding != Bindings().end() && i < list.Size(); ++i) {
        if (list.At(i)["name"].String() == name) {
            return MakePopup(std::string(name), binding->second, list.At(i)["layout"], content,
                             ContextOf(content, textures));
        }
    }
    list.Fail("no popup \"" + std::string(name) + "\" that the game shows");
}

// Checks the content against the bindings in both directions: the loop over the list rejects
// unknown and repeated names, and the loop at the end rejects bound popups that the list lacks.
// Once it returns, the two sets of names are equal.
void BuildPopups(SceneAssembly& assembly) {
    GameObject& popupCanvas = assembly.Canvas("Popup Canvas", 10);
    auto& catalogue = popupCanvas.AddComponent<engine::PopupCatalogue>();
    assembly.catalogue = &catalogue;
    const PopupContext context = ContextOf(assembly.content, assembly.textureTable);
    const ContentNode list = assembly.content.popups["popups"];
    // std::less<> lets the last loop look up a string_view without making a string.
    std::set<std::string, std::less<>> registered;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const ContentNode entry = list.At(i);
        const std::string name = entry["name"].String();
        const auto binding = Bindings().find(name);
        if (binding == Bindings().end()) {
            entry["name"].Fail("the game has no popup \"" + name + "\"");
        }
        if (!registered.insert(name).second) {
            entry["name"].Fail("a second popup \"" + name + "\"");
        }
        // A popup that sets none of these takes 0.3 seconds to show and 0.2 to hide, is modal and
        // is not destroyed after hiding.
        engine::PopupSettings settings;
        settings.DestroyAfterHide = entry.Bool("destroyAfterHide", false);
        settings.ShowSeconds = entry.AtLeast("showSeconds", 0.3f, 0);
        settings.HideSeconds = entry.AtLeast("hideSeconds", 0.2f, 0);
        settings.Modal = entry.Bool("modal", true);
        const engine::Template popup =
            MakePopup(name, binding->second, entry["layout"], assembly.content, context);
        // Comes before Register, so a popup whose trial throws does not enter the catalogue.
        TryOnce(assembly.scene, popup, [&](GameObject& root) {
            // The wall makes an entry per offer.
            if (const auto* wall = root.GetComponent<OfferWallView>()) {
                // Building the wall does not run its nested entry template, so one entry is built
                // here too, under the list from which it works out its index. Popups without an
                // OfferWallView skip this.
                wall->offerView.Build(assembly.scene.CreateGameObject("Offer", wall->listRoot.Get()));
            }
        });
        catalogue.Register(name, popup, settings);
    }
    for (const auto& [name, binding] : Bindings()) {
        if (!registered.contains(name)) {
            list.Fail("the game shows a popup \"" + std::string(name) + "\", which is missing");
        }
    }
}

} // namespace zoo
