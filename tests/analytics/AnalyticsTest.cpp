/*
 * Checks what the Analytics calls hand to the platform sink. The parameterized test runs one call
 * per table row and compares the single event it sends, by kind, id and value. A separate test
 * covers the failed video, which sends two events whose order matters. Both read the events back
 * from an in-memory sink that belongs to the fixture.
 */
#include "analytics/Analytics.h"

#include "engine/base/SettableClock.h"
#include "platform/AnalyticsService.h"
#include "platform/MemoryAnalyticsSink.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

using platform::AnalyticsEventKind;
using platform::AnalyticsSeverity;
using zoo::Analytics;

class AnalyticsTest : public ::testing::Test {
protected:
    // The sink is a member, so it already exists when this runs: GoogleTest constructs the fixture
    // before it calls SetUp.
    void SetUp() override { Analytics::Initialize(); }

    // GoogleTest builds a new fixture for each test, so the event counts below start from this
    // test's own sink.
    platform::MemoryAnalyticsSink sink;
};

// One row of the table: the call to make and the event expected from it. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores. An empty
// value means that the event must carry none.
struct EventCase {
    const char* name;
    std::function<void()> track;
    const char* id;
    std::optional<float> value;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalyticsEventTest : public AnalyticsTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnalyticsEventTest, SendsOneDesignEventWithTheDocumentedId) {
    GetParam().track();
    // Stops the test here when the count is wrong, because the lines below index the first event.
    ASSERT_EQ(sink.Events().size(), 1U);
    EXPECT_EQ(sink.Events()[0].Kind, AnalyticsEventKind::Design);
    EXPECT_EQ(sink.Events()[0].Id, GetParam().id);
    // Compares optionals: an event sent with value 0 does not match a row that expects no value.
    EXPECT_EQ(sink.Events()[0].Value, GetParam().value);
}

// The ids are spelled out as literals, so renaming an event in the code fails here. Islands are
// passed from zero but reported from one: index 0 gives Island_1 and index 1 gives Island_2. The
// onboarding step goes through unchanged, 6 giving Step_6. The last argument names each test after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Operations, AnalyticsEventTest,
    ::testing::Values(
        EventCase{"OpenBoxClicked", [] { Analytics::TrackOpenBoxClicked(); }, "OpenBoxClicked", std::nullopt},
        EventCase{"OpenedBox", [] { Analytics::TrackOpenedBox(); }, "OpenedBox", std::nullopt},
        EventCase{"TryOpenWithoutBox", [] { Analytics::TrackTryOpenWithoutBox(); }, "TryOpenWithoutBox",
                  std::nullopt},
        EventCase{"RunOutOfContent", [] { Analytics::TrackRunOutOfContent(); }, "RunOutOfContent",
                  std::nullopt},
        EventCase{"RunOutOfBoxes", [] { Analytics::TrackRunOutOfBoxes(); }, "RunOutOfBoxes", std::nullopt},
        EventCase{"AddBoxes", [] { Analytics::TrackAddBoxes(5); }, "AddedBoxes", 5.0F},
        EventCase{"FillUp", [] { Analytics::TrackFillUp(); }, "FilledBoxes", std::nullopt},
        EventCase{"RewardOffer", [] { Analytics::TrackRewardOffer(); }, "RewardedBoxes", std::nullopt},
        EventCase{"ShowOfferWall", [] { Analytics::TrackShowOfferWall(); }, "OpenOfferWall", std::nullopt},
        EventCase{"OpenLink", [] { Analytics::TrackOpenLink("offer_7"); }, "OpenLink:offer_7", std::nullopt},
        EventCase{"FirstIslandCountsFromOne", [] { Analytics::TrackIslandFinished(0); },
                  "IslandFinished:Island_1", std::nullopt},
        EventCase{"SecondIsland", [] { Analytics::TrackIslandFinished(1); }, "IslandFinished:Island_2",
                  std::nullopt},
        EventCase{"OnboardingStep", [] { Analytics::TrackOnboardingStep(6); }, "Onboarding:Step_6",
                  std::nullopt},
        EventCase{"PlayedVideo", [] { Analytics::TrackPlayedVideo("claim"); },
                  "PlayedRewardVideo:source_claim", std::nullopt},
        EventCase{"WatchClaim", [] { Analytics::TrackWatchClaim(); }, "WatchClaimPressed", std::nullopt},
        EventCase{"NormalClaim", [] { Analytics::TrackNormalClaim(); }, "NormalClaimPressed", std::nullopt},
        EventCase{"HealAnimal", [] { Analytics::TrackHealAnimal(); }, "HealAnimal", std::nullopt},
        EventCase{"FeedAnimal", [] { Analytics::TrackFeedAnimal(0.25F); }, "FeedAnimal", 0.25F},
        EventCase{"NotEnoughFood", [] { Analytics::TrackNotEnoughFood(); }, "NotEnoughFoodShown",
                  std::nullopt},
        EventCase{"AnimalDiedOnLoad", [] { Analytics::TrackAnimalDead(true); }, "AnimalDied:OnLoad",
                  std::nullopt},
        EventCase{"AnimalDiedOnGameplay", [] { Analytics::TrackAnimalDead(false); }, "AnimalDied:OnGameplay",
                  std::nullopt}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The "heal" source appears in the design event's id, while the warning's message is the same
// fixed text without it.
TEST_F(AnalyticsTest, AFailedVideoSendsTheWarningBeforeTheDesignEvent) {
    Analytics::TrackFailedPlayingVideo("heal");
    ASSERT_EQ(sink.Events().size(), 2U);
    EXPECT_EQ(sink.Events()[0].Kind, AnalyticsEventKind::Error);
    EXPECT_EQ(sink.Events()[0].Severity, AnalyticsSeverity::Warning);
    EXPECT_EQ(sink.Events()[0].Message, "IronSourceFailedPlayingVideo");
    EXPECT_EQ(sink.Events()[1].Kind, AnalyticsEventKind::Design);
    EXPECT_EQ(sink.Events()[1].Id, "NoVideosTryAgainLater:source_heal");
}

} // namespace
