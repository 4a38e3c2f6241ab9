// What the world's cameras frame, played on the real scene: on each island's overview the pens, their
// marks and signs lie in the part of the window the interface leaves free; a close-up shows its own
// pen and keeps the health bars clear of the popup and of Leave; the popups' picture shows the face.

#include "engine/math/Rect.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/EnclosureSigns.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vector3;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::test::TestScene;

struct WindowSize {
    int width, height;
};

std::string Name(WindowSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A part of the window the interface takes, in fractions of the window from the bottom-left corner.
struct Zone {
    const char* what;
    float left, bottom, right, top;
    // The guide's box may hide a pen for the moment it speaks, never the name on its sign.
    bool signsOnly = false;
};

// Where the interface sits on the island overview.
std::vector<Zone> OverviewZones(WindowSize size) {
    if (size.width >= size.height) {
        return {{"the top bar", 0.27f, 0.86f, 0.73f, 1},
                {"the box and its timer", 0.37f, 0, 0.63f, 0.40f},
                {"More Boxes", 0.83f, 0, 1, 0.28f},
                {"the guide's box", 0, 0, 0.37f, 0.45f, true}};
    }
    return {{"the top bar", 0, 0.89f, 1, 1}, {"the box, the guide's box and their controls", 0, 0, 1, 0.30f}};
}

// Where the interface sits in a close-up.
std::vector<Zone> CloseUpZones(WindowSize size) {
    if (size.width >= size.height) {
        return {{"the enclosure popup", 0.68f, 0.10f, 1, 0.85f}, {"Leave", 0, 0.85f, 0.17f, 1}};
    }
    return {{"the enclosure popup and Leave", 0, 0, 1, 0.35f}};
}

Rect ZoneRect(const Zone& zone, WindowSize size) {
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    return {zone.left * w, zone.bottom * h, (zone.right - zone.left) * w, (zone.top - zone.bottom) * h};
}

std::string Describe(Rect r) {
    return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

// The screen rectangle around world points, or nothing when one lies behind the camera.
std::optional<Rect> Around(const engine::Camera& camera, const std::vector<Vector3>& points) {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const Vector3 point : points) {
        const Vector3 screen = camera.WorldToScreenPoint(point);
        if (screen.z <= camera.NearClipPlane()) {
            return std::nullopt;
        }
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        bottom = std::min(bottom, screen.y);
        top = std::max(top, screen.y);
    }
    return Rect{left, bottom, right - left, top - bottom};
}

// The box of a pen's ground and fence, with the mark that hangs over it.
std::vector<Vector3> PenPoints(const zoo::EnclosureView& view) {
    const engine::Transform& pen = view.GetTransform();
    const float half = 0.5f * pen.Find("Ground")->LossyScale().x;
    std::vector<Vector3> points;
    for (const float x : {-half, half}) {
        for (const float z : {-half, half}) {
            for (const float y : {0.0f, 0.7f}) {
                points.push_back(pen.TransformPoint({x, y, z}));
            }
        }
    }
    points.push_back(pen.Find("Marks")->Position() + Vector3{0, 0.6f, 0});
    return points;
}

// The part of a rectangle inside another.
Rect Within(Rect r, Rect outer) {
    const float left = std::max(r.x, outer.x);
    const float bottom = std::max(r.y, outer.y);
    const float right = std::min(r.x + r.width, outer.x + outer.width);
    const float top = std::min(r.y + r.height, outer.y + outer.height);
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
}

Rect Inside(Rect r, WindowSize size) {
    return Within(r, {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)});
}

// What a close-up shows beside its popup: the window left of it, or above it on a phone held upright.
Rect CloseUpView(WindowSize size) {
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    return size.width >= size.height ? Rect{0, 0, 0.68f * w, h} : Rect{0, 0.35f * h, w, 0.65f * h};
}

// The part of the free area where an animal's figure shows: the screen rectangle around the points
// of its box that lie in front of the camera, inside the window and outside every zone.
std::optional<Rect> SeenInFreeArea(const engine::Camera& camera, const zoo::AnimalView& animal,
                                   const std::vector<Zone>& zones, WindowSize size) {
    const engine::Transform& slot = animal.GetTransform();
    const Rect window{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
    std::vector<Vector3> seen;
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            for (int k = 0; k <= 4; ++k) {
                const Vector3 local{-0.6f + 0.3f * static_cast<float>(i), 0.55f * static_cast<float>(j),
                                    -0.9f + 0.45f * static_cast<float>(k)};
                const Vector3 screen = camera.WorldToScreenPoint(slot.TransformPoint(local));
                const Rect dot{screen.x, screen.y, 0.1f, 0.1f};
                if (screen.z > camera.NearClipPlane() && dot.Overlaps(window) &&
                    std::none_of(zones.begin(), zones.end(),
                                 [&](const Zone& zone) { return dot.Overlaps(ZoneRect(zone, size)); })) {
                    seen.push_back(screen);
                }
            }
        }
    }
    if (seen.empty()) {
        return std::nullopt;
    }
    Rect around{seen[0].x, seen[0].y, 0, 0};
    for (const Vector3 point : seen) {
        const float right = std::max(around.x + around.width, point.x);
        const float top = std::max(around.y + around.height, point.y);
        around.x = std::min(around.x, point.x);
        around.y = std::min(around.y, point.y);
        around.width = right - around.x;
        around.height = top - around.y;
    }
    return around;
}

