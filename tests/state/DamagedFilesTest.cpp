// Every fixture cut short at each length and with single bits flipped along it: loading never crashes
// or hangs, and each damaged file either loads as it is or is kept aside while a new game starts.
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"
#include "state/SaveFile.h"
#include "state/StateFixture.h"
#include "state/sGameData.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::LogLevel;
using zoo::GameData;
using zoo::SaveFile;
using zoo::sGameData;

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path Fixtures = ZOO_NRBF_FIXTURES;

constexpr std::size_t MaxFixtures = 16;
// A single load that takes this long is a hang.
constexpr auto StuckAfter = std::chrono::seconds(30);

Bytes FileBytes(const std::filesystem::path& path) {
    const std::string text = engine::ReadWholeFile(path);
    return Bytes(text.begin(), text.end());
}

// The dump form holds every member, date kinds and absent arrays included.
bool SameSnapshot(const zoo::sGameData& a, const zoo::sGameData& b) {
    return zoo::ToDumpJson(a) == zoo::ToDumpJson(b);
}

enum class Damage : std::uint8_t { Cut, Flip };

struct Case {
    std::size_t fixture;
    Damage damage;
    std::size_t offset; // cut: the length kept; flip: the byte changed
    int bit;
};

enum Outcome { Loaded = 0, KeptAside = 1 };

// Filled by a worker process, read by the parent: progress for the hang watch, the outcomes, and the
// first problems found.
struct WorkerReport {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::int64_t> current{-1};
    std::uint64_t outcomes[MaxFixtures][2][2]{};
    std::uint64_t problems = 0;
    char firstProblems[4096]{};
};

class DamagedFilesTest : public zoo::testing::StateFixture {
protected:
    DamagedFilesTest() : stderrWas(engine::Log::StderrEnabled()) {
        engine::Log::SetStderrEnabled(false);
        for (const auto& entry : std::filesystem::directory_iterator(Fixtures)) {
            if (entry.path().extension() == ".bin") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            fixtures.push_back(FileBytes(Fixtures / name));
            intact.emplace_back(*SaveFile::Read(Fixtures / name));
        }
        const GameData fresh;
        newGame = sGameData(fresh);
    }
    ~DamagedFilesTest() override { engine::Log::SetStderrEnabled(stderrWas); }

    std::string Describe(const Case& c) const {
        const std::string& name = names[c.fixture];
        if (c.damage == Damage::Cut) {
            return name + " cut to " + std::to_string(c.offset) + " of " +
                   std::to_string(fixtures[c.fixture].size()) + " bytes";
        }
        return name + " with bit " + std::to_string(c.bit) + " of byte " + std::to_string(c.offset) +
               " flipped";
    }

