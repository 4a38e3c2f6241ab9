#include "state/EnclosureData.h"

#include "state/StateFixture.h"
#include "state/sEnclosureData.h"

#include <cmath>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::TimeSpan;
using zoo::AnimalKind;
using zoo::EnclosureData;

// One hour of a 24-hour life, the step to which displayed health is rounded.
constexpr float Slice = 1.0F / 24.0F;

// The base fixture is constructed before the enclosure member, so the test clock is in place when
// the slots get their first expiration.
class EnclosureDataTest : public zoo::testing::StateFixture {
protected:
    EnclosureData enclosure{AnimalKind::Tiger, 3};
};

TEST_F(EnclosureDataTest, ANewEnclosureIsEmptyWithEverySlotAtFullHealth) {
    EXPECT_EQ(enclosure.AnimalIndex(), 13);
    EXPECT_EQ(enclosure.NumAnimals(), 0);
    EXPECT_TRUE(enclosure.IsEmpty());
    EXPECT_FALSE(enclosure.IsFull());
    EXPECT_FALSE(enclosure.HasDeathAnimals());
    // Expirations exist for empty slots as well, so health alone never tells whether a slot is
    // occupied.
    ASSERT_EQ(enclosure.AnimalLifeExpiration().size(), 3U);
    ASSERT_EQ(enclosure.DeadAnimalTrackSent(), (std::vector<bool>{false, false, false}));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(slot), 1.0F);
    }
}

TEST_F(EnclosureDataTest, AddAnimalFillsTheLowestFreeSlotAndRaisesHealthCountThenFull) {
    std::vector<std::string> calls;
    // Both handlers write to one list, which makes the order of the events part of the check.
    enclosure.OnAnimalHealthChanged.Add([&](int slot, float health) {
        calls.push_back("health " + std::to_string(slot) + (health == 1.0F ? " full" : " not full"));
    });
    // Reads the count back from the enclosure, which proves it is already updated when the event
    // is raised.
    enclosure.OnNumAnimalsChanged.Add(
        [&] { calls.push_back("count " + std::to_string(enclosure.NumAnimals())); });
    enclosure.OnEnclosureFull.Add(
        [&](AnimalKind kind) { calls.push_back("full " + std::to_string(int(kind))); });

    // A slot taken earlier stays taken: the next animal goes to the lowest free one.
    enclosure.SetEnclosedAnimals({1});
    // With slot 1 taken, this animal goes to slot 0 and makes two; the next goes to slot 2, makes
    // three and raises the full event.
    enclosure.AddAnimal();
    EXPECT_EQ(calls, (std::vector<std::string>{"health 0 full", "count 2"}));
    calls.clear();
    enclosure.AddAnimal();
    EXPECT_EQ(calls, (std::vector<std::string>{"health 2 full", "count 3", "full 13"}));
    EXPECT_TRUE(enclosure.IsFull());
    calls.clear();

    // The hour that follows matters: were a full enclosure to refill a slot anyway, the new
    // expiration would differ from this copy.
    const auto before = enclosure.AnimalLifeExpiration();
    clock.Advance(TimeSpan::FromHours(1));
    enclosure.AddAnimal();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(enclosure.AnimalLifeExpiration(), before);
}

TEST_F(EnclosureDataTest, AddingAnAnimalRevivesItsSlotAtFullHealth) {
    // Thirty hours leave the slot at (24 - 30) / 24 = -0.25, dead by the clock, before the animal
    // arrives.
    clock.Advance(TimeSpan::FromHours(30));
    enclosure.SetDeadAnimalTrackSent({true, false, false});
    enclosure.AddAnimal();
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(0), 1.0F);
    EXPECT_FALSE(enclosure.DeadAnimalTrackSent()[0]);
    // Reviving the slot clears its sent flag without reporting the expired time as a death.
    EXPECT_TRUE(analytics.Events().empty());
}

struct HealthCase {
    const char* name;
    TimeSpan elapsed; // since the slot was last filled to 24 hours
    // One minus elapsed / 24 hours: 18 hours give 0.25 and 36 hours give -0.5.
    float health;
    // The same health moved away from zero to a whole number of hours, so a living animal never
    // shows 0 and a dead one never looks merely empty.
    float rounded;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << c.name;
}

