#include "platform/display/QuadBatch.h"

#include "platform/runtime/Log.h"

#include <cstddef>
#include <iterator>

namespace platform::display {

namespace {

const char* VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec4 a_abcd;
layout(location = 1) in vec2 a_t;
layout(location = 2) in vec4 a_uv;
layout(location = 3) in vec4 a_mult;
layout(location = 4) in vec4 a_offs;
layout(location = 5) in float a_straight;
uniform vec4 u_proj;
out vec2 v_uv;
flat out vec4 v_mult;
flat out vec4 v_offs;
flat out float v_straight;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = vec2(a_abcd.x * corner.x + a_abcd.z * corner.y + a_t.x, a_abcd.y * corner.x + a_abcd.w * corner.y + a_t.y);
    gl_Position = vec4(p * u_proj.xy + u_proj.zw, 0.0, 1.0);
    v_uv = mix(a_uv.xy, a_uv.zw, corner);
    v_mult = a_mult;
    v_offs = a_offs;
    v_straight = a_straight;
}
)";

// A quad's colour transform is the same at its four corners, so it is passed flat: a software rasteriser then
// interpolates only the texture coordinates per pixel.
// The colour transform works on straight colour: premultiplied textures (vector rasters, offscreen pictures) are
// undone first; bitmap data is uploaded straight, so its exact colours (even under alpha 0) reach the transform.
const char* FRAGMENT_SOURCE = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_mult;
flat in vec4 v_offs;
flat in float v_straight;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    vec4 s = v_straight > 0.5 ? t : vec4(t.a > 0.0 ? t.rgb / t.a : vec3(0.0), t.a);
    vec4 c = clamp(s * v_mult + v_offs, 0.0, 1.0);
    o_color = vec4(c.rgb * c.a, c.a);
}
)";

// The same placement for quads that show straight or rasterised texels untinted. Straight texels come out
// premultiplied, as the full program gives them for a multiplier of 1 and no offset; a rasteriser's texels come
// out as they are, which is what the full program's undoing and redoing of the alpha gives to the last bit of
// an 8-bit channel, since none of their colours exceeds its alpha.
const char* PLAIN_VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec4 a_abcd;
layout(location = 1) in vec2 a_t;
layout(location = 2) in vec4 a_uv;
layout(location = 3) in float a_straight;
uniform vec4 u_proj;
out vec2 v_uv;
flat out float v_straight;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = vec2(a_abcd.x * corner.x + a_abcd.z * corner.y + a_t.x, a_abcd.y * corner.x + a_abcd.w * corner.y + a_t.y);
    gl_Position = vec4(p * u_proj.xy + u_proj.zw, 0.0, 1.0);
    v_uv = mix(a_uv.xy, a_uv.zw, corner);
    v_straight = a_straight;
}
)";

const char* PLAIN_FRAGMENT_SOURCE = R"(#version 330 core
in vec2 v_uv;
flat in float v_straight;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    vec4 c = clamp(t, 0.0, 1.0);
    o_color = v_straight > 0.5 ? vec4(c.rgb * c.a, c.a) : t;
}
)";

struct Attribute {
    GLuint location;
    GLint size;
    size_t offset;
};

// A vertex array over a fresh buffer of per-instance records of `stride` bytes.
void makeInstanceArray(GLuint& vao, GLuint& vbo, GLsizei stride, const Attribute* attributes, size_t count)
{
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (size_t i = 0; i < count; ++i) {
        const Attribute& attr = attributes[i];
        glEnableVertexAttribArray(attr.location);
        glVertexAttribPointer(attr.location, attr.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(attr.offset));
        glVertexAttribDivisor(attr.location, 1);
    }
    glBindVertexArray(0);
}

} // namespace

QuadBatch::~QuadBatch()
{
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_plainVbo) glDeleteBuffers(1, &_plainVbo);
    if (_plainVao) glDeleteVertexArrays(1, &_plainVao);
    if (_samplers[0]) glDeleteSamplers(2, _samplers);
}

void QuadBatch::abandon()
{
    _program.abandon();
    _plainProgram.abandon();
    _vao = _vbo = 0;
    _plainVao = _plainVbo = 0;
    _samplers[0] = _samplers[1] = 0;
    _queue.clear();
}

