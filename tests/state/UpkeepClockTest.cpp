/*
 * Checks how animals' lives run down as time passes and how the tutorial step changes that. Games
 * are restored from a snapshot with chosen enclosures occupied, then the clock is advanced and
 * UpdateEnclosures stands in for a frame. Health is read afterwards, so a test must move the clock
 * before the update to see what the update does with the elapsed time. The last test sets
 * expirations directly and asks for the next starvation.
 */
#include "state/GameData.h"
#include "state/StateFixture.h"
#include "state/sGameData.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::DateTime;
using engine::TimeSpan;
using zoo::AnimalKind;
using zoo::GameData;
using zoo::sGameData;

class UpkeepClockTest : public zoo::testing::StateFixture {
protected:
    // Puts one animal in slot 0 of each listed enclosure. The step is set after loading, because
    // the load brings in the snapshot's own step.
    std::unique_ptr<GameData> Game(int step, std::vector<AnimalKind> occupied) {
        auto game = LoadedGame([&](sGameData& s) {
            for (const AnimalKind kind : occupied) {
                Occupy(s, kind, {0});
            }
        });
        game->TutorialStep = step;
        return game;
    }

    // Joins the expirations by island, enclosure and slot. The order is fixed, so two results can
    // be compared directly.
    static std::vector<DateTime> Expirations(const GameData& game) {
        std::vector<DateTime> all;
        for (const auto& island : game.Islands()) {
            for (const auto& enclosure : island->Enclosures()) {
                all.insert(all.end(), enclosure->AnimalLifeExpiration().begin(),
                           enclosure->AnimalLifeExpiration().end());
            }
        }
        return all;
    }

    static void ExpectEverySlot(const GameData& game, AnimalKind kind, float health) {
        const zoo::EnclosureData& enclosure = *game.GetEnclosuresByAnimal(kind);
        // Empty slots are checked as well, since they carry a life of their own even though nobody
        // lives there.
        for (int slot = 0; slot < enclosure.MaxNumAnimals(); ++slot) {
            EXPECT_FLOAT_EQ(enclosure.GetAnimalHealth(slot), health)
                << zoo::AnimalKindName(kind) << " " << slot;
        }
    }
};

struct StepCase {
    int step;
    float zebra; // after 3 hours and one frame
    float tiger;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "step " << c.step;
}

class UpkeepStepTest : public UpkeepClockTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(UpkeepStepTest, TheStepDecidesBetweenHeldStillTheLessonAndRealTime) {
    auto game = Game(GetParam().step, {AnimalKind::Zebra, AnimalKind::Tiger});
    // Three hours off a 24-hour life leave 21/24, or 0.875. Steps that hold time still must bring
    // this back to 1.0 in the update.
    clock.Advance(TimeSpan::FromHours(3));
    game->UpdateEnclosures();
    ExpectEverySlot(*game, AnimalKind::Zebra, GetParam().zebra);
    ExpectEverySlot(*game, AnimalKind::Tiger, GetParam().tiger);
    // Turtle is empty and still expected to match Tiger: the lesson lowers one enclosure and the
    // others are treated alike.
    ExpectEverySlot(*game, AnimalKind::Turtle, GetParam().tiger);
    // Running every frame renews the same picture.
    game->UpdateEnclosures();
    ExpectEverySlot(*game, AnimalKind::Zebra, GetParam().zebra);
    ExpectEverySlot(*game, AnimalKind::Tiger, GetParam().tiger);
}

// The values change between steps 4 and 5, where the lesson sets Zebra to half, and between 7 and
// 8, where real time takes over. Both sides of each change are listed.
INSTANTIATE_TEST_SUITE_P(Steps, UpkeepStepTest,
                         ::testing::Values(StepCase{0, 1.0F, 1.0F}, StepCase{3, 1.0F, 1.0F},
                                           StepCase{4, 1.0F, 1.0F}, StepCase{5, 0.5F, 1.0F},
                                           StepCase{6, 0.5F, 1.0F}, StepCase{7, 0.5F, 1.0F},
                                           StepCase{8, 0.875F, 0.875F}, StepCase{9, 0.875F, 0.875F}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return "Step" + std::to_string(info.param.step);
                         });