class EnclosureHealthTest : public EnclosureDataTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(EnclosureHealthTest, FollowsTheClockAndRoundsAwayFromZero) {
    // No animal is added: slot 0 still counts down from the expiration set at construction.
    clock.Advance(GetParam().elapsed);
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(0), GetParam().health);
    EXPECT_FLOAT_EQ(enclosure.GetRoundedAnimalHealth(0), GetParam().rounded);
}

// Half an hour left is 0.5/24 and shows as 1/24; one minute past death is -1/1440 and shows as
// -1/24. The lambda makes the row names part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Slots, EnclosureHealthTest,
    ::testing::Values(HealthCase{"Full", TimeSpan(), 1.0F, 1.0F},
                      HealthCase{"SixHoursLeft", TimeSpan::FromHours(18), 0.25F, 0.25F},
                      HealthCase{"HalfAnHourLeftShowsOneSlice", TimeSpan::FromMinutes(23 * 60 + 30),
                                 0.5F * Slice, Slice},
                      HealthCase{"RunOutThisMoment", TimeSpan::FromHours(24), 0.0F, 0.0F},
                      HealthCase{"DeadAMinuteShowsOneSliceBelow", TimeSpan::FromMinutes(24 * 60 + 1),
                                 -1.0F / (24 * 60), -Slice},
                      HealthCase{"DeadTwelveHours", TimeSpan::FromHours(36), -0.5F, -0.5F},
                      HealthCase{"DeadThreeDays", TimeSpan::FromHours(96), -3.0F, -3.0F}),
    [](const ::testing::TestParamInfo<HealthCase>& info) { return std::string(info.param.name); });

TEST(EnclosureRoundUp, RoundsToMultiplesOfTheBaseAwayFromZero) {
    EXPECT_FLOAT_EQ(EnclosureData::roundUp(0.5F, Slice), 0.5F);
    EXPECT_FLOAT_EQ(EnclosureData::roundUp(0.01F, Slice), Slice);
    EXPECT_FLOAT_EQ(EnclosureData::roundUp(-0.01F, Slice), -Slice);
    EXPECT_FLOAT_EQ(EnclosureData::roundUp(0.1F, 0.25F), 0.25F);
    EXPECT_EQ(EnclosureData::roundUp(0.0F, Slice), 0.0F);
    EXPECT_EQ(EnclosureData::roundUp(0.3F, 0.0F), 0.3F);
    // A health from an absurd saved date stays finite instead of overflowing an integer.
    EXPECT_TRUE(std::isfinite(EnclosureData::roundUp(-1e30F, Slice)));
}

TEST_F(EnclosureDataTest, OutOfRangeSlotsAreRejected) {
    EXPECT_THROW(enclosure.GetAnimalHealth(3), std::out_of_range);
    EXPECT_THROW(enclosure.GetAnimalHealth(-1), std::out_of_range);
    EXPECT_THROW(enclosure.FillUpAnimalHealth(3), std::out_of_range);
    EXPECT_THROW(enclosure.HealAnimal(-1), std::out_of_range);
}

TEST_F(EnclosureDataTest, HealingSetsExactlyHalfWhateverTheHealthWas) {
    enclosure.AddAnimal();
    enclosure.AddAnimal();
    enclosure.SetDeadAnimalTrackSent({false, true, false});
    // 2.4 hours are a tenth of a day. Healing then lowers 0.9 to 0.5, which shows that it sets the
    // health and does not add to it.
    clock.Advance(TimeSpan::FromHours(24 * 0.1)); // slot 0 at 0.9
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(0), 0.9F);
    enclosure.HealAnimal(0);
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(0), 0.5F);

    // Brings the total to 96 hours since slot 1 was filled: (24 - 96) / 24 = -3.
    clock.Advance(TimeSpan::FromHours(96 - 2.4)); // slot 1 three days dead
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(1), -3.0F);
    enclosure.HealAnimal(1);
    EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(1), 0.5F);
    EXPECT_FALSE(enclosure.DeadAnimalTrackSent()[1]);
}

TEST_F(EnclosureDataTest, BulkRefillsMoveEmptySlotsToo) {
    enclosure.AddAnimal();
    // Slot 0 has died and slots 1 and 2 are empty but equally expired; all three must come out at
    // 0.5.
    clock.Advance(TimeSpan::FromHours(30));
    enclosure.FakeAnimalsHealth();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(slot), 0.5F) << slot;
    }
    // Two hours take every slot below one half, so the refill starts from a health that neither
    // bulk call sets.
    clock.Advance(TimeSpan::FromHours(2));
    enclosure.FillUpAnimalsHealth();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(slot), 1.0F) << slot;
    }
}

