// What the player sees on the island view and its popups, played on the real scene.

#include "Screenshot.h"
#include "engine/base/TimeSpan.h"
#include "engine/math/Ray.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/sGameData.h"
#include "support/TestScene.h"
#include "views/AnimalView.h"
#include "views/CanvasMapper.h"
#include "views/EnclosureSigns.h"
#include "views/EnclosureView.h"
#include "views/HUDCanvas.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using zoo::GameData;
using zoo::test::TestScene;

// Where a ray first meets a ball, or a negative number when it misses.
float HitDistance(const engine::Ray& ray, Vector3 centre, float radius) {
    // Projects the ball's centre onto the ray: along is how far ahead the nearest point lies,
    // missBy the squared distance from there to the centre. This holds only for a Direction of
    // unit length. A centre at (0, 3, 10) seen from the origin along z gives along 10 and missBy
    // 9; with radius 5 the ray meets the ball at 10 - 4 = 6.
    const Vector3 toCentre = centre - ray.Origin;
    const float along = Vector3::Dot(toCentre, ray.Direction);
    const float missBy = Vector3::Dot(toCentre, toCentre) - along * along;
    // A ball whose centre lies behind the origin counts as a miss. missBy is already squared, so
    // it is compared with the squared radius, which also keeps the square root below from taking a
    // negative number.
    if (along < 0 || missBy > radius * radius) {
        return -1;
    }
    // Steps back from the nearest point by half the chord to reach the near side of the ball. If
    // the origin is inside the ball this is negative too, so the caller takes it for a miss.
    return along - std::sqrt(radius * radius - missBy);
}

// Casts a ray from the camera through each enclosure's position and requires that no puff is met
// before the ground is reached. The two islands are played in separate sessions, each from its own
// save.
TEST(IslandView, NoCloudHangsBetweenTheCameraAndAnEnclosure) {
    for (const int island : {0, 1}) {
        SCOPED_TRACE("island " + std::to_string(island));
        TestScene driver(zoo::test::ForScripts());
        driver.WriteSave([island](GameData& game) {
            game.TutorialStep = 8;
            // Fills every pen of the islands before the one under test; for island 0 the loop does
            // nothing and the pens stay as a new game has them.
            for (int i = 0; i < island; ++i) {
                for (const auto& enclosure : game.Islands()[static_cast<std::size_t>(i)]->Enclosures()) {
                    while (!enclosure->IsFull()) {
                        enclosure->AddAnimal();
                    }
                }
            }
            game.CurrentIslandIndex = island;
        });
        driver.Session().Start();
        driver.Session().Runner().RunFor(3);
        zoo::GameScene& scene = driver.Session().Scene();
        const engine::Camera& camera = scene.MainCamera();
        const engine::GameObject* puffs = scene.Scene().Find("World/Clouds/Puffs");
        ASSERT_NE(puffs, nullptr);

        // A fresh GameData serves only to list which kinds live on the island; the positions come
        // from the views in the running scene.
        const GameData layout;
        for (const auto& enclosure : layout.Islands()[static_cast<std::size_t>(island)]->Enclosures()) {
            const zoo::EnclosureView* view = scene.Enclosure(enclosure->AnimalKind());
            ASSERT_NE(view, nullptr);
            const Vector3 ground = view->GetTransform().Position();
            // Going to the screen and back gives the ray through the very pixel where the
            // enclosure's position is drawn, so the test follows the player's line of sight.
            const Vector3 screen = camera.WorldToScreenPoint(ground);
            const engine::Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
            // Measured from the ray's origin, as HitDistance does, so that the two distances can
            // be compared.
            const float toGround = (ground - ray.Origin).Magnitude();
            for (const engine::Transform* cloud : puffs->GetTransform().Children()) {
                for (const engine::Transform* puff : cloud->Children()) {
                    const Vector3 size = puff->LossyScale();
                    // Treats the puff as a ball as wide as its longest side. A flattened puff is
                    // therefore taken as larger than it is, and the check errs towards reporting a
                    // cloud in the way.
                    const float radius = 0.5f * std::max({size.x, size.y, size.z});
                    const float hit = HitDistance(ray, puff->Position(), radius);
                    // A hit further off than the ground is a puff behind the enclosure, which
                    // hides nothing; a negative hit is a miss.
                    EXPECT_FALSE(hit >= 0 && hit < toGround)
                        << cloud->GetGameObject().Name() << " hangs over the "
                        << zoo::AnimalKindName(enclosure->AnimalKind()) << " enclosure";
                }
            }
        }
    }
}

