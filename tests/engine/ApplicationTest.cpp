/*
 * Checks where an Application keeps its files, which instance is the current one and how it hands
 * out the advertising identifier. The tests run in temporary folders and start a second
 * Application on the same folder where something must survive a restart. Identifier requests are
 * answered through a callback while a scene holding an ApplicationPump runs its frames, so those
 * tests must step a FrameRunner before they look at the answers. A file fault hook stands in for a
 * full disk.
 */
#include "engine/system/Application.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/LogCapture.h"
#include "engine/scene/Scene.h"
#include "engine/system/ApplicationPump.h"
#include "engine/system/FrameRunner.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace engine;

namespace {

// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hexadecimal.
bool IsUuidV4(const std::string& id) {
    // 32 digits and four dashes. Checked first because the last line reads positions 14 and 19
    // directly.
    if (id.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Position 14 holds the version. The top two bits of the digit at 19 must be binary 10, which
    // leaves 8, 9, a and b.
    return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

struct TempFolder : zoo::test::TempFolder {
    TempFolder() : zoo::test::TempFolder("application-test") {}
};

// Only the data folder is given, so preferences and state go there too and a test leaves the
// player's own folders alone.
Application::Settings SettingsIn(const std::filesystem::path& folder) {
    Application::Settings settings;
    settings.ProductName = "Test Product";
    settings.CompanyFolder = "company";
    settings.ProductFolder = "test-product";
    settings.DataFolder = folder;
    return settings;
}

struct Answer {
    std::string identifier;
    bool trackingEnabled = false;
    std::string errorText;
    // The frame on which the answer arrived, not the one on which it was asked for.
    std::int64_t frame = -1;
};

// Asks for the advertising identifier from its Update on the given frame.
class AskingComponent : public Component {
public:
    AskingComponent(Application& application, std::int64_t askOnFrame, std::vector<Answer>& answers)
        : application(application), askOnFrame(askOnFrame), answers(answers) {}
    void Update() override {
        // Equality rather than "at least" makes it ask once only.
        if (GetScene().FrameCount() == askOnFrame) {
            application.RequestAdvertisingIdentifier(
                [this](const std::string& id, bool tracking, const std::string& error) {
                    answers.push_back({id, tracking, error, GetScene().FrameCount()});
                });
        }
    }

private:
    // Both references must outlive the component; the tests declare the application and the
    // answers before the scene.
    Application& application;
    std::int64_t askOnFrame;
    std::vector<Answer>& answers;
};

int FailWrites(FileStep step) {
    // The hook returns the error number a step should fail with, and 0 lets it go on. Only writing
    // fails, as on a full disk.
    return step == FileStep::Write ? ENOSPC : 0;
}

TEST(Application, DefaultFoldersFollowTheXdgRules) {
    using Kind = Application::FolderKind;
    struct Case {
        Kind kind;
        const char* xdgHome; // XDG_DATA_HOME, XDG_CONFIG_HOME or XDG_STATE_HOME by the kind
        const char* home;
        // An exception is expected in that case.
        const char* expected; // nullptr: no folder to be had
    };
    // A base folder counts only if it is an absolute path: unset, empty and relative values all
    // fall back to the home folder. If home is unset or empty as well, nothing is left to build
    // on.
    const Case cases[] = {
        {Kind::Data, "/data", "/home/player", "/data/company/game"},
        {Kind::Data, "/data/", "/home/player", "/data/company/game"},
        {Kind::Data, nullptr, "/home/player", "/home/player/.local/share/company/game"},
        {Kind::Data, "", "/home/player", "/home/player/.local/share/company/game"},
        {Kind::Data, "relative/data", "/home/player", "/home/player/.local/share/company/game"},
        {Kind::Data, nullptr, nullptr, nullptr},
        {Kind::Data, "relative", "", nullptr},
        {Kind::Config, "/config", "/home/player", "/config/company/game"},
        {Kind::Config, nullptr, "/home/player", "/home/player/.config/company/game"},
        {Kind::State, "/state", "/home/player", "/state/company/game"},
        {Kind::State, "relative", "/home/player", "/home/player/.local/state/company/game"},
        {Kind::State, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A null pointer cannot be appended to a string, so it is shown as "(unset)".
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + (c.xdgHome ? c.xdgHome : "(unset)") +
                     " " + (c.home ? c.home : "(unset)"));
        if (c.expected) {
            EXPECT_EQ(Application::DefaultFolder(c.kind, "company", "game", c.xdgHome, c.home),
                      std::filesystem::path(c.expected));
        } else {
            EXPECT_THROW(Application::DefaultFolder(c.kind, "company", "game", c.xdgHome, c.home),
                         std::runtime_error);
        }
    }
    // Each name has to be one plain folder name. With ".." as the company, "/data/../game" would
    // end up outside the data folder.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        EXPECT_THROW(Application::DefaultFolder(Kind::Data, bad, "game", "/data", "/home"),
                     std::invalid_argument)
            << bad;
        EXPECT_THROW(Application::DefaultFolder(Kind::Config, "company", bad, "/data", "/home"),
                     std::invalid_argument)
            << bad;
    }
}

// An earlier version kept the preferences in the data folder: the first start moves them, and a
// --data-dir keeps all three folders in one.
TEST(Application, PreferencesMoveFromTheDataFolderToTheConfigFolder) {
    TempFolder root;
    const std::filesystem::path data = root.Path() / "data";
    const std::filesystem::path config = root.Path() / "config";
    // With true the three folders are separate; with false only the data folder is set, as with
    // --data-dir.
    const auto settings = [&](bool ownFolders) {
        Application::Settings s;
        s.ProductName = "Game";
        s.CompanyFolder = "company";
        s.ProductFolder = "game";
        s.DataFolder = data;
        if (ownFolders) {
            s.ConfigFolder = config;
            s.StateFolder = root.Path() / "state";
        }
        return s;
    };
    std::filesystem::create_directories(data);
    // The old file has to be in place before the first Application starts.
    engine::WriteFileAtomically(data / "prefs.json", "{\n  \"muted\": \"1\",\n  \"versions\": \"0.9\"\n}\n");
    {
        Application app(settings(true));
        // The value is found although the config folder has no preferences yet: they are read from
        // the old place.
        EXPECT_EQ(app.GetPreferences().GetString("muted"), "1");
        EXPECT_TRUE(std::filesystem::exists(data / "prefs.json")) << "moved only by a save";
        EXPECT_TRUE(app.GetPreferences().Save());
        // Saving writes to the config folder and removes the old file, so there are never two
        // copies that could disagree.
        EXPECT_FALSE(std::filesystem::exists(data / "prefs.json"));
        EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "state"));
    }
    // The first application is gone and so is the old file, so this value can come only from the
    // config folder.
    Application again(settings(true));
    EXPECT_EQ(again.GetPreferences().GetString("versions"), "0.9");
    EXPECT_EQ(again.GetPreferences().File(), config / "prefs.json");

    // Without folders of their own, config and state are the data folder itself.
    Application oneFolder(settings(false));
    EXPECT_EQ(oneFolder.ConfigFolder(), data);
    EXPECT_EQ(oneFolder.StateFolder(), data);
}

