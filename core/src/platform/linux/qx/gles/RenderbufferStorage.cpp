/*
 * Sizes, allocates and reads back the colour buffer a surface shows, working on whatever render
 * buffer and frame buffer are bound in the current GL context. A size computed from points and
 * scale goes into the storage call; at present time the bindings are checked first and the pixels
 * read after. Nothing is kept here between calls, so the caller's bindings are the only link
 * between the storage and its read-back.
 */
#include "platform/linux/qx/gles/RenderbufferStorage.h"

#include <cmath>

#include "platform/opengles/qx/gles/GLES.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {

bool IsUsableSurfaceValue(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// 1024 points at scale 1.5 give 1536; half a point at scale 1 gives 0, which stands for no size.
int SurfacePixelSize(float points, float scale)
{
    if (!IsUsableSurfaceValue(points) || !IsUsableSurfaceValue(scale))
        return 0;
    const float pixels = points * scale;
    // Has to come before the cast: two finite factors can still overflow to infinity, and
    // converting that to int is undefined.
    if (!(pixels >= 1.0f && pixels <= kMaxSurfacePixelSide))
        return 0;
    return static_cast<int>(pixels);
}

bool AllocateColourStorage(const char* who, GLESSurface::ColorFormat format, int width, int height)
{
    GLint bound = 0;
    GetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
    if (bound == 0) {
        QX_LOG(qx::log::error) << who << ": storage asked for with no render buffer bound\n";
        return false;
    }
    // Any format other than RGB565 gets RGBA8.
    const GLenum internalFormat = format == GLESSurface::kColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
    RenderbufferStorage(GL_RENDERBUFFER_OES, internalFormat, width, height);
    // The wrappers check no errors; the size read back tells whether the
    // driver gave the storage.
    GLint givenWidth = 0, givenHeight = 0;
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &givenWidth);
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &givenHeight);
    if (givenWidth != width || givenHeight != height) {
        QX_LOG(qx::log::error) << who << ": the driver gave no " << width << " x " << height << " colour storage\n";
        return false;
    }
    return true;
}

// The size is that of the bound render buffer, not of the frame buffer's attachment, so the caller
// must have the attached colour buffer bound. The outputs are written only on success.
bool BoundFrameSize(const char* who, int& width, int& height)
{
    GLint framebuffer = 0;
    GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    if (framebuffer == 0 || CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        QX_LOG(qx::log::error) << who << ": present with no complete frame buffer bound\n";
        return false;
    }
    GLint w = 0, h = 0;
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    const GLint maxSide = static_cast<GLint>(kMaxSurfacePixelSide);
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        QX_LOG(qx::log::error) << who << ": present with no render buffer storage bound\n";
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool ReadBoundFrame(const char* who, int& width, int& height, std::vector<uint8_t>& rgbaBottomUp)
{
    GLint w = 0, h = 0;
    if (!BoundFrameSize(who, w, h))
        return false;
    // A wider alignment would pad odd widths past the end of the buffer.
    GLint packAlignment = 4;
    GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // A row of 3 pixels is 12 bytes; under an alignment of 8 GL would step 16 bytes a row, more
    // than the buffer is sized for.
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    rgbaBottomUp.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgbaBottomUp.data());
    PixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    width = w;
    height = h;
    return true;
}

}  // namespace gles
}  // namespace qx
