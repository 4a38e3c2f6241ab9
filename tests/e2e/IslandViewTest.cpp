// What the player sees of the islands from their own cameras, played on the real scene.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Ray.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "support/GameDriver.h"
#include "views/EnclosureView.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using zoo::GameData;
using zoo::test::GameDriver;

// Where a ray first meets a ball, or a negative number when it misses.
float HitDistance(const engine::Ray& ray, Vector3 centre, float radius) {
    const Vector3 toCentre = centre - ray.Origin;
    const float along = Vector3::Dot(toCentre, ray.Direction);
    const float missBy = Vector3::Dot(toCentre, toCentre) - along * along;
    if (along < 0 || missBy > radius * radius) {
        return -1;
    }
    return along - std::sqrt(radius * radius - missBy);
}

TEST(IslandView, NoCloudHangsBetweenTheCameraAndAnEnclosure) {
    for (const int island : {0, 1}) {
        SCOPED_TRACE("island " + std::to_string(island));
        GameDriver driver(ZOO_SOURCE_DIR);
        driver.WriteSave([island](GameData& game) {
            game.TutorialStep = 8;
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

        const GameData layout;
        for (const auto& enclosure : layout.Islands()[static_cast<std::size_t>(island)]->Enclosures()) {
            const zoo::EnclosureView* view = scene.Enclosure(enclosure->AnimalKind());
            ASSERT_NE(view, nullptr);
            const Vector3 ground = view->GetTransform().Position();
            const Vector3 screen = camera.WorldToScreenPoint(ground);
            const engine::Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
            const float toGround = (ground - ray.Origin).Magnitude();
            for (const engine::Transform* cloud : puffs->GetTransform().Children()) {
                for (const engine::Transform* puff : cloud->Children()) {
                    const Vector3 size = puff->LossyScale();
                    const float radius = 0.5f * std::max({size.x, size.y, size.z});
                    const float hit = HitDistance(ray, puff->Position(), radius);
                    EXPECT_FALSE(hit >= 0 && hit < toGround)
                        << cloud->GetGameObject().Name() << " hangs over the "
                        << zoo::AnimalKindName(enclosure->AnimalKind()) << " enclosure";
                }
            }
        }
    }
}

} // namespace
