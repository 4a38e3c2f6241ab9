/*
 * Pins down the random generator, so that a change to its algorithm, seeding or range mapping
 * shows up as a failure. Raw outputs are compared with fixed reference values, mixed draws are
 * replayed from equal seeds, and the bounds are checked: integer ranges leave out their maximum,
 * float ranges can return both ends.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using engine::Random;

namespace {

TEST(RandomTest, MatchesThePublishedPcg32Sequence) {
    // The first outputs of the reference generator seeded with 42 on stream 54.
    Random random(42, 54);
    for (const std::uint32_t expected :
         {0xa15c02b7U, 0x7b47f409U, 0xba1d3330U, 0x83d2f293U, 0xbfa4784bU, 0xcbed606eU}) {
        EXPECT_EQ(random.NextUInt32(), expected);
    }
}

TEST(RandomTest, SeedReproducesTheDraws) {
    // Mixes integer, float and unit draws, so a replay matches only if each kind advances the
    // state identically. The generator is taken by reference and moves on, which is why it is
    // seeded again before each replay.
    const auto draws = [](Random& random) {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(random.Range(0, 1000)));
            out.push_back(random.Range(-1.0F, 1.0F));
            out.push_back(random.Value());
        }
        return out;
    };
    Random& shared = Random::Shared();
    EXPECT_EQ(&shared, &Random::Shared());
    shared.Seed(2026);
    const std::vector<float> first = draws(shared);
    shared.Seed(2026);
    EXPECT_EQ(draws(shared), first);
    Random separate(2026);
    EXPECT_EQ(draws(separate), first);
    separate.Seed(2027);
    EXPECT_NE(draws(separate), first);
}

TEST(RandomTest, IntegerRangeExcludesTheMaximum) {
    Random random(7);
    int counts[3] = {};
    for (int i = 0; i < 30'000; ++i) {
        const int r = random.Range(1, 4);
        ASSERT_GE(r, 1);
        ASSERT_LT(r, 4);
        ++counts[r - 1];
    }
    for (const int count : counts) {
        EXPECT_NEAR(count, 10'000, 400); // about five standard deviations
    }

    constexpr int min = std::numeric_limits<int>::min();
    constexpr int max = std::numeric_limits<int>::max();
    // The width of the full range, 4294967295, does not fit an int. The second range holds a
    // single value.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LT(random.Range(min, max), max);
        EXPECT_EQ(random.Range(max - 1, max), max - 1);
    }

    struct Empty {
        int min, max;
    };
    // An empty or reversed range gives back its first argument: (5, 3) yields 5.
    for (const Empty e : {Empty{5, 5}, Empty{5, 3}, Empty{max, min}}) {
        EXPECT_EQ(random.Range(e.min, e.max), e.min);
    }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    // Seeds whose first unit draw is exactly 0 and exactly 1 (found by search), so both ends are reachable.
    EXPECT_EQ(Random(9'134'788).Value(), 0.0F);
    EXPECT_EQ(Random(34'511'629).Value(), 1.0F);
    EXPECT_EQ(Random(9'134'788).Range(0.1F, 0.7F), 0.1F);
    EXPECT_EQ(Random(34'511'629).Range(0.1F, 0.7F), 0.7F);

    Random random(11);
    double sum = 0;
    for (int i = 0; i < 20'000; ++i) {
        const float r = random.Range(2.0F, 5.0F);
        ASSERT_GE(r, 2.0F);
        ASSERT_LE(r, 5.0F);
        sum += r;
        const float swapped = random.Range(5.0F, 2.0F);
        ASSERT_GE(swapped, 2.0F);
        ASSERT_LE(swapped, 5.0F);
    }
    // The standard error of this mean is about 0.866 / √20000 ≈ 0.006, so the tolerance is roughly
    // five of them.
    EXPECT_NEAR(sum / 20'000, 3.5, 0.03);
    EXPECT_EQ(random.Range(3.0F, 3.0F), 3.0F);
}

} // namespace
