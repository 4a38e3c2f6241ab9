#include "render/UiPass.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/TextLabel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace render {

namespace {

struct Word {
    std::string text;
    float size;
    engine::Color color;
    float width;
    // The width at the label's own size, before any animated scale: what lines break by.
    float restWidth;
    bool spaceBefore;
};

struct Line {
    std::vector<Word> words;
    float width = 0;
    float height = 0;
};

} // namespace

float ApproximateTextMeasurer::Width(std::string_view text, float pixelSize, bool bold) const {
    std::size_t glyphs = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++glyphs;
        }
    }
    return static_cast<float>(glyphs) * pixelSize * (bold ? 0.58f : 0.54f);
}

void UiPass::Build(const engine::Scene& scene, float height, DrawList& out) const {
    for (const engine::Canvas* canvas : engine::Canvas::InDrawOrder(scene)) {
        for (const engine::GameObject* object : canvas->ObjectsInDrawOrder()) {
            if (const auto* image = object->GetComponent<engine::Image>(); image && image->IsEnabled()) {
                const auto mesh = image->BuildMesh();
                for (std::size_t i = 0; i + 2 < mesh.size(); i += 3) {
                    auto v = [&](const engine::UiVertex& u) {
                        return Vertex{u.Position.x, height - u.Position.y, u.Color};
                    };
                    out.Triangle(v(mesh[i]), v(mesh[i + 1]), v(mesh[i + 2]));
                }
            }
            if (const auto* raw = object->GetComponent<engine::RawImage>();
                raw && raw->IsEnabled() && raw->Texture()) {
                const engine::Rect r = raw->ScreenRect();
                const engine::Color c = raw->DrawColor();
                if (r.width > 0 && r.height > 0 && c.a > 0) {
                    const float top = height - (r.y + r.height);
                    const float bottom = height - r.y;
                    const Vertex tl{r.x, top, c, 0, 0}, tr{r.x + r.width, top, c, 1, 0};
                    const Vertex bl{r.x, bottom, c, 0, 1}, br{r.x + r.width, bottom, c, 1, 1};
                    out.Textured(*raw->Texture(), {tl, tr, br, tl, br, bl});
                }
            }
            if (const auto* label = object->GetComponent<engine::TextLabel>(); label && label->IsEnabled()) {
                Label(*label, height, out);
            }
        }
    }
}

void UiPass::Label(const engine::TextLabel& label, float height, DrawList& out) const {
    const auto placement = engine::RectTransform::PlacementOf(label.GetGameObject());
    if (!placement || label.Text().empty()) {
        return;
    }
    const float alpha = engine::CanvasGroup::EffectiveAlpha(label.GetGameObject());
    if (alpha <= 0) {
        return;
    }
    const engine::Rect box = placement->ScreenRect;
    // Lines break as at the label's own size, whatever scale its parents animate: a banner growing
    // from nothing keeps its words on the lines it ends with, and the text grows uniformly with it.
    const engine::Canvas* canvas = engine::Canvas::Of(label.GetGameObject());
    const float rest = canvas ? canvas->ScaleFactor() : placement->PixelsPerUnit.y;
    const float shown = std::min(placement->PixelsPerUnit.x, placement->PixelsPerUnit.y);
    if (rest <= 0 || shown <= 0) {
        return;
    }
    const float restWidth =
        placement->PixelsPerUnit.x > 0 ? box.width * rest / placement->PixelsPerUnit.x : 0;

    // Split the runs into words (measured at rest and as shown) and wrap them into lines no wider
    // than the box at rest.
    std::vector<Line> lines(static_cast<std::size_t>(std::max(1, label.LineCount())));
    for (const engine::TextRun& run : label.Runs()) {
        Line& line = lines[static_cast<std::size_t>(std::clamp(run.Line, 0, label.LineCount() - 1))];
        const float size = run.Size * shown;
        const float restSize = run.Size * rest;
        const auto measure = [&](std::string_view text, float& atRest) {
            const float width = measurer.Width(text, size, label.Bold());
            atRest = restSize == size ? width : measurer.Width(text, restSize, label.Bold());
            return width;
        };
        line.height = std::max(line.height, measurer.LineHeight(size));
        std::size_t start = 0;
        bool space = false;
        while (start <= run.Text.size()) {
            const std::size_t end = std::min(run.Text.find(' ', start), run.Text.size());
            std::string piece = run.Text.substr(start, end - start);
            if (!piece.empty()) {
                float wordRest = 0;
                const float w = measure(piece, wordRest);
                line.words.push_back(
                    {std::move(piece), size, run.Color, w, wordRest, space && !line.words.empty()});
            }
            space = end < run.Text.size();
            if (space && !line.words.empty()) {
                line.words.back().text.push_back(' ');
                float spaceRest = 0;
                line.words.back().width += measure(" ", spaceRest);
                line.words.back().restWidth += spaceRest;
            }
            start = end + 1;
        }
    }
    std::vector<Line> wrapped;
    for (Line& line : lines) {
        Line current;
        current.height = line.height;
        float currentRest = 0;
        for (Word& word : line.words) {
            if (!current.words.empty() && currentRest + word.restWidth > restWidth + 0.5f) {
                wrapped.push_back(std::move(current));
                current = Line{};
                current.height = line.height;
                currentRest = 0;
            }
            currentRest += word.restWidth;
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
    for (const Line& line : wrapped) {
        const float x0 = column == 0   ? box.x
                         : column == 1 ? box.x + (box.width - line.width) / 2
                                       : box.x + box.width - line.width;
        float x = x0;
        for (const Word& word : line.words) {
            const float baselineTop = height - y + (line.height - word.size * 1.2f) / 2;
            out.Text(word.text, x, baselineTop, word.size, word.color.WithAlpha(word.color.a * alpha),
                     label.Bold());
            x += word.width;
        }
        y -= line.height;
    }
}

} // namespace render
