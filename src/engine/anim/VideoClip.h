#pragma once

#include "engine/math/Color.h"

#include <functional>
#include <string>

namespace engine {

class RenderTexture;

// A procedural video: a colour for every time and point of the picture, rendered frame by frame at a
// modest size and rate. u runs 0..1 from the left edge, v 0..1 from the top edge (the order rows are
// stored in a RenderTexture), both sampled at pixel centres.
class VideoClip {
public:
    using PixelFunction = std::function<Color(float seconds, float u, float v)>;

    static constexpr int MaxSide = 1024;

    // Throws std::invalid_argument naming the clip and the bad value: an empty function, a side
    // outside 1..MaxSide, a non-positive frame rate or length.
    VideoClip(std::string name, int width, int height, float framesPerSecond, float lengthSeconds,
              PixelFunction pixel);

    const std::string& Name() const { return name; }
    int Width() const { return width; }
    int Height() const { return height; }
    float FramesPerSecond() const { return framesPerSecond; }
    float Length() const { return length; }
    // Frames in one play; the last may be shorter than 1 / FramesPerSecond.
    int FrameCount() const;

    // Draws frame `frame` (clamped to the clip) over the whole target, whatever its size, and bumps
    // the target's version.
    void RenderFrame(int frame, RenderTexture& target) const;

    // 0xAARRGGBB of a colour, channels clamped to 0..1 and rounded.
    static unsigned ToArgb(Color color);

private:
    std::string name;
    int width;
    int height;
    float framesPerSecond;
    float length;
    PixelFunction pixel;
};

} // namespace engine