TEST_F(UpkeepClockTest, TheLessonStagesTheFirstEnclosureThatHoldsAnimals) {
    // Zebra comes before Tiger in the layout but is empty, so the lesson passes over it. Bear
    // holds an animal too but comes later, and stays at full health.
    auto game = Game(6, {AnimalKind::Tiger, AnimalKind::Bear});
    game->UpdateEnclosures();
    ExpectEverySlot(*game, AnimalKind::Zebra, 1.0F);
    ExpectEverySlot(*game, AnimalKind::Tiger, 0.5F);
    ExpectEverySlot(*game, AnimalKind::Bear, 1.0F);
}

TEST_F(UpkeepClockTest, AfterTheOnboardingAFrameChangesNoExpiration) {
    auto game = Game(8, {AnimalKind::Zebra});
    game->GetEnclosuresByAnimal(AnimalKind::Zebra)->HealAnimal(0);
    // Taken after the healing, which changes an expiration itself.
    const std::vector<DateTime> before = Expirations(*game);
    // Thirty hours outlast a full life, so the update meets lives that have run out and must still
    // leave them alone.
    clock.Advance(TimeSpan::FromHours(30));
    game->UpdateEnclosures();
    EXPECT_EQ(Expirations(*game), before);
}

TEST_F(UpkeepClockTest, TheNextStarvationIsTheEarliestExpirationOfAHousedAnimalStillAhead) {
    const GameData game;
    auto set = [&](AnimalKind kind, std::vector<DateTime> expirations) {
        // The game is const, yet its enclosures can be changed through the pointer it returns.
        game.GetEnclosuresByAnimal(kind)->SetAnimalLifeExpiration(std::move(expirations));
    };
    game.GetEnclosuresByAnimal(AnimalKind::Zebra)->SetEnclosedAnimals({0, 1});
    game.GetEnclosuresByAnimal(AnimalKind::Hippo)->SetEnclosedAnimals({0, 1, 2});
    // Turtle's one animal is in slot 2, so a search that assumed animals fill the slots from 0
    // would miss it.
    game.GetEnclosuresByAnimal(AnimalKind::Turtle)->SetEnclosedAnimals({2});
    // Every slot of the game dead: nothing ahead.
    for (const auto& island : game.Islands()) {
        for (const auto& enclosure : island->Enclosures()) {
            enclosure->SetAnimalLifeExpiration(std::vector<DateTime>(3, Now() - TimeSpan::FromHours(1)));
        }
    }
    // MaxValue is the answer when no housed animal has an expiration ahead.
    EXPECT_EQ(game.GetNextStarvingAnimalDate(), DateTime::MaxValue());
    // The moment of running out is not ahead any more.
    set(AnimalKind::Hippo, {Now(), Now(), Now()});
    EXPECT_EQ(game.GetNextStarvingAnimalDate(), DateTime::MaxValue());

    // Only housed animals count, wherever they lie; the earliest wins.
    const DateTime in1 = Now() + TimeSpan::FromHours(1);
    const DateTime in3 = Now() + TimeSpan::FromHours(3);
    const DateTime in5 = Now() + TimeSpan::FromHours(5);
    set(AnimalKind::Zebra, {Now() - TimeSpan::FromHours(2), in5, in1});
    set(AnimalKind::Turtle, {in1, Now(), in3});
    // The two in1 moments belong to Zebra slot 2 and Turtle slot 0, which are empty. That leaves
    // in5 for a zebra and in3 for the turtle, and the earlier one wins.
    EXPECT_EQ(game.GetNextStarvingAnimalDate(), in3);
    clock.Advance(TimeSpan::FromHours(4));
    // Four hours on, in3 has passed and the zebra's in5 is still an hour ahead. The answer follows
    // the clock with no update in between.
    EXPECT_EQ(game.GetNextStarvingAnimalDate(), in5);
}

} // namespace
