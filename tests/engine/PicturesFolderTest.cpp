// Where the player's pictures folder is, from the environment and the user's folder list.

#include "engine/system/PicturesFolder.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Each case writes a folder list if it has one, calls PicturesFolder with explicit values and
// compares the path. No real environment variable is touched, because all three settings are
// passed as arguments.
TEST(PicturesFolder, FollowsTheEnvironmentThenTheUserDirsListThenTheHomeFolder) {
    zoo::test::TempFolder config("zoo-user-dirs");
    const std::string home = (config / "home").string();
    struct Case {
        const char* what;
        const char* picturesDir;
        // The user-dirs.dirs in the config folder; nullptr: there is none.
        const char* userDirs;
        // True puts the list under home/.config and passes no config folder, so the function has
        // to derive that place from the home folder itself.
        bool configViaHome;
        std::string expected;
    };
    for (const Case& c : {
             Case{"the variable wins", "/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false,
                  "/srv/shots"},
             Case{"a relative variable is ignored", "shots", nullptr, false, home + "/Pictures"},
             Case{"the list's $HOME expanded", nullptr,
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                  false, home + "/Bilder"},
             Case{"the list under ~/.config when XDG_CONFIG_HOME is unset", nullptr,
                  "XDG_PICTURES_DIR=\"$HOME/Images\"\n", true, home + "/Images"},
             Case{"an absolute path, quotes escaped", nullptr,
                  "XDG_PICTURES_DIR=\"/media/my \\\"pics\\\"\"\n", false, "/media/my \"pics\""},
             Case{"the last line counts, as for a shell", nullptr,
                  "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", false, home + "/New"},
             Case{"a relative entry is no folder", nullptr, "XDG_PICTURES_DIR=\"Pictures\"\n", false,
                  home + "/Pictures"},
             Case{"$HOMEWORK is not $HOME", nullptr, "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", false,
                  home + "/Pictures"},
             Case{"no list", nullptr, nullptr, false, home + "/Pictures"},
             Case{"a commented-out line", nullptr, "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false,
                  home + "/Pictures"},
         }) {
        // Adds the case's description to any failure reported in this round of the loop.
        SCOPED_TRACE(c.what);
        // Both folders are emptied first, or a list written by an earlier case would still be
        // found by one that expects none.
        std::filesystem::remove_all(config / "config");
        std::filesystem::remove_all(config / "home");
        const std::filesystem::path folder =
            c.configViaHome ? config / "home" / ".config" : config / "config";
        // The home folder exists only in the case that keeps its list there. The other results
        // under home are therefore paths that need not exist.
        std::filesystem::create_directories(folder);
        if (c.userDirs) {
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the function reads it.
            std::ofstream(folder / "user-dirs.dirs") << c.userDirs;
        }
        // Kept in a named string because the call below takes a pointer into it.
        const std::string configHome = (config / "config").string();
        EXPECT_EQ(engine::PicturesFolder(c.picturesDir, c.configViaHome ? nullptr : configHome.c_str(),
                                         home.c_str()),
                  std::filesystem::path(c.expected));
    }
}

TEST(PicturesFolder, WithoutAHomeFolderThereIsNone) {
    // An absolute path in the variable is enough by itself; neither of the other folders is
    // needed.
    EXPECT_EQ(engine::PicturesFolder("/srv/shots", nullptr, nullptr), std::filesystem::path("/srv/shots"));
    EXPECT_THROW(engine::PicturesFolder(nullptr, nullptr, nullptr), std::runtime_error);
    // All three values are relative, so each is passed over. With nothing left the function throws
    // instead of returning a path that depends on the working directory.
    EXPECT_THROW(engine::PicturesFolder("shots", "config", "home"), std::runtime_error);
}

} // namespace
