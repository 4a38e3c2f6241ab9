/*
 * Draws frame plans through OpenGL ES 2, first the lists that go into textures, then the screen's.
 * Execute turns a list into vertices and ops, with Use and Flush cutting the vertices into
 * batches. Submit then uploads the vertices that differ from those last sent and replays the ops.
 * For the screen, ScreenChanges may pick a few rectangles to redraw instead, relying on the last
 * picture still being there. The methods share a record of the bound GL state and the
 * sampledChanged flag, so code that binds or uploads a texture has to keep both up to date.
 */
#include "render/GlBackend.h"

#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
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

// The log is read before the shader is deleted, since it goes with the shader.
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

// Adding 0.5 rounds to the nearest byte: 0.5 gives 128 and 1.0 gives 255. Clamping first keeps
// colours outside 0 to 1 from wrapping around.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Leaves the new texture bound, so callers have to set boundTexture to it. ES 2 wants the internal
// format equal to the pixel format, hence one parameter for both. Clamped edges and filters
// without mipmaps let it sample sizes that are not powers of two. Null pixels only reserve the
// storage.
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
    // Locations take effect at linking, so they are bound before it. Both programs get the same
    // four, which lets one set of attribute pointers serve either.
    glBindAttribLocation(linked.id, 0, "a_position");
    glBindAttribLocation(linked.id, 1, "a_uv");
    glBindAttribLocation(linked.id, 2, "a_color");
    glBindAttribLocation(linked.id, 3, "a_sampling");
    glLinkProgram(linked.id);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(linked.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        throw std::runtime_error("cannot link the drawing program");
    }
    // glUniform1i writes to the program in use. The flat program has no sampler, so its location
    // is -1 and the assignment is skipped.
    glUseProgram(linked.id);
    linked.viewport = glGetUniformLocation(linked.id, "u_viewport");
    if (const GLint sampler = glGetUniformLocation(linked.id, "u_texture"); sampler >= 0) {
        glUniform1i(sampler, 0);
    }
    return linked;
}

GlBackend::GlBackend(StbFont& font, bool keepsPicture) : font(font), keepsPicture(keepsPicture) {
    flat = Link(FlatShader);
    sampled = Link(SampledShader);
    for (GLuint attribute = 0; attribute < 4; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    // The blending of the desktop's renderer: straight alpha, the destination's alpha kept.
    glEnable(GL_BLEND);
    // Records the glEnable above, so that Replay does not switch blending on a second time.
    blending = 1;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Atlas rows are one byte per pixel and need not be a multiple of four bytes long, which GL's
    // default alignment would assume.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// GL ignores the name 0 in these deletes, so a target without a framebuffer or an atlas that was
// not made needs no check.
GlBackend::~GlBackend() {
    for (auto& [texture, target] : targets) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
    }
    for (auto& [texture, stream] : viewStreams) {
        glDeleteBuffers(1, &stream.buffer);
    }
    glDeleteBuffers(1, &screenStream.buffer);
    glDeleteTextures(1, &atlas);
    glDeleteProgram(flat.id);
    glDeleteProgram(sampled.id);
}

// Makes the framebuffer on first use, around the texture TextureOf may already have made for the
// same picture. From then on `rendered` stays set, so TextureOf returns what was drawn here and no
// longer uploads the texture's own pixels. The framebuffer is bound only when it is made, so Draw
// binds it itself.
GlBackend::Target& GlBackend::RenderTarget(const engine::RenderTexture& texture) {
    Target& target = targets[&texture];
    if (!target.framebuffer) {
        if (!target.texture) {
            target.texture = MakeTexture(texture.Width(), texture.Height(), GL_RGBA, nullptr);
            boundTexture = target.texture;
        }
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
        sampledChanged = true;
    }
    target.rendered = true;
    return target;
}

// Uploads the pixels only when their version differs from the one last sent. It binds while a list
// is still being gathered, which is harmless because Replay compares each op's texture with
// boundTexture.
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
            // The word 0x80FF4020 becomes the bytes FF, 40, 20, 80.
            converted[i++] = static_cast<std::uint8_t>(p >> 16);
            converted[i++] = static_cast<std::uint8_t>(p >> 8);
            converted[i++] = static_cast<std::uint8_t>(p);
            converted[i++] = static_cast<std::uint8_t>(p >> 24);
        }
        if (!target.texture) {
            target.texture = MakeTexture(texture.Width(), texture.Height(), GL_RGBA, converted.data());
        } else {
            // Writes into the storage made earlier, so the texture has to keep the size it had
            // then.
            glBindTexture(GL_TEXTURE_2D, target.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.Width(), texture.Height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, converted.data());
        }
        boundTexture = target.texture;
        sampledChanged = true;
        target.version = texture.Version();
    }
    return target.texture;
}