// A game past the lesson on the given island, every pen of the islands before it full and two
// animals in each pen of that island, with the box stock full.
void Island(TestScene& driver, int island) {
    driver.WriteSave([island](GameData& game) {
        game.TutorialStep = 8;
        for (int i = 0; i <= island; ++i) {
            for (const auto& enclosure : game.Islands()[static_cast<std::size_t>(i)]->Enclosures()) {
                const int count = i < island ? 3 : 2;
                while (enclosure->NumAnimals() < count) {
                    enclosure->AddAnimal();
                }
            }
        }
        game.CurrentIslandIndex = island;
    });
    driver.Session().Start();
    driver.Session().Runner().RunFor(3);
}

struct Case {
    WindowSize size;
    int island;
};

class Framing : public testing::TestWithParam<Case> {};

// What the overview shows of each pen of an island: the pen with its mark, and the name on its sign.
struct Shown {
    std::string what;
    bool sign;
    Rect rect;
};

std::vector<Shown> PensAndSigns(const zoo::GameScene& scene, int island) {
    const engine::Camera& camera = scene.MainCamera();
    const auto* signs = scene.Scene().Find("Sign Canvas")->GetComponent<zoo::EnclosureSigns>();
    std::vector<Shown> shown;
    const GameData layout;
    for (const auto& enclosure : layout.Islands()[static_cast<std::size_t>(island)]->Enclosures()) {
        const zoo::EnclosureView& view = *scene.Enclosure(enclosure->AnimalKind());
        const std::string kind(zoo::AnimalKindName(enclosure->AnimalKind()));
        // A pen behind the camera covers the whole view.
        shown.push_back(
            {kind + " pen", false, Around(camera, PenPoints(view)).value_or(Rect{-1e6f, -1e6f, 2e6f, 2e6f})});
        const engine::Transform* board = view.GetTransform().Find("Sign");
        const auto sign = std::find_if(signs->signs.begin(), signs->signs.end(),
                                       [board](const auto& entry) { return entry.board.Get() == board; });
        if (sign != signs->signs.end()) {
            shown.push_back({kind + " sign", true,
                             engine::RectTransform::PlacementOf(sign->label->GetGameObject())->ScreenRect});
        }
    }
    return shown;
}

// The controls of one layout on screen now: active and not faded out.
std::vector<std::pair<std::string, Rect>> ControlsShown(const engine::Scene& scene, const std::string& layout,
                                                        const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, Rect>> found;
    for (const engine::GameObject* root : scene.RootObjects()) {
        const engine::Transform* top = root->GetTransform().FindDeep(layout);
        for (const std::string& name : names) {
            const engine::Transform* part = top ? (name.empty() ? top : top->FindDeep(name)) : nullptr;
            if (part && part->GetGameObject().ActiveInHierarchy() &&
                engine::CanvasGroup::EffectiveAlpha(part->GetGameObject()) > 0.01f) {
                found.emplace_back(layout + " " + name,
                                   engine::RectTransform::PlacementOf(part->GetGameObject())->ScreenRect);
            }
        }
    }
    return found;
}

TEST_P(Framing, TheOverviewKeepsEveryPenItsMarkAndItsSignClearOfTheInterface) {
    const Case c = GetParam();
    TestScene driver(zoo::test::ForScripts());
    driver.Session().Resize(c.size.width, c.size.height);
    Island(driver, c.island);
    const std::vector<Shown> shown = PensAndSigns(driver.Session().Scene(), c.island);
    const auto controls = ControlsShown(driver.Session().Scene().Scene(), "BoxOverlay",
                                        {"BoxButton", "Counter", "TimerRoot", "MoreBoxes"});
    ASSERT_FALSE(controls.empty());
    float left = 1e9f, right = -1e9f;
    for (const Shown& item : shown) {
        const Rect rect = item.rect;
        if (!item.sign) {
            left = std::min(left, rect.x);
            right = std::max(right, rect.x + rect.width);
        }
        EXPECT_EQ(Inside(rect, c.size).width * Inside(rect, c.size).height, rect.width * rect.height)
            << Name(c.size) << ": the " << item.what << " at " << Describe(rect) << " leaves the window";
        for (const Zone& zone : OverviewZones(c.size)) {
            EXPECT_FALSE(rect.Overlaps(ZoneRect(zone, c.size)) && (item.sign || !zone.signsOnly))
                << Name(c.size) << ": " << zone.what << " covers the " << item.what << " at "
                << Describe(rect);
        }
        for (const auto& [name, control] : controls) {
            EXPECT_FALSE(rect.Overlaps(control))
                << Name(c.size) << ": " << name << " covers the " << item.what << " at " << Describe(rect);
        }
    }
    // A phone held upright gives the island its whole width; a landscape window keeps it as large
    // as the interface allows.
    const float filled = (right - left) / static_cast<float>(c.size.width);
    EXPECT_GT(filled, c.size.width < c.size.height ? 0.85f : 0.35f)
        << Name(c.size) << ": the pens span " << filled << " of the window's width";
}

