/*
 * Tests which enclosure an island offers for the next animal, how it counts animals, what it
 * announces and how it takes over saved enclosures. The fixture gives each test its own island
 * with four empty enclosures. Enclosures report to the island that owns them, so adding animals
 * through Enclosure and Fill is enough to trigger the two callbacks, and RandomFreeEnclosure and
 * the counters then show the resulting state.
 */
#include "state/IslandData.h"

#include "state/StateFixture.h"
#include "state/sEnclosureData.h"

#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using zoo::AnimalKind;
using zoo::EnclosureData;
using zoo::IslandData;

// Three slots per enclosure is the figure behind the totals below: four species give 12 places,
// nine give 27.
std::unique_ptr<IslandData> MakeIsland(std::initializer_list<AnimalKind> kinds) {
    IslandData::EnclosureList enclosures;
    for (const AnimalKind kind : kinds) {
        enclosures.push_back(std::make_unique<EnclosureData>(kind, 3));
    }
    return std::make_unique<IslandData>(std::move(enclosures));
}

// Asks IsFull before each add, so it tops up a partly filled enclosure and leaves a full one
// alone.
void Fill(EnclosureData& enclosure) {
    while (!enclosure.IsFull()) {
        enclosure.AddAnimal();
    }
}

class IslandDataTest : public zoo::testing::StateFixture {
protected:
    EnclosureData& Enclosure(AnimalKind kind) { return *island->EnclosuresByAnimal().at(kind); }

    std::unique_ptr<IslandData> island =
        MakeIsland({AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant});
};

TEST_F(IslandDataTest, TheFirstAnimalOfANewGameIsAZebraAndCostsNoDraw) {
    for (int i = 0; i < 20; ++i) {
        // Copies the generator's state before the call. Comparing this copy's next number with
        // that of a copy taken afterwards shows whether the call drew, without advancing the
        // shared generator.
        const engine::Random before = engine::Random::Shared();
        EXPECT_EQ(island->RandomFreeEnclosure(), &Enclosure(AnimalKind::Zebra));
        engine::Random after = engine::Random::Shared();
        EXPECT_EQ(engine::Random(before).NextUInt32(), after.NextUInt32()) << "the rule must not draw";
    }
}

TEST_F(IslandDataTest, OtherwiseEveryFreeSpeciesIsEquallyLikely) {
    struct Case {
        const char* name;
        int index;
        AnimalKind occupied; // gets animals first; Zebra's two animals leave it a single free slot
        int animals;
    };
    // Each case breaks one condition of the Zebra rule: the index is 1, or the island already
    // holds an animal. All four species stay free, since two animals in three slots leave one.
    for (const Case c : {Case{"later island, all empty", 1, AnimalKind::Zebra, 0},
                         Case{"first island after its first animal", 0, AnimalKind::Zebra, 2},
                         Case{"first island, a non-Zebra animal", 0, AnimalKind::Hippo, 1}}) {
        island = MakeIsland({AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Hippo, AnimalKind::Elephant});
        island->Index = c.index;
        for (int i = 0; i < c.animals; ++i) {
            Enclosure(c.occupied).AddAnimal();
        }
        std::map<AnimalKind, int> picks;
        for (int i = 0; i < 4000; ++i) {
            ++picks[island->RandomFreeEnclosure()->AnimalKind()];
        }
        ASSERT_EQ(picks.size(), 4U) << c.name;
        for (const auto& [kind, count] : picks) {
            // 4000 draws over four species average 1000 each with a standard deviation of about
            // 27, so a margin of 120 rarely fails a fair choice.
            EXPECT_NEAR(count, 1000, 120) << c.name << ": " << zoo::AnimalKindName(kind);
        }
    }
}

