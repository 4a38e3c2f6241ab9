#pragma once

#include "engine/scene/Object.h"

#include <stdexcept>
#include <string>

// What the controller's files share: the scene's pieces it cannot play without, and the saved step
// that more than one of its concerns reads. Only Game's own files include this.
namespace zoo {
class CanvasOpenBoxView;
class EnclosureCameraHandler;
} // namespace zoo

namespace zoo::game_detail {

// The step saved from "Next island" to island 1 until its two lines have given their free boxes, so
// that a relaunch in between still gives them. Past the lesson's 8, so every rule of the lesson's end
// holds, and a value the lesson itself never writes.
constexpr int NewIslandLinesDue = 9;

[[noreturn]] inline void Missing(const char* what) {
    throw std::logic_error(std::string("the game needs the scene's ") + what + ", and there is none");
}

template <class T> T& Required(T* instance, const char* what) {
    if (instance == nullptr) {
        Missing(what);
    }
    return *instance;
}

template <class T> T& Required(const engine::Ref<T>& instance, const char* what) {
    return Required(instance.Get(), what);
}

CanvasOpenBoxView& BoxOverlay();
EnclosureCameraHandler& CameraFocus();

} // namespace zoo::game_detail
