/*
 * Checks the text of an upload address and returns the first problem found as a phrase, or an
 * empty string. AnalyticsEndpointProblem refuses unusable bytes and other schemes, then hands the
 * part before any path, query or fragment to CheckAuthority, which looks at user name, host and
 * port in that order.
 */
#include "platform/AnalyticsEndpoint.h"

#include <cctype>
#include <charconv>

namespace platform {

namespace {

// The cast is needed because isalnum is undefined for negative char values.
bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

std::string CheckAuthority(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) {
        return "carries a user name, which would be sent with every batch";
    }
    std::string_view host = authority;
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) {
            return "has an unclosed or empty [IPv6] host";
        }
        host = authority.substr(close + 1);
        if (host.empty()) {
            return {};
        }
        if (!host.starts_with(':')) {
            return "has text after its [IPv6] host";
        }
    } else {
        const std::size_t colon = host.find(':');
        const std::string_view name = host.substr(0, colon);
        if (name.empty()) {
            return "has no host";
        }
        for (const char c : name) {
            if (!IsHostCharacter(c)) {
                return "has a host with a character a host name cannot hold";
            }
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        // Keeps the colon, so both branches reach the port check with text such as ":8080".
        host = host.substr(colon);
    }
    const std::string_view port = host.substr(1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Comparing end with the end of the text refuses "80a", where parsing stops after 80.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value == 0 ||
        value > 65535) {
        return "has a port that is not a number from 1 to 65535";
    }
    return {};
}

} // namespace

std::string AnalyticsEndpointProblem(std::string_view address) {
    for (const char c : address) {
        // Without the cast, bytes from 0x80 up could be negative and count as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return "holds a space or a control character";
        }
    }
    std::string_view rest;
    if (address.starts_with("https://")) {
        rest = address.substr(8);
    } else if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else {
        return "is not an http:// or https:// address";
    }
    // With no delimiter, end is npos and substr takes everything.
    const std::size_t end = rest.find_first_of("/?#");
    return CheckAuthority(rest.substr(0, end));
}

} // namespace platform
