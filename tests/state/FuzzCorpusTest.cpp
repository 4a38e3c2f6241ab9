// Replays the fuzz target's corpus (fuzz/corpus/: the seeds and any inputs added from fuzzing
// runs) through the load path: each input loads or gives a typed error, never a crash.
#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"
#include "state/SaveCodec.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zoo {
namespace {

TEST(FuzzCorpus, EveryInputLoadsOrGivesATypedError) {
    const std::filesystem::path corpus = std::filesystem::path(ZOO_SOURCE_DIR) / "fuzz" / "corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++inputs;
        const auto bytes = nrbf::test::ReadFile(entry.path());
        try {
            // What the reader accepts, the writer writes back, and that reads to the same again.
            const auto once = nrbf::WriteGraph(nrbf::ReadGraph(bytes));
            EXPECT_EQ(nrbf::WriteGraph(nrbf::ReadGraph(once)), once) << entry.path().filename();
        } catch (const nrbf::FormatError&) {
            // a typed error is a pass
        }
        try {
            DecodeSave(bytes);
        } catch (const SaveFormatError&) {
            // likewise
        }
    }
    EXPECT_GE(inputs, 4);
}

} // namespace
} // namespace zoo