// The guide's eyes close for a moment every few seconds and are open the rest of the time.
TEST(IslandView, TheGuideBlinks) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("sizes-intro.script"));
    const engine::Scene& scene = driver.Session().Scene().Scene();
    const engine::GameObject* dialogue = scene.Find("Main Canvas");
    ASSERT_NE(dialogue, nullptr);
    const engine::Transform* eye = dialogue->GetTransform().FindDeep("EyeL");
    ASSERT_NE(eye, nullptr);
    float narrowest = 1;
    int open = 0;
    // Samples 300 frames one by one, since a blink is short and could fall unseen between longer
    // steps. Of these, more than 300 * 8 / 10 = 240 must show the eye open.
    const int frames = 5 * 60;
    for (int i = 0; i < frames; ++i) {
        driver.Session().Runner().RunFrame();
        narrowest = std::min(narrowest, eye->LocalScale().y);
        // The comparison adds 1 for a frame with the eye at practically full height and 0
        // otherwise, so frames in which the lid is moving do not count as open.
        open += eye->LocalScale().y > 0.99f;
    }
    EXPECT_LT(narrowest, 0.3f) << "the eyes never close";
    EXPECT_GT(open, frames * 8 / 10) << "the eyes are open for " << open << " of " << frames << " frames";
}

// Out of boxes, the popup's picture shows a figure the player can make out, not a sliver of one.
TEST(IslandView, TheNoBoxesPictureIsLargeEnoughToRead) {
    TestScene driver(zoo::test::ForScripts());
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; },
                     [](zoo::sGameData& saved) {
                         // With no boxes left and the refill eight hours away, a tap on the box
                         // brings up the NoBoxes popup, which the query below confirms before any
                         // pixel is read.
                         saved.remainingBoxes = 0;
                         saved.fillUpTime = zoo::test::ScriptStart().AddHours(8);
                     });
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);
    const auto box = driver.Session().Locate("box");
    ASSERT_TRUE(box.point) << box.problem;
    driver.Session().Press(*box.point);
    // A frame runs between press and release so that the two do not fall into the same frame.
    driver.Session().Runner().RunFrame();
    driver.Session().Release(*box.point);
    driver.Session().Runner().RunFor(2);
    ASSERT_EQ(driver.Session().Query("popup", {"NoBoxes"}), "visible");

    const engine::Scene& scene = driver.Session().Scene().Scene();
    const engine::Transform* picture = nullptr;
    for (const engine::GameObject* root : scene.RootObjects()) {
        if (const engine::Transform* card = root->GetTransform().FindDeep("NoBoxes")) {
            picture = card->FindDeep("Picture");
        }
    }
    ASSERT_NE(picture, nullptr);
    const engine::Rect area = engine::RectTransform::PlacementOf(picture->GetGameObject())->ScreenRect;
    // The drawing must have the same size as the session's window, because the picture's
    // ScreenRect is used below to index its pixels directly.
    render::StbFont font = render::StbFont::InContent(driver.Session().Options().contentFolder);
    render::OffscreenRenderer renderer(1280, 720, font);
    const std::vector<std::uint8_t>& pixels = renderer.Draw(scene);
    // The rows of the picture's area with anything on them but the white card.
    int top = 720, bottom = -1;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
        // Screen rectangles count y upwards from the bottom while the pixel rows run downwards
        // from the top: y = 0 is row 719 and y = 719 is row 0.
        const int row = 719 - y;
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
            // Each pixel takes four bytes, stored row after row: x = 2 in row 1 starts at (1280 +
            // 2) * 4 = 5128.
            const std::size_t i = (static_cast<std::size_t>(row) * 1280 + static_cast<std::size_t>(x)) * 4;
            // The three colour bytes of a pure white pixel add up to 765. A sum under 600 counts
            // as part of the figure, so the card and very pale shades are left out; the fourth
            // byte is ignored.
            if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 3 * 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // As y grows upwards, top holds the lowest row found and bottom the highest. If nothing was
    // drawn they keep their starting values, and -1 - 720 = -721 fails the check.
    EXPECT_GE(bottom - top, 100) << "the figure stands " << bottom - top << " pixels high";
}

