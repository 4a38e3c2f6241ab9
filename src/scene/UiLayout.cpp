/*
 * Builds UI objects from layout nodes of the content and reports bad values with the place they
 * came from. Build creates the root and Apply fills an existing object; both go through ApplyNode,
 * which sets the frame and components, then recurses into the children. The path from the layout's
 * root travels along and selects the portrait placement of each object. Finished objects carry a
 * LayoutSource, so that Require and RequireAnimatedChildren can name the content when something is
 * absent later. The portrait checks can run on content alone, without a scene.
 */
#include "scene/UiLayout.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "scene/ContentNode.h"

#include <set>
#include <stdexcept>

namespace zoo {

namespace {

// Names are matched exactly, including case, and an unknown one is an error rather than a default
// shape.
engine::ImageShape ShapeOf(const ContentNode& node) {
    static const std::map<std::string, engine::ImageShape, std::less<>> shapes = {
        {"Rect", engine::ImageShape::Rect},
        {"RoundedRect", engine::ImageShape::RoundedRect},
        {"Circle", engine::ImageShape::Circle},
        {"Star", engine::ImageShape::Star},
        {"Heart", engine::ImageShape::Heart},
        {"Cross", engine::ImageShape::Cross},
        {"Exclamation", engine::ImageShape::Exclamation},
        {"ArrowPointer", engine::ImageShape::ArrowPointer},
        {"Skull", engine::ImageShape::Skull},
    };
    const std::string name = node.String();
    const auto it = shapes.find(name);
    if (it == shapes.end()) {
        node.Fail("unknown image shape \"" + name + "\"");
    }
    return it->second;
}

engine::FillMethod FillOf(const ContentNode& node) {
    const std::string name = node.String();
    if (name == "Horizontal") {
        return engine::FillMethod::Horizontal;
    }
    if (name == "Vertical") {
        return engine::FillMethod::Vertical;
    }
    if (name == "Radial") {
        return engine::FillMethod::Radial;
    }
    // No return follows, so this function relies on Fail not coming back. The lookups in ShapeOf
    // and AlignOf rely on it too, since they dereference the iterator afterwards.
    node.Fail("unknown fill method \"" + name + "\"");
}

engine::TextAnchor AlignOf(const ContentNode& node) {
    static const std::map<std::string, engine::TextAnchor, std::less<>> anchors = {
        {"UpperLeft", engine::TextAnchor::UpperLeft},       {"UpperCenter", engine::TextAnchor::UpperCenter},
        {"UpperRight", engine::TextAnchor::UpperRight},     {"MiddleLeft", engine::TextAnchor::MiddleLeft},
        {"MiddleCenter", engine::TextAnchor::MiddleCenter}, {"MiddleRight", engine::TextAnchor::MiddleRight},
        {"LowerLeft", engine::TextAnchor::LowerLeft},       {"LowerCenter", engine::TextAnchor::LowerCenter},
        {"LowerRight", engine::TextAnchor::LowerRight},
    };
    const std::string name = node.String();
    const auto it = anchors.find(name);
    if (it == anchors.end()) {
        node.Fail("unknown alignment \"" + name + "\"");
    }
    return it->second;
}

// Where a built layout came from in content.
class LayoutSource : public engine::Component {
public:
    explicit LayoutSource(std::string where) : where(std::move(where)) {}
    std::string where;
};

// These are the fields PortraitFrame reads. A field added there has to be added here too, or
// CheckPortrait will refuse it.
const std::set<std::string, std::less<>> PortraitFields = {"anchor",   "anchorMin", "anchorMax", "pivot",
                                                           "position", "size",      "stretch"};

// Starts from the landscape frame and replaces only what the placement gives. A placement with
// just a size of (600, 200) keeps the landscape anchors, pivot and position.
engine::RectFrame PortraitFrame(const ContentNode& placement, const engine::RectFrame& landscape) {
    engine::RectFrame frame = landscape;
    // Stretch is applied first, as a new starting point, so the fields below can still adjust it.
    // In ApplyNode, by contrast, a stretched node's anchors and size are not read.
    if (placement.Bool("stretch", false)) {
        frame.anchorMin = {0, 0};
        frame.anchorMax = {1, 1};
        frame.anchoredPosition = {0, 0};
        frame.sizeDelta = {0, 0};
    }
    // "anchor" sets both corners and the two single fields then override it: anchor (0.5, 0) with
    // anchorMax (1, 0) gives a span from (0.5, 0) to (1, 0).
    if (const auto anchor = placement.Optional("anchor")) {
        frame.anchorMin = frame.anchorMax = anchor->Vector2();
    }
    if (const auto min = placement.Optional("anchorMin")) {
        frame.anchorMin = min->Vector2();
    }
    if (const auto max = placement.Optional("anchorMax")) {
        frame.anchorMax = max->Vector2();
    }
    // Tested after merging, because a single given corner can clash with an inherited one:
    // anchorMin (1, 0.5) over a landscape anchorMax of (0.5, 0.5) fails. Equal corners are
    // allowed.
    if (frame.anchorMin.x > frame.anchorMax.x || frame.anchorMin.y > frame.anchorMax.y) {
        placement.Fail("anchorMin lies beyond anchorMax");
    }
    if (const auto pivot = placement.Optional("pivot")) {
        frame.pivot = pivot->Vector2();
    }
    if (const auto position = placement.Optional("position")) {
        frame.anchoredPosition = position->Vector2();
    }
    if (const auto size = placement.Optional("size")) {
        frame.sizeDelta = size->Vector2();
    }
    return frame;
}

} // namespace

namespace {
// Follows a path one name at a time. For "panel/title" it looks for a child "panel", then searches
// that child for "title". The root's own name is not part of a path; "." stands for the root.
bool HasPath(const ContentNode& layout, std::string_view path) {
    if (path == ".") {
        return true;
    }
    const auto slash = path.find('/');
    // Without a slash, `slash` is npos and substr takes the whole path, which makes this the last
    // step.
    const std::string_view name = path.substr(0, slash);
    if (const auto children = layout.Optional("children")) {
        for (std::size_t i = 0; i < children->Size(); ++i) {
            const ContentNode child = children->At(i);
            if (child["name"].String() == name) {
                // The first child with the name decides the answer; later siblings of the same
                // name are not searched.
                return slash == std::string_view::npos || HasPath(child, path.substr(slash + 1));
            }
        }
    }
    return false;
}
} // namespace

void UiLayout::CheckPortraitPaths(const ContentNode& layout, const ContentNode& portrait) {
    for (const std::string& path : portrait.Keys()) {
        if (!HasPath(layout, path)) {
            portrait[path].Fail("the layout has no object \"" + path + "\"");
        }
    }
}

void UiLayout::CheckPortrait(const ContentNode& portrait) {
    for (const std::string& path : portrait.Keys()) {
        const ContentNode placement = portrait[path];
        for (const std::string& field : placement.Keys()) {
            if (!PortraitFields.contains(field)) {
                placement[field].Fail("a portrait placement sets anchor, anchorMin, anchorMax, pivot, "
                                      "position, size or stretch");
            }
        }
        // Only the errors matter here, so the frame is dropped: building it forces each value to
        // be read and converted. ApplyNode builds it again on the real landscape frame, where the
        // anchor order is judged against the inherited values.
        PortraitFrame(placement, engine::RectFrame{});
    }
}

void UiLayout::MarkSource(engine::GameObject& root, const ContentNode& node) {
    // An object keeps a single source. Marking it again replaces the text, so the last node
    // applied is the one that errors name.
    if (auto* source = root.GetComponent<LayoutSource>()) {
        source->where = node.Where();
    } else {
        root.AddComponent<LayoutSource>(node.Where());
    }
}

// Ends in a throw on both routes. The nearest marked object, from `root` upwards, supplies the
// place, so an object added by code under a built layout is reported under that layout. With no
// mark on the way up, the object's own name is used.
void UiLayout::FailLayout(const engine::GameObject& root, const std::string& problem) {
    for (const engine::GameObject* at = &root; at; at = at->ParentObject()) {
        if (const auto* source = at->GetComponent<LayoutSource>()) {
            throw ContentError(source->where + ": " + problem);
        }
    }
    throw ContentError("layout \"" + root.Name() + "\": " + problem);
}

engine::GameObject& UiLayout::Build(const ContentNode& node, engine::Transform& parent,
                                    const TextureTable& textures,
                                    const std::optional<ContentNode>& portrait) {
    engine::GameObject* built = nullptr;
    try {
        built = &BuildNode(node, parent, textures, portrait, ".");
    } catch (const std::invalid_argument& e) {
        // The engine refused a value of this node that the reading above let through: name the node.
        node.Fail(e.what());
    }
    // Reached only when BuildNode succeeded, since Fail leaves the function by throwing; the
    // pointer is therefore set.
    return *built;
}

// Lays a node onto an object the caller has already made. The node's own "name" is not read on
// this route, so the object keeps the name it has.
void UiLayout::Apply(const ContentNode& node, engine::GameObject& object, const TextureTable& textures,
                     const std::optional<ContentNode>& portrait) {
    try {
        ApplyNode(node, object, textures, portrait, ".");
    } catch (const std::invalid_argument& e) {
        node.Fail(e.what());
    }
}

engine::GameObject& UiLayout::BuildNode(const ContentNode& node, engine::Transform& parent,
                                        const TextureTable& textures,
                                        const std::optional<ContentNode>& portrait, const std::string& path) {
    // The object joins its parent before its content is applied, so the children built inside
    // ApplyNode have a transform to hang from.
    engine::GameObject& object = parent.GetScene().CreateGameObject(node["name"].String(), &parent);
    ApplyNode(node, object, textures, portrait, path);
    return object;
}

void UiLayout::ApplyNode(const ContentNode& node, engine::GameObject& object, const TextureTable& textures,
                         const std::optional<ContentNode>& portrait, const std::string& path) {
    object.SetLayer(engine::Layers::UI);
    auto& rect = object.AddComponent<engine::RectTransform>();
    // A stretched node still takes "pivot" and "position" below; only its anchors and size are
    // skipped.
    if (node.Bool("stretch", false)) {
        rect.Stretch();
    } else {
        // With no anchor fields, both corners sit at the middle of the parent.
        engine::Vector2 anchorMin{0.5f, 0.5f};
        engine::Vector2 anchorMax{0.5f, 0.5f};
        if (const auto anchor = node.Optional("anchor")) {
            anchorMin = anchorMax = anchor->Vector2();
        }
        if (const auto min = node.Optional("anchorMin")) {
            anchorMin = min->Vector2();
        }
        if (const auto max = node.Optional("anchorMax")) {
            anchorMax = max->Vector2();
        }
        if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y) {
            node.Fail("anchorMin lies beyond anchorMax");
        }
        rect.SetAnchors(anchorMin, anchorMax);
        if (const auto size = node.Optional("size")) {
            rect.SetSizeDelta(size->Vector2());
        }
    }
    if (const auto pivot = node.Optional("pivot")) {
        rect.SetPivot(pivot->Vector2());
    }
    if (const auto position = node.Optional("position")) {
        rect.SetAnchoredPosition(position->Vector2());
    }
    // This has to follow the anchors, size, pivot and position above, because the portrait frame
    // starts as a copy of the landscape one. Set earlier, it would inherit values that are not
    // final.
    if (const auto placement = portrait ? portrait->Optional(path) : std::nullopt) {
        // Caught here so that the error names the portrait placement. Left to the outer handlers,
        // it would point at the landscape node.
        try {
            rect.SetPortraitFrame(PortraitFrame(*placement, rect.LandscapeFrame()));
        } catch (const std::invalid_argument& e) {
            placement->Fail(e.what());
        }
    }
    if (const auto scale = node.Optional("scale")) {
        const engine::Vector2 s = scale->Vector2();
        // Content gives only x and y; z stays 1 so that the depth is not scaled.
        object.GetTransform().SetLocalScale({s.x, s.y, 1});
    }
    if (const auto group = node.Optional("group")) {
        auto& g = object.AddComponent<engine::CanvasGroup>();
        g.SetAlpha(group->Float("alpha", 1));
        g.SetInteractable(group->Bool("interactable", true));
        g.SetBlocksTouches(group->Bool("blocksTouches", true));
    }
    if (const auto image = node.Optional("image")) {
        auto& img = object.AddComponent<engine::Image>();
        if (const auto shape = image->Optional("shape")) {
            img.SetShape(ShapeOf(*shape));
        }
        if (const auto color = image->Optional("color")) {
            img.SetColor(color->Color());
        }
        img.SetCornerRadius(image->AtLeast("radius", 0, 0));
        img.SetFillAmount(image->Float("fill", 1));
        if (const auto method = image->Optional("fillMethod")) {
            img.SetFillMethod(FillOf(*method));
        }
        // Images are raycast targets unless content says otherwise, while raw images below are not
        // unless content asks for it.
        img.SetRaycastTarget(image->Bool("raycast", true));
    }
    if (const auto raw = node.Optional("rawImage")) {
        auto& img = object.AddComponent<engine::RawImage>();
        // Without a texture the game sets one at run time (an offer's preview, say).
        if (const auto textureNode = raw->Optional("texture")) {
            // The lookup happens while building, so a texture registered afterwards is not found
            // and the name is an error.
            const auto it = textures.find(textureNode->String());
            if (it == textures.end()) {
                textureNode->Fail("unknown render texture \"" + textureNode->String() + "\"");
            }
            img.SetTexture(it->second);
        }
        if (const auto color = raw->Optional("color")) {
            img.SetColor(color->Color());
        }
        img.SetRaycastTarget(raw->Bool("raycast", false));
    }
    if (const auto text = node.Optional("text")) {
        auto& label = object.AddComponent<engine::TextLabel>();
        label.SetFontSize(text->Between("size", 36, 0, 1000));
        if (const auto color = text->Optional("color")) {
            label.SetColor(color->Color());
        }
        if (const auto align = text->Optional("align")) {
            label.SetAlignment(AlignOf(*align));
        }
        label.SetBold(text->Bool("bold", false));
        if (const auto role = text->Optional("role")) {
            const std::string name = role->String();
            // Other words are refused first, so the choice below can treat whatever is not
            // "caption" as "body". Without a "role" field the label's own default stands.
            if (name != "body" && name != "caption") {
                role->Fail("a text's role is \"body\" or \"caption\", not \"" + name + "\"");
            }
            label.SetRole(name == "caption" ? engine::TextRole::Caption : engine::TextRole::Body);
        }
        label.SetText(text->String("text", ""));
    }
    if (node.Bool("button", false)) {
        object.AddComponent<engine::Button>();
    }
    if (const auto children = node.Optional("children")) {
        for (std::size_t i = 0; i < children->Size(); ++i) {
            const ContentNode child = children->At(i);
            const std::string name = child["name"].String();
            // Each child has its own handler, so a refused value is reported at the deepest node
            // that holds it and not at the layout's root.
            try {
                // Paths grow as HasPath reads them: a child "panel" of the root gets "panel", not
                // "./panel", and its child "title" gets "panel/title". The two must keep the same
                // form, or checked placements would not be found here.
                BuildNode(child, object.GetTransform(), textures, portrait,
                          path == "." ? name : path + "/" + name);
            } catch (const std::invalid_argument& e) {
                child.Fail(e.what());
            }
        }
    }
    // Switched off only after the components and children are in place, so an inactive node is
    // still built in full.
    if (!node.Bool("active", true)) {
        object.SetActive(false);
    }
    // Marked last, after the children have marked themselves with their own nodes.
    MarkSource(object, node);
}

