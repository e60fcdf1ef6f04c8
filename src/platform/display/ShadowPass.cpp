/*
 * Draws shadows and glows as a chain of full-target passes. paramsOf reduces a filter to clamped
 * numbers, from which padX and padY work out margins, and apply does the drawing. It blurs the
 * source's alpha along x and y by turns, alternating between two work framebuffers, then
 * composites the last result with the untouched source. The programs, vertex array and border
 * sampler are made by init on first use and kept until the destructor deletes them or abandon
 * forgets them.
 */
#include "platform/display/ShadowPass.h"

#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::display {

namespace {

// Needs no vertex buffer: ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), which scaled
// to -1..1 form a triangle strip over the whole target.
const char* FULL_TARGET_VERTEX = R"(#version 330 core
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One direction of a box blur of the alpha channel; taps beyond the picture count as transparent. The box is
// `2 * taps + 1` texels plus a partial texel of weight `edge` at each end, so fractional widths blur smoothly.
const char* BLUR_FRAGMENT = R"(#version 330 core
uniform sampler2D u_src;
uniform ivec2 u_dir;
uniform int u_taps;
uniform float u_edge;
uniform float u_norm;
out vec4 o_color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(u_src, 0);
    float sum = 0.0;
    for (int i = -u_taps - 1; i <= u_taps + 1; ++i) {
        ivec2 q = p + u_dir * i;
        if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) continue;
        float w = abs(i) <= u_taps ? 1.0 : u_edge;
        sum += w * texelFetch(u_src, q, 0).a;
    }
    o_color = vec4(0.0, 0.0, 0.0, clamp(sum * u_norm, 0.0, 1.0));
}
)";

// Premultiplied output. Outer: the object over its shadow; inner: the shadow laid on the object where it is
// opaque (source-atop). The shadow is read `u_offset` pixels back so it appears moved by the offset.
const char* COMPOSITE_FRAGMENT = R"(#version 330 core
uniform sampler2D u_obj;
uniform sampler2D u_blur;
uniform vec2 u_offset;
uniform vec3 u_color;
uniform float u_alpha;
uniform float u_strength;
uniform int u_inner;
uniform int u_knockout;
uniform int u_hide;
out vec4 o_color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 obj = texelFetch(u_obj, p, 0);
    vec2 size = vec2(textureSize(u_blur, 0));
    float b = texture(u_blur, (gl_FragCoord.xy - u_offset) / size).a;
    if (u_inner == 1) {
        float s = clamp((1.0 - b) * u_strength, 0.0, 1.0) * u_alpha;
        if (u_knockout == 1 || u_hide == 1) {
            o_color = vec4(u_color * s, s) * obj.a;
        } else {
            o_color = vec4(u_color * s * obj.a + obj.rgb * (1.0 - s), obj.a);
        }
    } else {
        float s = clamp(b * u_strength, 0.0, 1.0) * u_alpha;
        vec4 shadow = vec4(u_color * s, s);
        if (u_knockout == 1) {
            o_color = shadow * (1.0 - obj.a);
        } else if (u_hide == 1) {
            o_color = shadow;
        } else {
            o_color = obj + shadow * (1.0 - obj.a);
        }
    }
}
)";

} // namespace

namespace {
// Blurs wider than this look no different and would make the blur passes crawl; non-finite values count as 0.
constexpr double MAX_BLUR = 255;
// Together with MAX_BLUR this bounds the margins of params built by paramsOf: 255 * 0.5 * 15
// passes + 2000 is 3912.5, so padX and padY return at most 3914.
constexpr double MAX_DISTANCE = 2000;

// Infinity gives 0, not the limit, so an infinite blur means no blur. NaN has to be caught first,
// as std::clamp would pass it on to the int conversions in padX and blur.
double finiteOr0(double v, double limit)
{
    return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0;
}
} // namespace

int ShadowPass::Params::passes() const
{
    return std::clamp(quality, 0, 15);
}

// Each pass spreads the alpha by about half the blur width, so the reaches add up, and the offset
// counts whatever its sign. With blurX 4, quality 3 and dx -2.5 this is ceil(2 * 3 + 2.5) + 1 =
// 10.
int ShadowPass::Params::padX() const
{
    return int(std::ceil(std::max(0.0, blurX) * 0.5 * passes() + std::abs(dx))) + 1;
}

int ShadowPass::Params::padY() const
{
    return int(std::ceil(std::max(0.0, blurY) * 0.5 * passes() + std::abs(dy))) + 1;
}

std::optional<ShadowPass::Params> ShadowPass::paramsOf(const BitmapFilter& filter)
{
    Params params;
    if (auto* shadow = dynamic_cast<const DropShadowFilter*>(&filter)) {
        double radians = shadow->angle() * std::numbers::pi / 180.0;
        double distance = finiteOr0(shadow->distance(), MAX_DISTANCE);
        // An angle of 90 and a distance of 4 give dx near 0 and dy 4; a non-finite angle counts as
        // 0, which leaves the whole distance on x.
        params.dx = std::isfinite(radians) ? distance * std::cos(radians) : distance;
        params.dy = std::isfinite(radians) ? distance * std::sin(radians) : 0;
        params.color = shadow->color();
        params.alpha = finiteOr0(shadow->alpha(), 1);
        params.blurX = finiteOr0(shadow->blurX(), MAX_BLUR);
        params.blurY = finiteOr0(shadow->blurY(), MAX_BLUR);
        params.strength = finiteOr0(shadow->strength(), 255);
        params.quality = shadow->quality();
        params.inner = shadow->inner();
        params.knockout = shadow->knockout();
        params.hideObject = shadow->hideObject();
        return params;
    }
    if (auto* glow = dynamic_cast<const GlowFilter*>(&filter)) {
        params.color = glow->color();
        params.alpha = finiteOr0(glow->alpha(), 1);
        params.blurX = finiteOr0(glow->blurX(), MAX_BLUR);
        params.blurY = finiteOr0(glow->blurY(), MAX_BLUR);
        params.strength = finiteOr0(glow->strength(), 255);
        params.quality = glow->quality();
        params.inner = glow->inner();
        params.knockout = glow->knockout();
        return params;
    }
    return std::nullopt;
}