// Sends the whole atlas when its version moved on. This alone does not set sampledChanged;
// DrawText does so when the atlas was started over.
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
    boundTexture = atlas;
    atlasVersion = font.AtlasVersion();
}

// Uniforms belong to a program, so both are set, and the loop leaves the sampled one in use, as
// boundProgram records. On the screen (flip 1) y = 0 maps to clip-space y = 1, the top; in a
// texture (flip -1) it maps to -1, the row GL stores first.
void GlBackend::Aim(int width, int height, float flip) {
    glViewport(0, 0, width, height);
    for (const Program& p : {flat, sampled}) {
        glUseProgram(p.id);
        glUniform3f(p.viewport, static_cast<float>(width), static_cast<float>(height), flip);
    }
    boundProgram = sampled.id;
}

// Textures come first because the screen's list may sample them. Drawing them can also set
// sampledChanged, which has to be known before the screen decides between rectangles and a whole
// pass.
void GlBackend::Draw(const FramePlan& plan, int width, int height) {
    for (const auto& [texture, list] : plan.textureViews) {
        const Target& target = RenderTarget(*texture);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        Aim(texture->Width(), texture->Height(), -1.0f);
        Execute(list, texture->Width(), texture->Height(), false, viewStreams[texture]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Aim(width, height, 1.0f);
    Execute(plan.screen, width, height, true, screenStream);
}

// Gathers the whole list before drawing it, so that the vertices go up together and the ops can be
// compared with the last ones. Only a glyph atlas that starts over makes DrawText submit part of
// the list early.
void GlBackend::Execute(const DrawList& list, int width, int height, bool onScreen, Stream& stream) {
    vertices.clear();
    ops.clear();
    replayed = 0;
    batchStart = 0;
    if (!stream.buffer) {
        glGenBuffers(1, &stream.buffer);
    }
    // The attributes follow the buffer bound when they are pointed, so each list points them anew.
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    // With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), at(offsetof(GpuVertex, r)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, sampling)));
    glDisable(GL_SCISSOR_TEST);
    bool clipping = false;
    for (const DrawCommand& command : list.Commands()) {
        switch (command.kind) {
        case DrawCommand::Kind::Clear: {
            // The triangles gathered so far have to become an op ahead of this one, or they would
            // be drawn over the clear. Clip and NoClip flush for the same reason.
            Flush();
            Op clear{.kind = Op::Kind::Clear, .clipped = clipping};
            clear.r = command.color.r;
            clear.g = command.color.g;
            clear.b = command.color.b;
            clear.a = command.color.a;
            ops.push_back(clear);
            break;
        }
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
            // Blending stays on even for opaque vertex colours, since the texels may carry alpha
            // of their own.
            Use(TextureOf(*command.texture), true);
            for (const Vertex& v : command.vertices) {
                Add(v, Sampling::Colour);
            }
            break;
        case DrawCommand::Kind::Text:
            DrawText(command, stream);
            break;
        case DrawCommand::Kind::Clip: {
            Flush();
            // The corner drops its fraction and the size rounds up: x 10.6 with width 20.2 becomes
            // 10 and 21. On a screen 600 high, y 100 with height 50 starts at GL row 450. Negative
            // sizes become 0, as glScissor rejects them.
            const int x = static_cast<int>(command.clip.x);
            const int y = static_cast<int>(command.clip.y);
            const int w = static_cast<int>(std::ceil(command.clip.width));
            const int h = static_cast<int>(std::ceil(command.clip.height));
            // GL counts rows from the bottom of the screen; a texture is drawn upside down already.
            ops.push_back({.kind = Op::Kind::Clip,
                           .x = x,
                           .y = onScreen ? height - (y + h) : y,
                           .width = std::max(0, w),
                           .height = std::max(0, h)});
            clipping = true;
            break;
        }
        case DrawCommand::Kind::NoClip:
            Flush();
            ops.push_back({.kind = Op::Kind::NoClip});
            clipping = false;
            break;
        }
    }
    Flush();
    if (!onScreen) {
        // The screen samples what is drawn here: a picture that changed changes the screen.
        sampledChanged = Submit(stream) || ops != stream.shownOps || sampledChanged;
    } else if (const auto rectangles = ScreenChanges(width, height)) {
        // Only now may the vertices go up: ScreenChanges compared them with `sent`, which Upload
        // overwrites. An empty result runs no pass and leaves the picture as it is.
        Upload(stream);
        regionHeight = height;
        for (const PixelBox& rectangle : *rectangles) {
            // While `region` is set, Replay keeps clears and clips inside it. Scissor is set again
            // for each rectangle because the pass before may have left its own clip. The pointer
            // refers into `rectangles`, so it is reset before that goes out of scope.
            region = &rectangle;
            Scissor(rectangle);
            for (const Op& op : ops) {
                Replay(op);
            }
        }
        region = nullptr;
        replayed = ops.size();
    } else {
        Submit(stream);
    }
    if (onScreen) {
        // From here the screen shows the current textures and atlas, so the flag can start afresh
        // for the next frame.
        shownWidth = width;
        shownHeight = height;
        sampledChanged = false;
    }
    stream.shownOps = ops;
    glDisable(GL_SCISSOR_TEST);
}

std::optional<std::vector<PixelBox>> GlBackend::ScreenChanges(int width, int height) const {
    // Equal ops mean equal batches at equal offsets, so below `vertices[i]` and `sent[i]` are the
    // same corner in both frames and `sent` is long enough. After an early Submit in DrawText
    // sampledChanged is true, so a frame already partly drawn ends here.
    if (!keepsPicture || sampledChanged || width != shownWidth || height != shownHeight ||
        ops != screenStream.shownOps) {
        return std::nullopt;
    }
    constexpr std::size_t triangle = 3 * sizeof(GpuVertex);
    // Blending may reach a pixel beyond a triangle's corners.
    const auto bounds = [](const GpuVertex* t) {
        // Corners from x 10.3 to 20.6 give 8 to 23: rounded outwards, then two pixels more. The
        // clamp keeps huge coordinates within what an int can hold.
        const auto [left, right] = std::minmax({t[0].x, t[1].x, t[2].x});
        const auto [top, bottom] = std::minmax({t[0].y, t[1].y, t[2].y});
        const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
        return PixelBox{whole(std::floor(left)) - 2, whole(std::floor(top)) - 2, whole(std::ceil(right)) + 2,
                        whole(std::ceil(bottom)) + 2};
    };
    ChangedAreas changes;
    const std::vector<GpuVertex>& sent = screenStream.sent;
    for (const Op& op : ops) {
        if (op.kind != Op::Kind::Draw) {
            continue;
        }
        // One box per draw op, so two changed triangles far apart in the same batch give a box
        // that spans both.
        PixelBox changed;
        for (auto i = static_cast<std::size_t>(op.first); i < static_cast<std::size_t>(op.first + op.count);
             i += 3) {
            // The bytes can be compared directly because GpuVertex has no padding between its
            // fields. The old triangle's bounds join in too, or what it leaves behind would stay
            // on the screen.
            if (std::memcmp(&vertices[i], &sent[i], triangle) != 0) {
                changed = changed.Joined(bounds(&vertices[i])).Joined(bounds(&sent[i]));
            }
        }
        if (!changed.Empty()) {
            changes.Add(changed);
        }
    }
    // An empty vector says that the screen is right as it stands, whereas nullopt asks for a whole
    // pass.
    if (changes.Nothing()) {
        return std::vector<PixelBox>{};
    }
    const PixelBox screen{0, 0, width, height};
    std::vector<PixelBox> rectangles = changes.Rectangles(screen);
    long long area = 0;
    for (const PixelBox& rectangle : rectangles) {
        area += rectangle.Area();
    }
    // Each rectangle runs every op again: past half the screen, one whole pass is cheaper.
    if (area * 2 > screen.Area()) {
        return std::nullopt;
    }
    return rectangles;
}

// Turns a top-left box into GL's bottom-left scissor: with regionHeight 600, rows 20 to 50 become
// y 550 and height 30. regionHeight has to be set before the call.
void GlBackend::Scissor(const PixelBox& box) {
    glScissor(box.left, regionHeight - box.bottom, std::max(0, box.right - box.left),
              std::max(0, box.bottom - box.top));
    glEnable(GL_SCISSOR_TEST);
}

// Sampling travels as 0, 1 or 2 in a float, as ES 2 attributes are floats; the sampled shader
// splits 1 from 2 at 1.5.
void GlBackend::Add(const Vertex& v, Sampling sampling) {
    vertices.push_back({v.x, v.y, v.u, v.v, Byte(v.color.r), Byte(v.color.g), Byte(v.color.b),
                        Byte(v.color.a), static_cast<float>(sampling)});
}

// A batch is drawn in one call: one program, one texture (0: flat shapes), blending on or off.
void GlBackend::Use(GLuint texture, bool blend) {
    // Call this before adding vertices. An empty batch simply takes the new settings, so switching
    // back and forth without drawing leaves no op.
    if (vertices.size() > batchStart && (texture != batchTexture || blend != batchBlends)) {
        Flush();
    }
    batchTexture = texture;
    batchBlends = blend;
}

void GlBackend::Flush() {
    // Rounds down to whole triangles and drops the rest, so that the next batch starts on a
    // triangle: with batchStart 6 and 13 vertices, 6 are drawn and the next batch starts at 12.
    // With nothing gathered, no op is added.
    const std::size_t count = (vertices.size() - batchStart) / 3 * 3;
    vertices.resize(batchStart + count);
    if (count > 0) {
        ops.push_back({.kind = Op::Kind::Draw,
                       .first = static_cast<GLint>(batchStart),
                       .count = static_cast<GLsizei>(count),
                       .texture = batchTexture,
                       .blend = batchBlends});
    }
    batchStart = vertices.size();
}

// Can be called more than once per list: `replayed` remembers where the last call stopped, and the
// vertices stay in place, so earlier offsets hold.
bool GlBackend::Submit(Stream& stream) {
    const bool sent = Upload(stream);
    for (; replayed < ops.size(); ++replayed) {
        Replay(ops[replayed]);
    }
    return sent;
}

// The stream's buffer has to be the one bound, as Execute leaves it. `sent` mirrors what that
// buffer holds, and every write to one is matched in the other.
bool GlBackend::Upload(Stream& stream) {
    const std::size_t count = vertices.size();
    constexpr std::size_t size = sizeof(GpuVertex);
    if (count > stream.capacity) {
        // Room to grow, so that a list a little longer than the last is not a new buffer each frame.
        stream.capacity = count + count / 2;
        // New storage holds none of the old data, so the whole list is sent. A list of 1000
        // vertices reserves room for 1500.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity * size), nullptr,
                     GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * size), vertices.data());
        stream.sent.assign(vertices.begin(), vertices.end());
        return true;
    }
    const auto same = [](const GpuVertex& a, const GpuVertex& b) { return std::memcmp(&a, &b, size) == 0; };
    const std::size_t known = std::min(count, stream.sent.size());
    std::size_t first = static_cast<std::size_t>(
        std::mismatch(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(known),
                      stream.sent.begin(), same)
            .first -
        vertices.begin());
    // Also true for an empty list, or for one that is merely the beginning of what was sent.
    if (first == count) {
        return false;
    }
    // Trims the equal tail: if only vertices 40 to 45 of 100 differ, first is 40, last is 46 and
    // six are sent. A list longer than `sent` has a new tail, so nothing is trimmed.
    std::size_t last = count;
    if (count <= stream.sent.size()) {
        while (last > first && same(vertices[last - 1], stream.sent[last - 1])) {
            --last;
        }
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * size),
                    static_cast<GLsizeiptr>((last - first) * size), vertices.data() + first);
    // `sent` grows but does not shrink here. Vertices beyond a shorter list are still in the
    // buffer, and a longer list later may match them.
    if (stream.sent.size() < count) {
        stream.sent.resize(count);
    }
    std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(first),
              vertices.begin() + static_cast<std::ptrdiff_t>(last),
              stream.sent.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

