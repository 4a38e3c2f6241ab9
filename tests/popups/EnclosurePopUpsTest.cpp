#include "engine/Layers.h"
#include "state/EnclosureData.h"
#include "state/IslandData.h"
#include "views/ZooTestWorld.h"

#include <gtest/gtest.h>

using namespace zoo;
using namespace zoo::testing;

namespace {

void Focus(ZooTestWorld& world, AnimalKind kind) {
    world.focus->chosenAnimalType = kind;
    world.focus->FocusIn();
    world.RunFor(0.3);
}

void Leave(ZooTestWorld& world) {
    world.focus->FocusOut();
    world.RunFor(0.3);
}

EnclosurePopUpView& ShownView() {
    EnclosurePopUpView* view = EnclosurePopUpHandler::Instance->View();
    EXPECT_NE(view, nullptr);
    return *view;
}

} // namespace

TEST(EnclosurePopUp, AnEmptyEnclosureKeepsItsSpeciesSecretUntilAnAnimalMovesIn) {
    ZooTestWorld world;
    world.RunFor(0.2);
    Focus(world, AnimalKind::Tiger);
    ASSERT_TRUE(world.IsPopupOnScreen("EnclosurePopUp"));
    EnclosurePopUpView& view = ShownView();
    EXPECT_EQ(view.animalNameTMP->Text(), "???");
    EXPECT_EQ(view.funFactTMP->Text(), "");
    EXPECT_EQ(view.progressorText->Text(), "0/3");
    EXPECT_EQ(view.progressor->Value(), 0);
    EXPECT_FALSE(view.image->GetGameObject().ActiveSelf());
    EXPECT_TRUE(AnimalRenderer::IsRendering()) << "the picture is rendered all the same";

    world.Data().GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal();
    world.Frames(1);
    EXPECT_EQ(view.animalNameTMP->Text(), "Tiger");
    EXPECT_EQ(view.funFactTMP->Text(), "Fun fact about Tiger");
    EXPECT_EQ(view.progressorText->Text(), "1/3");
    EXPECT_FLOAT_EQ(view.progressor->Value(), 1.0F / 3);
    EXPECT_TRUE(view.image->GetGameObject().ActiveSelf());

    Leave(world);
    EXPECT_FALSE(world.IsPopupOnScreen("EnclosurePopUp"));
}

TEST(EnclosurePopUp, ACompletedEnclosureIsCongratulatedOnceAtTheNextFocus) {
    WorldOptions options;
    options.prepare = [](GameData& data) {
        EnclosureData& tiger = *data.GetEnclosuresByAnimal(AnimalKind::Tiger);
        tiger.AddAnimal();
        tiger.AddAnimal();
    };
    ZooTestWorld world(options);
    world.RunFor(0.2);
    EXPECT_TRUE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown()) << "nothing pending at start";

    world.Data().GetEnclosuresByAnimal(AnimalKind::Tiger)->AddAnimal(); // reaches the handler via the island
    EXPECT_FALSE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown());
    EXPECT_FALSE(world.IsPopupOnScreen("EnclosureCompleted")) << "recorded, not shown";

    Focus(world, AnimalKind::Tiger);
    EXPECT_FALSE(world.IsPopupOnScreen("EnclosurePopUp")) << "the enclosure popup hands over";
    ASSERT_TRUE(world.IsPopupOnScreen("EnclosureCompleted"));
    EnclosureCompletedView& done = *EnclosureCompletedPopUpHandler::Instance->View();
    EXPECT_EQ(done.Amount->Text(), "3/3");
    EXPECT_EQ(done.AnimalEnclosure->Text(), "TIGER\nENCLOSURE");
    EXPECT_EQ(done.Description->Text(), "You have completed the tigerasset enclosure!");
    EXPECT_TRUE(EnclosureCompletedPopUpHandler::Instance->HasBeenShown());

    // Its own control closes it; the next focus on the full enclosure shows the plain popup.
    world.LivePopup("EnclosureCompleted")->Hide();
    Leave(world);
    Focus(world, AnimalKind::Tiger);
    EXPECT_TRUE(world.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(world.IsPopupOnScreen("EnclosureCompleted"));
    EXPECT_EQ(ShownView().progressorText->Text(), "3/3");
}

TEST(EnclosurePopUp, AFullEnclosureWithoutACompletionInThisRunShowsThePlainPopup) {
    WorldOptions options;
    options.prepare = [](GameData& data) {
        EnclosureData& hippo = *data.GetEnclosuresByAnimal(AnimalKind::Hippo);
        for (int i = 0; i < 3; ++i) {
            hippo.AddAnimal();
        }
    };
    ZooTestWorld world(options);
    world.RunFor(0.2);
    Focus(world, AnimalKind::Hippo);
    EXPECT_TRUE(world.IsPopupOnScreen("EnclosurePopUp"));
    EXPECT_FALSE(world.IsPopupOnScreen("EnclosureCompleted"));
    EXPECT_EQ(ShownView().animalNameTMP->Text(), "Hippo");
}

TEST(EnclosurePopUp, AFreshPopupInstanceBringsAFreshView) {
    WorldOptions options;
    options.destroyPopupsAfterHide = true;
    ZooTestWorld world(options);
    world.RunFor(0.2);
    Focus(world, AnimalKind::Zebra);
    engine::Ref<EnclosurePopUpView> first = EnclosurePopUpHandler::Instance->View();
    Leave(world);
    EXPECT_FALSE(first) << "the catalogue destroyed the hidden popup";
    Focus(world, AnimalKind::Elephant);
    ASSERT_NE(EnclosurePopUpHandler::Instance->View(), nullptr);
    EXPECT_EQ(EnclosurePopUpHandler::Instance->View()->progressorText->Text(), "0/3");
}

TEST(AnimalRenderer, RendersOneModelCopyOnItsLayer) {
    ZooTestWorld world;
    EXPECT_FALSE(AnimalRenderer::IsRendering()) << "nothing before the first render";
    world.RunFor(0.1);

    AnimalRenderer::RenderAnimal(Game::GetAnimal(AnimalKind::Lion));
    engine::Ref<engine::GameObject> lion = world.renderer->CurrentPrefab();
    ASSERT_TRUE(lion);
    EXPECT_TRUE(AnimalRenderer::IsRendering());
    EXPECT_EQ(lion->GetTransform().Parent(), &world.renderer->GetTransform());
    EXPECT_EQ(lion->GetTransform().LocalPosition(), (engine::Vector3{0, 1, 0}))
        << "the model's own placement";
    const int layer = engine::Layers::NameToLayer("AnimalRenderTexture");
    ASSERT_GE(layer, 0);
    EXPECT_EQ(lion->Layer(), layer);
    ASSERT_EQ(lion->ChildCount(), 1U);
    EXPECT_EQ(lion->ChildAt(0).Layer(), layer) << "inactive descendants too";

    AnimalRenderer::RenderAnimal(Game::GetAnimal(AnimalKind::Bear));
    world.Frames(1);
    EXPECT_FALSE(lion) << "a new render destroys the previous copy";
    ASSERT_NE(world.renderer->CurrentPrefab(), nullptr);
    EXPECT_EQ(world.renderer->CurrentPrefab()->Name(), "BearReward");
}