    Bytes Damaged(const Case& c) const {
        const Bytes& original = fixtures[c.fixture];
        if (c.damage == Damage::Cut) {
            return Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(c.offset));
        }
        Bytes bytes = original;
        bytes[c.offset] ^= static_cast<std::uint8_t>(1U << c.bit);
        return bytes;
    }

    // Loads the damaged file as the game starts and checks that exactly one of the two outcomes
    // happened, completely; returns what is wrong, or an empty string.
    std::string Check(const Case& c, const std::filesystem::path& path, Outcome& outcome) {
        const Bytes bytes = Damaged(c);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        log.Clear();
        analytics.Clear();
        for (const std::filesystem::path& earlier : SaveFile::KeptUnreadable(path)) {
            std::filesystem::remove(earlier);
        }

        const std::unique_ptr<GameData> game = SaveFile::Load(path);
        if (!game) {
            return "no game at all";
        }
        const bool stayed = std::filesystem::exists(path);
        const std::vector<std::filesystem::path> keptFiles = SaveFile::KeptUnreadable(path);
        const bool keptAside = !keptFiles.empty();
        const std::filesystem::path kept = keptAside ? keptFiles.back() : std::filesystem::path();
        if (stayed == keptAside) {
            return stayed ? "the file is both kept aside and still in place" : "the file is gone";
        }
        const std::string firstError = FirstError();
        if (stayed) {
            outcome = Loaded;
            // Any cut loses the closing record, so a cut file that loads was read past its end.
            if (c.damage == Damage::Cut && c.offset < fixtures[c.fixture].size()) {
                return "a cut file loaded";
            }
            if (!firstError.empty()) {
                return "loaded, yet logged the error \"" + firstError + "\"";
            }
            if (FileBytes(path) != bytes) {
                return "loaded, yet the file changed";
            }
            // What loads from a damaged file must be a game that saves and loads back unchanged; most
            // damage that goes unnoticed leaves the intact file's game, which is checked once.
            const sGameData loaded(*game);
            if (SameSnapshot(loaded, intact[c.fixture])) {
                return "";
            }
            GameData again;
            again.Load(zoo::DecodeSave(zoo::EncodeSave(loaded)));
            if (!SameSnapshot(sGameData(again), loaded)) {
                return "loaded a game that does not load back the same once saved";
            }
            return "";
        }
        outcome = KeptAside;
        if (c.damage == Damage::Cut && c.offset == fixtures[c.fixture].size()) {
            return "the intact file was kept aside: " + firstError;
        }
        if (firstError.find(path.string()) == std::string::npos) {
            return "kept aside, but no error names the file (first error: \"" + firstError + "\")";
        }
        if (!log.Contains(LogLevel::Warning, kept.filename().string())) {
            return "kept aside without saying where";
        }
        if (FileBytes(kept) != bytes) {
            return "the file kept aside is not the damaged file";
        }
        if (!SameSnapshot(sGameData(*game), newGame)) {
            return "kept aside, but the game is not a new game";
        }
        std::filesystem::remove(kept);
        return "";
    }

    std::string FirstError() const {
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.Level == LogLevel::Error) {
                return entry.Text;
            }
        }
        return "";
    }

    // Runs the cases in worker processes, one save folder each: a crash ends only its worker and the
    // parent names the input it died on, and a load that never returns is caught by the progress watch.
    void RunAll(const std::vector<Case>& cases) {
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
        void* shared = ::mmap(nullptr, sizeof(WorkerReport) * workers, PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED) << std::strerror(errno);
        WorkerReport* reports = static_cast<WorkerReport*>(shared);
        std::vector<pid_t> pids;
        const pid_t parent = ::getpid();
        for (unsigned w = 0; w < workers; ++w) {
            new (&reports[w]) WorkerReport;
            const std::filesystem::path own = folder / ("worker-" + std::to_string(w));
            std::filesystem::create_directory(own);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0) << std::strerror(errno);
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) {
                    ::_exit(4);
                }
                Work(cases, w, workers, own / "gsf.bin", reports[w]);
                ::_exit(0);
            }
            pids.push_back(pid);
        }

        std::vector<bool> running(workers, true);
        std::vector<std::uint64_t> seen(workers, 0);
        std::vector<std::chrono::steady_clock::time_point> moved(workers, std::chrono::steady_clock::now());
        for (unsigned left = workers; left > 0;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (unsigned w = 0; w < workers; ++w) {
                if (!running[w]) {
                    continue;
                }
                const std::int64_t at = reports[w].current;
                const std::string input =
                    at < 0 ? "before its first input" : Describe(cases[static_cast<std::size_t>(at)]);
                int status = 0;
                if (::waitpid(pids[w], &status, WNOHANG) == pids[w]) {
                    running[w] = false;
                    --left;
                    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                        ADD_FAILURE() << "worker " << w << " died (status " << status << ") on " << input;
                    }
                    continue;
                }
                const auto now = std::chrono::steady_clock::now();
                if (reports[w].done != seen[w]) {
                    seen[w] = reports[w].done;
                    moved[w] = now;
                } else if (now - moved[w] > StuckAfter) {
                    ::kill(pids[w], SIGKILL);
                    ::waitpid(pids[w], &status, 0);
                    running[w] = false;
                    --left;
                    ADD_FAILURE() << "loading hangs on " << input;
                }
            }
        }

        std::uint64_t problems = 0;
        std::string listed;
        for (unsigned w = 0; w < workers; ++w) {
            problems += reports[w].problems;
            listed += reports[w].firstProblems;
            for (std::size_t f = 0; f < names.size(); ++f) {
                for (int d = 0; d < 2; ++d) {
                    for (int o = 0; o < 2; ++o) {
                        counts[f][d][o] += reports[w].outcomes[f][d][o];
                    }
                }
            }
        }
        ::munmap(shared, sizeof(WorkerReport) * workers);
        EXPECT_EQ(problems, 0U) << listed;
    }

    void Work(const std::vector<Case>& cases, unsigned first, unsigned step,
              const std::filesystem::path& path, WorkerReport& report) {
        std::size_t listed = 0;
        for (std::size_t i = first; i < cases.size(); i += step) {
            report.current = static_cast<std::int64_t>(i);
            const Case& c = cases[i];
            Outcome outcome = Loaded;
            std::string problem;
            try {
                problem = Check(c, path, outcome);
            } catch (const std::exception& e) {
                problem = std::string("threw: ") + e.what();
            }
            if (problem.empty()) {
                ++report.outcomes[c.fixture][static_cast<int>(c.damage)][outcome];
            } else {
                ++report.problems;
                const std::string line = Describe(c) + ": " + problem + "\n";
                if (listed + line.size() < sizeof(report.firstProblems)) {
                    std::memcpy(report.firstProblems + listed, line.data(), line.size());
                    listed += line.size();
                }
                for (const std::filesystem::path& kept : SaveFile::KeptUnreadable(path)) {
                    std::error_code ignored;
                    std::filesystem::remove(kept, ignored);
                }
            }
            ++report.done;
        }
    }

    bool stderrWas;
    engine::LogCapture log;
    std::vector<std::string> names;
    std::vector<Bytes> fixtures;
    std::vector<sGameData> intact; // each fixture's game as it loads
    sGameData newGame;
    std::uint64_t counts[MaxFixtures][2][2]{};
};

