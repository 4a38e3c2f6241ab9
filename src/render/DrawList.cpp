/*
 * Records drawing calls as a flat sequence of commands in call order, for later comparison and
 * drawing. Neighbouring triangles share one command, while a clip, clear, text or texture starts a
 * new one and so keeps the stacking order. One vertex buffer survives Reset and is handed to the
 * next run of triangles, which saves allocations between frames.
 */
#include "render/DrawList.h"

#include "engine/scene/RenderTexture.h"

namespace render {

void DrawList::Clear(engine::Color color) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clear;
    c.color = color;
    commands.push_back(std::move(c));
}

void DrawList::Reset() {
    for (DrawCommand& command : commands) {
        // Keeps the largest triangle buffer; the smaller ones are freed with their commands.
        if (command.kind == DrawCommand::Kind::Triangles && command.vertices.capacity() > spare.capacity()) {
            spare.swap(command.vertices);
        }
    }
    commands.clear();
}

void DrawList::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    if (commands.empty() || commands.back().kind != DrawCommand::Kind::Triangles) {
        commands.push_back(DrawCommand{});
        // The spare buffer still holds vertices from before Reset, so it is emptied after the
        // swap; its capacity remains.
        commands.back().vertices.swap(spare);
        commands.back().vertices.clear();
    }
    auto& v = commands.back().vertices;
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

void DrawList::Textured(const engine::RenderTexture& texture, std::vector<Vertex> vertices) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Texture;
    // Just the address is kept, so the texture must outlive the command.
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

void DrawList::Append(const DrawList& other) {
    for (const DrawCommand& command : other.commands) {
        // Merges triangles at the seam as Triangle would, so appending does not split a run.
        if (command.kind == DrawCommand::Kind::Triangles && !commands.empty() &&
            commands.back().kind == DrawCommand::Kind::Triangles) {
            auto& v = commands.back().vertices;
            v.insert(v.end(), command.vertices.begin(), command.vertices.end());
        } else {
            commands.push_back(command);
        }
    }
}

std::size_t DrawList::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& c : commands) {
        // Textured quads count too, at three vertices per triangle; text and clears do not.
        if (c.kind == DrawCommand::Kind::Triangles || c.kind == DrawCommand::Kind::Texture) {
            n += c.vertices.size() / 3;
        }
    }
    return n;
}

} // namespace render