void GlBackend::Replay(const Op& op) {
    switch (op.kind) {
    case Op::Kind::Draw: {
        // Flat ops leave boundTexture alone, so a picture drawn before and after flat shapes is
        // bound once.
        const GLuint program = op.texture != 0 ? sampled.id : flat.id;
        if (program != boundProgram) {
            glUseProgram(program);
            boundProgram = program;
        }
        if (op.texture != 0 && op.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, op.texture);
            boundTexture = op.texture;
        }
        if (const int wanted = op.blend ? 1 : 0; wanted != blending) {
            if (op.blend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            blending = wanted;
        }
        glDrawArrays(GL_TRIANGLES, op.first, op.count);
        break;
    }
    case Op::Kind::Clear:
        // A clear fills the whole target, clip or not, as the desktop's does: all of a region.
        if (region) {
            Scissor(*region);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClearColor(op.r, op.g, op.b, op.a);
        glClear(GL_COLOR_BUFFER_BIT);
        // `clipped` is set only after a Clip op in the same list, so `clip` already holds that op.
        if (op.clipped) {
            Replay(clip);
        }
        break;
    case Op::Kind::Clip:
        clip = op;
        // The clip must not let drawing out of the region, so the two are intersected. At height
        // 600, region rows 100 to 200 are GL rows 400 to 500; a clip from 450 to 550 leaves 450 to
        // 500. If they do not meet, the size is 0 and nothing is drawn.
        if (region) {
            // Both in GL's rows from the bottom.
            const GLint left = std::max(op.x, region->left);
            const GLint bottom = std::max(op.y, regionHeight - region->bottom);
            const GLint right = std::min(op.x + op.width, region->right);
            const GLint top = std::min(op.y + op.height, regionHeight - region->top);
            glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
        } else {
            glScissor(op.x, op.y, op.width, op.height);
        }
        glEnable(GL_SCISSOR_TEST);
        break;
    case Op::Kind::NoClip:
        // Without a clip, a partial redraw still has to stay inside its rectangle.
        if (region) {
            Scissor(*region);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        break;
    }
}

void GlBackend::DrawText(const DrawCommand& command, Stream& stream) {
    const std::uint8_t alpha = Byte(command.color.a);
    if (alpha == 0 || command.text.empty()) {
        return;
    }
    glyphs.clear();
    // Layout may start the atlas over, so the count is taken before it and compared afterwards.
    const std::uint64_t clears = font.AtlasClears();
    font.Layout(command.text, command.size, command.bold, command.x, command.y, glyphs);
    if (font.AtlasClears() != clears) {
        // The atlas started over: the runs batched so far are drawn from the old one first.
        Flush();
        // This has to come before UploadAtlas, while the GL texture still holds the glyphs that
        // the gathered coordinates point to. Setting sampledChanged makes the screen be drawn
        // whole, since equal coordinates may now stand for other glyphs.
        Submit(stream);
        sampledChanged = true;
    }
    // The upload comes before Use because `atlas` is 0 until the first one, and 0 would select the
    // flat program.
    UploadAtlas();
    Use(atlas, true);
    // Glyph corners are in atlas texels, while GL samples from 0 to 1: in an atlas 512 wide, u 128
    // becomes 0.25.
    const float texel = 1.0f / static_cast<float>(font.AtlasSize());
    const std::uint8_t r = Byte(command.color.r), g = Byte(command.color.g), b = Byte(command.color.b);
    const float coverage = static_cast<float>(Sampling::Coverage);
    for (const GlyphQuad& q : glyphs) {
        const GpuVertex tl{q.x0, q.y0, q.u0 * texel, q.v0 * texel, r, g, b, alpha, coverage};
        const GpuVertex tr{q.x1, q.y0, q.u1 * texel, q.v0 * texel, r, g, b, alpha, coverage};
        const GpuVertex bl{q.x0, q.y1, q.u0 * texel, q.v1 * texel, r, g, b, alpha, coverage};
        const GpuVertex br{q.x1, q.y1, q.u1 * texel, q.v1 * texel, r, g, b, alpha, coverage};
        // Two triangles sharing the tr-bl diagonal, six vertices per glyph, as the batches are
        // drawn without an index buffer.
        vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
    }
}

} // namespace render
