// The intro and a first box played by tap in windows of every common shape: each moment is kept as
// a screenshot under the build folder, and every control it shows lies whole inside the window.

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "support/TestScene.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zoo::test::TestScene;

struct WindowSize {
    int width, height;
};

std::string Name(const WindowSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

engine::Rect ScreenRect(const engine::GameObject& object) {
    const auto placement = engine::RectTransform::PlacementOf(object);
    return placement ? placement->ScreenRect : engine::Rect{};
}

bool Overlap(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(engine::Rect inner, engine::Rect outer) {
    constexpr float slack = 0.5f;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// A control the player can see: active, not faded out and at least partly in the window. Controls
// an animator parks beyond the edges are hidden, not shown.
bool Shown(const engine::Button& button, engine::Rect window) {
    const engine::GameObject& object = button.GetGameObject();
    return object.ActiveInHierarchy() && engine::CanvasGroup::EffectiveAlpha(object) > 0.01f &&
           Overlap(ScreenRect(object), window);
}

engine::GameObject& Part(const engine::Scene& scene, const std::string& root, const std::string& name) {
    for (engine::GameObject* top : scene.RootObjects()) {
        if (engine::Transform* found = top->GetTransform().FindDeep(root)) {
            if (engine::Transform* part = found->FindDeep(name)) {
                return part->GetGameObject();
            }
        }
    }
    throw std::runtime_error("no \"" + name + "\" under \"" + root + "\"");
}

// A session in a window of one size.
class SizedSession {
public:
    explicit SizedSession(WindowSize size) : size(size), driver(zoo::test::ForScripts()) {
        driver.Session().Resize(size.width, size.height);
    }

    // Plays a script, keeps its screenshot and checks that every control shown, and each named one,
    // is whole inside the window.
    void Moment(const std::string& script, const std::vector<std::string>& controls) {
        ASSERT_TRUE(driver.Play(script));
        const engine::Scene& scene = Scene();
        const std::filesystem::path folder = std::filesystem::path(ZOO_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        render::StbFont font = render::StbFont::InContent(driver.Session().Options().contentFolder);
        render::OffscreenRenderer(size.width, size.height, font)
            .WritePng(scene,
                      folder / (Name(size) + "-" + std::filesystem::path(script).stem().string() + ".png"));

        const engine::Rect window{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
        for (const engine::Button* button : scene.FindObjectsOfType<engine::Button>()) {
            if (Shown(*button, window)) {
                const engine::Rect rect = ScreenRect(button->GetGameObject());
                EXPECT_TRUE(Inside(rect, window))
                    << Name(size) << " " << script << ": \"" << button->GetGameObject().Name() << "\" at "
                    << rect.x << ", " << rect.y << " size " << rect.width << " x " << rect.height
                    << " leaves the window";
            }
        }
        for (const std::string& name : controls) {
            const engine::Button* control = driver.Session().Scene().Control(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(Shown(*control, window))
                << Name(size) << " " << script << ": \"" << name << "\" is not shown";
        }
    }

    const engine::Scene& Scene() { return driver.Session().Scene().Scene(); }

private:
    WindowSize size;
    zoo::test::TestScene driver;
};

class WindowSizes : public testing::TestWithParam<WindowSize> {};

TEST_P(WindowSizes, KeepEveryControlOfTheIntroAndABoxOnScreen) {
    SizedSession session(GetParam());
    session.Moment("sizes-intro.script", {"next"});
    session.Moment("sizes-line1.script", {"next"});
    session.Moment("sizes-island.script", {"box"});
    session.Moment("sizes-box.script", {"claim"});
    session.Moment("sizes-claim.script", {"leave"});
    session.Moment("sizes-leave.script", {"next"});
}

// The guide speaks with the box counter on screen when the first can of food is claimed; in a
// landscape and a portrait window neither covers the other.
TEST(WindowSize, LaysTheGuideApartFromTheBoxCounter) {
    for (const WindowSize size : {WindowSize{1280, 720}, WindowSize{720, 1280}}) {
        SizedSession session(size);
        session.Moment("guide-over-boxes.script", {"next", "box", "more-boxes"});
        const engine::Rect dialogue = ScreenRect(Part(session.Scene(), "DialogueBox", "Panel"));
        for (const char* part : {"BoxButton", "Counter", "TimerRoot", "MoreBoxes"}) {
            EXPECT_FALSE(Overlap(dialogue, ScreenRect(Part(session.Scene(), "BoxOverlay", part))))
                << Name(size) << ": the dialogue covers the box overlay's " << part;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowSizes,
                         testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}, WindowSize{800, 600},
                                         WindowSize{720, 1280}, WindowSize{1080, 1920}, WindowSize{450, 800}),
                         [](const testing::TestParamInfo<WindowSize>& info) { return Name(info.param); });

} // namespace