ShadowPass::~ShadowPass()
{
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_borderSampler) glDeleteSamplers(1, &_borderSampler);
}

// Zeroes the names without deleting them, so the destructor makes no GL calls for them, and clears
// _failed so that the next init tries the build again.
void ShadowPass::abandon()
{
    _failed = false;
    _blur.abandon();
    _composite.abandon();
    _vao = 0;
    _borderSampler = 0;
    _work[0].abandon();
    _work[1].abandon();
}

bool ShadowPass::init()
{
    // _vao doubles as the sign that init has succeeded, as it is created only after both programs
    // are built.
    if (_vao) return true;
    // A build that failed is not tried again each frame (its error was logged once).
    if (_failed) return false;
    if (!_blur.build("blur", FULL_TARGET_VERTEX, BLUR_FRAGMENT) ||
        !_composite.build("shadow", FULL_TARGET_VERTEX, COMPOSITE_FRAGMENT)) {
        QLOG("ERROR: the shadow and glow shaders do not build; filtered objects are drawn without the effect");
        _failed = true;
        return false;
    }
    // Sampler units are program state, so setting them once is enough, but glUniform1i acts on the
    // program in use, hence each use() comes first.
    _composite.use();
    glUniform1i(_composite.uniform("u_obj"), 0);
    glUniform1i(_composite.uniform("u_blur"), 1);
    _blur.use();
    glUniform1i(_blur.uniform("u_src"), 0);
    glGenVertexArrays(1, &_vao);
    glGenSamplers(1, &_borderSampler);
    glSamplerParameteri(_borderSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(_borderSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Near the edges an offset shadow is read from outside the blurred texture; the border makes
    // those reads transparent instead of repeating edge pixels.
    glSamplerParameteri(_borderSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(_borderSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float transparent[4] = {0, 0, 0, 0};
    glSamplerParameterfv(_borderSampler, GL_TEXTURE_BORDER_COLOR, transparent);
    return true;
}

void ShadowPass::drawFullTarget()
{
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void ShadowPass::blur(const GlTexture& from, GlFramebuffer& to, int dx, int dy, double width)
{
    // Width 5 gives radius 2.5, so 2 full taps each side and an edge weight of 0.5; the weights
    // sum to 5 + 1 = 6, which u_norm divides out so an even area keeps its alpha. Width 4 gives 2
    // taps, edge 0 and a sum of 5.
    double radius = width * 0.5;
    int taps = int(std::floor(radius));
    double edge = radius - taps;
    to.bind();
    _blur.use();
    glUniform2i(_blur.uniform("u_dir"), dx, dy);
    glUniform1i(_blur.uniform("u_taps"), taps);
    glUniform1f(_blur.uniform("u_edge"), float(edge));
    glUniform1f(_blur.uniform("u_norm"), float(1.0 / (2.0 * taps + 1.0 + 2.0 * edge)));
    from.bind(0);
    glBindSampler(0, 0);
    drawFullTarget();
}

bool ShadowPass::apply(const Params& params, const GlTexture& source, GlFramebuffer& destination)
{
    // Built on the first filter drawn: most frames have none, and a start need not compile them.
    if (!init()) return false;
    int w = source.width();
    int h = source.height();
    // The shaders compute final pixels themselves: blending would mix in a target's old content,
    // and a leftover scissor would keep stale pixels outside its box.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    const GlTexture* current = &source;
    int next = 0;
    // After each draw the result becomes the next input and the other work buffer the next target,
    // so a pass never reads the texture it writes. If a buffer cannot be sized, the step is
    // skipped and the last good picture stays current.
    auto step = [&](int dx, int dy, double width) {
        GlFramebuffer& target = _work[next];
        if (!target.ensureSize(w, h)) return;
        blur(*current, target, dx, dy, width);
        current = &target.texture();
        next = 1 - next;
    };
    // With both blurs set and quality 2 this draws into buffers 0, 1, 0, 1. Without any step,
    // current is still the source and the composite uses its unblurred alpha.
    for (int i = 0; i < params.passes(); ++i) {
        if (params.blurX > 0) step(1, 0, params.blurX);
        if (params.blurY > 0) step(0, 1, params.blurY);
    }

    destination.bind();
    _composite.use();
    glUniform2f(_composite.uniform("u_offset"), float(params.dx), float(params.dy));
    glUniform3f(_composite.uniform("u_color"), float((params.color >> 16) & 0xFF) / 255.0f,
                float((params.color >> 8) & 0xFF) / 255.0f, float(params.color & 0xFF) / 255.0f);
    glUniform1f(_composite.uniform("u_alpha"), float(std::clamp(params.alpha, 0.0, 1.0)));
    glUniform1f(_composite.uniform("u_strength"), float(std::max(0.0, params.strength)));
    glUniform1i(_composite.uniform("u_inner"), params.inner ? 1 : 0);
    glUniform1i(_composite.uniform("u_knockout"), params.knockout ? 1 : 0);
    glUniform1i(_composite.uniform("u_hide"), params.hideObject ? 1 : 0);
    source.bind(0);
    glBindSampler(0, 0);
    current->bind(1);
    glBindSampler(1, _borderSampler);
    drawFullTarget();
    // Left bound, the sampler would override the filtering and wrapping of the next texture used
    // on unit 1.
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

} // namespace platform::display
