/*
 * Checks which addresses an AddressOpener accepts and what happens to them afterwards. Each test
 * makes an opener through one of its factories, which decides whether an accepted address goes to
 * a program, a list, the log or a function. It then calls Open and compares the returned bool with
 * Opened and, in most tests, with the captured log. Addresses refused by the check and addresses
 * whose delivery fails both make Open return false and stay out of Opened.
 */
#include "engine/system/AddressOpener.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/LogCapture.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace engine;

namespace {

struct TempFolder : zoo::test::TempFolder {
    TempFolder() : zoo::test::TempFolder("opener-test") {}
};

// A stand-in opener program that writes down how many arguments it got and the first one.
std::filesystem::path WriteRecordingProgram(const std::filesystem::path& folder) {
    const auto program = folder / "record-open";
    // printf '%s' adds no newline, so the files can be compared with the exact expected text. The
    // quotes around $1 keep the shell running this script from splitting or expanding the argument
    // itself.
    WriteFileAtomically(program, "#!/bin/sh\n"
                                 "printf '%s' \"$#\" > '" +
                                     (folder / "count").string() +
                                     "'\n"
                                     "printf '%s' \"$1\" > '" +
                                     (folder / "argument").string() + "'\n");
    // The program is started directly as a file, so it needs the execute bit, and its interpreter
    // must be able to read it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

TEST(AddressOpener, ShellCharactersReachTheProgramAsOneArgumentAndRunNothing) {
    TempFolder folder;
    // This file appears only if a shell runs one of the payloads. Most do it through touch, the ">
    // " one by redirection alone.
    const std::string marker = (folder.path / "touched").string();
    const std::string payloads[] = {
        "; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "' ; touch " + marker + " ; '",
        "\" && touch " + marker + " && \"",
        "& touch " + marker + " &",
        "| touch " + marker,
        "> " + marker,
        "*",
    };
    // One opener serves all the payloads, so its Opened list grows by one each round.
    AddressOpener opener = AddressOpener::Spawning(WriteRecordingProgram(folder.path).string());
    for (const std::string& payload : payloads) {
        const std::string address = "https://example.com/offer?tag=a" + payload;
        SCOPED_TRACE(address);
        // Start each round without the last round's argument, so that what is read below was
        // written by this round's program.
        std::filesystem::remove(folder.path / "argument");
        ASSERT_TRUE(opener.Open(address));
        // The two files are written by another process, so they can be read only once it has
        // ended.
        opener.WaitForSpawned();
        EXPECT_EQ(ReadWholeFile(folder.path / "count"), "1");
        // Equality also covers "*", which a shell could have replaced with file names.
        EXPECT_EQ(ReadWholeFile(folder.path / "argument"), address);
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
    EXPECT_EQ(opener.Opened().size(), std::size(payloads));
}

TEST(AddressOpener, OnlyPlainWebAddressesAreAccepted) {
    struct Case {
        std::string address;
        // Otherwise a piece of the message that both Check and the logged warning must contain.
        const char* problem; // nullptr: accepted
    };
    const Case cases[] = {
        {"https://example.com/store?id=1&ref=a b", nullptr},
        {"HTTP://Example.com", nullptr},
        {"", "empty"},
        {"-h", "only http"},
        {"--help", "only http"},
        {"file:///etc/passwd", "only http"},
        {"javascript:alert(1)", "only http"},
        {"ftp://example.com", "only http"},
        {"https://", "no host"},
        {"https:///etc/passwd", "no host"},
        {"https://example.com/\nsecond line", "control character"},
        {"https://example.com/\x1b[2J", "control character"},
        {"https://example.com/" + std::string(AddressOpener::MaxAddressLength, 'a'), "longer than"},
        {"https://play.example.com:8443/store?id=1", nullptr},
        {"https://play example.com/store", "is not a host name"},
        {"https://play.example.com /store", "is not a host name"},
        {"https://trusted.example.com@other.example.net/", "is not a host name"},
        {"https://play..example.com/", "is not a host name"},
        {"https://-play.example.com/", "is not a host name"},
        {"https://play.example.com:http/", "no port number"},
        {"https://play.example.com:0/", "no port number"},
        {"https://%70lay.example.com/", "is not a host name"},
        {"https://?id=1", "no host name"},
    };
    for (const Case& c : cases) {
        // Cut short because one address is longer than MaxAddressLength.
        SCOPED_TRACE(c.address.substr(0, 40));
        // A new opener for each case, so Opened holds this address or nothing.
        AddressOpener opener = AddressOpener::Recording();
        LogCapture log;
        const bool opened = opener.Open(c.address);
        if (c.problem == nullptr) {
            EXPECT_TRUE(opened);
            ASSERT_EQ(opener.Opened().size(), 1U);
            EXPECT_EQ(opener.Opened()[0], c.address);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(opener.Opened().empty());
            EXPECT_NE(AddressOpener::Check(c.address).find(c.problem), std::string::npos)
                << AddressOpener::Check(c.address);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.problem));
        }
    }
}

TEST(AddressOpener, HeadlessPlayLogsTheAddressAndAMissingProgramIsReported) {
    const std::string address = "https://example.com/offer?id=7";
    {
        LogCapture log;
        AddressOpener opener = AddressOpener::Logging();
        EXPECT_TRUE(opener.Open(address));
        EXPECT_TRUE(log.Contains(LogLevel::Plain, address));
        EXPECT_EQ(opener.Opened(), std::vector<std::string>{address});
    }
    {
        LogCapture log;
        AddressOpener opener = AddressOpener::Recording();
        EXPECT_TRUE(opener.Open(address));
        // Unlike the logging opener, the recording one stays silent.
        EXPECT_TRUE(log.Entries().empty());
    }
    {
        TempFolder folder;
        LogCapture log;
        AddressOpener opener = AddressOpener::Spawning((folder.path / "no-such-opener").string());
        // An address counts as opened only if the program could be started.
        EXPECT_FALSE(opener.Open(address));
        EXPECT_TRUE(opener.Opened().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "no-such-opener"));
    }
    // An empty program name is refused when the opener is made, before any address is seen.
    EXPECT_THROW(AddressOpener::Spawning(""), std::invalid_argument);
}

TEST(AddressOpener, AHandlerGetsOnlyAcceptedAddressesAndCanRefuse) {
    // Collects what reaches the handler, including an address it then turns down.
    std::vector<std::string> handed;
    bool accept = true;
    AddressOpener opener = AddressOpener::Handing([&](const std::string& address) {
        handed.push_back(address);
        return accept;
    });
    LogCapture log;
    EXPECT_TRUE(opener.Open("https://example.com/a"));
    // Refused by the address check, so it never shows up in handed.
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    // Moved, as the application takes it, it still hands on.
    AddressOpener moved = std::move(opener);
    // The handler holds accept by reference, so this changes the answer of the moved opener too.
    accept = false;
    EXPECT_FALSE(moved.Open("https://example.com/b"));
    EXPECT_EQ(handed, (std::vector<std::string>{"https://example.com/a", "https://example.com/b"}));
    // Only the first address is listed, and it was opened before the move, so the list moved along
    // with the handler. The second was handed on but turned down.
    EXPECT_EQ(moved.Opened(), std::vector<std::string>{"https://example.com/a"});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "https://example.com/b"));
}

} // namespace