TEST_F(EnclosureDataTest, ADeathIsReportedOncePerDeath) {
    enclosure.AddAnimal();
    clock.Advance(TimeSpan::FromHours(25));
    EXPECT_TRUE(enclosure.HasDeathAnimals());

    enclosure.TrackAnimalDeath(1, false); // empty slot, dead by the clock but holds no animal
    EXPECT_TRUE(analytics.Events().empty());
    // Three attempts on the same death: the first sends the event and sets the slot's flag, and
    // the other two find it set.
    enclosure.TrackAnimalDeath(0, false);
    enclosure.TrackAnimalDeath(0, false);
    enclosure.TrackDeadAnimals();
    EXPECT_EQ(analytics.DesignIds(), (std::vector<std::string>{"AnimalDied:OnGameplay"}));

    // Fed back to life and starved again: a new death, reported again.
    enclosure.FillUpAnimalHealth(0);
    EXPECT_FALSE(enclosure.HasDeathAnimals());
    // Exactly 24 hours after the refill health is 0, which already counts as dead. The sweep over
    // all slots reports with the OnLoad suffix, unlike the single-slot call with false.
    clock.Advance(TimeSpan::FromHours(24));
    enclosure.TrackDeadAnimals();
    enclosure.TrackDeadAnimals();
    EXPECT_EQ(analytics.DesignIds(),
              (std::vector<std::string>{"AnimalDied:OnGameplay", "AnimalDied:OnLoad"}));
}

TEST_F(EnclosureDataTest, AverageHealthSumsThePositiveRoundedHealthOfEverySlotOverTheAnimals) {
    enclosure.AddAnimal();
    enclosure.AddAnimal();
    enclosure.AddAnimal();
    enclosure.HealAnimal(1);
    clock.Advance(TimeSpan::FromMinutes(30)); // slot 0 rounds up to 1, slot 1 to 0.5
    // Puts slot 2 three hours past death, at -0.125. It adds nothing to the sum, yet its animal
    // still counts in the divisor, giving 1.5 / 3 = 0.5.
    enclosure.SetAnimalLifeExpiration({enclosure.AnimalLifeExpiration()[0],
                                       enclosure.AnimalLifeExpiration()[1], Now() - TimeSpan::FromHours(3)});
    EXPECT_FLOAT_EQ(enclosure.AvgHealth(), (1.0F + 0.5F) / 3.0F);

    // Empty slots count in the sum, so one animal among full slots averages above 1.
    EnclosureData single(AnimalKind::Zebra, 3);
    // Three full slots sum to 3 and are divided by one animal. With no animals the divisor is zero
    // and the result is not finite, so callers must check for an empty enclosure first.
    single.AddAnimal();
    EXPECT_FLOAT_EQ(single.AvgHealth(), 3.0F);
    EXPECT_FALSE(std::isfinite(EnclosureData(AnimalKind::Zebra, 3).AvgHealth()));
}

// A stored enclosure as another version of the game may have left it, loaded into the layout's
// three-slot Tiger enclosure: the capacity rule keeps every animal with its own life and flag.
struct StoredCapacity {
    const char* name;
    int capacity;
    std::set<std::int32_t> slots;
    // Hours of life left per stored slot; empty for an absent array.
    std::vector<int> hours;
    std::vector<bool> flags;
    // Loaded: the capacity, the occupied slots, hours of life left and flags per slot.
    int loadedCapacity;
    std::set<std::int32_t> loadedSlots;
    std::vector<int> loadedHours;
    std::vector<bool> loadedFlags;
    bool full;
    // Deaths reported at load.
    int deaths;
};

void PrintTo(const StoredCapacity& c, std::ostream* os) {
    *os << c.name;
}

class StoredCapacityTest : public EnclosureDataTest, public ::testing::WithParamInterface<StoredCapacity> {};