// The offer's reward: the gift, its ribbon and lid keep clear of the two lines that say what was
// added, and those lines have the room they need.
TEST(IslandView, TheThankYouGiftStandsClearOfItsText) {
    TestScene driver(zoo::test::ForScripts());
    const engine::DateTime start = zoo::test::ScriptStart();
    driver.WriteSave([](GameData& game) { game.TutorialStep = 8; },
                     [&](zoo::sGameData& saved) {
                         saved.remainingBoxes = 10;
                         saved.fillUpTime = start.AddHours(6);
                         saved.waitingReward = true;
                         saved.rewardOnTime = start + engine::TimeSpan::FromMinutes(1);
                     });
    driver.Session().Start();
    driver.Session().Runner().RunFor(2);
    // The reward falls due one minute after start. The session first runs with it still waiting,
    // then the clock jumps two minutes past that moment and the next frames have to show the
    // popup.
    driver.Session().Clock()->Set(start.AddMinutes(3));
    driver.Session().Runner().RunFor(2);
    ASSERT_EQ(driver.Session().Query("popup", {"BoxesReward"}), "visible");

    const engine::Transform* card = nullptr;
    for (const engine::GameObject* root : driver.Session().Scene().Scene().RootObjects()) {
        // Keeps the first match; once a card is found the remaining roots are not searched.
        card = card ? card : root->GetTransform().FindDeep("BoxesReward");
    }
    ASSERT_NE(card, nullptr);
    // Uses EXPECT_NE rather than ASSERT_NE because the latter returns without a value, which a
    // lambda that returns a rectangle cannot do. A missing part is reported by name and the test
    // goes on.
    auto rect = [&](const char* name) {
        const engine::Transform* part = card->FindDeep(name);
        EXPECT_NE(part, nullptr) << name;
        return part ? engine::RectTransform::PlacementOf(part->GetGameObject())->ScreenRect : engine::Rect{};
    };
    const engine::Rect body = rect("Body");
    // Two lines of 30-unit text, one unit a pixel in this window.
    EXPECT_GE(body.height, 72) << "the text's box is " << body.height << " high";
    for (const char* part : {"Gift", "Lid", "RibbonV", "RibbonH"}) {
        const engine::Rect gift = rect(part);
        // Compares the part's lower edge with the text's upper edge. For a body at y 100 and 72
        // high, the text ends at 172 and each part has to start at 192 or above.
        EXPECT_GE(gift.y - (body.y + body.height), 20) << "the gift's " << part << " runs into the text";
    }
}