TEST(Application, CreatesAPrivateDataFolderAndKeepsWhatTheGameSays) {
    TempFolder temp;
    // Neither level exists yet, so the application has to create both.
    Application::Settings settings = SettingsIn(temp.path / "nested" / "data");
    settings.Version = "1.2.3";
    settings.DevelopmentBuild = false;
    Application app(std::move(settings));
    EXPECT_EQ(app.DataFolder(), temp.path / "nested" / "data");
    struct stat info {};
    ASSERT_EQ(::stat(app.DataFolder().c_str(), &info), 0);
    // The mask drops the file type bits. 0700 lets the owner alone read, write and enter the
    // folder.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    EXPECT_EQ(app.ProductName(), "Test Product");
    EXPECT_EQ(app.Version(), "1.2.3");
    EXPECT_FALSE(app.IsDevelopmentBuild());
    app.SetDevelopmentBuild(true);
    EXPECT_TRUE(app.IsDevelopmentBuild());
    EXPECT_EQ(app.GetPreferences().File(), app.DataFolder() / "prefs.json");

    // Version and DevelopmentBuild are left unset here, so both come from the build.
    Application defaults(SettingsIn(temp.path / "other"));
    EXPECT_EQ(defaults.Version(), Application::BuildVersion());
    EXPECT_EQ(defaults.IsDevelopmentBuild(), Application::BuildIsDevelopment());
    // The first application is still alive, but the newer one is current.
    EXPECT_EQ(&Application::Current(), &defaults);

    // A recording opener takes the address, so no browser is started by the test.
    defaults.SetAddressOpener(AddressOpener::Recording());
    EXPECT_TRUE(defaults.OpenURL("https://example.com/a"));
    EXPECT_EQ(defaults.GetAddressOpener().Opened(), std::vector<std::string>{"https://example.com/a"});

    Application::Settings unnamed = SettingsIn(temp.path);
    // The product name is required: an empty one makes the constructor throw.
    unnamed.ProductName.clear();
    EXPECT_THROW(Application{std::move(unnamed)}, std::invalid_argument);
}

TEST(Application, CurrentIsTheNewestLiveApplication) {
    TempFolder temp;
    // This holds because the other tests keep their applications in local variables, which are
    // gone when a test ends.
    EXPECT_FALSE(Application::HasCurrent());
    EXPECT_THROW(Application::Current(), std::logic_error);
    auto first = std::make_unique<Application>(SettingsIn(temp.path / "a"));
    auto second = std::make_unique<Application>(SettingsIn(temp.path / "b"));
    EXPECT_EQ(&Application::Current(), second.get());
    first.reset();
    // Destroying the older one must not take the current place away from the newer.
    EXPECT_EQ(&Application::Current(), second.get());
    second.reset();
    EXPECT_FALSE(Application::HasCurrent());
}