TEST_F(IslandDataTest, CompletesEachEnclosureThenFinishesOnTheLast) {
    island->Index = 7;
    std::vector<const EnclosureData*> completed;
    std::vector<int> finished;
    island->OnIslandEnclosureCompleted.Add([&](EnclosureData& data) { completed.push_back(&data); });
    island->OnIslandFinished.Add([&](int index) { finished.push_back(index); });

    Fill(Enclosure(AnimalKind::Hippo));
    Fill(Enclosure(AnimalKind::Zebra));
    Fill(Enclosure(AnimalKind::Elephant));
    EXPECT_EQ(completed,
              (std::vector<const EnclosureData*>{&Enclosure(AnimalKind::Hippo), &Enclosure(AnimalKind::Zebra),
                                                 &Enclosure(AnimalKind::Elephant)}));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(island->FullEndlosures(), 3);
    EXPECT_FALSE(island->IsFinished());

    // Only the free species is drawn now.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(island->RandomFreeEnclosure(), &Enclosure(AnimalKind::Tiger));
    }

    // The fourth enclosure takes the other path: completed stays at three entries, finished
    // receives the index once, and RandomFreeEnclosure has nothing left to return but null.
    Fill(Enclosure(AnimalKind::Tiger));
    EXPECT_EQ(completed.size(), 3U) << "the last enclosure finishes the island instead of completing";
    EXPECT_EQ(finished, (std::vector<int>{7}));
    EXPECT_TRUE(island->IsFinished());
    EXPECT_EQ(island->FullEndlosures(), island->TotalEnclosures());
    EXPECT_EQ(island->RandomFreeEnclosure(), nullptr);
}

TEST_F(IslandDataTest, CountsAnimalsAgainstTheCapacity) {
    EXPECT_TRUE(island->AreEnclosuresEmpty());
    EXPECT_FLOAT_EQ(island->TotalAnimals(), 12.0F);
    Fill(Enclosure(AnimalKind::Zebra));
    Enclosure(AnimalKind::Hippo).AddAnimal();
    Enclosure(AnimalKind::Hippo).AddAnimal();
    // Three animals in the filled Zebra enclosure plus two in Hippo's.
    EXPECT_FLOAT_EQ(island->AnimalsCount(), 5.0F);
    EXPECT_FALSE(island->AreEnclosuresEmpty());

    const auto large = MakeIsland({AnimalKind::Alpaca, AnimalKind::Bear, AnimalKind::Flamingo,
                                   AnimalKind::Giraffe, AnimalKind::Kangaroo, AnimalKind::Lion,
                                   AnimalKind::Monkey, AnimalKind::Rhino, AnimalKind::Turtle});
    EXPECT_FLOAT_EQ(large->TotalAnimals(), 27.0F);
    EXPECT_TRUE(MakeIsland({})->AreEnclosuresEmpty());
}

TEST_F(IslandDataTest, ASpeciesTwiceIsALayoutError) {
    EXPECT_THROW(MakeIsland({AnimalKind::Zebra, AnimalKind::Tiger, AnimalKind::Zebra}),
                 std::invalid_argument);
}

TEST_F(IslandDataTest, LoadingAFullEnclosureFreesNothingAndAnnouncesNothing) {
    int callbacks = 0;
    island->OnIslandEnclosureCompleted.Add([&](EnclosureData&) { ++callbacks; });
    island->OnIslandFinished.Add([&](int) { ++callbacks; });

    zoo::sEnclosureData entry;
    entry.animalIndex = static_cast<int>(AnimalKind::Tiger);
    entry.animalKind = AnimalKind::Tiger;
    entry.maxNumAnimals = 3;
    entry.enclosedAnimals = {0, 1, 2};
    // The first argument is the enclosure's position in the island: Tiger is second in the
    // fixture's list, hence 1.
    island->LoadEnclosure(1, entry);

    EXPECT_TRUE(Enclosure(AnimalKind::Tiger).IsFull());
    EXPECT_EQ(island->FreeEnclosures(),
              (std::vector<AnimalKind>{AnimalKind::Zebra, AnimalKind::Hippo, AnimalKind::Elephant}));
    EXPECT_EQ(callbacks, 0);
    EXPECT_THROW(island->LoadEnclosure(4, entry), std::out_of_range);
    // The loaded enclosure still calls back into its island when it is played.
    entry.animalIndex = static_cast<int>(AnimalKind::Zebra);
    entry.animalKind = AnimalKind::Zebra;
    // Slots 0 and 2 are taken, so one AddAnimal fills the enclosure. Hippo and Elephant are still
    // free, so this completes an enclosure instead of finishing the island, and callbacks goes
    // from 0 to 1.
    entry.enclosedAnimals = {0, 2};
    island->LoadEnclosure(0, entry);
    Enclosure(AnimalKind::Zebra).AddAnimal();
    EXPECT_EQ(callbacks, 1);
}

} // namespace
