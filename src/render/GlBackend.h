#pragma once

#include "render/Backend.h"
#include "render/ChangedAreas.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "render/StbFont.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {
class RenderTexture;
}

namespace render {

// Draws frame plans with OpenGL ES 2 (WebGL in the browser) into the current context: the same draw
// lists the SDL back end draws, with the same blending, clipping and text placement. Text comes from
// the font's glyph atlas; the pictures cameras render into textures are framebuffers of their own.
class GlBackend final : public Backend {
public:
    // Needs a current context. Throws std::runtime_error when the shaders do not build. A context
    // that keeps its picture between frames (WebGL's preserveDrawingBuffer) lets a frame redraw
    // only the rectangles around what changed on the screen.
    explicit GlBackend(StbFont& font, bool keepsPicture = false);
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Draws into the default framebuffer, `width` x `height` pixels.
    void Draw(const FramePlan& plan, int width, int height) override;
    // The next frame is drawn whole, as if the screen held nothing of the frames before.
    void Forget() { sampledChanged = true; }

private:
    struct GpuVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        float sampling;
    };
    struct Target {
        GLuint texture = 0;
        GLuint framebuffer = 0;
        std::uint64_t version = ~0ull;
        bool rendered = false;
    };
    enum class Sampling { None, Colour, Coverage };
    struct Program {
        GLuint id = 0;
        GLint viewport = -1;
    };

    // One step of a list's drawing, replayed after its vertices are in their buffer.
    struct Op {
        enum class Kind { Draw, Clear, Clip, NoClip };
        Kind kind = Kind::Draw;
        GLint first = 0;
        GLsizei count = 0;
        GLuint texture = 0;               // Draw: 0 for flat shapes
        bool blend = true;                // Draw
        bool clipped = false;             // Clear: the clip holds again after it
        float r = 0, g = 0, b = 0, a = 0; // Clear
        GLint x = 0, y = 0;               // Clip
        GLsizei width = 0, height = 0;

        friend bool operator==(const Op&, const Op&) = default;
    };
    // The vertices of one draw list, kept on the GPU side from frame to frame: only the range that
    // differs from what is already there is sent again.
    struct Stream {
        GLuint buffer = 0;
        std::size_t capacity = 0; // vertices the buffer holds room for
        std::vector<GpuVertex> sent;
        std::vector<Op> shownOps; // the ops of the list as last drawn
    };

    static Program Link(const char* fragmentSource);
    // Draws into a target of that size; flip -1 for a texture (see the vertex shader).
    void Aim(int width, int height, float flip);

    void Execute(const DrawList& list, int width, int height, bool onScreen, Stream& stream);
    void Add(const Vertex& vertex, Sampling sampling);
    void Use(GLuint texture, bool blend);
    void Flush();
    // Sends what the ops so far need of `vertices` and replays them.
    // Both return whether any vertex was sent.
    bool Submit(Stream& stream);
    bool Upload(Stream& stream);
    void Replay(const Op& op);
    // Where the screen's list differs from the one drawn last, or nullopt when it had better be
    // drawn whole; call before its vertices are sent.
    std::optional<std::vector<PixelBox>> ScreenChanges(int width, int height) const;
    void Scissor(const PixelBox& box);
    void DrawText(const DrawCommand& command, Stream& stream);
    GLuint TextureOf(const engine::RenderTexture& texture);
    Target& RenderTarget(const engine::RenderTexture& texture);
    void UploadAtlas();

    StbFont& font;
    Program flat;
    Program sampled;
    GLuint atlas = 0;
    std::uint64_t atlasVersion = ~0ull;
    std::unordered_map<const engine::RenderTexture*, Target> targets;
    std::unordered_map<const engine::RenderTexture*, Stream> viewStreams;
    Stream screenStream;
    // The list being drawn: its vertices, its ops, and those already replayed.
    std::vector<GpuVertex> vertices;
    std::vector<Op> ops;
    std::size_t replayed = 0;
    // The batch being gathered: where it starts, the texture it samples (0: none), its blending.
    std::size_t batchStart = 0;
    GLuint batchTexture = 0;
    bool batchBlends = true;
    // The GL state as last set, so that a replay changes only what differs.
    GLuint boundProgram = 0;
    GLuint boundTexture = 0;
    int blending = -1;
    // Whether the screen holds the last frame drawn, and anything since that it samples or needs
    // redrawn whole: a texture's pixels, a picture drawn into a texture, a glyph atlas started over.
    const bool keepsPicture;
    int shownWidth = 0, shownHeight = 0;
    bool sampledChanged = true;
    // The rectangle being redrawn (top-left origin) and the screen's height, for the scissor.
    const PixelBox* region = nullptr;
    int regionHeight = 0;
    Op clip; // the last clip replayed, set again after a clear under it
    std::vector<GlyphQuad> glyphs;
    std::vector<std::uint8_t> converted;
};

} // namespace render
