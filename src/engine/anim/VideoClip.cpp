/*
 * Turns a function of time and position into numbered pictures. The constructor checks the values
 * on which the later arithmetic depends, so FrameCount and RenderFrame can divide and multiply
 * without checks of their own. RenderFrame converts a frame number to seconds, samples the
 * function once per target pixel and packs each colour with ToArgb.
 */
#include "engine/anim/VideoClip.h"

#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

VideoClip::VideoClip(std::string name, int width, int height, float framesPerSecond, float lengthSeconds,
                     PixelFunction pixel)
    : name(std::move(name)), width(width), height(height), framesPerSecond(framesPerSecond),
      length(lengthSeconds), pixel(std::move(pixel)) {
    // Uses the member, since the parameter of the same name has already been moved from.
    const std::string who = "video clip \"" + this->name + "\": ";
    if (!this->pixel) {
        throw std::invalid_argument(who + "no pixel function");
    }
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide) {
        throw std::invalid_argument(who + "size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is outside 1 to " + std::to_string(MaxSide) + " pixels a side");
    }
    if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) {
        throw std::invalid_argument(who + "frame rate must be above 0, got " +
                                    std::to_string(framesPerSecond));
    }
    if (!(lengthSeconds > 0) || !std::isfinite(lengthSeconds)) {
        throw std::invalid_argument(who + "length must be above 0 seconds, got " +
                                    std::to_string(lengthSeconds));
    }
}

// Rounds up, so a partial last frame counts: 1.01 s at 30 frames a second is 30.3, hence 31. A
// clip too short to fill the tolerance still has one frame.
int VideoClip::FrameCount() const {
    // A hair of tolerance so that 2 s at 30 frames a second is 60 frames, not 61.
    return std::max(1, static_cast<int>(std::ceil(length * framesPerSecond - 1e-4f)));
}

// Red 1, green 0.5, blue 0 and alpha 1 become 0xFFFF8000, as 127.5 rounds to 128. NaN is turned
// into 0 first, because clamp would let it through to lround.
unsigned VideoClip::ToArgb(Color color) {
    const auto channel = [](float v) {
        return static_cast<unsigned>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(color.a) << 24 | channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

void VideoClip::RenderFrame(int frame, RenderTexture& target) const {
    const int clamped = std::clamp(frame, 0, FrameCount() - 1);
    const float seconds = static_cast<float>(clamped) / framesPerSecond;
    const int w = target.Width();
    const int h = target.Height();
    auto& pixels = target.Pixels();
    for (int y = 0; y < h; ++y) {
        // The half moves the sample to the pixel's centre: four rows give 0.125, 0.375, 0.625 and
        // 0.875.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                ToArgb(pixel(seconds, u, v));
        }
    }
    target.MarkChanged();
}

} // namespace engine
