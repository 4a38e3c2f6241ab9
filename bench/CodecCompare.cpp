// Our side of the codec rows of scripts/bench-compare, timed as bench/mono/FormatterBench.cs times
// Mono's formatter: for each save FILE its name, the median microseconds of one DecodeSave and of
// one EncodeSave of the decoded snapshot.
#include "engine/base/AtomicFile.h"
#include "state/SaveCodec.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Batches = 15;
constexpr double BatchSeconds = 0.02;

// Microseconds per call: batches sized to last about 20 ms each, after a warm-up.
template <class Call> double Median(Call call) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    long perBatch = 1;
    for (const auto start = Clock::now(); seconds(Clock::now() - start) < BatchSeconds; perBatch *= 2) {
        for (long i = 0; i < perBatch; ++i) {
            call();
        }
    }
    std::vector<double> times;
    for (int batch = 0; batch < Batches; ++batch) {
        const auto start = Clock::now();
        for (long i = 0; i < perBatch; ++i) {
            call();
        }
        times.push_back(seconds(Clock::now() - start) * 1e6 / static_cast<double>(perBatch));
    }
    std::nth_element(times.begin(), times.begin() + Batches / 2, times.end());
    return times[Batches / 2];
}

} // namespace

int main(int argc, char** argv) {
    try {
        for (int i = 1; i < argc; ++i) {
            const std::filesystem::path file = argv[i];
            const std::string text = engine::ReadWholeFile(file);
            const std::vector<std::uint8_t> bytes(text.begin(), text.end());
            const zoo::sGameData snapshot = zoo::DecodeSave(bytes);
            const double decode = Median([&] {
                zoo::sGameData decoded = zoo::DecodeSave(bytes);
                benchmark::DoNotOptimize(decoded.enclosures.data());
            });
            const double encode = Median([&] {
                std::vector<std::uint8_t> encoded = zoo::EncodeSave(snapshot);
                benchmark::DoNotOptimize(encoded.data());
            });
            std::printf("%s %.2f %.2f\n", file.stem().c_str(), decode, encode);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zoo-bench-codec: %s\n", failure.what());
        return 1;
    }
    return 0;
}
