/*
 * Slides one camera along the row of island cameras, with its place held in `shown` as a fraction
 * of islands. Input only changes state: the pointer handlers record a drag, and Step and ComeHome
 * set up an ease. Update then turns whichever is running into a new `shown` and poses the camera,
 * with a pan taking precedence over an ease. A look opens in Begin, which raises the camera's
 * priority, and closes in EndLook, which drops it to 0 again. Outside a look `shown` is stale, so
 * code that starts from it must call Begin first.
 */
#include "flow/LookAround.h"

#include "engine/base/Time.h"
#include "engine/input/WorldPointer.h"
#include "engine/math/Easing.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/VirtualCamera.h"
#include "flow/IslandView.h"

#include <algorithm>
#include <cmath>

namespace zoo {

void LookAround::Awake() {
    Instance = this;
    if (lookCamera) {
        lookCamera->SetPriority(0);
    }
}

// Without a pointer in the scene there are no drags, but Step and ComeHome still work, since
// Update carries out their eases.
void LookAround::Start() {
    if (engine::WorldPointer* pointer = engine::WorldPointer::Of(GetScene())) {
        connections.push_back(pointer->Pressed.AddScoped(
            [this](int finger, engine::Vector2 screen) { OnPressed(finger, screen); }));
        connections.push_back(pointer->Moved.AddScoped(
            [this](int finger, engine::Vector2 screen) { OnMoved(finger, screen); }));
        connections.push_back(pointer->Released.AddScoped(
            [this](int finger, engine::Vector2 screen) { OnReleased(finger, screen); }));
    }
}

void LookAround::FollowFocus(engine::Event<zoo::AnimalKind>& zoomIn) {
    connections.push_back(zoomIn.AddScoped([this](zoo::AnimalKind kind) { OnZoomIn(kind); }));
}

void LookAround::OnDestroy() {
    // A later Awake may have put another component here, and its pointer must survive this one's
    // end.
    if (Instance == this) {
        Instance = nullptr;
    }
}

int LookAround::HomeIsland() const {
    const engine::VirtualCamera* home = HomeCamera();
    // A null home camera skips the loop and yields 0, the same answer as a home on the first
    // island. CanLook needs more than 0, so both cases forbid a look.
    for (std::size_t i = 0; home && i < islands.size(); ++i) {
        if (islands[i] && islands[i]->camera && islands[i]->camera.Get() == home) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::optional<int> LookAround::IslandOf(zoo::AnimalKind kind) const {
    for (std::size_t i = 0; i < islands.size(); ++i) {
        if (islands[i] && islands[i]->EnclousuresByAnimal.contains(kind)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// A focused pen that no island lists falls through to the look. While looking, 1.4 counts as
// island 1 and 1.5 as island 2.
int LookAround::ViewedIsland() const {
    if (const std::optional<zoo::AnimalKind> pen = FocusedPen()) {
        if (const auto island = IslandOf(*pen)) {
            return *island;
        }
    }
    if (!looking) {
        return HomeIsland();
    }
    return std::clamp(static_cast<int>(std::lround(shown)), 0, HomeIsland());
}

bool LookAround::CanLook() const {
    return BoxAtHand() && lookCamera && HomeIsland() > 0;
}

bool LookAround::CanStep(int direction) const {
    if (!CanLook()) {
        return false;
    }
    // During an ease the count starts at its target, so quick steps add up. Easing from 3 to 2
    // with `shown` at 2.6, a further step left aims at 1; counted from the nearest island, 3, it
    // would aim at 2 again.
    const int from = easing ? easeTo : ViewedIsland();
    const int to = from + direction;
    return to >= 0 && to <= HomeIsland();
}

void LookAround::Step(int direction) {
    if (!CanStep(direction)) {
        return;
    }
    const int from = easing ? easeTo : ViewedIsland();
    // Begin comes before EaseTo because it sets `shown` to the home island in a new look, and
    // EaseTo takes that as its starting point.
    Begin();
    // A finger still panning would keep Update from reaching the ease.
    drag.reset();
    EaseTo(from + direction);
}

// The look is still on when this returns; Update ends it once the ease arrives home.
bool LookAround::ComeHome() {
    if (!looking) {
        return false;
    }
    drag.reset();
    EaseTo(HomeIsland());
    return true;
}

void LookAround::EndLook() {
    looking = false;
    easing = false;
    drag.reset();
    if (lookCamera) {
        lookCamera->SetPriority(0);
    }
}

// Call it only after CanLook has passed: lookCamera is used unchecked, and a home island above 0
// means there are at least two islands to pose between. During a look it changes nothing, so a new
// pan carries on from the current place.
void LookAround::Begin() {
    if (looking) {
        return;
    }
    looking = true;
    shown = static_cast<float>(HomeIsland());
    // Raised at exactly the home camera's pose, so the brain takes it without a blend.
    Place(shown);
    lookCamera->SetPriority(LookPriority);
    raisedFrame = engine::Time::FrameCount();
}

// Starting from `shown` rather than from an island lets a new target take over in mid-ease without
// a jump.
void LookAround::EaseTo(int island) {
    easeFrom = shown;
    easeTo = island;
    easeElapsed = 0;
    easing = true;
}

// A place of 1.25 gives left 1, right 2 and t 0.25. At the last island left and right are the same
// and t is 0.
void LookAround::Place(float at) {
    const int last = static_cast<int>(islands.size()) - 1;
    const int left = std::clamp(static_cast<int>(std::floor(at)), 0, std::max(0, last));
    const int right = std::min(left + 1, last);
    const float t = std::clamp(at - static_cast<float>(left), 0.0F, 1.0F);
    const engine::VirtualCamera* a = islands[left] ? islands[left]->camera.Get() : nullptr;
    const engine::VirtualCamera* b = islands[right] ? islands[right]->camera.Get() : nullptr;
    // With either camera missing, the look camera keeps its previous pose.
    if (!a || !b) {
        return;
    }
    // Between the two islands' landscape poses, and between their portrait ones for an upright view.
    auto between = [&](float aspect) {
        // The portrait flag cannot be blended, so the left island's is used: at 1.9 it is still
        // island 1's.
        const engine::VirtualCamera::Pose from = a->PoseFor(aspect);
        const engine::VirtualCamera::Pose to = b->PoseFor(aspect);
        return engine::VirtualCamera::Pose{engine::Vector3::Lerp(from.position, to.position, t),
                                           engine::Quaternion::Slerp(from.rotation, to.rotation, t),
                                           from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t,
                                           from.portrait};
    };
    const engine::VirtualCamera::Pose wide = between(1);
    engine::Transform& pose = lookCamera->GetTransform();
    pose.SetPosition(wide.position);
    pose.SetRotation(wide.rotation);
    lookCamera->SetFieldOfView(wide.fieldOfView);
    const engine::VirtualCamera::Pose upright = between(0.5F);
    if (upright.portrait) {
        // The look camera lies at the scene's root, so its portrait pose is in world space.
        lookCamera->SetPortraitPose(upright.position, upright.rotation, upright.fieldOfView);
    }
}

void LookAround::Update() {
    const int home = HomeIsland();
    // A new current island is the game moving the camera.
    if (lastHome && *lastHome != home && looking) {
        EndLook();
    }
    // Recorded outside a look too, so that a home change made before a look began does not end
    // that look.
    lastHome = home;
    // The camera raised this frame stays at the pose on screen until the brain has taken it.
    if (!looking || engine::Time::FrameCount() == raisedFrame) {
        return;
    }
    if (drag && drag->panning) {
        // Worked out anew from the press position each frame, so no rounding error builds up over
        // a long pan.
        shown = Dragged(*drag);
        Place(shown);
        return;
    }
    if (!easing) {
        return;
    }
    // Easing from 2 to 1, after 0.225 s progress is 0.5, OutCubic gives 0.875 and `shown` becomes
    // 1.125.
    easeElapsed += engine::Time::DeltaTime();
    const float progress = std::min(1.0F, easeElapsed / EaseSeconds);
    shown = easeFrom + (static_cast<float>(easeTo) - easeFrom) *
                           engine::Easing::Evaluate(engine::Ease::OutCubic, progress);
    Place(shown);
    if (progress >= 1) {
        // At any island but home only the ease stops; the look stays on and holds this pose.
        easing = false;
        shown = static_cast<float>(easeTo);
        // Back home the game's camera takes over again, at the very same pose.
        if (easeTo == home) {
            EndLook();
        }
    }
}

// Zero asks for the very next frame, as an ease moves the camera on each one. A pan moves with the
// finger instead.
std::optional<double> LookAround::SecondsToNextChange() const {
    return easing ? std::optional<double>(0) : std::nullopt;
}

// The first finger down owns the drag until it is released or the drag is dropped; others are
// ignored. The camera is not raised yet, since this may still be a tap.
void LookAround::OnPressed(int finger, engine::Vector2 screen) {
    if (drag || !CanLook()) {
        return;
    }
    drag = Drag{finger, screen.x, screen.x, looking ? shown : static_cast<float>(HomeIsland()), false};
}

void LookAround::OnMoved(int finger, engine::Vector2 screen) {
    if (!drag || drag->finger != finger) {
        return;
    }
    drag->x = screen.x;
    // CanLook is asked again because the game may have left normal play since the press.
    if (!drag->panning && std::abs(screen.x - drag->pressX) >= PanStartPixels && CanLook()) {
        Begin();
        // With the ease dropped, CanStep counts from the dragged place instead of the old target.
        easing = false;
        drag->panning = true;
        drag->from = shown;
    }
}

// With a width of 1000 and a start at 2, a finger going from 600 to 350 gives 2 + 0.25 = 2.25,
// provided the home island is 3 or more.
float LookAround::Dragged(const Drag& held) const {
    const float width = camera ? static_cast<float>(camera->PixelWidth()) : 1280.0F;
    // The finger carries the world with it: moving it left brings the islands on the right.
    return std::clamp(held.from - (held.x - held.pressX) / width, 0.0F, static_cast<float>(HomeIsland()));
}

void LookAround::OnReleased(int finger, engine::Vector2 screen) {
    if (!drag || drag->finger != finger) {
        return;
    }
    Drag ended = *drag;
    drag.reset();
    if (!ended.panning || !looking) {
        return;
    }
    // The release position counts as the last move, even if no Moved event reported it.
    ended.x = screen.x;
    shown = Dragged(ended);
    const int start = static_cast<int>(std::lround(ended.from));
    int target = static_cast<int>(std::lround(shown));
    const float moved = shown - ended.from;
    // From 2, a release at 1.8 still rounds to 2, but 0.2 is over StepFraction, so the target
    // becomes 1. A release at 1.9 eases back to 2.
    if (target == start && std::abs(moved) >= StepFraction) {
        target = start + (moved > 0 ? 1 : -1);
    }
    EaseTo(std::clamp(target, 0, HomeIsland()));
}

void LookAround::OnZoomIn(zoo::AnimalKind kind) {
    if (!looking) {
        return;
    }
    // Taken from `shown`, because ViewedIsland would answer with the focused pen's island once the
    // focus is set. A species on no island gives nullopt, which differs from every index and so
    // ends the look.
    const int viewed = std::clamp(static_cast<int>(std::lround(shown)), 0, HomeIsland());
    if (IslandOf(kind) != viewed) {
        EndLook();
    }
}

} // namespace zoo
