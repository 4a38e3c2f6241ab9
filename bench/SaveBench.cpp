// Saving and loading the mid-game state, whole and in parts: the snapshot's encoding and decoding in
// memory, and the file work (a save is flushed to disk twice: the file, then its folder).
#include "BenchFolder.h"
#include "BenchSupport.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Clock.h"
#include "engine/base/SettableClock.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveFile.h"
#include "state/sGameData.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture's moment on the game's clock for the whole run, so that loading reports no deaths.
class SaveWorld {
public:
    // The clock is installed before MidGame runs because the fixture loads at the current clock.
    // The folder member already exists when this body runs, so the path can point into it, and the
    // file written last gives the loading benchmarks something to read.
    SaveWorld() : clock(bench::FixtureMoment()) {
        engine::Clock::SetCurrent(&clock);
        game = bench::MidGame();
        bytes = zoo::EncodeSave(zoo::sGameData(*game));
        path = folder.Path() / "gsf.bin";
        engine::WriteFileAtomically(path, bytes);
    }
    // Runs before the members are destroyed, so the current-clock pointer is cleared while the
    // clock it points to still exists.
    ~SaveWorld() { engine::Clock::SetCurrent(nullptr); }

    engine::SettableClock clock;
    bench::BenchFolder folder{"save"};
    std::unique_ptr<zoo::GameData> game;
    Bytes bytes;
    std::filesystem::path path;
};

// Each iteration times both the snapshot taken from the live game and its encoding, with no file
// work. The bytes counter is the size of the setup's encoding of the same game, so it adds no
// measured time.
void SaveEncode(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            Bytes bytes = zoo::EncodeSave(zoo::sGameData(*world.game));
            benchmark::DoNotOptimize(bytes.data());
        }
        state.counters["bytes"] = static_cast<double>(world.bytes.size());
        bench::ReportMemory(state);
    });
}
BENCHMARK(SaveEncode)->Unit(benchmark::kMicrosecond);

// Writes bytes encoded during setup, so encoding is not timed. Wall time is used because waiting
// for the disk takes little CPU time and would hardly show in a CPU measure.
void SaveFileWork(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            engine::WriteFileAtomically(world.path, world.bytes);
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(SaveFileWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts from the live game rather than from ready bytes, so its result can be set against
// SaveEncode and SaveFileWork.
void SaveWithFlush(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            zoo::SaveFile::Save(world.path, *world.game);
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(SaveWithFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadReadFile(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            std::string bytes = engine::ReadWholeFile(world.path);
            benchmark::DoNotOptimize(bytes.data());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(LoadReadFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void LoadDecode(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            zoo::sGameData snapshot = zoo::DecodeSave(world.bytes);
            benchmark::DoNotOptimize(snapshot.enclosures.data());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(LoadDecode)->Unit(benchmark::kMicrosecond);

// The new game with its initial layout that a snapshot is restored into.
void LoadRestore(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        const zoo::sGameData snapshot = zoo::DecodeSave(world.bytes);
        for (auto _ : state) {
            // A fresh game per iteration keeps one restore from meeting the state left by the
            // last; its construction and destruction are therefore part of the measured time.
            zoo::GameData game;
            game.Load(snapshot);
            benchmark::DoNotOptimize(game.RemainingBoxes());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(LoadRestore)->Unit(benchmark::kMicrosecond);

void LoadWhole(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const SaveWorld world;
        for (auto _ : state) {
            // The loaded game is destroyed at the end of each iteration, inside the measured time.
            std::unique_ptr<zoo::GameData> game = zoo::SaveFile::Load(world.path);
            benchmark::DoNotOptimize(game.get());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(LoadWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
