// The layout report on the real scene, built from content changed to show each rule: a button too
// small, labels whose ink overlaps (and a label's rectangle that does while its ink does not), a label
// in its own button, a modal popup over what it hides, a control partly and wholly off screen.

#include "session/LayoutReport.h"

#include "engine/base/Json.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "render/StbFont.h"
#include "support/TestScene.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zoo::LayoutReport;
using zoo::test::TestScene;
using zoo::test::TestSceneOptions;

const std::string Dialogue = "Main Canvas/DialogueBox/Panel/";

engine::Json* Member(engine::Json& object, const std::string& key) {
    for (auto& [name, value] : object.AsObject()) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// The node of that name in a layout of ui.json, searched depth first.
engine::Json& Node(std::map<std::string, engine::Json>& files, const std::string& layout,
                   const std::string& name) {
    std::vector<engine::Json*> open{Member(*Member(files.at("ui.json"), "layouts"), layout)};
    while (!open.empty()) {
        engine::Json* node = open.back();
        open.pop_back();
        if (const engine::Json* found = node->Find("name"); found && found->AsString() == name) {
            return *node;
        }
        if (engine::Json* children = Member(*node, "children")) {
            for (engine::Json& child : children->AsArray()) {
                open.push_back(&child);
            }
        }
    }
    throw std::runtime_error("no \"" + name + "\" in the layout " + layout);
}

engine::Json Pair(double x, double y) {
    engine::Json pair = engine::Json::MakeArray();
    pair.Push(x);
    pair.Push(y);
    return pair;
}

// A new game's first words at 1280x720, where the canvas units are window pixels, the report
// sampling every frame of it.
class Reported {
public:
    explicit Reported(const std::function<void(std::map<std::string, engine::Json>&)>& edit = {},
                      TestSceneOptions options = {}, float deviceScale = 1)
        : font(render::StbFont::InContent(zoo::test::ContentFolder())), report(font, deviceScale) {
        options.EditContent = edit;
        scene = std::make_unique<TestScene>(options);
        scene->Session().SetAfterFrame([this] { report.Sample(scene->GetScene()); });
    }

    bool Overlap(const std::string& a, const std::string& b) const {
        return report.Overlaps().contains(std::minmax(a, b));
    }
    bool Names(const std::string& line) const {
        const auto offenders = report.Offenders();
        return std::find(offenders.begin(), offenders.end(), line) != offenders.end();
    }

    render::StbFont font;
    LayoutReport report;
    std::unique_ptr<TestScene> scene;
};

// Two scenes cannot run side by side (their components reach each other through one Instance), so
// the window and the page at twice its scale play one after the other.
TEST(LayoutReport, FindsTheSmallestButtonInCssPixelsAndNamesIt) {
    auto tiny = [](std::map<std::string, engine::Json>& files) {
        Node(files, "DialogueBox", "NextButton").Set("size", Pair(30, 20));
    };
    float bodyText = 0;
    {
        Reported window(tiny);
        window.scene->Wait(3);
        ASSERT_TRUE(window.report.SmallestTarget() && window.report.SmallestText(engine::TextRole::Body))
            << window.report.Summary();
        EXPECT_NEAR(window.report.SmallestTarget()->x, 30, 0.5f) << window.report.Summary();
        EXPECT_NEAR(window.report.SmallestTarget()->y, 20, 0.5f);
        EXPECT_TRUE(window.Names("target: " + Dialogue + "NextButton 30×20 px"));
        EXPECT_EQ(window.report.Summary().rfind("1280x720@1: ", 0), 0u) << window.report.Summary();
        const auto misses = window.report.Misses();
        EXPECT_NE(std::find(misses.begin(), misses.end(), "a touch target of 30×20 px is under 44×44 px"),
                  misses.end());
        bodyText = *window.report.SmallestText(engine::TextRole::Body);
    }
    // The same window's pixels at twice the device scale are half as many CSS pixels.
    Reported page(tiny, {}, 2);
    page.scene->Wait(3);
    ASSERT_TRUE(page.report.SmallestTarget() && page.report.SmallestText(engine::TextRole::Body));
    EXPECT_NEAR(page.report.SmallestTarget()->y, 10, 0.5f);
    EXPECT_NEAR(*page.report.SmallestText(engine::TextRole::Body), bodyText / 2, 0.1f);
    EXPECT_EQ(page.report.Summary().rfind("640x360@2: ", 0), 0u) << page.report.Summary();
}

// The guide's name given the rectangle of the typed text: centred in it as the text is, their ink
// overlaps; at its top, only their rectangles do. The "next" label, inside its button, never counts.
TEST(LayoutReport, CountsTextsByTheirInkAndNeverALabelInItsButton) {
    for (const char* align : {"MiddleLeft", "UpperLeft"}) {
        Reported reported([&](std::map<std::string, engine::Json>& files) {
            // A text rectangle well taller than the words it holds, whatever the layout's own.
            engine::Json& text = Node(files, "DialogueBox", "Text");
            text.Set("size", Pair(-40, 400));
            text.Set("position", Pair(0, 200));
            engine::Json& name = Node(files, "DialogueBox", "Name");
            for (const char* field : {"anchorMin", "anchorMax", "position", "size"}) {
                name.Set(field, text.Get(field));
            }
            name.Set("anchor", text.Get("anchorMin"));
            name.Set("pivot", Pair(0.5, 0.5));
            Member(name, "text")->Set("align", align);
        });
        reported.scene->Wait(3);
        EXPECT_EQ(reported.Overlap(Dialogue + "Name", Dialogue + "Text"), align == std::string("MiddleLeft"))
            << align << ": " << reported.scene->Query("dialogue");
        EXPECT_FALSE(reported.Overlap(Dialogue + "NextButton", Dialogue + "NextButton/Label")) << align;
    }
}

TEST(LayoutReport, AModalPopupHidesWhatIsUnderIt) {
    Reported reported(
        [](std::map<std::string, engine::Json>& files) {
            Node(files, "BoxOverlay", "BoxButton").Set("size", Pair(20, 20));
        },
        zoo::test::InNormalPlay());
    reported.scene->Wait(3);
    ASSERT_TRUE(reported.report.SmallestTarget());
    EXPECT_NEAR(reported.report.SmallestTarget()->x, 20, 0.5f) << "the tiny box, before the popup";

    render::StbFont& font = reported.font;
    LayoutReport underThePopup(font, 1);
    reported.scene->Session().SetAfterFrame([&] { underThePopup.Sample(reported.scene->GetScene()); });
    zoo::NoBoxesPopUpHandler::Instance->ShowPopUp(reported.scene->Clock().UtcNow() +
                                                  engine::TimeSpan(3, 0, 0));
    reported.scene->Wait(1);
    ASSERT_TRUE(reported.scene->IsPopupOnScreen("NoBoxes"));
    ASSERT_TRUE(underThePopup.SmallestTarget()) << "the popup's own buttons count";
    EXPECT_GT(underThePopup.SmallestTarget()->x, 20.5f) << underThePopup.Summary();
    for (const std::string& line : underThePopup.Offenders()) {
        EXPECT_EQ(line.find("BoxButton"), std::string::npos) << line;
    }
}

// "next" moved below the dialogue box: half out of the window it leaves the screen; wholly out, it is
// parked away, neither shown nor a target.
TEST(LayoutReport, CountsAControlPartlyOffScreenAndNotOneWhollyOff) {
    struct Case {
        double y;
        bool offScreen;
    };
    for (const Case& c : {Case{-20, true}, Case{-300, false}}) {
        Reported reported([&](std::map<std::string, engine::Json>& files) {
            engine::Json& next = Node(files, "DialogueBox", "NextButton");
            next.Set("anchor", Pair(1, 0));
            next.Set("position", Pair(-96, c.y));
        });
        reported.scene->Wait(3);
        EXPECT_EQ(reported.report.OffScreen().contains(Dialogue + "NextButton"), c.offScreen) << "at " << c.y;
        EXPECT_FALSE(reported.Names("target: " + Dialogue + "NextButton 48×21 px"));
        if (!c.offScreen) {
            for (const std::string& line : reported.report.Offenders()) {
                EXPECT_EQ(line.find("NextButton"), std::string::npos) << line;
            }
        }
    }
}

} // namespace