bool QuadBatch::init()
{
    if (_vao) return true;
    // The full program is built when a tinted quad is first drawn: many frames (a game's first) have none, and
    // every compile adds to the start on a software rasteriser.
    if (!_plainProgram.build("plain quad", PLAIN_VERTEX_SOURCE, PLAIN_FRAGMENT_SOURCE)) return false;
    _fullFailed = false;
    _plainProjLocation = _plainProgram.uniform("u_proj");
    _plainProgram.use();
    glUniform1i(_plainProgram.uniform("u_tex"), 0);

    const Attribute attributes[] = {
        {0, 4, offsetof(QuadInstance, a)},    {1, 2, offsetof(QuadInstance, tx)},
        {2, 4, offsetof(QuadInstance, u0)},   {3, 4, offsetof(QuadInstance, mult)},
        {4, 4, offsetof(QuadInstance, offs)}, {5, 1, offsetof(QuadInstance, straight)},
    };
    makeInstanceArray(_vao, _vbo, sizeof(QuadInstance), attributes, std::size(attributes));
    const Attribute plainAttributes[] = {
        {0, 4, offsetof(PlainInstance, a)},
        {1, 2, offsetof(PlainInstance, tx)},
        {2, 4, offsetof(PlainInstance, u0)},
        {3, 1, offsetof(PlainInstance, straight)},
    };
    makeInstanceArray(_plainVao, _plainVbo, sizeof(PlainInstance), plainAttributes, std::size(plainAttributes));

    // Sampling is chosen per draw, not per texture: one bitmap may be drawn smoothed and unsmoothed in a frame.
    glGenSamplers(2, _samplers);
    for (int i = 0; i < 2; ++i) {
        GLint filter = i ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

bool QuadBatch::ensureFullProgram()
{
    if (_program.isValid()) return true;
    if (_fullFailed) return false;
    if (!_program.build("quad", VERTEX_SOURCE, FRAGMENT_SOURCE)) {
        QLOG("ERROR: the tinting shaders do not build; tinted quads are not drawn");
        _fullFailed = true;
        return false;
    }
    _projLocation = _program.uniform("u_proj");
    _program.use();
    glUniform1i(_program.uniform("u_tex"), 0);
    glUniform4fv(_projLocation, 1, _proj);
    return true;
}

void QuadBatch::begin(int width, int height, bool bottomUp)
{
    _queue.clear();
    _queueIsPlain = true;
    _proj[0] = 2.0f / float(width);
    _proj[1] = (bottomUp ? -2.0f : 2.0f) / float(height);
    _proj[2] = -1.0f;
    _proj[3] = bottomUp ? 1.0f : -1.0f;
    if (_program.isValid()) {
        _program.use();
        glUniform4fv(_projLocation, 1, _proj);
    }
    _plainProgram.use();
    glUniform4fv(_plainProjLocation, 1, _proj);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
}

void QuadBatch::add(GLuint texture, bool smooth, BlendMode mode, const QuadInstance& quad, bool opaque)
{
    opaque = opaque && mode == BlendMode::NORMAL;
    if (!_queue.empty() && (texture != _texture || smooth != _smooth || mode != _mode || opaque != _opaque)) flush();
    _texture = texture;
    _smooth = smooth;
    _mode = mode;
    _opaque = opaque;
    _queue.push_back(quad);
    ++_queuedTotal;
    if (_queueIsPlain && !isPlain(quad)) _queueIsPlain = false;
}

void QuadBatch::add(GLuint texture, bool smooth, BlendMode mode, const QuadInstance* quads, size_t count)
{
    if (count == 0) return;
    if (!_queue.empty() && (texture != _texture || smooth != _smooth || mode != _mode || _opaque)) flush();
    _texture = texture;
    _smooth = smooth;
    _mode = mode;
    _opaque = false;
    _queue.insert(_queue.end(), quads, quads + count);
    _queuedTotal += count;
    noteQueued(quads, count);
}

void QuadBatch::noteQueued(const QuadInstance* quads, size_t count)
{
    for (size_t i = 0; i < count && _queueIsPlain; ++i) _queueIsPlain = isPlain(quads[i]);
}

void QuadBatch::flush()
{
    if (_queue.empty() || !_vao) return;
    const bool plain = _queueIsPlain;
    if (!plain && !ensureFullProgram()) {
        _queue.clear();
        _queueIsPlain = true;
        return;
    }
    (plain ? _plainProgram : _program).use();
    applyBlendMode(_mode);
    if (_opaque)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glBindSampler(0, _samplers[_smooth ? 1 : 0]);
    glBindVertexArray(plain ? _plainVao : _vao);
    glBindBuffer(GL_ARRAY_BUFFER, plain ? _plainVbo : _vbo);
    // A fresh store per draw: the driver need not wait for an earlier draw still reading the old one.
    if (plain) {
        _plainScratch.resize(_queue.size());
        for (size_t i = 0; i < _queue.size(); ++i) {
            const QuadInstance& q = _queue[i];
            _plainScratch[i] = {q.a, q.b, q.c, q.d, q.tx, q.ty, q.u0, q.v0, q.u1, q.v1, q.straight};
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_plainScratch.size() * sizeof(PlainInstance)), _plainScratch.data(),
                     GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_queue.size() * sizeof(QuadInstance)), _queue.data(), GL_STREAM_DRAW);
    }
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(_queue.size()));
    glBindVertexArray(0);
    glBindSampler(0, 0);
    ++_drawCalls;
    _quads += _queue.size();
    if (_opaque) _opaqueQuads += _queue.size();
    _queue.clear();
    _queueIsPlain = true;
}

void QuadBatch::applyBlendMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::ADD:
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case BlendMode::SUBTRACT:
        // Colour: destination minus source; the destination keeps its alpha.
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case BlendMode::MULTIPLY:
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::SCREEN:
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        // NORMAL, and the modes nothing uses (layer, alpha, erase), composite source-over.
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

} // namespace platform::display
