#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zoo {

// The species; the numbers are stored in save files and must never change.
enum class AnimalKind : std::int32_t {
    Zebra = 0,
    Elephant = 1,
    Goat = 2,
    Hippo = 3,
    Alpaca = 4,
    Bear = 5,
    Flamingo = 6,
    Giraffe = 7,
    Kangaroo = 8,
    Lion = 9,
    Monkey = 10,
    Rhino = 11,
    Turtle = 12,
    Tiger = 13,
};

// Has to equal the number of enumerators, which run from 0 without gaps; the range check and the
// name search both stop at it.
inline constexpr int AnimalKindCount = 14;

inline constexpr std::array<std::string_view, AnimalKindCount> AnimalKindNames = {
    "Zebra",   "Elephant", "Goat", "Hippo",  "Alpaca", "Bear",   "Flamingo",
    "Giraffe", "Kangaroo", "Lion", "Monkey", "Rhino",  "Turtle", "Tiger"};

inline constexpr bool IsAnimalKind(std::int32_t value) {
    return value >= 0 && value < AnimalKindCount;
}

// Indexes without a bounds check, so a raw number must pass IsAnimalKind before it is cast and
// named.
inline constexpr std::string_view AnimalKindName(AnimalKind kind) {
    return AnimalKindNames[static_cast<std::size_t>(kind)];
}

// The name, or for a number that is no species (a save from another version may hold one) the
// number itself, as .NET writes an undefined enumeration value.
inline std::string AnimalKindText(AnimalKind kind) {
    const auto number = static_cast<std::int32_t>(kind);
    return IsAnimalKind(number) ? std::string(AnimalKindName(kind)) : std::to_string(number);
}

inline std::optional<AnimalKind> ParseAnimalKind(std::string_view name) {
    for (int i = 0; i < AnimalKindCount; ++i) {
        if (AnimalKindNames[static_cast<std::size_t>(i)] == name) {
            return static_cast<AnimalKind>(i);
        }
    }
    return std::nullopt;
}

} // namespace zoo
