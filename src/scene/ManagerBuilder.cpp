// The game's managers and popup handlers, then the controller, which joins them all at start.
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/base/Format.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/VirtualCamera.h"
#include "engine/system/AddressOpener.h"
#include "flow/BoxesConsoleCommand.h"
#include "flow/CameraPriorityManager.h"
#include "flow/EnclosureCameraHandler.h"
#include "flow/Game.h"
#include "flow/LookAround.h"
#include "platform/MemoryNotificationAdapter.h"
#include "popups/EnclosureCompletedPopUpHandler.h"
#include "popups/EnclosurePopUpHandler.h"
#include "popups/FeedAnimalsPopUpHandler.h"
#include "popups/IslandCompletedPopUpHandler.h"
#include "popups/NoBoxesPopUpHandler.h"
#include "popups/NoFoodPopUpHandler.h"
#include "popups/NoVideoPopUpHandler.h"
#include "scene/EffectRecipes.h"
#include "scene/SceneAssembly.h"
#include "scene/ScenePieces.h"
#include "services/NotificationsManager.h"
#include "services/OfferWallPopUpHandler.h"
#include "services/RewardedVideoManager.h"
#include "services/VideoOfferDescriptor.h"

namespace zoo {

using engine::GameObject;

namespace {

// A tap fills the link with the campaign tag and the advertising id and opens only web addresses;
// filling it with stand-ins now finds a bad link before anyone taps it.
void CheckLinkFormat(const ContentNode& link) {
    // Fail throws in both checks below, so ReadOffers goes on only with a link that passed them.
    // The string lives outside the try block because the second check needs the filled address.
    std::string address;
    try {
        address = engine::Format(link.String(), "zooisles-cohort:1.0-current:1.0-video-offerwall-offer-1",
                                 "00000000-0000-0000-0000-000000000000");
    } catch (const std::invalid_argument& e) {
        link.Fail(std::string("not a link with {0} for the tag and {1} for the advertising id: ") + e.what());
    }
    // An empty answer means no objection. The filled address is judged, not the raw format, whose
    // placeholders are no part of a real address.
    if (const std::string problem = engine::AddressOpener::Check(address); !problem.empty()) {
        link.Fail(problem);
    }
}

// Turns the content list into descriptors in the same order, one per entry. The first bad entry
// throws out of the whole read, so no half-filled wall reaches the handler; an empty list gives an
// empty wall.
std::vector<VideoOfferDescriptor> ReadOffers(const ContentNode& offers) {
    std::vector<VideoOfferDescriptor> wall;
    const ContentNode list = offers["offers"];
    // Each offer plays its own clip into its own texture on the wall.
    constexpr std::size_t MaxOffers = 32;
    // Tested before the loop, so a list that is too long costs no clip or texture: 32 offers pass,
    // 33 fail.
    if (list.Size() > MaxOffers) {
        list.Fail("the offer wall holds at most " + std::to_string(MaxOffers) + " offers, found " +
                  std::to_string(list.Size()));
    }
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const ContentNode offer = list.At(i);
        VideoOfferDescriptor descriptor;
        descriptor.productName = offer["productName"].String();
        descriptor.linkFormat = offer["linkFormat"].String();
        CheckLinkFormat(offer["linkFormat"]);
        descriptor.trackingId = offer["trackingId"].String();
        descriptor.videoClip = ReadVideoClip(offer["clip"], descriptor.trackingId);
        // The texture takes its size from the clip, so the clip has to be read first. The
        // descriptor shares ownership, so a copy of it refers to the same texture.
        descriptor.renderTexture = std::make_shared<engine::RenderTexture>(
            descriptor.trackingId, descriptor.videoClip->Width(), descriptor.videoClip->Height());
        wall.push_back(std::move(descriptor));
    }
    return wall;
}

// A particle effect that the controller makes over an animal.
engine::Template EffectTemplate(const std::string& name, const ContentNode& recipe) {
    // Content is read now and captured by value: a bad field fails while the managers are built,
    // not when the first effect is made, and the template needs no content node later.
    const engine::Vector3 position = recipe["position"].Vector3();
    const engine::ParticleEmitterSettings settings = ReadParticleSettings(recipe["particles"]);
    return engine::Template(name, [position, settings](GameObject& root) {
        root.GetTransform().SetLocalPosition(position);
        root.AddComponent<engine::ParticleEffect>().SetSettings(settings);
    });
}

// Reads once and builds many times, as EffectTemplate does. The position goes on the root and the
// parts on the "Model" child under it, so moving the root carries the whole figure.
engine::Template ModelTemplate(const std::string& name, const ContentNode& recipe) {
    const engine::Vector3 position = recipe["position"].Vector3();
    const ModelRecipe model = ModelRecipe::Read(recipe["model"]);
    return LayeredTemplate(name, [position, model](GameObject& root) {
        root.GetTransform().SetLocalPosition(position);
        model.Build(root);
    });
}

} // namespace

