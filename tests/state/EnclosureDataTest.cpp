/*
 * Drives one three-slot tiger enclosure through a clock that the test moves by hand, and checks
 * health, counts, callbacks and death reports. Every slot holds the moment its life runs out,
 * whether or not an animal is in it, so health is the time left divided by 24 hours and goes below
 * zero after death. Adding, healing and refilling move those moments; advancing the clock lets
 * health fall between steps. Death reports go to the recorded analytics, and a flag for each slot
 * keeps one death from being sent twice.
 */
#include "state/EnclosureData.h"

#include "state/StateFixture.h"

#include <cmath>
#include <ostream>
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

} // namespace
