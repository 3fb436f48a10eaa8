/*
 * Checks how a frame buffer takes its sizes and validity from what is attached to it. The fixture
 * makes a headless context and a renderer; the tests get their frame buffers from that renderer,
 * attach colour, depth or texture targets, and read the sizes back. A colour target wins over
 * depth, and a colour buffer and a colour texture share one place, so setting either drops the
 * other.
 */
#include "platform/opengles/qx/m3g/FrameBufferGLES.h"

#include <gtest/gtest.h>

#include "microedition/m3g/Image2D.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/RenderBufferGLES.h"
#include "support/GLTestContext.h"

namespace {

// The context is already current on the test's thread, so there is nothing to bind.
class CurrentContextBinder : public qx::gles::ContextBinder {
public:
    void Bind() override {}
};

// Render buffers are made through the renderer's factory, as the
// application does.
class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Context = support::GLTestContext::Create(8, 8);
        ASSERT_TRUE(m_Context) << "no headless GL context";
        m_Renderer.reset(new m3g::OpenGLES11Renderer(&m_Binder));
    }
    void TearDown() override { m_Renderer.reset(); }

    GLint Binding() const
    {
        GLint name = -1;
        qx::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &name);
        return name;
    }

    std::unique_ptr<support::GLTestContext> m_Context;
    CurrentContextBinder m_Binder;
    // Declared last, so it is destroyed before the binder it was given and the context; TearDown
    // releases it earlier still.
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> m_Renderer;
};

TEST_F(FrameBufferTest, ColourTargetDecidesTheSizesAndSettersKeepTheBinding)
{
    const GLint before = Binding();
    boost::shared_ptr<qx::m3g::IFrameBuffer> fb = m_Renderer->CreateFrameBuffer();
    EXPECT_EQ(fb->GetWidth(), 0);

    fb->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(24, 12, 16, 0));
    EXPECT_EQ(fb->GetWidth(), 24);
    EXPECT_EQ(fb->GetViewportHeight(), 12);

    // The colour target now decides: the width goes from the depth buffer's 24 to 40.
    fb->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(40, 20, 0));
    EXPECT_EQ(fb->GetWidth(), 40);
    EXPECT_EQ(fb->GetHeight(), 20);
    // OpenGL ES wants equal sizes for all attachments, so the 24x12 depth buffer gives way to a
    // 40x20 one before IsValid is asked.
    fb->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(40, 20, 16, 0));
    EXPECT_EQ(fb->GetWidth(), 40);
    EXPECT_EQ(fb->GetViewportWidth(), 40);
    EXPECT_TRUE(fb->IsValid());
    EXPECT_EQ(Binding(), before);
}

TEST_F(FrameBufferTest, RenderBufferViewportIsStoredOrReadFromStorage)
{
    struct Case {
        int viewportWidth, viewportHeight, expectWidth, expectHeight;
    };
    // A given viewport is not used side by side with the storage size: {10, 0} falls back to 16x8
    // as a whole, so the width is 16 and not 10.
    const Case cases[] = {{-1, -1, 16, 8}, {10, 5, 10, 5}, {10, 0, 16, 8}};
    for (const Case& c : cases) {
        GLuint name = 0;
        qx::gles::GenRenderbuffers(1, &name);
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
        qx::gles::RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 16, 8);
        qx::m3g::RenderBufferGLES buffer(static_cast<int>(name), c.viewportWidth, c.viewportHeight);
        EXPECT_EQ(buffer.GetViewportWidth(), c.expectWidth);
        EXPECT_EQ(buffer.GetViewportHeight(), c.expectHeight);
        EXPECT_EQ(buffer.GetWidth(), 16);
    }
}

TEST_F(FrameBufferTest, ColourTextureAndColourBufferReplaceEachOther)
{
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 32, 16)));
    m_Renderer->ValidateTexture(texture);
    boost::shared_ptr<qx::m3g::IFrameBuffer> fb = m_Renderer->CreateFrameBuffer();
    boost::shared_ptr<qx::m3g::IRenderBuffer> colour = m_Renderer->CreateColorRenderBuffer(8, 8, 0);
    fb->SetColorBuffer(colour);
    EXPECT_EQ(colour.use_count(), 2);

    fb->SetColorTexture2D(texture);
    // The frame buffer has let go of the colour buffer, leaving just the test's own reference.
    EXPECT_EQ(colour.use_count(), 1);
    EXPECT_EQ(fb->GetWidth(), 32);
    EXPECT_EQ(fb->GetViewportHeight(), 16);
    EXPECT_TRUE(fb->IsValid());

    fb->SetColorBuffer(colour);
    EXPECT_FALSE(fb->GetColorTexture2D());
    EXPECT_EQ(fb->GetWidth(), 8);
}

TEST_F(FrameBufferTest, TextureWithoutGLTextureIsRefused)
{
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 4, 4)));
    boost::shared_ptr<qx::m3g::IFrameBuffer> fb = m_Renderer->CreateFrameBuffer();
    // ValidateTexture was not called, so the texture has no GL texture to attach and the frame
    // buffer stays empty.
    fb->SetColorTexture2D(texture);
    EXPECT_FALSE(fb->GetColorTexture2D());
    EXPECT_EQ(fb->GetWidth(), 0);
}

TEST_F(FrameBufferTest, NoMultisamplingOnThisPlatform)
{
    EXPECT_EQ(m_Renderer->GetMaxSamples(), 0);
    boost::shared_ptr<qx::m3g::IFrameBuffer> fb = m_Renderer->CreateFrameBuffer();
    // A resolve into nothing, or into a foreign target, does nothing.
    fb->Resolve(boost::shared_ptr<qx::m3g::IFrameBuffer>());
}

}  // namespace
