/*
 * Checks the weighted random pick, the time formatting and Unix conversion helpers, and the two
 * timers that run on scene frames. No real time passes: the timers move only when a test calls
 * Step on its scene, and the current time comes from a settable clock. The random and clock tests
 * change state shared by the whole process, so the first reseeds the generator before drawing and
 * the other removes its clock again.
 */
#include "engine/base/Random.h"
#include "engine/base/SettableClock.h"
#include "engine/scene/Scene.h"
#include "utils/Alarm.h"
#include "utils/Random.h"
#include "utils/TimeTool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;
using namespace Ostrel::Utils;

TEST(GetRandomByChances, DrawsByWeight) {
    engine::Random::Shared().Seed(7);
    const std::vector<float> oneToThree = {1, 3};
    int ones = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        // The pick is an index, 0 or 1 here, so the sum counts the draws of index 1. Its expected
        // share is 3 / (1 + 3) = 0.75, and over 4000 draws the tolerance of 0.03 is more than four
        // standard deviations.
        ones += Random::GetRandomByChances(oneToThree);
    }
    EXPECT_NEAR(static_cast<double>(ones) / draws, 0.75, 0.03);

    // An entry of weight zero must not come up even once, so the check is exact.
    const std::vector<float> zeroFirst = {0, 1};
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Random::GetRandomByChances(zeroFirst), 1);
    }
}

TEST(GetRandomByChances, RejectsBadWeights) {
    struct Case {
        std::vector<float> chances;
        const char* message;
    };
    const Case cases[] = {
        {{2, -1, 5}, "Chances must not be negative."},
        {{0, 0}, "Sum of chances must not be zero."},
        {{}, "Sum of chances must not be zero."},
    };
    for (const Case& c : cases) {
        try {
            Random::GetRandomByChances(c.chances);
            // Reached only when the call returns normally; without it, accepted bad weights would
            // go unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TimeTool, ReadableStrings) {
    struct Case {
        TimeSpan span;
        std::string text;
    };
    // Parts that are zero are left out, and negative spans read like an empty one.
    const Case cases[] = {
        {TimeSpan(1, 0, 0, 5), "1 d, 5 s"},
        {TimeSpan(2, 0, 0), "2 h"},
        {TimeSpan::FromSeconds(90), "1 m, 30 s"},
        {TimeSpan(3, 4, 5, 6), "3 d, 4 h, 5 m, 6 s"},
        {TimeSpan(), "0 seconds"},
        {TimeSpan(-2, 0, 0), "0 seconds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeTool::ToReadableString(c.span), c.text);
    }
}

TEST(TimeTool, UnixConversions) {
    engine::SettableClock clock(DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc));
    engine::Clock::SetCurrent(&clock);
    EXPECT_EQ(TimeTool::Now(), 1);
    EXPECT_NEAR(TimeTool::PreciseNow(), 1.9, 1e-9);
    // The clock is a local variable, so the shared pointer to it has to be cleared before the test
    // ends.
    engine::Clock::SetCurrent(nullptr);

    const DateTime epochLocal = TimeTool::GetDateTime(0);
    EXPECT_EQ(epochLocal.Kind(), DateTimeKind::Local);
    // Compared in UTC, so the result does not depend on the machine's time zone.
    EXPECT_EQ(epochLocal.ToUniversalTime().Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(TimeTool::GetTimeSpan(100, 3700), TimeSpan(1, 0, 0));
}

TEST(Alarm, TicksUntilTheTimeoutThenElapsesOnceAndPauses) {
    engine::Scene scene;
    std::vector<std::pair<float, float>> ticks;
    int elapsed = 0;
    int started = 0;
    Alarm& alarm = Alarm::CreateAlarm(
        2.0f, [&] { ++elapsed; }, [&] { ++started; },
        [&](float left, float fraction) { ticks.emplace_back(left, fraction); }, "alarm");
    scene.Step(0.5);
    EXPECT_TRUE(ticks.empty()) << "created paused";

    alarm.StartTimer();
    // Starting reports a tick at once, with the full 2 seconds left; the four steps up to 2.0 add
    // the other four.
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].first, 2.0f);
    for (int i = 0; i < 5; ++i) {
        scene.Step(0.5); // 0.5, 1.0, 1.5, 2.0 tick; 2.5 elapses
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(elapsed, 1);
    ASSERT_EQ(ticks.size(), 5u) << "no tick on the frame that passes the timeout";
    EXPECT_FLOAT_EQ(ticks.back().first, 0.0f);
    // The third tick comes after two steps: 1.0 of 2.0 seconds.
    EXPECT_FLOAT_EQ(ticks[2].second, 0.5f);
    scene.Step(0.5);
    EXPECT_EQ(elapsed, 1) << "paused after elapsing";
    EXPECT_FLOAT_EQ(alarm.TotalElapsedTime(), 2.5f);
}

TEST(TimeTracker, PauseKeepsTheScaleForContinue) {
    engine::Scene scene;
    auto& tracker = scene.CreateGameObject("t").AddComponent<TimeTracker>();
    scene.Step(0.25);
    tracker.Continue(); // not paused: nothing changes
    scene.Step(0.25);
    EXPECT_FLOAT_EQ(tracker.TotalElapsedTime(), 0.5f);
    tracker.Pause();
    scene.Step(0.25);
    EXPECT_FLOAT_EQ(tracker.TotalElapsedTime(), 0.5f);
    tracker.Continue();
    scene.Step(0.25);
    EXPECT_FLOAT_EQ(tracker.TotalElapsedTime(), 0.75f);
}
