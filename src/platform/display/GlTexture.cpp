/*
 * Owns one GL texture name and moves pixels into it. Storage is created by allocate, which upload
 * calls when the size differs, while uploadRegion needs storage to exist already. Size and
 * smoothing are remembered on the CPU side to spare repeated GL work.
 */
#include "platform/display/GlTexture.h"

#include <utility>

namespace platform::display {

GlTexture::~GlTexture()
{
    release();
}

// Taking the name leaves 0 behind, so the source's destructor does not delete the texture now
// owned here.
GlTexture::GlTexture(GlTexture&& other) noexcept
    : _id(std::exchange(other._id, 0)), _width(other._width), _height(other._height), _smoothing(other._smoothing)
{
}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept
{
    if (this != &other) {
        release();
        _id = std::exchange(other._id, 0);
        _width = other._width;
        _height = other._height;
        _smoothing = other._smoothing;
    }
    return *this;
}

void GlTexture::release()
{
    if (_id) glDeleteTextures(1, &_id);
    _id = 0;
    _width = _height = 0;
    _smoothing = -1;
}

void GlTexture::allocate(int width, int height)
{
    if (!_id) {
        glGenTextures(1, &_id);
        glBindTexture(GL_TEXTURE_2D, _id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        setSmoothing(false);
    }
    glBindTexture(GL_TEXTURE_2D, _id);
    // A null pointer reserves storage without filling it, so earlier contents are lost.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    _width = width;
    _height = height;
}

void GlTexture::upload(const uint32_t* pixels, int width, int height, int stride)
{
    if (!_id || width != _width || height != _height) allocate(width, height);
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Lets rows come from a wider buffer: with width 100 and stride 128, GL skips 28 pixels after
    // each row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    // 0xAARRGGBB words read as BGRA with the reversed packed type are the same on any byte order.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    // The row length is context-wide state; left set, it would skew later uploads that expect
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlTexture::uploadRegion(int x, int y, const uint32_t* pixels, int width, int height, int stride)
{
    // Unlike upload, this does not create storage; an empty region is ignored.
    if (!_id || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlTexture::setSmoothing(bool smooth)
{
    if (!_id || _smoothing == int(smooth)) return;
    glBindTexture(GL_TEXTURE_2D, _id);
    // Neither filter uses mipmaps, which suits the single level allocated.
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    _smoothing = int(smooth);
}

void GlTexture::bind(int unit) const
{
    // The chosen unit stays active, so later binds in the other methods replace the texture on
    // that unit.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, _id);
}

} // namespace platform::display
