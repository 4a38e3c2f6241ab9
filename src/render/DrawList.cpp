/*
 * Records drawing calls as an ordered list of commands that a back end replays later. Order
 * matters, since later commands cover earlier ones and a clip holds for what follows it.
 */
#include "render/DrawList.h"

#include "engine/RenderTexture.h"

namespace render {

void DrawList::Clear(engine::Color color) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clear;
    c.color = color;
    commands.push_back(std::move(c));
}

void DrawList::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Only the last command is extended, so a text between two triangles keeps them in separate
    // commands and in drawing order. A default command is of kind Triangles.
    if (commands.empty() || commands.back().kind != DrawCommand::Kind::Triangles) {
        commands.push_back(DrawCommand{});
    }
    auto& v = commands.back().vertices;
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

void DrawList::Textured(const engine::RenderTexture& texture, std::vector<Vertex> vertices) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Texture;
    // Only the address is kept, so the texture must outlive the list; the version lets a
    // comparison notice new pixels behind the same address.
    c.texture = &texture;
    c.textureVersion = texture.Version();
    c.vertices = std::move(vertices);
    commands.push_back(std::move(c));
}

void DrawList::Text(std::string text, float x, float y, float size, engine::Color color, bool bold) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.text = std::move(text);
    c.x = x;
    c.y = y;
    c.size = size;
    c.color = color;
    c.bold = bold;
    commands.push_back(std::move(c));
}

void DrawList::PushClip(ClipRect rect) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clip;
    c.clip = rect;
    commands.push_back(std::move(c));
}

void DrawList::PopClip() {
    DrawCommand c;
    c.kind = DrawCommand::Kind::NoClip;
    commands.push_back(std::move(c));
}

std::size_t DrawList::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& c : commands) {
        if (c.kind == DrawCommand::Kind::Triangles || c.kind == DrawCommand::Kind::Texture) {
            n += c.vertices.size() / 3;
        }
    }
    return n;
}

} // namespace render
