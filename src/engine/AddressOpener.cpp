/*
 * Checks an address and passes an accepted one on in the way fixed by the factory function that
 * built the object. Open is the main path: it collects child programs that have ended, runs Check,
 * acts according to the mode and, on success, appends the address to the opened list. In Spawn
 * mode the process ids also go into the running list, which Reap hands to ChildProcess. Moving an
 * opener moves that list too, so the duty to reap a child passes to the new owner.
 */
#include "engine/AddressOpener.h"

#include "engine/ChildProcess.h"
#include "engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {

// Folds only the letters A to Z of `text`, whatever the locale, so `prefix` must be given in lower
// case. The size test comes first because std::equal reads as many characters of `text` as
// `prefix` has.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

// The address as a log line can hold it: control characters escaped, and cut short when it is long.
std::string Printable(std::string_view address) {
    constexpr std::size_t shown = 200;
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (const char ch : address.substr(0, shown)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            text += "\\x";
            // The two halves of the byte become two hex digits: a line feed, 0x0a, gives 0 and 10
            // and is written as \x0a.
            text += hex[c >> 4];
            text += hex[c & 0x0F];
        } else {
            text += ch;
        }
    }
    // The limit counts bytes of the address before escaping, so the text returned can be longer
    // than 200 characters.
    return address.size() > shown ? text + "..." : text;
}

} // namespace

AddressOpener::AddressOpener(AddressOpenerMode mode, std::string program)
    : mode(mode), program(std::move(program)) {}

AddressOpener AddressOpener::Spawning(std::string program) {
    if (program.empty()) {
        throw std::invalid_argument("AddressOpener: the opener program is empty");
    }
    return AddressOpener(AddressOpenerMode::Spawn, std::move(program));
}

AddressOpener AddressOpener::Logging() {
    return AddressOpener(AddressOpenerMode::Log, {});
}

AddressOpener AddressOpener::Recording() {
    return AddressOpener(AddressOpenerMode::Record, {});
}

AddressOpener AddressOpener::Handing(std::function<bool(const std::string& address)> handler) {
    // The private constructor takes no handler, so it is set afterwards; an empty one is accepted
    // here and makes each Open fail.
    AddressOpener opener(AddressOpenerMode::Hand, {});
    opener.handler = std::move(handler);
    return opener;
}

AddressOpener::AddressOpener(AddressOpener&& other) noexcept
    : mode(other.mode), program(std::move(other.program)), handler(std::move(other.handler)),
      opened(std::move(other.opened)), running(std::exchange(other.running, {})) {}

AddressOpener& AddressOpener::operator=(AddressOpener&& other) noexcept {
    if (this != &other) {
        // Gives ended programs a last chance to be reaped before their ids are overwritten below.
        Reap(false);
        mode = other.mode;
        program = std::move(other.program);
        handler = std::move(other.handler);
        opened = std::move(other.opened);
        running = std::exchange(other.running, {});
    }
    return *this;
}

AddressOpener::~AddressOpener() {
    Reap(false);
}

std::string AddressOpener::Check(std::string_view address) {
    if (address.empty()) {
        return "the address is empty";
    }
    if (address.size() > MaxAddressLength) {
        return "the address is longer than " + std::to_string(MaxAddressLength) + " bytes";
    }
    for (const char ch : address) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast, which would refuse UTF-8 text.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            return "the address contains a control character";
        }
    }
    // Only web addresses: a file: or custom-scheme address could make the opener run or show anything,
    // and an address starting with '-' would read as one of its options.
    const std::size_t schemeLength = StartsWithNoCase(address, "https://")  ? 8
                                     : StartsWithNoCase(address, "http://") ? 7
                                                                            : 0;
    if (schemeLength == 0) {
        return "only http:// and https:// addresses are opened";
    }
    if (address.size() == schemeLength || address[schemeLength] == '/') {
        return "the address has no host";
    }
    return {};
}

bool AddressOpener::Open(std::string_view address) {
    // Reaping at each call keeps ended programs from piling up as zombies between opens.
    Reap(false);
    if (const std::string problem = Check(address); !problem.empty()) {
        Log::Warning("Cannot open the address \"" + Printable(address) + "\": " + problem);
        return false;
    }
    // Check has refused control characters by now, so the messages below can log this text without
    // Printable.
    std::string text(address);
    switch (mode) {
    case AddressOpenerMode::Spawn: {
        pid_t pid = 0;
        if (const int error = ChildProcess::Spawn({program, text}, pid); error != 0) {
            Log::Warning("Cannot open the address \"" + text + "\": starting " + program +
                         " failed: " + std::strerror(error));
            return false;
        }
        // Success here means that the program started; its exit status plays no part in the
        // result.
        running.push_back(static_cast<int>(pid));
        Log::Info("Opening the address " + text + " with " + program);
        break;
    }
    case AddressOpenerMode::Log:
        Log::Info("Opening the address " + text + " (not opened in headless play)");
        break;
    case AddressOpenerMode::Record:
        break;
    case AddressOpenerMode::Hand:
        // Calling an empty std::function would throw, so it is tested first and treated like a
        // handler that refused.
        if (!handler || !handler(text)) {
            Log::Warning("Cannot open the address \"" + text + "\": it was not opened");
            return false;
        }
        Log::Info("Opening the address " + text);
        break;
    }
    // The failing branches return before this point, so refused addresses and failed starts are
    // not recorded.
    opened.push_back(std::move(text));
    return true;
}

void AddressOpener::WaitForSpawned() {
    Reap(true);
}

void AddressOpener::Reap(bool wait) {
    ChildProcess::Reap(running, wait);
}

} // namespace engine