// Tests the root itself first, then searches below it at any depth. It returns a reference and
// throws when the name is absent, so callers need no null check.
engine::GameObject& UiLayout::Require(engine::GameObject& root, const std::string& name) {
    if (root.Name() == name) {
        return root;
    }
    engine::Transform* found = root.GetTransform().FindDeep(name);
    if (!found) {
        FailLayout(root, "no \"" + name + "\", which the game needs");
    }
    return found->GetGameObject();
}

// Looks up the object that each animation track moves, so a missing one is reported at the check
// instead of in play. Run it once the children exist. TryOnce calls it under an inactive holder,
// so the search has to include inactive objects.
void UiLayout::RequireAnimatedChildren(engine::GameObject& root) {
    for (engine::Animator* animator : root.GetComponentsInChildren<engine::Animator>(true)) {
        const engine::AnimatorController* controller = animator->Controller();
        // An animator without a controller has no clips to check.
        if (!controller) {
            continue;
        }
        for (const engine::AnimationClip& clip : controller->Clips()) {
            for (const engine::AnimationTrack& track : clip.Tracks()) {
                // Paths are resolved from the animator's own transform, not from `root`. A track
                // with an empty path names no child, so it is skipped.
                if (!track.Path.empty() && !animator->GetTransform().Find(track.Path)) {
                    FailLayout(animator->GetGameObject(),
                               "\"" + animator->GetGameObject().Name() + "\" has no \"" + track.Path +
                                   "\", which its \"" + clip.Name() + "\" animation needs");
                }
            }
        }
    }
}

} // namespace zoo