TEST_P(StoredCapacityTest, LoadsEveryStoredAnimalIntoAPlayableEnclosure) {
    const StoredCapacity& c = GetParam();
    zoo::sEnclosureData entry;
    entry.animalIndex = 13;
    entry.animalKind = AnimalKind::Tiger;
    entry.maxNumAnimals = c.capacity;
    entry.enclosedAnimals = c.slots;
    if (!c.hours.empty()) {
        entry.animalLifeExpiration.emplace();
        for (const int h : c.hours) {
            entry.animalLifeExpiration->push_back(Now().AddHours(h));
        }
    }
    if (!c.flags.empty()) {
        entry.deadAnimalTrackSent = c.flags;
    }
    clock.Advance(TimeSpan::FromHours(1)); // the game is loaded an hour after the save
    enclosure.Load(entry);

    EXPECT_EQ(enclosure.MaxNumAnimals(), c.loadedCapacity);
    EXPECT_EQ(enclosure.EnclosedAnimals(), c.loadedSlots);
    EXPECT_EQ(enclosure.IsFull(), c.full);
    ASSERT_GE(enclosure.AnimalLifeExpiration().size(), static_cast<std::size_t>(c.loadedCapacity));
    ASSERT_GE(enclosure.DeadAnimalTrackSent().size(), static_cast<std::size_t>(c.loadedCapacity));
    for (int slot = 0; slot < c.loadedCapacity; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(slot), static_cast<float>(c.loadedHours.at(i)) * Slice)
            << "slot " << slot;
        EXPECT_EQ(enclosure.DeadAnimalTrackSent()[i], c.loadedFlags.at(i)) << "slot " << slot;
    }
    EXPECT_EQ(analytics.DesignIds().size(), static_cast<std::size_t>(c.deaths));

    // Play goes on: the free slots take animals until it is full, and nothing breaks.
    while (!enclosure.IsFull()) {
        enclosure.AddAnimal();
    }
    EXPECT_EQ(enclosure.NumAnimals(), c.loadedCapacity);
    for (int slot = 0; slot < enclosure.NumAnimals(); ++slot) {
        enclosure.FillUpAnimalHealth(slot);
    }
    EXPECT_FLOAT_EQ(enclosure.AvgHealth(), 1.0F);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StoredCapacityTest,
    ::testing::Values(
        // Saved full at 2: one more animal fills it; the new slot is a new enclosure's.
        StoredCapacity{"CapacityTwo",
                       2,
                       {0, 1},
                       {5, 10},
                       {false, false},
                       3,
                       {0, 1},
                       {4, 9, 24},
                       {false, false, false},
                       false,
                       0},
        StoredCapacity{"CapacityFiveHoldingFive",
                       5,
                       {0, 1, 2, 3, 4},
                       {5, 6, 7, 8, -2},
                       {false, false, false, false, true},
                       5,
                       {0, 1, 2, 3, 4},
                       {4, 5, 6, 7, -3},
                       {false, false, false, false, true},
                       true,
                       0},
        // Slot 4 is past the three places: the animals move down, the dead one with its reported flag.
        StoredCapacity{"CapacityFiveHoldingTwo",
                       5,
                       {0, 4},
                       {5, 6, 7, 8, -2},
                       {false, false, false, false, true},
                       3,
                       {0, 1},
                       {4, -3, 24},
                       {false, true, false},
                       false,
                       0},
        StoredCapacity{"CapacityZero", 0, {}, {}, {}, 3, {}, {23, 23, 23}, {false, false, false}, false, 0},
        // A negative slot has no stored life: its animal starts at a full one.
        StoredCapacity{"NegativeSlot",
                       3,
                       {-1, 1},
                       {5, 6, 7},
                       {false, false, false},
                       3,
                       {0, 1},
                       {24, 5, 24},
                       {false, false, false},
                       false,
                       0},
        // Short arrays: the occupied slot past them has a full life; the dead one is reported once.
        StoredCapacity{"ShortArrays",
                       3,
                       {0, 1, 2},
                       {-4, 6},
                       {false},
                       3,
                       {0, 1, 2},
                       {-5, 5, 24},
                       {true, false, false},
                       true,
                       1}),
    [](const ::testing::TestParamInfo<StoredCapacity>& info) { return std::string(info.param.name); });

TEST_F(EnclosureDataTest, AnEnclosureOfMoreAnimalsThanAnyGameIsRefusedUntouched) {
    zoo::sEnclosureData entry;
    entry.animalKind = AnimalKind::Tiger;
    entry.maxNumAnimals = 100;
    for (int slot = 0; slot < 65; ++slot) {
        entry.enclosedAnimals.insert(slot);
    }
    EXPECT_THROW(enclosure.Load(entry), std::invalid_argument);
    EXPECT_EQ(enclosure.MaxNumAnimals(), 3);
    EXPECT_TRUE(enclosure.IsEmpty());
}

} // namespace