TEST_F(DamagedFilesTest, EveryCutAndEveryFlippedBitLoadsOrIsKeptAsideForANewGame) {
    ASSERT_GE(names.size(), 1U) << "no fixtures in " << Fixtures;
    ASSERT_LE(names.size(), MaxFixtures);
    // One bit of each byte, a different one from byte to byte, keeps the sweep within a CI run under
    // the sanitizers; ZOO_DAMAGE_EVERY_BIT=1 flips all eight of every byte (minutes rather than seconds).
    const char* every = std::getenv("ZOO_DAMAGE_EVERY_BIT");
    const bool everyBit = every != nullptr && std::string(every) == "1";
    engine::Random random(Seed);
    std::vector<Case> cases;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        // Length `size` is the intact file, which must load.
        for (std::size_t length = 0; length <= fixtures[f].size(); ++length) {
            cases.push_back({f, Damage::Cut, length, 0});
        }
        for (std::size_t at = 0; at < fixtures[f].size(); ++at) {
            if (everyBit) {
                for (int bit = 0; bit < 8; ++bit) {
                    cases.push_back({f, Damage::Flip, at, bit});
                }
            } else {
                cases.push_back({f, Damage::Flip, at, random.Range(0, 8)});
            }
        }
    }
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        GameData again;
        again.Load(zoo::DecodeSave(zoo::EncodeSave(intact[f])));
        EXPECT_TRUE(SameSnapshot(sGameData(again), intact[f]))
            << names[f] << " does not load back the same once saved";
    }
    RunAll(cases);

    for (std::size_t f = 0; f < names.size(); ++f) {
        const std::uint64_t(&c)[2][2] = counts[f];
        RecordProperty(names[f] + " cuts loaded / kept aside",
                       std::to_string(c[0][Loaded]) + " / " + std::to_string(c[0][KeptAside]));
        RecordProperty(names[f] + " flips loaded / kept aside",
                       std::to_string(c[1][Loaded]) + " / " + std::to_string(c[1][KeptAside]));
        // Some damage must go unnoticed and some must not, or the sweep did not reach the loader.
        EXPECT_GT(c[1][Loaded], 0U) << names[f];
        EXPECT_GT(c[1][KeptAside], 0U) << names[f];
    }
}

} // namespace
