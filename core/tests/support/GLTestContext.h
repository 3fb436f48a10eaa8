#pragma once
// A current headless OpenGL ES 1.1 context with a colour frame buffer of
// the given size bound, for tests that read real pixels back.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/opengles/qx/gles/GLES.h"

namespace support {

class GLTestContext {
public:
    // Null when no context can be made (the test then fails with a message).
    static std::unique_ptr<GLTestContext> Create(int width, int height);
    ~GLTestContext();

    // RGBA bytes of the whole frame buffer, bottom row first.
    std::vector<uint8_t> ReadPixels() const;
    // RGBA of one pixel, packed 0xRRGGBBAA.
    uint32_t PixelAt(int x, int y) const;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    GLTestContext() = default;
    std::unique_ptr<qx::EGLHeadlessContext> m_Context;
    GLuint m_Framebuffer = 0;
    GLuint m_Colour = 0;
    GLuint m_Depth = 0;
    int m_Width = 0;
    int m_Height = 0;
};

}  // namespace support
