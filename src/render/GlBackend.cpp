#include "render/GlBackend.h"

#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace render {

namespace {

// Pixels in, y growing downwards on the screen; a texture's first row is the top of its picture,
// so what is drawn into one is drawn upside down (u_viewport.z = -1) to be sampled the same way.
constexpr const char* VertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
attribute float a_sampling;
uniform vec3 u_viewport;
varying vec2 v_uv;
varying vec4 v_color;
varying float v_sampling;
void main() {
    vec2 ndc = a_position / u_viewport.xy * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y * u_viewport.z, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_sampling = a_sampling;
}
)";

// Flat shapes, most of the screen's pixels, fetch no texel: a software GL fills them much faster.
constexpr const char* FlatShader = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Per vertex, so that pictures and text can share one batch: sampling 1 is a picture tinted by the
// vertex colour, 2 the glyph atlas's coverage.
constexpr const char* SampledShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
varying float v_sampling;
void main() {
    vec4 colour = v_color;
    vec4 texel = texture2D(u_texture, v_uv);
    if (v_sampling > 1.5) {
        colour.a *= texel.a;
    } else {
        colour *= texel;
    }
    gl_FragColor = colour;
}
)";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("cannot build a shader: ") + log);
    }
    return shader;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

GLuint MakeTexture(int width, int height, GLenum format, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    return texture;
}

} // namespace

GlBackend::Program GlBackend::Link(const char* fragmentSource) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    Program linked;
    linked.id = glCreateProgram();
    glAttachShader(linked.id, vertex);
    glAttachShader(linked.id, fragment);
    glBindAttribLocation(linked.id, 0, "a_position");
    glBindAttribLocation(linked.id, 1, "a_uv");
    glBindAttribLocation(linked.id, 2, "a_color");
    glBindAttribLocation(linked.id, 3, "a_sampling");
    glLinkProgram(linked.id);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(linked.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        throw std::runtime_error("cannot link the drawing program");
    }
    glUseProgram(linked.id);
    linked.viewport = glGetUniformLocation(linked.id, "u_viewport");
    if (const GLint sampler = glGetUniformLocation(linked.id, "u_texture"); sampler >= 0) {
        glUniform1i(sampler, 0);
    }
    return linked;
}

GlBackend::GlBackend(StbFont& font) : font(font) {
    flat = Link(FlatShader);
    sampled = Link(SampledShader);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint attribute = 0; attribute < 4; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), at(offsetof(GpuVertex, r)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, sampling)));
    // The blending of the desktop's renderer: straight alpha, the destination's alpha kept.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GlBackend::~GlBackend() {
    for (auto& [texture, target] : targets) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
    }
    glDeleteTextures(1, &atlas);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(flat.id);
    glDeleteProgram(sampled.id);
}

GlBackend::Target& GlBackend::RenderTarget(const engine::RenderTexture& texture) {
    Target& target = targets[&texture];
    if (!target.framebuffer) {
        if (!target.texture) {
            target.texture = MakeTexture(texture.Width(), texture.Height(), GL_RGBA, nullptr);
        }
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    }
    target.rendered = true;
    return target;
}

GLuint GlBackend::TextureOf(const engine::RenderTexture& texture) {
    Target& target = targets[&texture];
    if (target.rendered) {
        return target.texture;
    }
    if (target.version != texture.Version() || !target.texture) {
        // 0xAARRGGBB words to the R, G, B, A bytes WebGL takes.
        converted.resize(texture.Pixels().size() * 4);
        std::size_t i = 0;
        for (const std::uint32_t p : texture.Pixels()) {
            converted[i++] = static_cast<std::uint8_t>(p >> 16);
            converted[i++] = static_cast<std::uint8_t>(p >> 8);
            converted[i++] = static_cast<std::uint8_t>(p);
            converted[i++] = static_cast<std::uint8_t>(p >> 24);
        }
        if (!target.texture) {
            target.texture = MakeTexture(texture.Width(), texture.Height(), GL_RGBA, converted.data());
        } else {
            glBindTexture(GL_TEXTURE_2D, target.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.Width(), texture.Height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, converted.data());
        }
        target.version = texture.Version();
    }
    return target.texture;
}

void GlBackend::UploadAtlas() {
    if (atlasVersion == font.AtlasVersion()) {
        return;
    }
    const int size = font.AtlasSize();
    if (!atlas) {
        atlas = MakeTexture(size, size, GL_ALPHA, font.AtlasPixels().data());
    } else {
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_ALPHA, GL_UNSIGNED_BYTE,
                        font.AtlasPixels().data());
    }
    atlasVersion = font.AtlasVersion();
}

void GlBackend::Aim(int width, int height, float flip) {
    glViewport(0, 0, width, height);
    for (const Program& p : {flat, sampled}) {
        glUseProgram(p.id);
        glUniform3f(p.viewport, static_cast<float>(width), static_cast<float>(height), flip);
    }
}

