#pragma once

#include "engine/math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class RenderTexture;
}

namespace render {

// A vertex in target pixels, origin at the TOP-left (the drawing back ends' convention).
struct Vertex {
    float x = 0;
    float y = 0;
    engine::Color color;
    float u = 0;
    float v = 0;

    friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct ClipRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// What one frame draws, in order, independent of the back end. Consecutive untextured triangles
// are merged into one command so a back end submits them in one call.
struct DrawCommand {
    enum class Kind { Clear, Triangles, Texture, Text, Clip, NoClip };
    Kind kind = Kind::Triangles;
    engine::Color color;                            // Clear, Text
    std::vector<Vertex> vertices;                   // Triangles, Texture (textured triangles)
    const engine::RenderTexture* texture = nullptr; // Texture
    std::uint64_t textureVersion = 0;               // Texture: its pixels' version when drawn
    std::string text;                               // Text: one run, no markup
    float x = 0, y = 0;                             // Text: top-left of the run
    float size = 0;                                 // Text: pixel size
    bool bold = false;                              // Text
    ClipRect clip;                                  // Clip

    // Equal commands draw the same pixels.
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

class DrawList {
public:
    void Clear(engine::Color color);
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void Textured(const engine::RenderTexture& texture, std::vector<Vertex> vertices);
    void Text(std::string text, float x, float y, float size, engine::Color color, bool bold);
    void PushClip(ClipRect rect);
    void PopClip();
    // Appends another list's commands as if drawn here one by one (a leading run of triangles joins
    // this list's last).
    void Append(const DrawList& other);
    // Empties the list; the storage of its largest run of triangles is kept for the next one, since a
    // frame's world is one run of tens of thousands of vertices.
    void Reset();

    const std::vector<DrawCommand>& Commands() const { return commands; }
    std::size_t TriangleCount() const;

    friend bool operator==(const DrawList& a, const DrawList& b) { return a.commands == b.commands; }

private:
    std::vector<DrawCommand> commands;
    std::vector<Vertex> spare;
};

} // namespace render
