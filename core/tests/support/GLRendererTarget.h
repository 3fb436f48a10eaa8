#pragma once
// The OpenGL ES 1.1 renderer on a headless context, drawing into a frame
// buffer of its own making (colour and 16-bit depth) that it has bound, as
// inside a frame of the run loop: for tests that draw through the renderer
// and read the pixels back.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/ContextBinder.h"
#include "support/GLTestContext.h"

namespace qx {
namespace m3g {
class IFrameBuffer;
}  // namespace m3g
}  // namespace qx

namespace support {

class GLRendererTarget {
public:
    // Null when no context can be made (the test then fails with a message).
    static std::unique_ptr<GLRendererTarget> Create(int width, int height);
    // Releases the frame buffer and ends the frame.
    ~GLRendererTarget();

    const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& GetRenderer() const { return m_Renderer; }
    // The frame buffer it draws into, for a caller that bound another.
    const boost::shared_ptr<qx::m3g::IFrameBuffer>& GetFrameBuffer() const { return m_Target; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // RGBA of one pixel, packed 0xRRGGBBAA; y counts down from the top row,
    // as layer points do.
    uint32_t PixelAt(int x, int y) const;

private:
    // The test context is current already: binding has nothing to do.
    class CurrentContextBinder : public qx::gles::ContextBinder {
    public:
        void Bind() override {}
    };

    GLRendererTarget() = default;

    std::unique_ptr<GLTestContext> m_Context;
    CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> m_Renderer;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_Target;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Bound = false;
};

// One labelled point of a pixel check, in layer points (y down).
struct PixelExpectation {
    const char* name;
    int x;
    int y;
    uint32_t rgba;  // 0xRRGGBBAA
};

// Checks every point of the table, each failure named by its label.
void ExpectPixels(const GLRendererTarget& target, const std::vector<PixelExpectation>& points);

}  // namespace support
