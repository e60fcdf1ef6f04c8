/*
 * Manages a framebuffer object with a colour texture and a combined depth-stencil buffer. Callers
 * size it with ensureSize, then bind it for drawing and read pixels back; the GL names are made on
 * first sizing and reused for later sizes.
 */
#include "platform/display/GlFramebuffer.h"

#include "platform/runtime/Log.h"

namespace platform::display {

GlFramebuffer::~GlFramebuffer()
{
    release();
}

void GlFramebuffer::release()
{
    // The colour texture is not deleted here; its own destructor does that.
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_stencil) glDeleteRenderbuffers(1, &_stencil);
    _fbo = _stencil = 0;
}

void GlFramebuffer::abandon()
{
    // With the name zeroed, the next ensureSize builds new objects even for an unchanged size.
    _fbo = _stencil = 0;
    _color.abandon();
}

bool GlFramebuffer::ensureSize(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    if (_fbo && width == _color.width() && height == _color.height()) return true;
    if (!_fbo) {
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(1, &_stencil);
    }
    _color.allocate(width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, _stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // Sizing leaves this target bound, whereas the early return above binds nothing, so callers
    // need bind() before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _stencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        QLOG("ERROR: offscreen target of ", width, " x ", height, " is incomplete (GL status ", status, ")");
        return false;
    }
    return true;
}

void GlFramebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _color.width(), _color.height());
}

std::vector<uint32_t> GlFramebuffer::read(int x, int y, int width, int height) const
{
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    // Widening first avoids int overflow: 50000 x 50000 is 2.5 billion, beyond a 32-bit int.
    pixels.resize(size_t(width) * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Zero means rows are packed to the requested width, matching the vector's layout.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
}

} // namespace platform::display
