#pragma once

#include "render/Backend.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "render/StbFont.h"

#include <GLES2/gl2.h>
#include <cstdint>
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
    // Needs a current context. Throws std::runtime_error when the shaders do not build.
    explicit GlBackend(StbFont& font);
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Draws into the default framebuffer, `width` x `height` pixels.
    void Draw(const FramePlan& plan, int width, int height) override;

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

    static Program Link(const char* fragmentSource);
    // Draws into a target of that size; flip -1 for a texture (see the vertex shader).
    void Aim(int width, int height, float flip);

    void Execute(const DrawList& list, int height, bool onScreen);
    void Add(const Vertex& vertex, Sampling sampling);
    void Use(GLuint texture, bool blend);
    void Flush();
    void DrawText(const DrawCommand& command);
    GLuint TextureOf(const engine::RenderTexture& texture);
    Target& RenderTarget(const engine::RenderTexture& texture);
    void UploadAtlas();

    StbFont& font;
    Program flat;
    Program sampled;
    GLuint buffer = 0;
    GLuint atlas = 0;
    std::uint64_t atlasVersion = ~0ull;
    std::unordered_map<const engine::RenderTexture*, Target> targets;
    // What is drawn next in one call, and the texture it samples (0: none yet).
    std::vector<GpuVertex> batch;
    GLuint batchTexture = 0;
    bool batchBlends = true;
    std::vector<GlyphQuad> glyphs;
    std::vector<std::uint8_t> converted;
};

} // namespace render