TEST(Application, AdvertisingIdentifierComesOnALaterFrameAndStaysAcrossRuns) {
    TempFolder temp;
    std::string firstRunIdentifier;
    {
        Application app(SettingsIn(temp.path));
        std::vector<Answer> answers;
        Scene scene;
        scene.CreateGameObject("pump").AddComponent<ApplicationPump>(&app);
        scene.CreateGameObject("asker").AddComponent<AskingComponent>(app, 3, answers);
        // Asked before the first frame: answered by the first.
        app.RequestAdvertisingIdentifier([&](const std::string& id, bool tracking, const std::string& error) {
            answers.push_back({id, tracking, error, scene.FrameCount()});
        });
        // The callback is never run from within the request itself.
        EXPECT_TRUE(answers.empty());
        FrameRunner runner(scene);
        // Frame 1 answers the early request. The asker asks on frame 3 but has no answer by the
        // end of it, so there is still just one.
        runner.RunFrames(3);
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(answers[0].frame, 1);
        runner.RunFrame();
        ASSERT_EQ(answers.size(), 2U);
        // Asked on frame 3, answered on frame 4.
        EXPECT_EQ(answers[1].frame, 4);
        for (const Answer& answer : answers) {
            EXPECT_TRUE(IsUuidV4(answer.identifier)) << answer.identifier;
            EXPECT_TRUE(answer.trackingEnabled);
            EXPECT_EQ(answer.errorText, "");
            // Both requests get the same identifier; it is not made anew each time.
            EXPECT_EQ(answer.identifier, answers[0].identifier);
        }
        firstRunIdentifier = answers[0].identifier;
    }
    // The first application has been destroyed, so whatever this one knows was read from the
    // folder.
    Application nextRun(SettingsIn(temp.path));
    // Read before any request is made, which shows that the first run stored it.
    EXPECT_EQ(nextRun.GetPreferences().GetString(Application::AdvertisingIdentifierKey), firstRunIdentifier);
    std::vector<std::string> later;
    Scene scene;
    // Made without an application, the pump still has to answer for nextRun, the only live one.
    scene.CreateGameObject("pump").AddComponent<ApplicationPump>();
    nextRun.RequestAdvertisingIdentifier(
        [&](const std::string& id, bool, const std::string&) { later.push_back(id); });
    FrameRunner(scene).RunFrame();
    EXPECT_EQ(later, std::vector<std::string>{firstRunIdentifier});
}

TEST(Application, AdvertisingIdentifierReplacesADamagedOneAndSaysWhenItCannotBeKept) {
    TempFolder temp;
    Application app(SettingsIn(temp.path));
    // Stands for a stored value that is no identifier and has to be replaced.
    app.GetPreferences().SetString(Application::AdvertisingIdentifierKey, "not-a-uuid");
    std::vector<Answer> answers;
    auto record = [&](const std::string& id, bool tracking, const std::string& error) {
        answers.push_back({id, tracking, error, 0});
    };
    Scene scene;
    scene.CreateGameObject("pump").AddComponent<ApplicationPump>(&app);
    FrameRunner runner(scene);
    LogCapture log;
    // The hook is a global setting, so it covers just this one request. It is cleared before the
    // first ASSERT, which could leave the function early and let the fault reach later tests.
    SetFileFaultHook(FailWrites);
    app.RequestAdvertisingIdentifier(record);
    runner.RunFrame();
    SetFileFaultHook(nullptr);
    ASSERT_EQ(answers.size(), 1U);
    // The caller still gets a usable new identifier, with the error text saying that it will not
    // last.
    EXPECT_NE(answers[0].identifier, "not-a-uuid");
    EXPECT_EQ(answers[0].identifier.size(), 36U);
    EXPECT_NE(answers[0].errorText.find("could not be stored"), std::string::npos) << answers[0].errorText;
    // The warning names the value that was thrown away.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not-a-uuid"));

    // The disk works again: the same identifier is stored and the error is gone.
    app.RequestAdvertisingIdentifier(record);
    runner.RunFrame();
    ASSERT_EQ(answers.size(), 2U);
    // The identifier was kept in memory after the failed write, so the second request does not
    // make another one.
    EXPECT_EQ(answers[1].identifier, answers[0].identifier);
    EXPECT_EQ(answers[1].errorText, "");
    // Read through a new Preferences object, so the value comes from the file and not from the
    // application's memory.
    EXPECT_EQ(Preferences(app.GetPreferences().File()).GetString(Application::AdvertisingIdentifierKey),
              answers[0].identifier);
}

} // namespace
