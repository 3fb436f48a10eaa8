/*
 * Sets up a headless context, a renderer on top of it and an off-screen frame buffer, and leaves
 * that buffer bound with rendering allowed until the object is destroyed. Pixels are read through
 * the context, with y turned over from layer points to GL rows.
 */
#include "support/GLRendererTarget.h"

#include <gtest/gtest.h>

#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "qx/IRunLoop.h"

namespace support {

std::unique_ptr<GLRendererTarget> GLRendererTarget::Create(int width, int height)
{
    std::unique_ptr<GLRendererTarget> target(new GLRendererTarget());
    target->m_Context = GLTestContext::Create(width, height);
    if (!target->m_Context)
        return nullptr;
    target->m_Width = width;
    target->m_Height = height;
    target->m_Renderer.reset(new m3g::OpenGLES11Renderer(&target->m_Binder));
    target->m_Target = target->m_Renderer->CreateFrameBuffer();
    target->m_Target->SetColorBuffer(target->m_Renderer->CreateColorRenderBuffer(width, height, 0));
    target->m_Target->SetDepthBuffer(target->m_Renderer->CreateDepthRenderBuffer(width, height, 16, 0));
    if (!target->m_Target->IsValid())
        return nullptr;
    // Inside a frame, as the run loop brackets drawing.
    qx::allowRender = true;
    target->m_Renderer->Bind(target->m_Target);
    // Set only once the frame is open, so a target dropped by an early return above does not
    // release a binding it never made.
    target->m_Bound = true;
    return target;
}

GLRendererTarget::~GLRendererTarget()
{
    if (m_Bound) {
        m_Renderer->Release();
        qx::allowRender = false;
    }
    // The frame buffer is let go before the renderer that created it, and both before m_Context,
    // which is destroyed after this body.
    m_Target.reset();
    m_Renderer.reset();
}

uint32_t GLRendererTarget::PixelAt(int x, int y) const
{
    // GL counts rows from the bottom: at height 64, layer row 0 is GL row 63.
    return m_Context->PixelAt(x, m_Height - 1 - y);
}

void ExpectPixels(const GLRendererTarget& target, const std::vector<PixelExpectation>& points)
{
    for (const PixelExpectation& p : points) {
        EXPECT_EQ(target.PixelAt(p.x, p.y), p.rgba)
            << std::hex << "0x" << target.PixelAt(p.x, p.y) << " at " << std::dec << p.x << ", " << p.y << ": "
            << p.name;
    }
}

}  // namespace support
