/*
 * Tests how notifications are scheduled, shown, rejected and kept between runs. An adapter holds a
 * scheduled and a displayed list, and Update moves over whatever has come due by the engine clock,
 * which the tests set by hand. The memory adapter serves for the common rules, and the desktop
 * adapter adds a JSON file and an external notifier program. The last test lets a scene component
 * call Update instead of calling it directly.
 */
#include "platform/LocalNotifications.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/LogCapture.h"
#include "engine/base/SettableClock.h"
#include "engine/scene/Scene.h"
#include "engine/system/FrameRunner.h"
#include "platform/DesktopNotificationAdapter.h"
#include "platform/MemoryNotificationAdapter.h"
#include "platform/NotificationPump.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;
using engine::DateTime;
using engine::DateTimeKind;
using engine::LogCapture;
using engine::LogLevel;
using engine::TimeSpan;

namespace {

// Gives the shared helper a default constructor, so that the fixture can hold it as a plain
// member. It hides the base's name in this namespace, which is why the base is written out in
// full.
struct TempFolder : zoo::test::TempFolder {
    TempFolder() : zoo::test::TempFolder("notifications-test") {}
};

NotificationChannel Channel(std::string id, std::string name = "") {
    NotificationChannel channel;
    channel.Id = std::move(id);
    channel.Name = std::move(name);
    return channel;
}

// The order matters: the first channel, rewards, is the default. The high importance of news is
// what the notifier test later sees as critical urgency.
std::vector<NotificationChannel> Channels() {
    NotificationChannel news = Channel("news", "News");
    news.Importance = NotificationImportance::High;
    return {Channel("rewards", "Rewards"), news};
}

// Keeps the order of the list, so comparing titles also checks the order of delivery.
std::vector<std::string> Titles(const std::vector<LocalNotification>& list) {
    std::vector<std::string> titles;
    for (const auto& n : list) {
        titles.push_back(n.Title);
    }
    return titles;
}

using TitleList = std::vector<std::string>;

// Installs its own clock for the whole process and removes it in the destructor, before the clock
// member goes away.
class LocalNotificationsTest : public ::testing::Test {
protected:
    LocalNotificationsTest() { engine::Clock::SetCurrent(&clock); }
    ~LocalNotificationsTest() override { engine::Clock::SetCurrent(nullptr); }

    // Fills in a valid notification due at fromNow from the current time: zero is due at once and
    // a negative span is already past. It needs an adapter with at least one channel, since
    // value() throws on the empty optional that an adapter without channels returns.
    LocalNotification Make(LocalNotifications& adapter, std::string title, TimeSpan fromNow) {
        LocalNotification n = adapter.CreateNotification().value();
        n.Title = std::move(title);
        n.Body = "body of " + n.Title;
        n.Group = "group";
        n.SmallIcon = "small";
        n.LargeIcon = "large";
        n.DeliveryTime = clock.UtcNow() + fromNow;
        return n;
    }

