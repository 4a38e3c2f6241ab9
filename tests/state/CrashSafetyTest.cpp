// A save interrupted at any moment, by a crash or by a failing file operation, must leave a file that
// loads to a state the game wrote: the one before the interrupted save or the one after it.
#include "engine/base/AtomicFile.h"
#include "engine/base/Random.h"
#include "engine/base/TimeSpan.h"
#include "state/GameData.h"
#include "state/SaveDump.h"
#include "state/SaveFile.h"
#include "state/SaveFileError.h"
#include "state/StateFixture.h"
#include "state/sGameData.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using engine::DateTime;
using engine::FileStep;
using engine::TimeSpan;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::SaveFile;
using zoo::sEnclosureData;
using zoo::sGameData;

// The dump form holds every member, date kinds and absent arrays included.
bool SameSnapshot(const zoo::sGameData& a, const zoo::sGameData& b) {
    return zoo::ToDumpJson(a) == zoo::ToDumpJson(b);
}

class CrashSafetyTest : public zoo::testing::StateFixture {
protected:
    enum Saved { A = 0, B = 1, Neither = 2, Unreadable = 3 };

    CrashSafetyTest()
        : states{Played([](sGameData& s) {
                     s.remainingBoxes = 12;
                     s.foodCount = 3;
                     s.tutorialStep = 8;
                     s.waitingReward = true;
                     s.rewardOnTime = Start() + TimeSpan::FromMinutes(5);
                     s.fillUpTime = Start() + TimeSpan::FromHours(8);
                     Occupy(s, AnimalKind::Zebra, {0, 1, 2});
                     Occupy(s, AnimalKind::Hippo, {0});
                 }),
                 // Differs from A in every top-level value and in other enclosures, so that a file
                 // mixing the two passes for neither.
                 Played([](sGameData& s) {
                     s.remainingBoxes = 40;
                     s.foodCount = 0;
                     s.tutorialStep = 5;
                     s.fillUpTime = Start() + TimeSpan::FromHours(3);
                     Occupy(s, AnimalKind::Tiger, {0, 1});
                     Occupy(s, AnimalKind::Elephant, {2});
                     Entry(s, AnimalKind::Tiger).animalLifeExpiration->at(1) =
                         Start() + TimeSpan::FromHours(20);
                 })} {}

    ~CrashSafetyTest() override { engine::SetFileFaultHook(nullptr); }

    // Every saved life ends after the fixture's clock, so loading reports no death and the state read
    // back is exactly the one saved.
    std::unique_ptr<GameData> Played(const std::function<void(sGameData&)>& change) {
        return LoadedGame([&](sGameData& s) {
            for (auto& [kind, entry] : s.enclosures) {
                for (DateTime& life : *entry.animalLifeExpiration) {
                    life = Start() + TimeSpan::FromHours(24);
                }
            }
            change(s);
        });
    }

    const GameData& State(int which) const { return *states[which]; }

    Saved OnDisk() const {
        std::unique_ptr<GameData> read;
        try {
            read = SaveFile::Read(SavePath());
        } catch (const zoo::SaveFileError&) {
            return Unreadable;
        }
        if (!read) {
            return Unreadable;
        }
        const sGameData snapshot(*read);
        for (int which : {A, B}) {
            if (SameSnapshot(snapshot, sGameData(State(which)))) {
                return static_cast<Saved>(which);
            }
        }
        return Neither;
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::unique_ptr<GameData> states[2];
};

// What the saving child tells the parent, in memory both share: the state it is writing now (-1
// between saves) and the last state whose save returned (-1 before the first).
struct Marker {
    std::atomic<int> writing{-1};
    std::atomic<int> finished{-1};
};

TEST_F(CrashSafetyTest, AKillAtAnyMomentLeavesTheStateBeforeOrAfterTheSave) {
    constexpr int Kills = 300;
    SaveFile::Save(SavePath(), State(B));

    // Kills are spread over the first few saves of each child, whatever a save costs on this disk.
    std::vector<double> costs;
    for (int i = 0; i < 5; ++i) {
        const auto began = std::chrono::steady_clock::now();
        SaveFile::Save(SavePath(), State(B));
        costs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
    }
    std::sort(costs.begin(), costs.end());
    const int maxDelayMicros = std::max(50, static_cast<int>(1.2 * costs[2]));

    void* shared = ::mmap(nullptr, sizeof(Marker), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED) << std::strerror(errno);
    Marker* marker = new (shared) Marker;
    const pid_t parent = ::getpid();

    engine::Random random(Seed);
    int onDisk = B;
    int midSave = 0;
    int landedBefore = 0;
    int landedAfter = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        marker->writing = -1;
        marker->finished = -1;
        const int first = 1 - onDisk;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            // A child left behind by a crashed parent must not go on writing.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(4);
            }
            try {
                for (int which = first;; which = 1 - which) {
                    marker->writing = which;
                    SaveFile::Save(SavePath(), State(which));
                    marker->finished = which;
                    marker->writing = -1;
                }
            } catch (...) {
                ::_exit(3);
            }
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (marker->writing == -1 && marker->finished == -1 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, maxDelayMicros)));
        ASSERT_EQ(::kill(child, SIGKILL), 0) << std::strerror(errno);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child ended by itself, status " << status;

        const int writing = marker->writing;
        const int before = marker->finished == -1 ? onDisk : marker->finished.load();
        const Saved found = OnDisk();
        if (writing == -1) {
            ASSERT_EQ(found, before) << "kill " << kill << " between saves";
        } else {
            ++midSave;
            ASSERT_TRUE(found == before || found == writing)
                << "kill " << kill << " while saving " << (writing == A ? "A" : "B") << ": the file holds "
                << (found == Neither      ? "neither state"
                    : found == Unreadable ? "nothing readable"
                                          : "the older state");
            (found == before ? landedBefore : landedAfter) += 1;
        }
        onDisk = found;
    }
    ::munmap(shared, sizeof(Marker));

    // Only kills inside a save prove anything.
    EXPECT_GT(midSave, Kills / 2);
    int leftovers = 0;
    for (const std::string& name : FolderEntries()) {
        leftovers += name != "gsf.bin";
    }
    RecordProperty("kills", Kills);
    RecordProperty("kills_inside_a_save", midSave);
    RecordProperty("inside_a_save_found_before", landedBefore);
    RecordProperty("inside_a_save_found_after", landedAfter);
    RecordProperty("temporary_files_left_by_kills", leftovers);
}

