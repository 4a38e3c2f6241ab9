// Replays the fuzz target's corpus (fuzz/corpus/: the seeds and any inputs added from fuzzing
// runs) through the load path: each input loads into a game or gives a typed error, never a crash.
#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/IslandData.h"
#include "state/SaveCodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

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
            const sGameData snapshot = DecodeSave(bytes);
            // And what decodes loads into a game by the capacity rule, or is refused by name.
            GameData game;
            try {
                game.Load(snapshot);
                for (const auto& island : game.Islands()) {
                    for (const auto& enclosure : island->Enclosures()) {
                        EXPECT_GE(enclosure->MaxNumAnimals(), enclosure->NumAnimals());
                        for (int slot = 0; slot < enclosure->MaxNumAnimals(); ++slot) {
                            enclosure->GetAnimalHealth(slot);
                        }
                    }
                }
            } catch (const std::invalid_argument&) {
                // refused with its reason
            }
        } catch (const SaveFormatError&) {
            // likewise
        }
    }
    EXPECT_GE(inputs, 4);
}

} // namespace
} // namespace zoo
