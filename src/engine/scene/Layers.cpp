/*
 * Keeps one table of 32 layer names for the whole program, in which a layer's number is its
 * position and an empty string marks a free slot.
 */
#include "engine/scene/Layers.h"

#include <array>
#include <stdexcept>

namespace engine {

namespace {
std::array<std::string, Layers::MaxLayers>& Names() {
    static std::array<std::string, Layers::MaxLayers> names = {"Default", "UI"};
    return names;
}
} // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& names = Names();
    for (int i = 0; i < MaxLayers; ++i) {
        // The empty check keeps a search for an empty name from matching a free slot.
        if (!names[static_cast<std::size_t>(i)].empty() && names[static_cast<std::size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= MaxLayers) {
        return {};
    }
    return Names()[static_cast<std::size_t>(layer)];
}

int Layers::Define(std::string_view name) {
    if (const int existing = NameToLayer(name); existing >= 0) {
        return existing;
    }
    auto& names = Names();
    // The lowest free slot is taken, so the first new name gets number 2.
    for (int i = 0; i < MaxLayers; ++i) {
        if (names[static_cast<std::size_t>(i)].empty()) {
            names[static_cast<std::size_t>(i)] = std::string(name);
            return i;
        }
    }
    throw std::length_error("no free render layer for \"" + std::string(name) + "\"");
}

} // namespace engine