// The guide speaks over the island in the lesson: its box may hide a pen but no name on a sign, and
// the box with its timer hides no pen.
TEST(Framing, TheGuideLeavesEverySignInSight) {
    for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{390, 844}}) {
        TestScene driver(zoo::test::ForScripts());
        driver.Session().Resize(size.width, size.height);
        ASSERT_TRUE(driver.Play("guide-over-boxes.script"));
        const engine::Scene& scene = driver.Session().Scene().Scene();
        const auto guide = ControlsShown(scene, "DialogueBox", {"Panel"});
        const auto box = ControlsShown(scene, "BoxOverlay", {"BoxButton", "Counter", "TimerRoot"});
        ASSERT_EQ(guide.size(), 1u);
        ASSERT_FALSE(box.empty());
        for (const Shown& item : PensAndSigns(driver.Session().Scene(), 0)) {
            for (const auto& [name, control] : item.sign ? guide : box) {
                EXPECT_FALSE(item.rect.Overlaps(control)) << Name(size) << ": " << name << " covers the "
                                                          << item.what << " at " << Describe(item.rect);
            }
        }
    }
}

// The bars of a close-up: each bar with its buttons, as the player sees it.
std::vector<Rect> Bars(AnimalKind kind) {
    std::vector<Rect> bars;
    for (const auto& entry : zoo::HUDCanvas::instance->rectTransforms) {
        if (!entry.view || entry.view->animalKind != kind ||
            !entry.bar->GetGameObject().ActiveInHierarchy()) {
            continue;
        }
        Rect all = engine::RectTransform::PlacementOf(entry.bar->GetGameObject())->ScreenRect;
        for (const auto* part : entry.bar->GetGameObject().GetComponentsInChildren<engine::RectTransform>()) {
            const Rect r = engine::RectTransform::PlacementOf(part->GetGameObject())->ScreenRect;
            const float right = std::max(all.x + all.width, r.x + r.width);
            const float top = std::max(all.y + all.height, r.y + r.height);
            all.x = std::min(all.x, r.x);
            all.y = std::min(all.y, r.y);
            all.width = right - all.x;
            all.height = top - all.y;
        }
        bars.push_back(all);
    }
    return bars;
}

// The enclosure popup's card while it is on screen.
std::optional<Rect> PopupCard(const engine::Scene& scene) {
    for (const engine::GameObject* root : scene.RootObjects()) {
        const engine::Transform* popup = root->GetTransform().FindDeep("EnclosurePopUp");
        const engine::Transform* name = popup ? popup->FindDeep("AnimalName") : nullptr;
        if (name && name->GetGameObject().ActiveInHierarchy() &&
            engine::CanvasGroup::EffectiveAlpha(name->GetGameObject()) > 0.01f) {
            return engine::RectTransform::PlacementOf(name->Parent()->GetGameObject())->ScreenRect;
        }
    }
    return std::nullopt;
}