    engine::SettableClock clock{DateTime(2026, 12, 20, 10, 0, 0, 0, DateTimeKind::Utc)};
    TempFolder folder;
};

TEST_F(LocalNotificationsTest, DueNotificationsAreShownOnceAndBothListsCanBeCleared) {
    MemoryNotificationAdapter adapter(Channels());
    ASSERT_NE(adapter.DefaultChannel(), nullptr);
    EXPECT_EQ(adapter.DefaultChannel()->Id, "rewards");
    EXPECT_EQ(adapter.CreateNotification()->ChannelId, "rewards");

    // Scheduled in the reverse of their due times, so that the displayed order below shows that
    // delivery goes by time and not by order of scheduling.
    adapter.Schedule(Make(adapter, "later", TimeSpan(2, 0, 0)));
    adapter.Schedule(Make(adapter, "soon", TimeSpan(1, 0, 0)));
    adapter.Schedule(Make(adapter, "past", -TimeSpan(1, 0, 0)));
    adapter.Update();
    EXPECT_EQ(Titles(adapter.Displayed()), TitleList{"past"});
    clock.Advance(TimeSpan(3, 0, 0));
    adapter.Update();
    // The second Update has nothing left to move. A notification shown twice would appear twice in
    // the titles.
    adapter.Update();
    EXPECT_EQ(Titles(adapter.Displayed()), (TitleList{"past", "soon", "later"}));
    EXPECT_TRUE(adapter.Scheduled().empty());

    adapter.Schedule(Make(adapter, "pending", TimeSpan(1, 0, 0)));
    // Dismissing clears what is displayed and leaves the pending one scheduled, so CancelAll still
    // has something to remove.
    adapter.DismissAll();
    EXPECT_TRUE(adapter.Displayed().empty());
    EXPECT_EQ(adapter.WithdrawCount(), 1);
    adapter.CancelAll();
    // Goes well past the one hour of the pending notification, which would be displayed now if
    // CancelAll had missed it.
    clock.Advance(TimeSpan(5, 0, 0));
    adapter.Update();
    EXPECT_TRUE(adapter.Scheduled().empty());
    EXPECT_TRUE(adapter.Displayed().empty());
}

// Gives the same instant once as local time and once with no kind. The local one is converted,
// while the unspecified one has its ticks taken as UTC, so both must equal utc.
TEST_F(LocalNotificationsTest, DeliveryTimesAreKeptAsUtc) {
    MemoryNotificationAdapter adapter(Channels());
    const DateTime utc = clock.UtcNow() + TimeSpan(1, 0, 0);
    LocalNotification local = Make(adapter, "local", {});
    local.DeliveryTime = utc.ToLocalTime();
    LocalNotification unspecified = Make(adapter, "unspecified", {});
    unspecified.DeliveryTime = DateTime(utc.Ticks(), DateTimeKind::Unspecified);
    LocalNotification never = Make(adapter, "never", {});
    // Four hours short of the largest date, where a conversion between time zones has little room
    // before it leaves the range.
    never.DeliveryTime = DateTime::MaxValue() - TimeSpan(4, 0, 0);
    for (auto& n : {local, unspecified, never}) {
        adapter.Schedule(n);
    }
    for (const auto& n : adapter.Scheduled()) {
        EXPECT_EQ(n.DeliveryTime.Kind(), DateTimeKind::Utc) << n.Title;
    }
    EXPECT_EQ(adapter.Scheduled()[0].DeliveryTime, utc);
    EXPECT_EQ(adapter.Scheduled()[1].DeliveryTime, utc);
    // On the first day of 9999 the other two are long due, but this one falls on the last day of
    // that year and stays scheduled.
    clock.Set(DateTime(9999, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    adapter.Update();
    EXPECT_EQ(Titles(adapter.Scheduled()), TitleList{"never"});
}

TEST_F(LocalNotificationsTest, BadChannelsAndRecordsAreRejectedNamingTheProblem) {
    EXPECT_THROW(MemoryNotificationAdapter({Channel("", "nameless")}), std::invalid_argument);
    EXPECT_THROW(MemoryNotificationAdapter({Channel("a"), Channel("a")}), std::invalid_argument);

    // Having no channels is allowed, but then there is no default, nothing can be created, and
    // scheduling throws.
    MemoryNotificationAdapter none({});
    EXPECT_EQ(none.DefaultChannel(), nullptr);
    EXPECT_FALSE(none.CreateNotification().has_value());
    // Built by hand because CreateNotification has nothing to return here.
    LocalNotification lonely;
    lonely.Title = "t";
    EXPECT_THROW(none.Schedule(lonely), std::invalid_argument);

    MemoryNotificationAdapter adapter(Channels());
    // One way to spoil a valid notification and a piece of the message it must cause. The lambdas
    // capture nothing, which lets them convert to a plain function pointer.
    struct Case {
        const char* name;
        void (*spoil)(LocalNotification&);
        const char* problem;
    };
    // The bad texts are invalid UTF-8: C3 opens a two-byte sequence that does not follow, and FF
    // can't occur at all. The message has to say which of the two fields is at fault.
    const Case cases[] = {
        {"no title", [](LocalNotification& n) { n.Title.clear(); }, "needs a title"},
        {"unknown channel", [](LocalNotification& n) { n.ChannelId = "missing"; },
         "unknown channel \"missing\""},
        {"bad body", [](LocalNotification& n) { n.Body = "\xc3"; }, "body"},
        {"bad title", [](LocalNotification& n) { n.Title = "\xff"; }, "title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so a notification has exactly one fault when it is scheduled.
        LocalNotification n = Make(adapter, "HURRY", {});
        c.spoil(n);
        try {
            adapter.Schedule(n);
            // Reached just when Schedule did not throw. EXPECT_THROW would not do here, because
            // the message is checked too.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    // A rejected notification leaves nothing behind in the list.
    EXPECT_TRUE(adapter.Scheduled().empty());
    LocalNotification other = Make(adapter, "on news", {});
    other.ChannelId = "news";
    adapter.Schedule(other);
    // An empty channel id is not an error like an unknown one: it falls back to the default,
    // rewards. The first entry keeps news although the same object is changed and scheduled again.
    other.ChannelId.clear();
    adapter.Schedule(other);
    EXPECT_EQ(adapter.Scheduled()[0].ChannelId, "news");
    EXPECT_EQ(adapter.Scheduled()[1].ChannelId, "rewards");
}

TEST_F(LocalNotificationsTest, DesktopKeepsScheduledNotificationsAcrossRuns) {
    // An uneven number of ticks, so that a time rounded on its way through the file would fail the
    // comparison of ticks below.
    const DateTime odd(clock.UtcNow().Ticks() + 12'345'678, DateTimeKind::Utc);
    std::vector<LocalNotification> expected;
    {
        DesktopNotificationAdapter adapter(Channels(), folder.path, "Test App", "");
        LocalNotification first = Make(adapter, "HURRY!", {});
        first.DeliveryTime = odd;
        // Quotes, a backslash and a line break have to be escaped in the file and come back
        // unchanged, as do the characters beyond ASCII in the second title.
        first.Body = "Your \"plants\" are \\ thirsty!\n";
        LocalNotification second = Make(adapter, "Zoë 🦓", TimeSpan(5, 0, 0));
        second.ChannelId = "news";
        adapter.Schedule(first);
        adapter.Schedule(second);
        // Taken from the adapter rather than from first and second, so the comparison is with what
        // it really stored, default channel and UTC time included.
        expected = adapter.Scheduled();
        EXPECT_EQ(adapter.File(), folder.path / "notifications.json");
    }
    {
        // The first adapter is already destroyed, so everything found here was read from the file.
        DesktopNotificationAdapter reloaded(Channels(), folder.path, "Test App", "");
        ASSERT_EQ(reloaded.Scheduled().size(), 2U);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& a = reloaded.Scheduled()[i];
            const auto& b = expected[i];
            // Compares six text fields at once. The delivery time is checked separately, by ticks
            // and by kind.
            EXPECT_EQ(std::tie(a.Title, a.Body, a.Group, a.SmallIcon, a.LargeIcon, a.ChannelId),
                      std::tie(b.Title, b.Body, b.Group, b.SmallIcon, b.LargeIcon, b.ChannelId));
            EXPECT_EQ(a.DeliveryTime.Ticks(), b.DeliveryTime.Ticks());
            EXPECT_EQ(a.DeliveryTime.Kind(), DateTimeKind::Utc);
        }
        // Fell due while the game was not running: shown by the next run, and gone from the file.
        clock.Advance(TimeSpan(1, 0, 0));
        // The clock is now an hour on: HURRY! was due within that hour, while the other
        // notification has four hours to go.
        LogCapture log;
        reloaded.Update();
        EXPECT_EQ(Titles(reloaded.Displayed()), TitleList{"HURRY!"});
        EXPECT_TRUE(log.Contains(LogLevel::Plain, "HURRY!"));
    }
    {
        DesktopNotificationAdapter again(Channels(), folder.path, "Test App", "");
        // The delivered one is missing, so Update had also written the shorter list to the file.
        EXPECT_EQ(Titles(again.Scheduled()), TitleList{"Zoë 🦓"});
        // Cancelling has to reach the file as well, or the next adapter would bring the
        // notification back.
        again.CancelAll();
    }
    DesktopNotificationAdapter empty(Channels(), folder.path, "Test App", "");
    EXPECT_TRUE(empty.Scheduled().empty());
}

// The notifier is a small script that writes each of its arguments on a line of its own, which
// shows exactly what it was given.
TEST_F(LocalNotificationsTest, DesktopHandsDueNotificationsToTheNotifierAsArguments) {
    const auto received = folder.path / "received";
    const auto notifier = folder.path / "notifier";
    engine::WriteFileAtomically(notifier, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + received.string() + "'\n");
    // The script can't be run as a program without the execute permission.
    std::filesystem::permissions(notifier, std::filesystem::perms::owner_all);
    // This file would appear if a shell interpreted the title or the body.
    const std::string marker = (folder.path / "touched").string();

    DesktopNotificationAdapter adapter(Channels(), folder.path, "Test App", notifier.string());
    // Starts with a dash, so it could pass for an option, and holds a command substitution. Both
    // must arrive as plain text.
    LocalNotification n = Make(adapter, "-rf $(touch " + marker + ")", {});
    n.Body = "; touch " + marker + " `touch " + marker + "`";
    n.ChannelId = "news";
    adapter.Schedule(n);
    adapter.Update();
    // The notifier is a separate program, so its output may not be complete until it has been
    // waited for.
    adapter.WaitForNotifiers();
    // The bare -- ends the options, so the title after it is not read as one although it begins
    // with -rf. Critical comes from the high importance of the news channel.
    EXPECT_EQ(engine::ReadWholeFile(received), "--app-name=Test App\n"
                                               "--urgency=critical\n"
                                               "--icon=large\n"
                                               "--hint=boolean:transient:true\n"
                                               "--\n" +
                                                   n.Title + "\n" + n.Body + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));

    LogCapture log;
    // Uses a folder of its own, so it shares no file with the first adapter, and names a notifier
    // that does not exist.
    DesktopNotificationAdapter broken(Channels(), folder.path / "elsewhere", "Test App",
                                      (folder.path / "no-such-notifier").string());
    broken.Schedule(Make(broken, "still told", {}));
    broken.Update();
    // A notifier that can't be started costs a warning, but the notification is still written to
    // the log.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no-such-notifier"));
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "still told"));
}

TEST_F(LocalNotificationsTest, DesktopReadsADamagedFileLeniently) {
    // Carries just a channel, a title and a time, which also shows that the other fields may be
    // absent.
    const std::string good =
        R"({"channel": "rewards", "title": "kept", "deliveryTime": "2026-12-21T10:00:00Z"})";
    struct Case {
        std::string content;
        TitleList kept;
        const char* problem;
    };
    // Each case lists the titles that must survive and a piece of the warning. Damage to the file
    // as a whole keeps nothing, while a bad entry is skipped and its neighbours stay. Entries
    // count from 0, so in the third case the good one is entry 0 and the one without a title is
    // entry 1.
    const Case cases[] = {
        {"not json", {}, "line 1"},
        {R"({"other": []})", {}, "\"notifications\" array"},
        {R"({"notifications": [)" + good +
             R"(, {"channel": "rewards", "deliveryTime": "2026-12-21T10:00:00Z"}]})",
         {"kept"},
         "entry 1: \"title\" is missing"},
        {R"({"notifications": [{"channel": "gone", "title": "t", "deliveryTime": "2026-12-21T10:00:00Z"}, )" +
             good + "]}",
         {"kept"},
         "entry 0: the channel \"gone\""},
        {R"({"notifications": [)" + good +
             R"(, {"channel": "rewards", "title": "t", "deliveryTime": "tomorrow"}]})",
         {"kept"},
         "not an ISO 8601 time"},
        {R"({"notifications": [7, )" + good + "]}", {"kept"}, "entry 0: not an object"},
        {R"({"notifications": [{"channel": "rewards", "title": 3, "deliveryTime": "2026-12-21T10:00:00Z"}]})",
         {},
         "\"title\" is an integer"},
    };
    const auto file = folder.path / DesktopNotificationAdapter::FileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        engine::WriteFileAtomically(file, std::string_view(c.content));
        // Created before the adapter, because the file is read and its problems are logged during
        // construction.
        LogCapture log;
        {
            DesktopNotificationAdapter adapter(Channels(), folder.path, "Test App", "");
            EXPECT_EQ(Titles(adapter.Scheduled()), c.kept);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.problem));
        }
        // The warnings of the first load are cleared so that the second load is judged alone. It
        // must keep the same titles without any warning, which shows that the first adapter left a
        // repaired file behind.
        log.Clear();
        DesktopNotificationAdapter reloaded(Channels(), folder.path, "Test App", "");
        EXPECT_EQ(Titles(reloaded.Scheduled()), c.kept);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

// Nothing here calls Update on the adapter: the pump component does it as the scene's frames run.
TEST_F(LocalNotificationsTest, ThePumpDeliversWithTheScenesFrames) {
    MemoryNotificationAdapter adapter(Channels());
    engine::Scene scene;
    scene.CreateGameObject("notifications").AddComponent<NotificationPump>(adapter);
    adapter.Schedule(Make(adapter, "due", TimeSpan(0, 0, 1)));
    engine::FrameRunner runner(scene);
    // Ties the fixture's clock to the frames, since otherwise it would stand still and nothing
    // would come due.
    runner.AdvanceClockWithFrames(&clock);
    runner.RunFor(0.5);
    EXPECT_TRUE(adapter.Displayed().empty());
    // Brings the total to 1.1 seconds, past the due time of 1 second, with a margin so that the
    // exact length of a frame does not matter.
    runner.RunFor(0.6);
    EXPECT_EQ(Titles(adapter.Displayed()), TitleList{"due"});
}

} // namespace
