#pragma once

#include <string>
#include <string_view>

namespace engine {

// Render layers by name. "Default" is layer 0 and "UI" layer 1; content may define more (up to 32).
class Layers {
public:
    static constexpr int MaxLayers = 32;
    static constexpr int Default = 0;
    static constexpr int UI = 1;

    // The layer's number, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or the empty string.
    static std::string LayerToName(int layer);
    // Defines a layer (or returns the existing one); throws std::length_error when all are taken.
    static int Define(std::string_view name);
    static unsigned Mask(int layer) { return layer >= 0 && layer < MaxLayers ? 1u << layer : 0u; }
};

} // namespace engine
