/*
 * Builds and parses the bracketed names of generic types, and computes a bucket-table size from an
 * element count. Generic assembles a name, while ForEachArgument is the one parser and hands each
 * argument it finds to a callback. GenericArguments collects those arguments and IsGeneric
 * compares them in place. HashSize stands apart and uses none of the name code.
 */
#include "state/SaveTypeNames.h"

#include <algorithm>
#include <array>

namespace zoo::savenames {

std::string Generic(std::string_view base, std::initializer_list<std::string> arguments) {
    std::string name(base);
    name += '[';
    bool first = true;
    for (const auto& argument : arguments) {
        name += first ? "[" : ",[";
        name += argument + "]";
        first = false;
    }
    return name + "]";
}

namespace {

// Walks the arguments of Base[[A, lib],[B, lib]] without their libraries, calling visit on each;
// false when the name is not an instance of base or visit returns false.
template <typename Visit> bool ForEachArgument(std::string_view name, std::string_view base, Visit&& visit) {
    // The size check runs first so that reading the character at base.size() stays in range. The
    // bracket test rejects a longer type name that merely begins with base.
    if (!name.starts_with(base) || name.size() < base.size() + 2 || name[base.size()] != '[') {
        return false;
    }
    std::size_t pos = base.size() + 1;
    for (;;) {
        if (pos >= name.size() || name[pos] != '[') {
            return false;
        }
        const std::size_t start = ++pos;
        int depth = 1;
        std::optional<std::size_t> comma;
        while (pos < name.size() && depth > 0) {
            if (name[pos] == '[') {
                ++depth;
            } else if (name[pos] == ']') {
                // Only a comma at depth 1 divides an argument from its library. In "X[[Y, l]], m"
                // the first comma sits at depth 3 and is passed over, so the argument is "X[[Y,
                // l]]", with the nested library kept.
                --depth;
            } else if (name[pos] == ',' && depth == 1 && !comma) {
                comma = pos;
            }
            ++pos;
        }
        if (depth != 0) {
            return false;
        }
        // pos is now one past the closing bracket, so pos - 1 marks the end of an argument that
        // names no library.
        if (!visit(name.substr(start, (comma ? *comma : pos - 1) - start))) {
            return false;
        }
        if (pos < name.size() && name[pos] == ',') {
            ++pos;
            continue;
        }
        // The outer bracket must be the last character. Trailing text fails the name after its
        // arguments were visited, so callers must discard what they gathered when the result is
        // false.
        return pos + 1 == name.size() && name[pos] == ']';
    }
}

} // namespace

std::optional<std::vector<std::string>> GenericArguments(std::string_view name, std::string_view base) {
    std::vector<std::string> arguments;
    const bool ok = ForEachArgument(name, base, [&](std::string_view argument) {
        arguments.emplace_back(argument);
        return true;
    });
    return ok ? std::optional(std::move(arguments)) : std::nullopt;
}

bool IsGeneric(std::string_view name, std::string_view base,
               std::initializer_list<std::string_view> arguments) {
    // Compared as they are found: the decoder asks this of every pair and set it reads.
    auto expected = arguments.begin();
    const bool ok = ForEachArgument(name, base, [&](std::string_view argument) {
        return expected != arguments.end() && *expected++ == argument;
    });
    // The callback rejects a name with too many arguments; this check rejects one with too few.
    return ok && expected == arguments.end();
}

std::int32_t HashSize(std::size_t count) {
    static constexpr std::array<std::int32_t, 24> primes = {3,   7,   11,  17,  23,  29,  37,  47,
                                                            59,  71,  89,  107, 131, 163, 197, 239,
                                                            293, 353, 431, 521, 631, 761, 919, 1103};
    if (count == 0) {
        return 0;
    }
    const auto prime = [](std::int64_t minimum) {
        for (const auto p : primes) {
            if (p >= minimum) {
                return static_cast<std::int64_t>(p);
            }
        }
        for (std::int64_t candidate = minimum | 1;; candidate += 2) {
            bool isPrime = true;
            for (std::int64_t d = 3; d * d <= candidate; d += 2) {
                if (candidate % d == 0) {
                    isPrime = false;
                    break;
                }
            }
            if (isPrime && (candidate - 1) % 101 != 0) {
                return candidate;
            }
        }
    };
    std::int64_t size = 3;
    // For 10 elements, 3 is too small, so 6 leads to 7; that is still too small, so 14 leads to
    // 17, which is returned.
    while (size < static_cast<std::int64_t>(count)) {
        size = prime(2 * size);
    }
    return static_cast<std::int32_t>(size);
}

} // namespace zoo::savenames
