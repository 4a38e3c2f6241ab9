#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "state/AnimalKind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Camera;
class VirtualCamera;
} // namespace engine

namespace zoo {

class IslandView;

// Lets the player look at every island already opened, by a horizontal drag on the world or by a step
// to a neighbour, and play there as on the current island. It is a view on top of the camera
// priorities: its own camera, raised over the island cameras and under a pen in focus, shows a pose
// between the island cameras. The game keeps deciding the rest, and moving the camera itself ends the
// look: a new current island, or a focus on a pen of another island than the one looked at (a claim,
// the feed-animals popup). A pen of the island looked at keeps the look under it, so leaving that pen
// comes back to that island.
//
// The islands open are the current one, whose camera is the priority manager's InitialCam, and those
// before it; they lie from left to right in island order.
class LookAround : public engine::Component {
public:
    static inline LookAround* Instance = nullptr;

    // Over the island cameras (10, 11), under a pen in focus (30).
    static constexpr int LookPriority = 12;
    // A world finger that moves this far sideways pans instead of tapping.
    static constexpr float PanStartPixels = 10.0F;
    // A drag of this much of an island's width is enough to move on to the neighbour.
    static constexpr float StepFraction = 0.15F;
    static constexpr float EaseSeconds = 0.45F;

    // The camera the look steers; set in the scene, kept at priority 0 while not looking.
    engine::Ref<engine::VirtualCamera> lookCamera;
    // The world camera, whose pixel width scales a drag: one screen width is one island.
    engine::Ref<engine::Camera> camera;
    // The island views in island order; set in the scene.
    std::vector<engine::Ref<IslandView>> islands;
    // Connected by the game controller to the camera focus, the priority manager and the box overlay;
    // until then no pen is in focus, no island camera is the current one and nothing forbids a look.
    // The species whose pen is in focus, if one is.
    std::function<std::optional<zoo::AnimalKind>()> FocusedPen = [] {
        return std::optional<zoo::AnimalKind>();
    };
    // The current island's camera (the priority manager's InitialCam).
    std::function<const engine::VirtualCamera*()> HomeCamera = [] {
        return static_cast<const engine::VirtualCamera*>(nullptr);
    };
    // Whether the game is in normal play with the box at hand: no pen in focus or about to be, the
    // guide not speaking, no island being finished.
    std::function<bool()> BoxAtHand = [] { return true; };

    // The game controller hands in the camera focus's zoom, which ends a look at another island.
    void FollowFocus(engine::Event<zoo::AnimalKind>& zoomIn);

    // The island the game's cameras show, whose camera is InitialCam; 0 when none is.
    int HomeIsland() const;
    // The island on screen: the island of the pen in focus, else the one looked at (the nearest during
    // a drag), else the home island.
    int ViewedIsland() const;
    bool IsLooking() const { return looking; }
    // In normal play with the box at hand (not inside a pen, no box open, the guide not speaking), and
    // another island open to look at.
    bool CanLook() const;
    // Whether there is an open island one step to the left (-1) or the right (+1).
    bool CanStep(int direction) const;
    // Eases one island to the left (-1) or the right (+1); nothing when there is none.
    void Step(int direction);
    // Eases back to the home island, where the game's cameras take over; false when not looking.
    bool ComeHome();
    // Back to the game's cameras at once, wherever the look was.
    void EndLook();
    // The island whose view holds a species' pen, or nullopt.
    std::optional<int> IslandOf(zoo::AnimalKind kind) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    std::optional<double> SecondsToNextChange() const override;

private:
    struct Drag {
        int finger = 0;
        float pressX = 0;
        // Where the finger is now.
        float x = 0;
        // Where the look was when the pan began, in islands.
        float from = 0;
        bool panning = false;
    };

    void OnPressed(int finger, engine::Vector2 screen);
    void OnMoved(int finger, engine::Vector2 screen);
    void OnReleased(int finger, engine::Vector2 screen);
    // Where a drag puts the look, in islands.
    float Dragged(const Drag& held) const;
    void OnZoomIn(zoo::AnimalKind kind);
    void Begin();
    void EaseTo(int island);
    // Poses the look camera at a place between two island cameras (island units).
    void Place(float at);

    bool looking = false;
    // Where the look camera is, in islands: 0.5 is halfway from island 0's camera to island 1's.
    float shown = 0;
    bool easing = false;
    float easeFrom = 0;
    int easeTo = 0;
    float easeElapsed = 0;
    std::optional<Drag> drag;
    std::optional<int> lastHome;
    std::int64_t raisedFrame = -1;
    std::vector<engine::ScopedConnection> connections;
};

} // namespace zoo
