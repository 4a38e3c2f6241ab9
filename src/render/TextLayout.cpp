#include "render/TextLayout.h"

#include "engine/TextLabel.h"

#include <algorithm>

namespace render {

namespace {

struct Line {
    std::vector<PlacedWord> words;
    float width = 0;
    float height = 0;
};

} // namespace

std::vector<PlacedWord> LayOutLabel(const engine::TextLabel& label, const engine::UiPlacement& placement,
                                    const TextMeasurer& measurer) {
    const engine::Rect box = placement.ScreenRect;
    const float scale = placement.PixelsPerUnit.y;

    // Split the runs into words and wrap them into lines no wider than the box.
    std::vector<Line> lines(static_cast<std::size_t>(std::max(1, label.LineCount())));
    for (const engine::TextRun& run : label.Runs()) {
        Line& line = lines[static_cast<std::size_t>(std::clamp(run.Line, 0, label.LineCount() - 1))];
        const float size = run.Size * scale;
        line.height = std::max(line.height, measurer.LineHeight(size));
        std::size_t start = 0;
        bool space = false;
        while (start <= run.Text.size()) {
            const std::size_t end = std::min(run.Text.find(' ', start), run.Text.size());
            std::string piece = run.Text.substr(start, end - start);
            if (!piece.empty()) {
                const float w = measurer.Width(piece, size, label.Bold());
                PlacedWord word;
                word.text = std::move(piece);
                word.size = size;
                word.color = run.Color;
                word.width = word.inkWidth = w;
                line.words.push_back(std::move(word));
            }
            space = end < run.Text.size();
            if (space && !line.words.empty()) {
                line.words.back().text.push_back(' ');
                line.words.back().width += measurer.Width(" ", size, label.Bold());
            }
            start = end + 1;
        }
    }
    std::vector<Line> wrapped;
    for (Line& line : lines) {
        Line current;
        current.height = line.height;
        for (PlacedWord& word : line.words) {
            if (!current.words.empty() && current.width + word.width > box.width + 0.5f) {
                wrapped.push_back(std::move(current));
                current = Line{};
                current.height = line.height;
            }
            current.width += word.width;
            current.words.push_back(std::move(word));
        }
        wrapped.push_back(std::move(current));
    }

    float total = 0;
    for (const Line& line : wrapped) {
        total += line.height;
    }
    const int anchor = static_cast<int>(label.Alignment());
    const int column = anchor % 3; // left, centre, right
    const int row = anchor / 3;    // upper, middle, lower
    float y = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + total) / 2 : box.y + total;
    std::vector<PlacedWord> out;
    for (Line& line : wrapped) {
        float x = column == 0   ? box.x
                  : column == 1 ? box.x + (box.width - line.width) / 2
                                : box.x + box.width - line.width;
        for (PlacedWord& word : line.words) {
            word.x = x;
            word.top = y - (line.height - word.size * 1.2f) / 2;
            x += word.width;
            out.push_back(std::move(word));
        }
        y -= line.height;
    }
    return out;
}

} // namespace render
