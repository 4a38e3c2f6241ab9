/*
 * Splits marked-up text into runs that each have one size, one colour and one line. The parser
 * gathers plain characters in pending and flushes them into a run whenever the style or line is
 * about to change. Open tags sit on two separate stacks, so size and colour tags may overlap
 * without nesting, and a tag left open lasts to the end of the text. Whatever is not a valid tag
 * stays in the text as written.
 */
#include "engine/ui/TextMarkup.h"

#include "engine/base/NumberText.h"

#include <cmath>
#include <optional>

namespace engine {

namespace {
std::optional<float> ParseSize(std::string_view value) {
    const auto size = ParseFloat(value);
    if (!size || *size <= 0) {
        return std::nullopt;
    }
    return size;
}

class Parser {
public:
    // The base values lie at the bottom of the stacks and are never popped, so back() always has a
    // value.
    Parser(float baseSize, Color baseColor) : sizes{baseSize}, colors{baseColor} {}

    ParsedText Run(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == '\n') {
                EndLine();
                ++i;
            } else if (c == '\r') {
                ++i; // "\r\n" is one break
            } else if (c == '<') {
                const std::size_t close = text.find('>', i + 1);
                if (close != std::string_view::npos && ApplyTag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                } else {
                    // Only the '<' is taken as text and scanning resumes right behind it, so in "a
                    // < b <size=20>" the real tag is still found.
                    pending += c;
                    ++i;
                }
            } else {
                pending += c;
                ++i;
            }
        }
        Flush();
        EnsureLineHasRun();
        result.LineCount = line + 1;
        return std::move(result);
    }

private:
    bool ApplyTag(std::string_view tag) {
        if (tag.starts_with("size=")) {
            auto size = ParseSize(tag.substr(5));
            if (!size) {
                return false;
            }
            // Text gathered so far belongs to the old size, so it must be flushed before the stack
            // changes.
            Flush();
            sizes.push_back(*size);
            return true;
        }
        if (tag.starts_with("color=")) {
            auto color = Color::FromHex(tag.substr(6));
            if (!color) {
                return false;
            }
            Flush();
            colors.push_back(*color);
            return true;
        }
        // A closing tag with nothing of its kind open is text like any other.
        if (tag == "/size" && sizes.size() > 1) {
            Flush();
            sizes.pop_back();
            return true;
        }
        if (tag == "/color" && colors.size() > 1) {
            Flush();
            colors.pop_back();
            return true;
        }
        return false;
    }

    void Flush() {
        if (pending.empty()) {
            return;
        }
        if (!result.Runs.empty()) {
            TextRun& last = result.Runs.back();
            // Joins text whose style turned out the same: in "a<size=20></size>b" the tags enclose
            // nothing, and the result is one run "ab".
            if (last.Line == line && last.Size == sizes.back() && last.Color == colors.back()) {
                last.Text += pending;
                pending.clear();
                return;
            }
        }
        result.Runs.push_back({std::move(pending), sizes.back(), colors.back(), line});
        // A moved-from string has no guaranteed content, so it is cleared before reuse.
        pending.clear();
    }

    // Gives an empty line an empty run, so each line has a size to go by: "a\n" yields two lines,
    // the second with an empty run.
    void EnsureLineHasRun() {
        if (result.Runs.empty() || result.Runs.back().Line != line) {
            result.Runs.push_back({"", sizes.back(), colors.back(), line});
        }
    }

    void EndLine() {
        Flush();
        EnsureLineHasRun();
        ++line;
    }

    std::vector<float> sizes;
    std::vector<Color> colors;
    std::string pending;
    int line = 0;
    ParsedText result;
};
} // namespace

ParsedText TextMarkup::Parse(std::string_view text, float baseSize, Color baseColor) {
    return Parser(baseSize, baseColor).Run(text);
}

} // namespace engine