void GlBackend::Draw(const FramePlan& plan, int width, int height) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const auto& [texture, list] : plan.textureViews) {
        const Target& target = RenderTarget(*texture);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        Aim(texture->Width(), texture->Height(), -1.0f);
        Execute(list, texture->Height(), false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Aim(width, height, 1.0f);
    Execute(plan.screen, height, true);
}

void GlBackend::Execute(const DrawList& list, int height, bool onScreen) {
    glDisable(GL_SCISSOR_TEST);
    bool clipping = false;
    for (const DrawCommand& command : list.Commands()) {
        switch (command.kind) {
        case DrawCommand::Kind::Clear:
            // A clear fills the whole target, clip or not, as the desktop's does.
            Flush();
            glDisable(GL_SCISSOR_TEST);
            glClearColor(command.color.r, command.color.g, command.color.b, command.color.a);
            glClear(GL_COLOR_BUFFER_BIT);
            if (clipping) {
                glEnable(GL_SCISSOR_TEST);
            }
            break;
        case DrawCommand::Kind::Triangles:
            // Runs of opaque triangles are drawn without blending, which changes no pixel and
            // costs a software GL a good part of the frame.
            for (std::size_t i = 0; i + 2 < command.vertices.size(); i += 3) {
                const Vertex* t = command.vertices.data() + i;
                const bool opaque = t[0].color.a >= 1.0f && t[1].color.a >= 1.0f && t[2].color.a >= 1.0f;
                Use(0, !opaque);
                Add(t[0], Sampling::None);
                Add(t[1], Sampling::None);
                Add(t[2], Sampling::None);
            }
            break;
        case DrawCommand::Kind::Texture:
            Use(TextureOf(*command.texture), true);
            for (const Vertex& v : command.vertices) {
                Add(v, Sampling::Colour);
            }
            break;
        case DrawCommand::Kind::Text:
            DrawText(command);
            break;
        case DrawCommand::Kind::Clip: {
            Flush();
            const int x = static_cast<int>(command.clip.x);
            const int y = static_cast<int>(command.clip.y);
            const int w = static_cast<int>(std::ceil(command.clip.width));
            const int h = static_cast<int>(std::ceil(command.clip.height));
            // GL counts rows from the bottom of the screen; a texture is drawn upside down already.
            glScissor(x, onScreen ? height - (y + h) : y, std::max(0, w), std::max(0, h));
            glEnable(GL_SCISSOR_TEST);
            clipping = true;
            break;
        }
        case DrawCommand::Kind::NoClip:
            Flush();
            glDisable(GL_SCISSOR_TEST);
            clipping = false;
            break;
        }
    }
    Flush();
    glDisable(GL_SCISSOR_TEST);
}

void GlBackend::Add(const Vertex& v, Sampling sampling) {
    batch.push_back({v.x, v.y, v.u, v.v, Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a),
                     static_cast<float>(sampling)});
}

// A batch is drawn in one call: one program, one texture (0: flat shapes), blending on or off.
void GlBackend::Use(GLuint texture, bool blend) {
    if (!batch.empty() && (texture != batchTexture || blend != batchBlends)) {
        Flush();
    }
    batchTexture = texture;
    batchBlends = blend;
}

void GlBackend::Flush() {
    const std::size_t count = batch.size() - batch.size() % 3;
    if (count > 0) {
        glUseProgram(batchTexture != 0 ? sampled.id : flat.id);
        if (batchTexture != 0) {
            glBindTexture(GL_TEXTURE_2D, batchTexture);
        }
        if (batchBlends) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(GpuVertex)), batch.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    }
    batch.clear();
}

void GlBackend::DrawText(const DrawCommand& command) {
    const std::uint8_t alpha = Byte(command.color.a);
    if (alpha == 0 || command.text.empty()) {
        return;
    }
    glyphs.clear();
    const std::uint64_t clears = font.AtlasClears();
    font.Layout(command.text, command.size, command.bold, command.x, command.y, glyphs);
    if (font.AtlasClears() != clears) {
        // The atlas started over: the runs batched so far are drawn from the old one first.
        Flush();
    }
    UploadAtlas();
    Use(atlas, true);
    const float texel = 1.0f / static_cast<float>(font.AtlasSize());
    const std::uint8_t r = Byte(command.color.r), g = Byte(command.color.g), b = Byte(command.color.b);
    const float coverage = static_cast<float>(Sampling::Coverage);
    for (const GlyphQuad& q : glyphs) {
        const GpuVertex tl{q.x0, q.y0, q.u0 * texel, q.v0 * texel, r, g, b, alpha, coverage};
        const GpuVertex tr{q.x1, q.y0, q.u1 * texel, q.v0 * texel, r, g, b, alpha, coverage};
        const GpuVertex bl{q.x0, q.y1, q.u0 * texel, q.v1 * texel, r, g, b, alpha, coverage};
        const GpuVertex br{q.x1, q.y1, q.u1 * texel, q.v1 * texel, r, g, b, alpha, coverage};
        batch.insert(batch.end(), {tl, tr, bl, tr, br, bl});
    }
}

} // namespace render
