/*
 * Plays a whole game scene through taps, focus and added animals, and checks what the enclosure
 * popups and the rendered animal picture show in return. A test changes the scene or its data,
 * lets simulated time pass with Wait or Frames, and then reads the view that the handler's static
 * Instance hands out. The view is there to read only after a focus has brought its popup up. The
 * last test calls the renderer directly, without a popup.
 */
#include "engine/base/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/TextLabel.h"
#include "flow/Game.h"
#include "popups/AnimalRenderer.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/EnclosureCompletedView.h"
#include "popups/EnclosurePopUpHandler.h"
#include "popups/EnclosurePopUpView.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "support/TestScene.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace zoo;
using zoo::test::TestScene;

namespace {

// The 0.3 seconds let the tap take effect, popup included, before the caller looks at the screen.
void Focus(TestScene& scene, AnimalKind kind) {
    scene.TapEnclosure(kind);
    scene.Wait(0.3);
}

void Leave(TestScene& scene) {
    scene.Tap("leave");
    scene.Wait(0.3);
}

// Call it after a focus, since it returns a reference and so needs an existing view. The reference
// is good only as long as that popup instance lives.
EnclosurePopUpView& ShownView() {
    EnclosurePopUpView* view = EnclosurePopUpHandler::Instance->View();
    EXPECT_NE(view, nullptr);
    return *view;
}

// The expected text comes from the game's own animal data, so rewording a description does not
// break the test.
const std::string& FunFact(AnimalKind kind) {
    return Game::GetAnimal(kind).description;
}

// Every object of the tree, inactive ones included.
void EachObject(engine::GameObject& root, const std::function<void(engine::GameObject&)>& visit) {
    // The object itself comes first, then each child's whole subtree, so an object without
    // children is visited exactly once.
    visit(root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        EachObject(root.ChildAt(i), visit);
    }
}

} // namespace

TEST(EnclosurePopUp, AnEmptyEnclosureKeepsItsSpeciesSecretUntilAnAnimalMovesIn) {
    TestScene scene(test::InNormalPlay());
    scene.Wait(0.2);
    Focus(scene, AnimalKind::Tiger);
    ASSERT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EnclosurePopUpView& view = ShownView();
    EXPECT_EQ(view.animalNameTMP->Text(), "???");
    EXPECT_EQ(view.funFactTMP->Text(), "");
    EXPECT_EQ(view.progressorText->Text(), "0/3");
    EXPECT_EQ(view.progressor->Value(), 0);
    EXPECT_FALSE(view.image->GetGameObject().ActiveSelf());
    EXPECT_TRUE(AnimalRenderer::IsRendering()) << "the picture is rendered all the same";

    // The popup stays open while the live data changes. One frame must be enough for the same view
    // to turn from secret to revealed, without a new focus.
    test::AddAnimals(scene.Data(), AnimalKind::Tiger, 1);
    scene.Frames(1);
    EXPECT_EQ(view.animalNameTMP->Text(), "Tiger");
    EXPECT_EQ(view.funFactTMP->Text(), FunFact(AnimalKind::Tiger));
    EXPECT_EQ(view.progressorText->Text(), "1/3");
    // One of three is 0.333..., which a float cannot hold exactly, hence the comparison with a
    // small tolerance.
    EXPECT_FLOAT_EQ(view.progressor->Value(), 1.0F / 3);
    EXPECT_TRUE(view.image->GetGameObject().ActiveSelf());

    // The card's own close control leaves the enclosure, which puts the card away.
    scene.Tap("popup:EnclosurePopUp:close");
    scene.Wait(0.3);
    EXPECT_FALSE(scene.Focused().has_value());
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosurePopUp"));
}

