/*
 * Reads the scene's JSON content, checks it, and gives the builders their shared means of making
 * render textures, canvases and layouts. Load opens the files, derives the species from the
 * animals and checks the form of the portrait placements, so those mistakes surface before
 * anything is built. The names in the portrait file are matched against the landscape layouts
 * later, in CheckPortraitPaths. During assembly, Texture fills the table that Layout hands to
 * UiLayout, so a texture has to be made before a layout that names it.
 */
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/ui/Canvas.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"
#include "scene/UiLayout.h"

#include <algorithm>

namespace zoo {

namespace {

// Turns each entry of the animal list into a Species keyed by its kind. The kind is read first, so
// a repeated one is reported before the rest of its entry is looked at.
std::map<AnimalKind, Species> ReadSpecies(const ContentNode& animals) {
    std::map<AnimalKind, Species> species;
    const ContentNode list = animals["animals"];
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const ContentNode entry = list.At(i);
        Species s;
        s.descriptor.animalKind = entry["kind"].Kind();
        if (species.contains(s.descriptor.animalKind)) {
            entry["kind"].Fail("a second descriptor of " +
                               std::string(AnimalKindName(s.descriptor.animalKind)));
        }
        s.descriptor.name = entry["name"].String();
        s.descriptor.description = entry["description"].String();
        // The object name falls back to the display name, which is why the name is read first.
        s.descriptor.objectName = entry.String("objectName", s.descriptor.name);
        s.clips = entry["clips"].Int();
        if (s.clips != 6 && s.clips != 9) {
            entry["clips"].Fail("an animal has 6 or 9 animation clips");
        }
        s.model = ModelRecipe::Read(entry["model"]);
        for (const auto& part : s.model.Parts()) {
            // The height is that of the highest part top, a part reaching half its y scale above
            // its centre: a centre at 0.8 with a scale of 0.6 gives 1.1. Species starts at 1, so
            // lower models still count as 1.
            s.height = std::max(s.height, part.position.y + part.scale.y * 0.5f);
        }
        // The templates capture their own copy of the recipe, because they outlive this loop pass
        // and `s` is moved into the map below.
        const ModelRecipe recipe = s.model;
        s.descriptor.prefab = LayeredTemplate(
            s.descriptor.objectName, [recipe](engine::GameObject& root) { recipe.Build(root, 1.3f); });
        s.descriptor.rewardPrefab = LayeredTemplate(
            s.descriptor.objectName, [recipe](engine::GameObject& root) { recipe.Build(root, 1.0f); });
        species.emplace(s.descriptor.animalKind, std::move(s));
    }
    return species;
}

// The portrait file's placements are well formed; what they name is checked once the scene is built
// (CheckPortraitPaths).
void CheckPortraitFile(const SceneContent& content) {
    const ContentNode& portrait = content.uiPortrait;
    const engine::Vector2 reference = portrait["referenceResolution"].Vector2();
    // Written as a negation so that a NaN fails too. A square is refused as well: 1080 by 1920
    // passes, 1080 by 1080 does not.
    if (!(reference.x > 0 && reference.y > 0) || reference.x >= reference.y) {
        portrait["referenceResolution"].Fail("expected a width and a height above 0, narrower than tall");
    }
    for (const char* group : {"layouts", "popups"}) {
        if (const auto layouts = portrait.Optional(group)) {
            for (const std::string& name : layouts->Keys()) {
                UiLayout::CheckPortrait((*layouts)[name]);
            }
        }
    }
    if (const auto entry = portrait.Optional("offerEntry")) {
        UiLayout::CheckPortrait(*entry);
    }
}

} // namespace