FileStep failingStep = FileStep::Open;
int failingError = 0;
std::vector<FileStep> stepsTaken;

int FailOneStep(FileStep step) {
    stepsTaken.push_back(step);
    return step == failingStep ? failingError : 0;
}

struct StepCase {
    FileStep step;
    const char* name;
    const char* message; // how the error names the step
};

const StepCase StepCases[] = {
    {FileStep::Open, "Open", "creating the temporary file"},
    {FileStep::Write, "Write", "writing"},
    {FileStep::Flush, "Flush", "flushing to disk"},
    {FileStep::Rename, "Rename", "replacing the old file"},
    {FileStep::FlushFolder, "FlushFolder", "flushing the folder"},
};

class FailedStepTest : public CrashSafetyTest,
                       public ::testing::WithParamInterface<std::tuple<StepCase, int>> {};

TEST_P(FailedStepTest, KeepsTheOldSaveLeavesNoTemporaryFileAndNamesTheStep) {
    const auto [step, error] = GetParam();
    SaveFile::Save(SavePath(), State(A));

    failingStep = step.step;
    failingError = error;
    stepsTaken.clear();
    engine::SetFileFaultHook(&FailOneStep);
    std::vector<zoo::SaveOutcome> outcomes;
    {
        const engine::ScopedConnection listening =
            SaveFile::OnSaveOutcome.AddScoped([&](const zoo::SaveOutcome& o) { outcomes.push_back(o); });
        EXPECT_FALSE(SaveFile::Save(SavePath(), State(B)));
    }
    engine::SetFileFaultHook(nullptr);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes[0].result, zoo::SaveOutcome::Result::Failed);
    const std::string& message = outcomes[0].detail;
    EXPECT_NE(message.find(SavePath().string()), std::string::npos) << message;
    EXPECT_NE(message.find(step.message), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(error)), std::string::npos) << message;
    EXPECT_EQ(outcomes[0].reason, error == ENOSPC ? "the disk is full" : "the disk reported an error");

    // The steps run in this order, and none after the failed one: the data is on disk before the
    // rename makes it the save.
    const std::vector<FileStep> order = {FileStep::Open, FileStep::Write, FileStep::Flush, FileStep::Rename,
                                         FileStep::FlushFolder};
    const auto upTo = std::find(order.begin(), order.end(), step.step) + 1;
    EXPECT_EQ(stepsTaken, std::vector<FileStep>(order.begin(), upTo));

    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"gsf.bin"}) << "no temporary file is left behind";
    // Only the folder flush comes after the rename: the new save is in place, but it may not survive a
    // power cut, and the caller hears of it.
    EXPECT_EQ(OnDisk(), step.step == FileStep::FlushFolder ? B : A);

    SaveFile::Save(SavePath(), State(B));
    EXPECT_EQ(OnDisk(), B) << "a failed save does not block the next one";
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedStepTest,
                         ::testing::Combine(::testing::ValuesIn(StepCases), ::testing::Values(ENOSPC, EIO)),
                         [](const ::testing::TestParamInfo<std::tuple<StepCase, int>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == ENOSPC ? "DiskFull" : "IoError");
                         });

} // namespace