TEST(EnclosurePopUp, ACompletedEnclosureIsCongratulatedOnceAtTheNextFocus) {
    // Two of the three places are filled before the start, so the single animal added below
    // completes the enclosure during the run.
    TestScene scene(test::InNormalPlay([](GameData& data) { test::AddAnimals(data, AnimalKind::Tiger, 2); }));
    scene.Wait(0.2);
    // The flag is true while nothing waits, turns false when the completing animal arrives, and is
    // true again once the congratulation has been shown.
    EXPECT_TRUE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown()) << "nothing pending at start";

    test::AddAnimals(scene.Data(), AnimalKind::Tiger, 1); // reaches the handler via the island
    EXPECT_FALSE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown());
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosureCompleted")) << "recorded, not shown";

    Focus(scene, AnimalKind::Tiger);
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosurePopUp")) << "the enclosure popup hands over";
    ASSERT_TRUE(scene.IsPopupOnScreen("EnclosureCompleted"));
    EnclosureCompletedView& done = *EnclosureCompletedPopUpHandler::Instance->View();
    EXPECT_EQ(done.Amount->Text(), "3/3");
    EXPECT_EQ(done.AnimalEnclosure->Text(), "TIGER\nENCLOSURE");
    EXPECT_EQ(done.Description->Text(), "You have completed the tiger enclosure!");
    EXPECT_TRUE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown());

    // Its own control closes it; the next focus on the full enclosure shows the plain popup.
    scene.Tap("popup:EnclosureCompleted:close");
    // Leaving first makes the next tap a new focus, which is the moment when the choice between
    // the two popups is made.
    Leave(scene);
    Focus(scene, AnimalKind::Tiger);
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosureCompleted"));
    EXPECT_EQ(ShownView().progressorText->Text(), "3/3");
}

TEST(EnclosurePopUp, AFullEnclosureWithoutACompletionInThisRunShowsThePlainPopup) {
    // All three animals are there before the scene starts, so no completion happens in this run
    // and the flag has nothing to announce.
    TestScene scene(test::InNormalPlay([](GameData& data) { test::AddAnimals(data, AnimalKind::Hippo, 3); }));
    scene.Wait(0.2);
    Focus(scene, AnimalKind::Hippo);
    EXPECT_TRUE(scene.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(scene.IsPopupOnScreen("EnclosureCompleted"));
    EXPECT_EQ(ShownView().animalNameTMP->Text(), "Hippo");
}

TEST(EnclosurePopUp, AFreshPopupInstanceBringsAFreshView) {
    test::TestSceneOptions options = test::InNormalPlay();
    // The edit goes into the options before the scene is built from them. It marks each entry of
    // the popup list, so the enclosure popup is destroyed too once it is hidden.
    options.EditContent = [](std::map<std::string, engine::Json>& files) {
        for (auto& [key, list] : files.at("popups.json").AsObject()) {
            if (key == "popups") {
                for (engine::Json& popup : list.AsArray()) {
                    popup.Set("destroyAfterHide", true);
                }
            }
        }
    };
    TestScene scene(options);
    scene.Wait(0.2);
    Focus(scene, AnimalKind::Zebra);
    // A Ref turns false when its object is destroyed, which a plain pointer could not tell.
    engine::Ref<EnclosurePopUpView> first = EnclosurePopUpHandler::Instance->View();
    ASSERT_TRUE(first);
    Leave(scene);
    EXPECT_FALSE(first) << "the catalogue destroyed the hidden popup";
    Focus(scene, AnimalKind::Elephant);
    ASSERT_NE(EnclosurePopUpHandler::Instance->View(), nullptr);
    EXPECT_EQ(EnclosurePopUpHandler::Instance->View()->progressorText->Text(), "0/3");
}

TEST(AnimalRenderer, RendersOneModelCopyOnItsLayer) {
    TestScene scene(test::InNormalPlay());
    EXPECT_FALSE(AnimalRenderer::IsRendering()) << "nothing before the first render";
    scene.Wait(0.1);
    const AnimalRenderer& renderer = scene.Get<AnimalRenderer>();

    AnimalRenderer::RenderAnimal(Game::GetAnimal(AnimalKind::Lion));
    engine::Ref<engine::GameObject> lion = renderer.CurrentPrefab();
    ASSERT_TRUE(lion);
    EXPECT_TRUE(AnimalRenderer::IsRendering());
    EXPECT_EQ(lion->GetTransform().Parent(), &renderer.GetTransform());
    EXPECT_EQ(lion->Name(), "Lion");
    const int layer = engine::Layers::NameToLayer("AnimalRenderTexture");
    // The layer must be a real one first, otherwise the comparisons below could hold for parts
    // that share the same invalid index.
    ASSERT_GE(layer, 0);
    // Without children the walk below would check the root alone and say nothing about the parts.
    ASSERT_GT(lion->ChildCount(), 0U);
    EachObject(*lion, [layer](engine::GameObject& part) {
        EXPECT_EQ(part.Layer(), layer) << part.Name() << ": every part, inactive ones too";
    });

    AnimalRenderer::RenderAnimal(Game::GetAnimal(AnimalKind::Bear));
    scene.Frames(1);
    EXPECT_FALSE(lion) << "a new render destroys the previous copy";
    ASSERT_NE(renderer.CurrentPrefab(), nullptr);
    EXPECT_EQ(renderer.CurrentPrefab()->Name(), "Bear");
}