TEST_P(Framing, ACloseUpShowsItsOwnPenAndKeepsTheBarsClearOfThePopupAndLeave) {
    const Case c = GetParam();
    TestScene driver(zoo::test::ForScripts());
    driver.Session().Resize(c.size.width, c.size.height);
    Island(driver, c.island);
    const zoo::GameScene& scene = driver.Session().Scene();
    const engine::Camera& camera = scene.MainCamera();
    const float windowArea = static_cast<float>(c.size.width * c.size.height);
    zoo::EnclosureCameraHandler& focus = *zoo::EnclosureCameraHandler::Instance;

    const GameData layout;
    for (const auto& enclosure : layout.Islands()[static_cast<std::size_t>(c.island)]->Enclosures()) {
        const AnimalKind kind = enclosure->AnimalKind();
        const std::string name(zoo::AnimalKindName(kind));
        focus.SetAnimalKind(kind);
        focus.FocusIn();
        driver.Session().Runner().RunFor(2);

        const std::optional<Rect> own = Around(camera, PenPoints(*scene.Enclosure(kind)));
        ASSERT_TRUE(own) << name << " pen is behind its own close-up";
        const Rect free = CloseUpView(c.size);
        const Rect ownShown = Within(*own, free);
        EXPECT_GT(ownShown.width * ownShown.height, 0.5f * free.width * free.height)
            << Name(c.size) << ": the " << name << " close-up shows its pen at " << Describe(ownShown);
        // The animals of the other pens: none may loom over the close-up.
        for (const auto& other : layout.Islands()[static_cast<std::size_t>(c.island)]->Enclosures()) {
            if (other->AnimalKind() == kind) {
                continue;
            }
            for (const zoo::AnimalView* animal : scene.Enclosure(other->AnimalKind())
                                                     ->GetGameObject()
                                                     .GetComponentsInChildren<zoo::AnimalView>()) {
                const std::optional<Rect> seen =
                    SeenInFreeArea(camera, *animal, CloseUpZones(c.size), c.size);
                EXPECT_FALSE(seen && seen->width * seen->height > 0.08f * windowArea)
                    << Name(c.size) << ": a " << zoo::AnimalKindName(other->AnimalKind()) << " fills "
                    << Describe(*seen) << " of the " << name << " close-up";
            }
        }
        // The popup's card and Leave as they are on screen, beside the zones kept for them.
        auto controls = ControlsShown(scene.Scene(), "LeaveButton", {""});
        if (const auto card = PopupCard(scene.Scene())) {
            controls.emplace_back("the enclosure popup", *card);
        }
        ASSERT_EQ(controls.size(), 2u)
            << "Leave or the popup is not on screen in the " << name << " close-up";
        for (const Rect bar : Bars(kind)) {
            EXPECT_TRUE(Inside(bar, c.size).width == bar.width && Inside(bar, c.size).height == bar.height)
                << Name(c.size) << ": a " << name << " bar at " << Describe(bar) << " leaves the window";
            for (const Zone& zone : CloseUpZones(c.size)) {
                EXPECT_FALSE(bar.Overlaps(ZoneRect(zone, c.size)))
                    << Name(c.size) << ": " << zone.what << " covers a " << name << " bar at "
                    << Describe(bar);
            }
            for (const auto& [what, rect] : controls) {
                EXPECT_FALSE(bar.Overlaps(rect))
                    << Name(c.size) << ": " << what << " covers a " << name << " bar at " << Describe(bar);
            }
        }
        focus.FocusOut();
        driver.Session().Runner().RunFor(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Framing,
                         testing::Values(Case{{1280, 720}, 0}, Case{{1280, 720}, 1}, Case{{390, 844}, 0},
                                         Case{{390, 844}, 1}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return Name(info.param.size) + "_island" + std::to_string(info.param.island);
                         });

// The picture of every species in the popups shows it from the front or three-quarters: its head
// is turned towards the camera that films it.
TEST(Framing, ThePopupPictureShowsEachAnimalsFace) {
    TestScene driver(zoo::test::ForScripts());
    driver.Session().Start();
    driver.Session().Runner().RunFor(1);
    const engine::GameObject* filming = driver.Session().Scene().Scene().Find("AnimalRenderCamera");
    ASSERT_NE(filming, nullptr);
    const Vector3 lens = filming->GetTransform().Position();
    for (int k = 0; k <= static_cast<int>(AnimalKind::Tiger); ++k) {
        const auto kind = static_cast<AnimalKind>(k);
        SCOPED_TRACE(zoo::AnimalKindName(kind));
        zoo::AnimalRenderer::RenderAnimal(zoo::Game::GetAnimal(kind));
        driver.Session().Runner().RunFrame();
        const engine::GameObject* model = zoo::AnimalRenderer::instance->CurrentPrefab();
        ASSERT_NE(model, nullptr);
        const engine::Transform* head = model->GetTransform().FindDeep("head");
        const engine::Transform* body = model->GetTransform().FindDeep("body");
        body = body ? body : model->GetTransform().FindDeep("shell");
        ASSERT_TRUE(head && body);
        Vector3 facing = model->GetTransform().Rotation() * Vector3{0, 0, 1};
        Vector3 toLens = lens - body->Position();
        facing.y = toLens.y = 0;
        const float cosine = Vector3::Dot(facing.Normalized(), toLens.Normalized());
        EXPECT_GT(cosine, std::cos(60.0f * 3.14159265f / 180)) << "the picture shows its side or its back";
        EXPECT_LT((head->Position() - lens).Magnitude(), (body->Position() - lens).Magnitude())
            << "the head is further from the camera than the body";
    }
}

} // namespace
