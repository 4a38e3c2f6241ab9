/*
 * Checks a web address and then, depending on the mode, starts an opener program with it, logs it,
 * hands it to a callback or just records it. Open drives the whole path: it collects earlier child
 * processes, runs Check, acts by mode and appends the address to the opened list only on success.
 * Process ids of started openers stay in the running list until they are reaped, and a move
 * transfers that list so that two openers do not track the same child.
 */
#include "engine/system/AddressOpener.h"

#include "engine/base/Log.h"
#include "engine/system/ChildProcess.h"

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

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

// The address as a log line can hold it: control characters escaped, and cut short when it is long.
std::string Printable(std::string_view address) {
    // Limits the input bytes, not the output: an escaped byte grows to four characters.
    constexpr std::size_t shown = 200;
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (const char ch : address.substr(0, shown)) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // count as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            text += "\\x";
            // High four bits first, then the low four: a line feed (0x0a) is written as \x0a.
            text += hex[c >> 4];
            text += hex[c & 0x0F];
        } else {
            text += ch;
        }
    }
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

// An empty handler is accepted here; Open then reports each address as not opened.
AddressOpener AddressOpener::Handing(std::function<bool(const std::string& address)> handler) {
    AddressOpener opener(AddressOpenerMode::Hand, {});
    opener.handler = std::move(handler);
    return opener;
}

// The exchange leaves the source with an empty running list, so its destructor has no children
// left to reap.
AddressOpener::AddressOpener(AddressOpener&& other) noexcept
    : mode(other.mode), program(std::move(other.program)), handler(std::move(other.handler)),
      opened(std::move(other.opened)), running(std::exchange(other.running, {})) {}

AddressOpener& AddressOpener::operator=(AddressOpener&& other) noexcept {
    if (this != &other) {
        // Must come before the assignments below, which replace the list of this object's own
        // children.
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

namespace {

// Explicit ASCII ranges do not depend on the locale. Names with other letters pass only in their
// encoded "xn--" form.
bool IsHostLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// A host name of dot-separated labels (letters, digits, inner hyphens), with an optional port: no
// user part, which would show one site's name while opening another.
std::string CheckHost(std::string_view authority) {
    // Keeps the quoted part of an error message short.
    const std::string_view quoted = authority.substr(0, 40);
    // Splits at the first colon. A user part is refused either way: "user@host" fails the letter
    // check, and "user:pw@host" fails the port check.
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // At most five digits keeps std::stoi below within range, since 99999 fits in an int; the
        // short-circuit below means it is reached only with digits.
        const bool digits = !port.empty() && port.size() <= 5 &&
                            port.find_first_not_of("0123456789") == std::string_view::npos;
        if (!digits || std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535) {
            return "\"" + std::string(quoted) + "\" has no port number after its colon";
        }
    }
    // 253 for the name and 63 for a label are the length limits of DNS.
    if (host.empty() || host.size() > 253) {
        return "the address has no host name";
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        // At the last label dot is npos, and the huge count is clamped to the end of the host:
        // "a.example" gives "a", then "example". A doubled or trailing dot gives an empty label,
        // which is refused.
        const std::string_view label = host.substr(start, dot - start);
        const bool valid = !label.empty() && label.size() <= 63 && label.front() != '-' &&
                           label.back() != '-' && std::all_of(label.begin(), label.end(), IsHostLetter);
        if (!valid) {
            return "\"" + std::string(quoted) + "\" is not a host name";
        }
        if (dot == std::string_view::npos) {
            return {};
        }
        start = dot + 1;
    }
}

} // namespace

// Returns an empty string when the address is acceptable, otherwise the reason, which Open puts
// into its warning. Control characters are ruled out before any later message quotes part of the
// address.
std::string AddressOpener::Check(std::string_view address) {
    if (address.empty()) {
        return "the address is empty";
    }
    if (address.size() > MaxAddressLength) {
        return "the address is longer than " + std::to_string(MaxAddressLength) + " bytes";
    }
    for (const char ch : address) {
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
    return CheckHost(address.substr(schemeLength, address.find_first_of("/?#", schemeLength) - schemeLength));
}

bool AddressOpener::Open(std::string_view address) {
    // Each call first collects openers that have finished, so their entries do not pile up over a
    // long session.
    Reap(false);
    // Only a refused address needs Printable; one that passed has no control characters and a
    // bounded length, so the messages below use it as it is.
    if (const std::string problem = Check(address); !problem.empty()) {
        Log::Warning("Cannot open the address \"" + Printable(address) + "\": " + problem);
        return false;
    }
    std::string text(address);
    switch (mode) {
    case AddressOpenerMode::Spawn: {
        pid_t pid = 0;
        // A zero result means that the program was started, not that the page was shown. Otherwise
        // the result is an errno value, and no process id is recorded.
        if (const int error = ChildProcess::Spawn({program, text}, pid); error != 0) {
            Log::Warning("Cannot open the address \"" + text + "\": starting " + program +
                         " failed: " + std::strerror(error));
            return false;
        }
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
        // A missing handler counts the same as one that returns false.
        if (!handler || !handler(text)) {
            Log::Warning("Cannot open the address \"" + text + "\": it was not opened");
            return false;
        }
        Log::Info("Opening the address " + text);
        break;
    }
    // Failures have returned earlier, so the list holds just the accepted addresses, including
    // those that were only logged or recorded. The move comes last because the messages above
    // still use the text.
    opened.push_back(std::move(text));
    return true;
}

// Passes true to wait for the started openers, unlike the other calls to Reap here.
void AddressOpener::WaitForSpawned() {
    Reap(true);
}

void AddressOpener::Reap(bool wait) {
    ChildProcess::Reap(running, wait);
}

} // namespace engine
