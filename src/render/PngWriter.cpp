#include "render/PngWriter.h"

#include "engine/base/AtomicFile.h"

#include <climits>
#include <stdexcept>
#include <string>

// The encoder's implementation lives in this file only. It writes to memory: the file itself goes
// through the atomic writer, so a failed screenshot never leaves half a file behind.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace render {

namespace {

void Append(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a PNG needs a positive size, not " + size);
    }
    // The encoder counts the filtered rows (a filter byte and four bytes a pixel) in an int.
    const auto stride = static_cast<std::size_t>(width) * 4;
    if ((stride + 1) * static_cast<std::size_t>(height) > static_cast<std::size_t>(INT_MAX)) {
        throw std::invalid_argument("a PNG of " + size + " pixels is too large to encode");
    }
    if (rgba.size() != stride * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("pixel data of " + std::to_string(rgba.size()) +
                                    " bytes does not match a " + size + " RGBA picture");
    }
    std::vector<std::uint8_t> png;
    if (stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), static_cast<int>(stride)) == 0) {
        throw std::runtime_error("cannot encode a PNG of " + size + " pixels: out of memory");
    }
    return png;
}

void WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba) {
    engine::WriteFileAtomically(path, EncodePng(width, height, rgba), engine::FileAccess::Ordinary);
}

std::filesystem::path ScreenshotPath(const std::filesystem::path& folder, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
    const std::string stem = std::string("screenshot-") + stamp;
    std::filesystem::path path = folder / (stem + ".png");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec); ++n) {
        path = folder / (stem + "-" + std::to_string(n) + ".png");
    }
    return path;
}

} // namespace render
