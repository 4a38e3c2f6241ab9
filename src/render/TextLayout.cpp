/*
 * Turns a label's text runs into words with screen positions. LayOutLabel gathers the words of
 * each label line, wraps those lines to the box, then places the results from top to bottom. Words
 * are measured at the shown size for drawing and at the rest size for choosing breaks, so an
 * animated scale does not move a break.
 */
#include "render/TextLayout.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"

#include <algorithm>

namespace render {

namespace {

// words and restWidths run in parallel, one width per word. Wrapped lines use the same type but
// leave restWidths empty, as their breaks are already chosen.
struct Line {
    std::vector<PlacedWord> words;
    // The width at the label's own size, before any animated scale, of each word: what lines break by.
    std::vector<float> restWidths;
    float width = 0;
    float height = 0;
};

} // namespace

std::vector<PlacedWord> LayOutLabel(const engine::TextLabel& label, const engine::UiPlacement& placement,
                                    const TextMeasurer& measurer) {
    const engine::Rect box = placement.ScreenRect;
    // Lines break as at the label's own size, whatever scale its parents animate: a banner growing
    // from nothing keeps its words on the lines it ends with, and the text grows uniformly with it.
    const engine::Canvas* canvas = engine::Canvas::Of(label.GetGameObject());
    const float rest = canvas ? canvas->ScaleFactor() : placement.PixelsPerUnit.y;
    const float shown = std::min(placement.PixelsPerUnit.x, placement.PixelsPerUnit.y);
    if (rest <= 0 || shown <= 0) {
        return {};
    }
    // Brings the box to the rest scale: 50 pixels shown at 0.5 pixels per unit, with a rest scale
    // of 2, count as 200.
    const float restBoxWidth =
        placement.PixelsPerUnit.x > 0 ? box.width * rest / placement.PixelsPerUnit.x : 0;

    // Split the runs into words and wrap them into lines no wider than the box at rest.
    std::vector<Line> lines(static_cast<std::size_t>(std::max(1, label.LineCount())));
    for (const engine::TextRun& run : label.Runs()) {
        Line& line = lines[static_cast<std::size_t>(std::clamp(run.Line, 0, label.LineCount() - 1))];
        const float size = run.Size * shown;
        const float restSize = run.Size * rest;
        const auto atRest = [&](std::string_view text, float width) {
            return restSize == size ? width : measurer.Width(text, restSize, label.Bold());
        };
        line.height = std::max(line.height, measurer.LineHeight(size));
        std::size_t start = 0;
        bool space = false;
        while (start <= run.Text.size()) {
            const std::size_t end = std::min(run.Text.find(' ', start), run.Text.size());
            std::string piece = run.Text.substr(start, end - start);
            if (!piece.empty()) {
                const float w = measurer.Width(piece, size, label.Bold());
                line.restWidths.push_back(atRest(piece, w));
                PlacedWord word;
                word.text = std::move(piece);
                word.size = size;
                word.color = run.Color;
                word.width = word.inkWidth = w;
                line.words.push_back(std::move(word));
            }
            space = end < run.Text.size();
            // The space joins the word before it, even one from an earlier run on the same line;
            // spaces ahead of a line's first word are dropped.
            if (space && !line.words.empty()) {
                line.words.back().text.push_back(' ');
                const float w = measurer.Width(" ", size, label.Bold());
                line.words.back().width += w;
                line.restWidths.back() += atRest(" ", w);
            }
            start = end + 1;
        }
    }
    std::vector<Line> wrapped;
    for (Line& line : lines) {
        Line current;
        current.height = line.height;
        float currentRest = 0;
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            const float restWidth = line.restWidths[i];
            // Only a line that already has words can break, so a word wider than the box gets a
            // line to itself. With a box of 200, a total of 200.4 stays and 200.6 wraps; the
            // trailing space counts.
            if (!current.words.empty() && currentRest + restWidth > restBoxWidth + 0.5f) {
                wrapped.push_back(std::move(current));
                current = Line{};
                current.height = line.height;
                currentRest = 0;
            }
            currentRest += restWidth;
            current.width += line.words[i].width;
            current.words.push_back(std::move(line.words[i]));
        }
        // Pushed even without words, so that a blank line keeps its height.
        wrapped.push_back(std::move(current));
    }

    float total = 0;
    for (const Line& line : wrapped) {
        total += line.height;
    }
    const int anchor = static_cast<int>(label.Alignment());
    const int column = anchor % 3; // left, centre, right
    const int row = anchor / 3;    // upper, middle, lower
    // The top of the text block, with y pointing up: for a box at 100, 60 high, and lines
    // totalling 40, it is 160, 150 or 140.
    float y = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + total) / 2 : box.y + total;
    std::vector<PlacedWord> out;
    for (Line& line : wrapped) {
        float x = column == 0   ? box.x
                  : column == 1 ? box.x + (box.width - line.width) / 2
                                : box.x + box.width - line.width;
        for (PlacedWord& word : line.words) {
            word.x = x;
            // Centres a smaller word in its line: in a 48-pixel line, a 20-pixel word takes 24 and
            // starts 12 below the line's top.
            word.top = y - (line.height - word.size * 1.2f) / 2;
            x += word.width;
            out.push_back(std::move(word));
        }
        y -= line.height;
    }
    return out;
}

} // namespace render
