/*
 * Supplies what the benchmarks share: a fixed moment, a loaded game and memory counters. The
 * counters come from Linux's /proc, and a figure that cannot be read there is reported as 0 and
 * does not fail the benchmark. MidGame loads at whatever clock is current, so a caller sets that
 * first.
 */
#include "BenchSupport.h"

#include "state/GameData.h"
#include "state/SaveFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace bench {

namespace {

// Second field of /proc/self/statm: resident pages.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (!(statm >> size >> resident)) {
        return 0;
    }
    // With 4096-byte pages, 25600 resident pages make 104857600 bytes, reported as 100.
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// VmHWM of /proc/self/status: the most the process has held resident so far.
double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        // Skips the rest of this line, so the next word read is again a key.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace

engine::DateTime FixtureMoment() {
    return engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
}

std::unique_ptr<zoo::GameData> MidGame() {
    const std::filesystem::path fixture = std::filesystem::path(ZOO_NRBF_FIXTURES) / "mid-game.bin";
    std::unique_ptr<zoo::GameData> data = zoo::SaveFile::Read(fixture);
    if (!data) {
        throw std::runtime_error("the mid-game fixture is missing: " + fixture.string());
    }
    return data;
}

void ReportMemory(benchmark::State& state) {
    state.counters["rss_MB"] = ResidentMegabytes();
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

} // namespace bench