// Expects the islands, cameras, cloud animator and raycaster blocker to be in the assembly
// already, because it hands them on as they are at this moment.
void BuildManagers(SceneAssembly& assembly) {
    GameObject& managers = assembly.scene.CreateGameObject("Managers");
    auto& priorities = managers.AddComponent<CameraPriorityManager>();
    // front() has no defined result on an empty list, so at least one island camera must exist by
    // now.
    priorities.InitialCam = assembly.islandCameras.front();
    priorities.OverviewCam = assembly.overviewCamera;
    auto& focus = managers.AddComponent<EnclosureCameraHandler>();
    focus.cloudAnimator = assembly.cloudAnimator;
    focus.vcam = assembly.overviewCamera;
    auto& lookCam = assembly.scene.CreateGameObject("LookCam").AddComponent<engine::VirtualCamera>();
    lookCam.SetPriority(0); // raised only while the player looks around
    auto& look = managers.AddComponent<LookAround>();
    look.lookCamera = &lookCam;
    look.camera = assembly.mainCamera;
    look.islands = assembly.islandViews;

    auto handler = [&](const std::string& name) -> GameObject& { return Child(managers, name); };
    handler("EnclosurePopUpHandler").AddComponent<EnclosurePopUpHandler>();
    handler("EnclosureCompletedPopUpHandler").AddComponent<EnclosureCompletedPopUpHandler>();
    handler("NoBoxesPopUpHandler").AddComponent<NoBoxesPopUpHandler>();
    handler("NoFoodPopUpHandler").AddComponent<NoFoodPopUpHandler>();
    handler("NoVideoPopUpHandler").AddComponent<NoVideoPopUpHandler>();
    handler("FeedAnimalsPopUpHandler").AddComponent<FeedAnimalsPopUpHandler>();
    handler("IslandCompletedPopUpHandler").AddComponent<IslandCompletedPopUpHandler>();
    // The right side of an assignment is evaluated first, so the offers are read before the
    // handler object exists.
    handler("OfferWallPopUpHandler").AddComponent<OfferWallPopUpHandler>().offerWall =
        ReadOffers(assembly.content.offers);

    // BuildOverlays gives the same ads service to the video overlay, so the manager and the
    // overlay work with one object.
    handler("RewardedVideoManager").AddComponent<RewardedVideoManager>().Ads = assembly.services.ads;
    auto& notifications = handler("NotificationsManager").AddComponent<NotificationsManager>();
    // The in-memory adapter wins when both services are set. With neither, CreateAdapter keeps the
    // value the component came with. The in-memory adapter itself is made only when CreateAdapter
    // is called, with the channels moved into it.
    if (assembly.services.memoryNotifications) {
        notifications.CreateAdapter = [](std::vector<platform::NotificationChannel> channels) {
            return std::make_unique<platform::MemoryNotificationAdapter>(std::move(channels));
        };
    } else if (assembly.services.desktopNotifier) {
        notifications.CreateAdapter =
            NotificationsManager::DesktopPlatformWith(*assembly.services.desktopNotifier);
    }
    if (assembly.services.console) {
        handler("BoxesConsoleCommand").AddComponent<BoxesConsoleCommand>().Console =
            assembly.services.console;
    }

    GameObject& gameObject = assembly.scene.CreateGameObject("Game");
    auto& game = gameObject.AddComponent<Game>();
    for (const auto& [kind, species] : assembly.content.species) {
        game.animalDescriptors.push_back(species.descriptor);
    }
    game.islandViews = assembly.islandViews;
    game.RaycasterBlocker = assembly.raycasterBlocker;
    const ContentNode& models = assembly.content.models;
    // These three are templates, so nothing appears in the scene yet, but their content is parsed
    // here and a bad entry stops the build.
    game.FoodCan = ModelTemplate("FoodCan", models["foodCan"]);
    game.FXFlies = EffectTemplate("FXFlies", models["flies"]);
    game.FXHeal = EffectTemplate("FXHeal", models["heal"]);
}

} // namespace zoo
