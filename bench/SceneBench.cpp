// The whole game headless, as the player finds it in the middle of a game: the real scene built from
// content/ with its 13 enclosures, the health overlay and the top bar, the onboarding over.
#include "BenchFolder.h"
#include "BenchSupport.h"
#include "engine/base/Clock.h"
#include "engine/base/SettableClock.h"
#include "engine/system/FrameRunner.h"
#include "render/OffscreenRenderer.h"
#include "render/StbFont.h"
#include "session/GameSession.h"
#include "session/ScriptRunner.h"
#include "state/GameData.h"
#include "state/SaveFile.h"
#include "views/EnclosureView.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr std::size_t EnclosureCount = 13;

// Who lives in the zoo of a data folder: the mid-game save's animals, none, or every place taken.
enum class Zoo { MidGame, Empty, Full };

// A data folder holding the mid-game save, without the pending offer reward, whose popup would
// otherwise arrive during the measured frames. An empty or a full zoo is made from it by the game's
// own enclosures, every animal fed, so that no popup waits for them either.
class DataFolder {
public:
    explicit DataFolder(Zoo zoo = Zoo::MidGame) {
        engine::SettableClock clock(bench::FixtureMoment());
        engine::Clock::SetCurrent(&clock);
        std::unique_ptr<zoo::GameData> game = bench::MidGame();
        game->WaitingReward = false;
        if (zoo != Zoo::MidGame) {
            for (const auto& island : game->Islands()) {
                for (const auto& enclosure : island->Enclosures()) {
                    enclosure->SetEnclosedAnimals({});
                    while (zoo == Zoo::Full && !enclosure->IsFull()) {
                        enclosure->AddAnimal();
                    }
                    enclosure->FillUpAnimalsHealth();
                }
            }
        }
        if (zoo == Zoo::Full) {
            // Past the last island: a finished island shown at start would play its celebration.
            game->CurrentIslandIndex = static_cast<int>(game->Islands().size());
        }
        zoo::SaveFile::Save(folder.Path() / "gsf.bin", *game);
        engine::Clock::SetCurrent(nullptr);
    }

    const std::filesystem::path& Path() const { return folder.Path(); }

private:
    bench::BenchFolder folder{"scene"};
};

zoo::SessionOptions Options(const std::filesystem::path& data) {
    zoo::SessionOptions options;
    options.dataFolder = data;
    options.contentFolder = ZOO_CONTENT_DIR;
    options.width = Width;
    options.height = Height;
    options.headless = true;
    options.seed = 20261220;
    options.logToStderr = false;
    options.memoryNotifications = true;
    return options;
}

// What the player does first on opening this save: the hungry animals' popup sends them to the
// enclosure to feed, and they come back to the island. Then the measured frames change nothing.
constexpr const char* Opening = R"(wait 5
tap popup:FeedAnimals:feed
wait 3
tap leave
wait 3
expect step 8
expect focused none
expect popup FeedAnimals hidden
)";

// A zoo without hungry animals opens on the island with nothing to tap away.
constexpr const char* FedOpening = R"(wait 5
expect step 8
expect focused none
expect popup FeedAnimals hidden
)";

// A headless session started from the data folder at the fixture's moment (its clock then moves
// with the frames), the opening played.
class PlayedSession {
public:
    explicit PlayedSession(const DataFolder& data, const char* opening = Opening)
        : start(bench::FixtureMoment()) {
        engine::Clock::SetCurrent(&start);
        session = std::make_unique<zoo::GameSession>(Options(data.Path()));
        zoo::ScriptRunner runner(*session, nullptr);
        std::istringstream script(opening);
        runner.Run(script, "the benchmark's opening");
        const auto enclosures = session->Scene().Scene().FindObjectsOfType<zoo::EnclosureView>(true);
        if (enclosures.size() != EnclosureCount) {
            throw std::logic_error("the scene has " + std::to_string(enclosures.size()) +
                                   " enclosures, not " + std::to_string(EnclosureCount));
        }
    }
    ~PlayedSession() {
        session.reset();
        engine::Clock::SetCurrent(nullptr);
    }

