#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <optional>
#include <vector>

namespace engine {

class GameObject;
class Scene;

// How a canvas turns window pixels into its own units.
enum class CanvasScaleMode {
    ConstantPixelSize,   // the scale factor as set
    ScaleWithScreenSize, // follows the pixel size against the reference resolution (below)
    // The side that is smaller against the reference resolution decides, so the whole reference
    // rectangle fits in any window shape.
    ScaleToFit,
};

// A screen-space overlay: the UI objects below it are drawn over the world, in canvas units that are
// window pixels divided by the scale factor. Canvas coordinates have their origin at the canvas's
// bottom-left corner, y up, like screen pixels.
//
// The front end gives every canvas the window's pixel size (ResizeAll once the scene is built and on
// every resize); until then a canvas is DefaultPixelWidth x DefaultPixelHeight. A canvas inside another
// canvas is a drawing root of its own (its own rectangle and sort order); its parent does not draw its
// subtree.
//
// Scaling with the screen size: with the match m in [0, 1],
//   scale = 2 ^ ((1 - m) * log2(width / refWidth) + m * log2(height / refHeight)),
// so m = 0 keeps the reference width across the window, m = 1 the reference height.
// Scaling to fit: scale = min(width / refWidth, height / refHeight).
//
// Layouts by aspect: a canvas narrower than tall is in portrait. With a portrait reference resolution
// set, a portrait canvas scales against it instead, and rect transforms with a portrait frame lay out
// by that frame (see RectTransform).
class Canvas : public Component {
public:
    static constexpr int DefaultPixelWidth = 1080;
    static constexpr int DefaultPixelHeight = 1920;

    // The nearest enabled canvas on the object or its ancestors, or nullptr.
    static Canvas* Of(const GameObject& object);
    // Enabled canvases of active objects, drawn first to last: ascending sort order, ties in creation
    // order. Touches go the other way round.
    static std::vector<Canvas*> InDrawOrder(const Scene& scene);
    // Gives every canvas of the scene, inactive ones included, the window's pixel size.
    static void ResizeAll(const Scene& scene, int width, int height);

    // Throws std::invalid_argument for a size that is not positive.
    void SetPixelSize(int width, int height);
    // The part of the window the canvas covers, in screen pixels: (0, 0, width, height).
    Rect PixelRect() const;
    float ScaleFactor() const;
    // The canvas's extent in canvas units: the pixel size divided by the scale factor.
    Vector2 Size() const;

    CanvasScaleMode ScaleMode() const { return scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { scaleMode = mode; }
    // The factor of ConstantPixelSize; throws std::invalid_argument unless positive and finite.
    void SetScaleFactor(float factor);
    Vector2 ReferenceResolution() const { return referenceResolution; }
    // Throws std::invalid_argument unless both sides are positive and finite.
    void SetReferenceResolution(Vector2 resolution);
    // The reference of a portrait canvas; until set, the one reference serves both aspects. Throws as
    // SetReferenceResolution does.
    void SetPortraitReferenceResolution(Vector2 resolution);
    // The reference the scale follows at the current pixel size.
    Vector2 ActiveReferenceResolution() const;
    bool IsPortrait() const { return pixelWidth < pixelHeight; }
    float MatchWidthOrHeight() const { return match; }
    // Throws std::invalid_argument outside [0, 1].
    void SetMatchWidthOrHeight(float value);

    // Higher sort orders draw over lower ones and take touches first.
    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int value) { sortOrder = value; }

    // Screen pixels to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;

    // The active objects this canvas draws, first to last: depth first, a parent before its children,
    // children in sibling order; the canvas's own object first. Nested canvases are left out with their
    // subtrees. On one object, an Image or RawImage goes under its TextLabel.
    std::vector<GameObject*> ObjectsInDrawOrder() const;

private:
    int pixelWidth = DefaultPixelWidth;
    int pixelHeight = DefaultPixelHeight;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{DefaultPixelWidth, DefaultPixelHeight};
    std::optional<Vector2> portraitReferenceResolution;
    float match = 0;
    int sortOrder = 0;
};

} // namespace engine
