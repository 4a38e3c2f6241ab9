#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What an AddressOpener does with an address it accepts.
enum class AddressOpenerMode : std::uint8_t {
    Spawn,  // starts the opener program with the address as its one argument
    Log,    // writes the address to the log (headless play)
    Record, // only records it (tests)
    Hand,   // hands it to a function of the front end's (the browser opens a new tab)
};

// Opens a web or store address outside the game. The address never reaches a shell: the opener
// program gets it as a single argument of an argument vector, and only http(s) addresses that cannot
// pass for an option are accepted, so outside text cannot change what the program does.
class AddressOpener {
public:
    static constexpr std::size_t MaxAddressLength = 32 * 1024;

    // Spawns `program address`, the program looked up on PATH unless it contains a slash.
    static AddressOpener Spawning(std::string program = "xdg-open");
    static AddressOpener Logging();
    static AddressOpener Recording();
    // Gives every accepted address to `handler`, which says whether it was opened.
    static AddressOpener Handing(std::function<bool(const std::string& address)> handler);

    AddressOpener(AddressOpener&& other) noexcept;
    AddressOpener& operator=(AddressOpener&& other) noexcept;
    AddressOpener(const AddressOpener&) = delete;
    AddressOpener& operator=(const AddressOpener&) = delete;
    // Reaps the programs that have ended; does not wait for the others (a browser may run for hours).
    ~AddressOpener();

    // True when the address was handed on (spawned, logged or recorded). A rejected address or a
    // program that cannot be started gives false and a warning naming the address and the reason.
    bool Open(std::string_view address);

    // Why the address would be rejected, or an empty string when it is acceptable: an http(s) address
    // without control bytes whose host is a host name (labels of letters, digits and inner
    // hyphens, an optional port; no user part).
    static std::string Check(std::string_view address);

    AddressOpenerMode Mode() const { return mode; }
    // The opener program (Spawn mode only).
    const std::string& Program() const { return program; }
    // Every address handed on so far, in order, whatever the mode.
    const std::vector<std::string>& Opened() const { return opened; }

    // Waits until every program started so far has ended (tests, an orderly shutdown).
    void WaitForSpawned();

private:
    AddressOpener(AddressOpenerMode mode, std::string program);
    void Reap(bool wait);

    AddressOpenerMode mode;
    std::string program;
    std::function<bool(const std::string&)> handler;
    std::vector<std::string> opened;
    std::vector<int> running; // process ids not yet reaped
};

} // namespace engine
