#include "engine/base/AtomicFile.h"

#include "support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::filesystem::path> told;

void Record(const std::filesystem::path& path) {
    told.push_back(path);
}

int FailRename(engine::FileStep step) {
    return step == engine::FileStep::Rename ? ENOSPC : 0;
}

// The browser build copies its data folder to lasting storage when told: only a file in place may
// be told, and each one once.
TEST(AtomicFile, AWrittenFileIsToldOnceItIsInPlaceAndAFailedOneNever) {
    zoo::test::TempFolder folder;
    const auto file = folder.path / "gsf.bin";
    told.clear();
    engine::SetFileWrittenListener(Record);
    engine::WriteFileAtomically(file, "first");
    engine::SetFileFaultHook(FailRename);
    EXPECT_THROW(engine::WriteFileAtomically(file, "second"), engine::FileWriteError);
    engine::SetFileFaultHook(nullptr);
    engine::SetFileWrittenListener(nullptr);
    engine::WriteFileAtomically(file, "third");
    EXPECT_EQ(told, std::vector<std::filesystem::path>{file});
    EXPECT_EQ(engine::ReadWholeFile(file), "third");
}

} // namespace