// The lesson's pointer rides on the first zebra's feed button: big enough to catch the eye and
// standing above the button, which stays free to see and tap.
TEST(IslandView, TheFeedingPointerStandsClearOfTheFeedButton) {
    TestScene driver(zoo::test::ForScripts());
    ASSERT_TRUE(driver.Play("feeding-pointer.script"));
    zoo::test::KeepScreenshot(driver.Session(), "feeding-lesson-pointer");
    const zoo::GameScene& scene = driver.Session().Scene();
    // The arrow on screen, wherever the pointer has moved.
    const engine::Transform* found = nullptr;
    for (const engine::Image* image : scene.Scene().FindObjectsOfType<engine::Image>()) {
        // The arrow is recognised by its shape, not by its name or parent, so the search still
        // works when the pointer is attached elsewhere. Whether it is active is asserted
        // separately below.
        if (image->Shape() == engine::ImageShape::ArrowPointer) {
            found = &image->GetTransform();
        }
    }
    ASSERT_NE(found, nullptr);
    const auto pointer = engine::RectTransform::PlacementOf(found->GetGameObject());
    const auto located = driver.Session().Locate("feed:Zebra:0");
    ASSERT_TRUE(located.point) << located.problem;
    ASSERT_TRUE(found->GetGameObject().ActiveInHierarchy());
    ASSERT_TRUE(pointer);
    const engine::Rect arrowRect = pointer->ScreenRect;
    EXPECT_GE(arrowRect.height, 70) << "a pointer " << arrowRect.height << " pixels high";
    // The arrow's tip is its lowest point: above the whole button.
    const engine::Button* feed = nullptr;
    for (const engine::Button* button : scene.Scene().FindObjectsOfType<engine::Button>()) {
        // The name FeedButton alone does not tell one animal's button from another's, so the
        // button wanted is the one whose rectangle contains the point located for the first zebra.
        if (button->GetGameObject().Name() == "FeedButton" &&
            engine::RectTransform::PlacementOf(button->GetGameObject())
                ->ScreenRect.Contains(*located.point)) {
            feed = button;
        }
    }
    ASSERT_NE(feed, nullptr);
    const engine::Rect button = engine::RectTransform::PlacementOf(feed->GetGameObject())->ScreenRect;
    // The lower edge of the arrow may dip half a pixel below the button's top, which leaves room
    // for rounding in the layout.
    EXPECT_GE(arrowRect.y, button.y + button.height - 0.5f)
        << "the pointer's tip at " << arrowRect.y << " covers the button, whose top is at "
        << button.y + button.height;
}

// A finger on a named target, through the input path.
void Tap(TestScene& driver, const std::string& target) {
    const auto found = driver.Session().Locate(target);
    // A failed assertion here ends only this helper: the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(found.point) << found.problem;
    driver.Session().Press(*found.point);
    driver.Session().Runner().RunFrame();
    // No frame is run after the release, so callers must run the session themselves before they
    // look at what the tap did.
    driver.Session().Release(*found.point);
}

// A new game's lesson over and three zebras moved in, on the island view.
void ThreeZebras(TestScene& driver) {
    driver.WriteSave([](GameData& game) {
        game.TutorialStep = 8;
        for (const auto& enclosure : game.Islands()[0]->Enclosures()) {
            if (enclosure->AnimalKind() == zoo::AnimalKind::Zebra) {
                for (int i = 0; i < 3; ++i) {
                    enclosure->AddAnimal();
                }
            }
        }
    });
    driver.Session().Start();
    driver.Session().Runner().RunFor(3);
}

