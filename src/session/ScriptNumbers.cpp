/*
 * Checks the shape of a text by hand before a library parser converts it, so that looser spellings
 * the parser might take are refused first.
 */
#include "session/ScriptNumbers.h"

#include "engine/base/NumberText.h"

#include <charconv>
#include <cmath>

namespace zoo {

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
    if (!AllDigits(text)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits are already checked, so this catches overflow: 18446744073709551616 is one past
    // the largest value and gives nullopt.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('-')) {
        digits.remove_prefix(1);
    }
    const std::size_t point = digits.find('.');
    // Without a point, substr(0, npos) is the whole text. With one, both sides need digits, so
    // "5." and ".5" are refused.
    if (!AllDigits(digits.substr(0, point)) ||
        (point != std::string_view::npos && !AllDigits(digits.substr(point + 1)))) {
        return std::nullopt;
    }
    const auto value = engine::ParseDouble(text);
    if (!value) {
        return std::nullopt;
    }
    return value;
}

} // namespace zoo