    zoo::GameSession& Session() { return *session; }

private:
    engine::SettableClock start;
    std::unique_ptr<zoo::GameSession> session;
};

void SceneFrame(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const DataFolder data;
        PlayedSession played(data);
        engine::FrameRunner& runner = played.Session().Runner();
        for (auto _ : state) {
            runner.RunFrame();
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMicrosecond);

void RenderedFrame(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const DataFolder data;
        PlayedSession played(data);
        render::StbFont font = render::StbFont::InContent(ZOO_CONTENT_DIR);
        render::OffscreenRenderer renderer(Width, Height, font);
        const engine::Scene& scene = played.Session().Scene().Scene();
        for (auto _ : state) {
            const std::vector<std::uint8_t>& pixels = renderer.Draw(scene);
            benchmark::DoNotOptimize(pixels.data());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK(RenderedFrame)->Unit(benchmark::kMillisecond);

// A frame as the game draws it off screen: the scene steps (the animals move as they do in play),
// then the picture is drawn. Only the drawing is timed, so that the zoo's size shows in what
// drawing costs, not in what the game's step costs.
void OffscreenFrame(benchmark::State& state, Zoo zoo) {
    bench::Guarded(state, [&] {
        const DataFolder data(zoo);
        PlayedSession played(data, FedOpening);
        render::OffscreenRenderer renderer(Width, Height);
        engine::FrameRunner& runner = played.Session().Runner();
        const engine::Scene& scene = played.Session().Scene().Scene();
        renderer.Draw(scene);
        for (auto _ : state) {
            runner.RunFrame();
            const auto began = std::chrono::steady_clock::now();
            const std::vector<std::uint8_t>& pixels = renderer.Draw(scene);
            benchmark::DoNotOptimize(pixels.data());
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
        bench::ReportMemory(state);
    });
}
BENCHMARK_CAPTURE(OffscreenFrame, EmptyIsland, Zoo::Empty)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(OffscreenFrame, FullZoo, Zoo::Full)->Unit(benchmark::kMillisecond)->UseManualTime();

// Only the draw lists of a frame, the part every front end shares: set beside RenderedFrame it says
// what the drawing itself costs the software path.
void DrawListFrame(benchmark::State& state) {
    bench::Guarded(state, [&] {
        const DataFolder data;
        PlayedSession played(data);
        const render::ApproximateTextMeasurer measurer;
        render::FrameRenderer frames(measurer);
        render::FramePlan plan;
        const engine::Scene& scene = played.Session().Scene().Scene();
        for (auto _ : state) {
            frames.Build(scene, Width, Height, plan);
            benchmark::DoNotOptimize(plan.screen.Commands().data());
        }
    });
}
BENCHMARK(DrawListFrame)->Unit(benchmark::kMillisecond);

// From nothing to the first frame: the services, the scene built from content/ and the save, and the
// first frame, which runs the game's start; with `drawn`, also the renderer and its first picture.
void StartUp(benchmark::State& state, bool drawn) {
    bench::Guarded(state, [&] {
        const DataFolder data;
        engine::SettableClock start(bench::FixtureMoment());
        for (auto _ : state) {
            engine::Clock::SetCurrent(&start);
            const auto began = std::chrono::steady_clock::now();
            auto session = std::make_unique<zoo::GameSession>(Options(data.Path()));
            session->Start();
            session->Runner().RunFrame();
            const auto secondsSoFar = [&] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            };
            if (drawn) {
                // As the program starts: the fonts read, then the renderer and its first picture.
                render::StbFont font = render::StbFont::InContent(ZOO_CONTENT_DIR);
                render::OffscreenRenderer renderer(Width, Height, font);
                const std::vector<std::uint8_t>& pixels = renderer.Draw(session->Scene().Scene());
                benchmark::DoNotOptimize(pixels.data());
                state.SetIterationTime(secondsSoFar());
            } else {
                state.SetIterationTime(secondsSoFar());
            }
            session.reset();
        }
        engine::Clock::SetCurrent(nullptr);
        bench::ReportMemory(state);
    });
}
BENCHMARK_CAPTURE(StartUp, Headless, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(StartUp, Drawn, true)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