void SceneContent::CheckPortraitPaths() const {
    if (const auto layouts = uiPortrait.Optional("layouts")) {
        for (const std::string& name : layouts->Keys()) {
            if (!ui["layouts"].Has(name)) {
                (*layouts)[name].Fail("ui.json has no layout \"" + name + "\"");
            }
            UiLayout::CheckPortraitPaths(ui["layouts"][name], (*layouts)[name]);
        }
    }
    // Popups sit in a list, so their layouts are indexed by name first. With a repeated name,
    // emplace keeps the first.
    std::map<std::string, ContentNode, std::less<>> landscape;
    const ContentNode list = popups["popups"];
    for (std::size_t i = 0; i < list.Size(); ++i) {
        landscape.emplace(list.At(i)["name"].String(), list.At(i)["layout"]);
    }
    if (const auto portrait = uiPortrait.Optional("popups")) {
        for (const std::string& name : portrait->Keys()) {
            const auto it = landscape.find(name);
            if (it == landscape.end()) {
                (*portrait)[name].Fail("popups.json has no popup \"" + name + "\"");
            }
            UiLayout::CheckPortraitPaths(it->second, (*portrait)[name]);
        }
    }
    if (const auto entry = uiPortrait.Optional("offerEntry")) {
        UiLayout::CheckPortraitPaths(popups["offerEntry"], *entry);
    }
}

std::optional<ContentNode> SceneContent::PortraitOf(std::string_view layout) const {
    const auto layouts = uiPortrait.Optional("layouts");
    return layouts ? layouts->Optional(layout) : std::nullopt;
}

std::optional<ContentNode> SceneContent::PortraitOfPopup(std::string_view popup) const {
    // This local hides the member `popups`, so the lookup is in the portrait file and not in
    // popups.json.
    const auto popups = uiPortrait.Optional("popups");
    return popups ? popups->Optional(popup) : std::nullopt;
}

SceneContent SceneContent::Load(const std::filesystem::path& folder) {
    // The values are matched to SceneContent's fields by position. The first eight share one type,
    // so two swapped lines would still compile and put the content in the wrong fields.
    SceneContent content{ContentNode::Load(folder, "animals.json"),
                         ContentNode::Load(folder, "islands.json"),
                         ContentNode::Load(folder, "dialogue.json"),
                         ContentNode::Load(folder, "offers.json"),
                         ContentNode::Load(folder, "ui.json"),
                         ContentNode::Load(folder, "popups.json"),
                         ContentNode::Load(folder, "models.json"),
                         ContentNode::Load(folder, "ui-portrait.json"),
                         {}};
    content.species = ReadSpecies(content.animals);
    CheckPortraitFile(content);
    return content;
}

engine::RenderTexture& SceneAssembly::Texture(const std::string& name, int width, int height) {
    // The vector owns the texture through a pointer, so the returned reference and the table's
    // entry stay valid when the vector grows.
    textures.push_back(std::make_unique<engine::RenderTexture>(name, width, height));
    textureTable[name] = textures.back().get();
    return *textures.back();
}

engine::GameObject& SceneAssembly::Canvas(const std::string& name, int order) {
    engine::GameObject& object = scene.CreateGameObject(name);
    object.SetLayer(engine::Layers::UI);
    auto& canvas = object.AddComponent<engine::Canvas>();
    // Laid out for a landscape rectangle, or a portrait one in a window narrower than tall, that the
    // window shows whole.
    canvas.SetScaleMode(engine::CanvasScaleMode::ScaleToFit);
    const ContentNode resolution = content.ui["referenceResolution"];
    const engine::Vector2 reference = resolution.Vector2();
    if (!(reference.x > 0 && reference.y > 0)) {
        resolution.Fail("expected a width and a height above 0");
    }
    canvas.SetReferenceResolution(reference);
    // CheckPortraitFile has already checked this resolution during Load, so it is not tested again
    // here.
    canvas.SetPortraitReferenceResolution(content.uiPortrait["referenceResolution"].Vector2());
    canvas.SetSortOrder(order);
    canvases.push_back(&canvas);
    return object;
}

engine::GameObject& SceneAssembly::Layout(const std::string& name, engine::GameObject& parent) {
    return UiLayout::Build(content.ui["layouts"][name], parent.GetTransform(), textureTable,
                           content.PortraitOf(name));
}

} // namespace zoo
