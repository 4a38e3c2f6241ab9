#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Scene;

// The keys the developer console and the front end's shortcuts need.
enum class Key { Backquote, Enter, Escape, Backspace, Up, Down, F12, M };

// Fingers and keys, from the front end (mouse and touch) or from scripted play.
//
// Screen coordinates are pixels of the window with the origin at the BOTTOM-left corner and y up, the
// convention of Camera::WorldToScreenPoint and of canvases; the front end flips SDL's y before calling.
//
// Calls are queued and delivered, in the order they were made, in the input phase of the next frame
// (Scene::BeforeFrame), so a scripted tap travels the same road as a real finger. A listener that
// throws ends the delivery of that one event: the error is logged and the next event is delivered.
// Events queued while delivering wait for the next frame. Nothing is delivered while the Input's object
// is inactive or the component disabled; the queue waits.
//
// One per scene, normally on the object of the PointerRouter (which adds it when it is missing).
class Input : public Component {
public:
    // The Input of a scene (active objects only), or nullptr.
    static Input* Of(const Scene& scene);

    // Finger ids are 0 or more (the mouse is finger 0). The calls are checked against the fingers as
    // they will be once the queue is delivered: pressing a finger that is down, or moving or releasing
    // one that is up, throws std::invalid_argument naming the finger; so does a negative id or a
    // position that is not finite.
    void PressFinger(int fingerId, Vector2 screen);
    void MoveFinger(int fingerId, Vector2 screen);
    void ReleaseFinger(int fingerId, Vector2 screen);
    void PressKey(Key key);
    // Typed characters, UTF-8, as the platform composes them (never the text of control keys).
    void EnterText(std::string utf8);

    // The fingers as delivered so far (what the listeners have seen).
    bool IsFingerDown(int fingerId) const { return delivered.contains(fingerId); }
    std::optional<Vector2> FingerPosition(int fingerId) const;
    std::size_t PendingCount() const { return queue.size(); }

    Event<int, Vector2> FingerPressed; // (finger id, screen position)
    Event<int, Vector2> FingerMoved;
    Event<int, Vector2> FingerReleased;
    Event<Key> KeyPressed;
    Event<const std::string&> TextEntered;

    void Awake() override;

private:
    enum class Kind { Press, Move, Release, KeyDown, Text };
    struct Queued {
        Kind kind;
        int finger = 0;
        Vector2 position;
        Key key = Key::Enter;
        std::string text;
    };

    void CheckFinger(int fingerId, Vector2 screen, const char* action) const;
    void Deliver();
    void DeliverOne(const Queued& event);

    std::vector<Queued> queue;
    std::set<int> downAfterQueue;
    std::map<int, Vector2> delivered;
    ScopedConnection frameConnection;
};

} // namespace engine
