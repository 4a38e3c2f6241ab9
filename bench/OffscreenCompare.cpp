// The offscreen rows of scripts/bench-compare: for each data folder given, the game started on it
// headless at 1280x720, five seconds played so that the opening's motion settles, then the median
// milliseconds of one drawn picture of its scene, printed after the folder's name.
#include "engine/system/FrameRunner.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "session/GameSession.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int SettleFrames = 300;
constexpr int Pictures = 41;

double MedianPictureMs(const std::filesystem::path& content, const std::filesystem::path& data) {
    zoo::SessionOptions options;
    options.dataFolder = data;
    options.contentFolder = content;
    options.width = Width;
    options.height = Height;
    options.headless = true;
    options.seed = 20261220;
    options.logToStderr = false;
    zoo::GameSession session(options);
    session.Start();
    for (int frame = 0; frame < SettleFrames; ++frame) {
        session.Runner().RunFrame();
    }
    render::StbFont font = render::StbFont::InContent(content);
    render::OffscreenRenderer renderer(Width, Height, font);
    const engine::Scene& scene = session.Scene().Scene();
    std::vector<double> times;
    for (int picture = 0; picture < Pictures; ++picture) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderer.Draw(scene).data());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + Pictures / 2, times.end());
    return times[Pictures / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zoo-bench-offscreen CONTENT_DIR DATA_DIR...\n");
        return 2;
    }
    try {
        for (int i = 2; i < argc; ++i) {
            const std::filesystem::path data = argv[i];
            std::printf("%s %.2f\n", data.filename().c_str(), MedianPictureMs(argv[1], data));
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zoo-bench-offscreen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
