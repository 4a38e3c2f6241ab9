/*
 * Turns a scene's canvases into draw list entries, flipping the UI's upward y into the list's
 * downward y. Build visits the objects in draw order and appends an object's image, then its raw
 * image, then its label, whose words come from LayOutLabel. The font-free width estimate lives
 * here too.
 */
#include "render/UiPass.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "render/TextLayout.h"

namespace render {

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte letter counts once. Three
// regular letters at 20 pixels give 3 * 20 * 0.54 = 32.4.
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
                // Takes whole triangles only; one or two leftover vertices are ignored, and an
                // empty mesh adds nothing.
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
                    // Texture v runs from 0 at the top edge to 1 at the bottom; the two triangles
                    // share the diagonal from tl to br.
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
    // The layout's top is measured from the screen's bottom: at a height of 720, a top of 700
    // becomes 20. The group's alpha multiplies the run's own, so 0.5 and 0.5 draw at 0.25.
    for (const PlacedWord& word : LayOutLabel(label, *placement, measurer)) {
        out.Text(word.text, word.x, height - word.top, word.size, word.color.WithAlpha(word.color.a * alpha),
                 label.Bold());
    }
}

} // namespace render
