/*
 * Loads a saved game with one zebra, opens its enclosure and prints what a touch on the first feed
 * button would hit. It holds no expectations, so its result is the printed text: HUD alpha and
 * touch blocking, canvases with their sort order, then the raycast's element and click target.
 */
#include "engine/PointerRouter.h"
#include "support/TestScene.h"
#include "state/GameData.h"
#include "engine/GameObject.h"
#include <gtest/gtest.h>
#include <iostream>
#include "engine/CanvasGroup.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
namespace zoo {
TEST(Scratch, Where) {
    test::TestSceneOptions options;
    // Copied out and captured by value, so the lambda holds no reference to the options object
    // that stores it.
    const engine::DateTime now = options.Start;
    options.SavedGame = [now](GameData& data) {
        test::AddAnimals(data, AnimalKind::Zebra, 1);
        test::StarveAnimals(data, AnimalKind::Zebra, now, -6);
        data.TutorialStep = 8;
    };
    test::TestScene scene(options);
    scene.Frames(1);
    scene.Wait(1.1);
    scene.TapEnclosure(AnimalKind::Zebra);
    scene.Wait(1.1);
    auto& b = scene.FeedButton(AnimalKind::Zebra, 0);
    auto p = *engine::PointerRouter::ScreenPoint(b.GetGameObject());
    auto hit = engine::PointerRouter::Raycast(scene.GetScene(), p);
    auto* g = scene.GetScene().Find("HUDCanvas")->GetComponent<engine::CanvasGroup>();
    std::cout << "hud alpha " << g->Alpha() << " block " << g->BlocksTouches() << "\n";
    for (auto* c : engine::Canvas::InDrawOrder(scene.GetScene())) std::cout << c->GetGameObject().Name() << " " << c->SortOrder() << "\n";
    std::cout << p.x << "," << p.y << " -> " << (hit.Element ? hit.Element->Name() : "world") << " click " << (hit.ClickTarget ? hit.ClickTarget->GetGameObject().Name() : "none") << "\n";
}
}