// Each enclosure's name reads over its sign board on the island view, and gives way to the close-up.
TEST(IslandView, EachEnclosureShowsItsNameOnItsSign) {
    TestScene driver(zoo::test::ForScripts());
    ThreeZebras(driver);
    zoo::GameScene& scene = driver.Session().Scene();
    const engine::GameObject* canvasObject = scene.Scene().Find("Sign Canvas");
    ASSERT_NE(canvasObject, nullptr);
    const auto* signs = canvasObject->GetComponent<zoo::EnclosureSigns>();
    ASSERT_NE(signs, nullptr);
    const auto* canvas = canvasObject->GetComponent<engine::Canvas>();

    const GameData layout;
    for (const auto& enclosure : layout.Islands()[0]->Enclosures()) {
        const std::string name(zoo::AnimalKindName(enclosure->AnimalKind()));
        SCOPED_TRACE(name);
        const engine::Transform* board =
            scene.Enclosure(enclosure->AnimalKind())->GetTransform().Find("Sign");
        ASSERT_NE(board, nullptr);
        // Signs are matched by the board they point to, not by their text, so a label with the
        // wrong name is still found and then fails the text check.
        const auto sign = std::find_if(signs->signs.begin(), signs->signs.end(),
                                       [board](const auto& entry) { return entry.board.Get() == board; });
        ASSERT_NE(sign, signs->signs.end());
        const engine::GameObject& label = sign->label->GetGameObject();
        EXPECT_TRUE(label.ActiveInHierarchy());
        EXPECT_EQ(label.GetComponentInChildren<engine::TextLabel>()->Text(), name);
        // Projects the board into the canvas's own units, the ones AnchoredPosition uses, so the
        // label must lie within half a unit of its board on both axes.
        const engine::Vector2 over =
            zoo::CanvasMapper::WorldToCanvas(*canvas, board->Position(), scene.MainCamera());
        EXPECT_NEAR(sign->label->AnchoredPosition().x, over.x, 0.5f);
        EXPECT_NEAR(sign->label->AnchoredPosition().y, over.y, 0.5f);
    }

    Tap(driver, "enclosure:Zebra");
    driver.Session().Runner().RunFor(3);
    // In the close-up every label must be gone, the zebra's own included.
    for (const auto& entry : signs->signs) {
        EXPECT_FALSE(entry.label->GetGameObject().ActiveInHierarchy()) << "a name label covers the close-up";
    }
    Tap(driver, "leave");
    driver.Session().Runner().RunFor(3);
    EXPECT_TRUE(signs->signs.front().label->GetGameObject().ActiveInHierarchy()) << "the names stay away";
}

// In the close-up each health bar sits over its own animal: nearer to it than to any other, and above
// its feet.
TEST(IslandView, EachHealthBarSitsOverItsOwnAnimal) {
    TestScene driver(zoo::test::ForScripts());
    ThreeZebras(driver);
    Tap(driver, "enclosure:Zebra");
    driver.Session().Runner().RunFor(3);
    zoo::GameScene& scene = driver.Session().Scene();
    const zoo::HUDCanvas* hud = zoo::HUDCanvas::instance.Get();
    ASSERT_NE(hud, nullptr);

    std::vector<std::pair<engine::Vector2, engine::Vector2>> barAndFeet;
    for (const auto& entry : hud->rectTransforms) {
        // Skips entries without an animal, those of other species and those whose animal is not
        // active. The count of three below then makes sure that the filter has not passed over a
        // zebra.
        if (!entry.view || entry.view->animalKind != zoo::AnimalKind::Zebra ||
            !entry.view->GetGameObject().ActiveInHierarchy()) {
            continue;
        }
        ASSERT_TRUE(entry.bar->GetGameObject().ActiveInHierarchy());
        // Stores the bar's place first and the animal's second, both in canvas units, so they can
        // be subtracted directly.
        barAndFeet.emplace_back(entry.bar->AnchoredPosition(),
                                zoo::CanvasMapper::WorldToCanvas(
                                    *hud->canvas, entry.view->GetTransform().Position(), scene.MainCamera()));
    }
    ASSERT_EQ(barAndFeet.size(), 3u);
    for (std::size_t i = 0; i < barAndFeet.size(); ++i) {
        SCOPED_TRACE("zebra " + std::to_string(i));
        const auto [bar, feet] = barAndFeet[i];
        EXPECT_GT(bar.y, feet.y) << "the bar is below its animal";
        for (std::size_t j = 0; j < barAndFeet.size(); ++j) {
            if (j != i) {
                // Only the horizontal distance counts. With a bar at x 100, its own zebra at 105
                // and another at 180, 5 < 80 passes; a tie fails. The bar's own zebra is skipped,
                // as it would be compared with itself.
                EXPECT_LT(std::abs(bar.x - feet.x), std::abs(bar.x - barAndFeet[j].second.x))
                    << "the bar is nearer to zebra " << j;
            }
        }
    }
}

} // namespace
