#pragma once
// The GL work behind drop-shadow and glow filters: box-blurs the alpha of an offscreen picture (`quality`
// passes), strengthens, tints and offsets it, and composites it with the picture. Owned by the renderer; its GL
// context must be current when it is used or destroyed.

#include "platform/display/BitmapFilter.h"
#include "platform/display/GlFramebuffer.h"
#include "platform/display/GlProgram.h"

#include <cstdint>
#include <optional>

namespace platform::display {

class ShadowPass {
public:
    // A drop shadow or glow reduced to what the passes need; distances in target pixels.
    struct Params {
        double dx = 0;
        double dy = 0;
        uint32_t color = 0;
        double alpha = 1;
        double blurX = 0;
        double blurY = 0;
        double strength = 1;
        int quality = 1;
        bool inner = false;
        bool knockout = false;
        bool hideObject = false;

        // Pixels the effect may reach beyond the picture's content on each side.
        int padX() const;
        int padY() const;
        int passes() const;
    };

    // The params of a DropShadowFilter or GlowFilter; std::nullopt for filters drawn as if absent.
    static std::optional<Params> paramsOf(const BitmapFilter& filter);

    ShadowPass() = default;
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // Builds the programs; false, logged once, when they do not build. apply() calls it.
    bool init();
    void abandon();

    // Draws `source` with the effect into `destination` (same size, a different texture). Leaves the
    // destination bound; blending and scissor are off afterwards.
    bool apply(const Params& params, const GlTexture& source, GlFramebuffer& destination);

private:
    void blur(const GlTexture& from, GlFramebuffer& to, int dx, int dy, double width);
    void drawFullTarget();

    GlProgram _blur;
    GlProgram _composite;
    GLuint _vao = 0;
    GLuint _borderSampler = 0; // linear, transparent outside
    GlFramebuffer _work[2];
    bool _failed = false;
};

} // namespace platform::display
