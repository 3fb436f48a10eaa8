/*
 * Checks an off-screen GL surface: its ES 1.1 context, the render buffer storage it sizes from
 * points and scale, and the frames it hands to a callback, including those a query says no one
 * looks at. Tests that present go through Make, CreateContext, BuildFrameBuffer, drawing and
 * PresentRenderbuffer, then compare what the callback put into m_Frames. GL names belong to the
 * context, so they have to be deleted while it is current, before the surface goes.
 */
#include "platform/linux/qx/gles/HeadlessGLESSurface.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/opengles/qx/gles/GLES.h"

namespace {

using qx::gles::GLESSurface;
using qx::gles::HeadlessGLESSurface;

// One call of the surface's callback. The bytes start with GL's row 0, the bottom one, and are
// empty for a frame that was presented but not read back.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgbaBottomUp;
};

class HeadlessGLESSurfaceTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Both names are 0 unless BuildFrameBuffer ran, so tests without it make no GL calls here.
        // A test that did run it must end with the context current, or delete the buffers and set
        // both names to 0 itself.
        if (m_Framebuffer || m_Colour) {
            qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
            qx::gles::DeleteFramebuffers(1, &m_Framebuffer);
            qx::gles::DeleteRenderbuffers(1, &m_Colour);
        }
        // The callback writes to m_Frames, which is declared after m_Surface and would be
        // destroyed before it. Resetting here ends the surface while the vector still exists.
        m_Surface.reset();
    }

    // Replaces the surface of an earlier round, so a reference returned before is dead after the
    // next call. The new surface is constructed before the old one is destroyed.
    HeadlessGLESSurface& Make(float width, float height, float scale)
    {
        m_Surface.reset(new HeadlessGLESSurface(width, height, scale, [this](int w, int h,
                                                                             const std::vector<uint8_t>& rgba) {
            m_Frames.push_back({w, h, rgba});
        }));
        return *m_Surface;
    }

    // A frame buffer whose colour buffer has the surface's storage, as the
    // GL view and the application frame build it.
    void BuildFrameBuffer()
    {
        qx::gles::GenRenderbuffers(1, &m_Colour);
        // The storage goes to whichever render buffer is bound, so this has to come before
        // AllocateRenderbufferStorage. Both buffers are still bound on return, and the presenting
        // tests rely on the frame buffer being so.
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, m_Colour);
        ASSERT_TRUE(m_Surface->AllocateRenderbufferStorage());
        qx::gles::GenFramebuffers(1, &m_Framebuffer);
        qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, m_Framebuffer);
        qx::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          m_Colour);
        ASSERT_EQ(qx::gles::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    }

    static GLint RenderbufferParameter(GLenum parameter)
    {
        // Stays 0 if GL rejects the query, which matches none of the expected sizes or formats.
        GLint value = 0;
        qx::gles::GetRenderbufferParameteriv(GL_RENDERBUFFER_OES, parameter, &value);
        return value;
    }

    std::unique_ptr<HeadlessGLESSurface> m_Surface;
    std::vector<Frame> m_Frames;
    GLuint m_Framebuffer = 0;
    GLuint m_Colour = 0;
};

TEST_F(HeadlessGLESSurfaceTest, OnlyOpenGLES11ContextsAreMade)
{
    HeadlessGLESSurface& surface = Make(16.0f, 8.0f, 1.0f);
    // The engine draws with ES 1.1 alone.
    EXPECT_FALSE(surface.CreateContext(2));
    // A refused version leaves no context behind, and the surface can still make one of version 1
    // afterwards.
    EXPECT_FALSE(surface.HasContext());

    ASSERT_TRUE(surface.CreateContext(1));
    EXPECT_TRUE(surface.HasContext());
    // CreateContext also makes the context current, so GL can be called without MakeCurrent.
    EXPECT_TRUE(surface.IsCurrent());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("OpenGL ES-CM 1.1"), std::string::npos) << version;

    surface.ReleaseCurrent();
    EXPECT_FALSE(surface.IsCurrent());
    // EGL itself is asked as well, so the test does not rest on the surface's own account of what
    // is current.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_TRUE(surface.MakeCurrent());
    EXPECT_TRUE(surface.IsCurrent());

    surface.DestroyContext();
    EXPECT_FALSE(surface.HasContext());
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_FALSE(surface.MakeCurrent());
}

TEST_F(HeadlessGLESSurfaceTest, StorageHasThePixelSizeInTheColourFormat)
{
    struct Case {
        float width, height, scale;
        GLESSurface::ColorFormat format;
        GLint expectWidth, expectHeight;
        GLint expectFormat;
    };
    // The pixel size is points times scale, truncated: 32 x 16 at scale 2 gives 64 x 32, and 10.7
    // x 5 at scale 1 gives 10 x 5.
    const Case cases[] = {
        {64.0f, 32.0f, 1.0f, GLESSurface::kColorFormatRGBA8, 64, 32, GL_RGBA8_OES},
        {64.0f, 32.0f, 1.0f, GLESSurface::kColorFormatRGB565, 64, 32, GL_RGB565_OES},
        {32.0f, 16.0f, 2.0f, GLESSurface::kColorFormatRGBA8, 64, 32, GL_RGBA8_OES},
        {10.7f, 5.0f, 1.0f, GLESSurface::kColorFormatRGBA8, 10, 5, GL_RGBA8_OES},
    };
    for (const Case& c : cases) {
        HeadlessGLESSurface& surface = Make(c.width, c.height, c.scale);
        surface.SetDrawableProperties(false, c.format);
        ASSERT_TRUE(surface.CreateContext(1));
        GLuint name = 0;
        qx::gles::GenRenderbuffers(1, &name);
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
        ASSERT_TRUE(surface.AllocateRenderbufferStorage());
        EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_WIDTH_OES), c.expectWidth);
        EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_HEIGHT_OES), c.expectHeight);
        EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT_OES), c.expectFormat);
        qx::gles::DeleteRenderbuffers(1, &name);
    }
}

TEST_F(HeadlessGLESSurfaceTest, UnusableSizesAndScalesGiveNoStorage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float width, height, scale;
    };
    // Beyond zero, negative, NaN and infinite values, the resulting pixel size counts: 0.4
    // truncates to 0 pixels, and 9000 points at scale 2 make 18000 pixels, which is too wide, as
    // 20000 is at scale 1.
    const Case cases[] = {{0.0f, 8.0f, 1.0f},  {8.0f, -5.0f, 1.0f},  {nan, 8.0f, 1.0f},     {8.0f, inf, 1.0f},
                          {8.0f, 8.0f, 0.0f},  {8.0f, 8.0f, nan},    {20000.0f, 8.0f, 1.0f}, {0.4f, 8.0f, 1.0f},
                          {9000.0f, 8.0f, 2.0f}};
    for (const Case& c : cases) {
        HeadlessGLESSurface& surface = Make(c.width, c.height, c.scale);
        // The context is made even for an unusable size, and a render buffer is bound below, so
        // the refusal can only come from the size or the scale.
        ASSERT_TRUE(surface.CreateContext(1));
        GLuint name = 0;
        qx::gles::GenRenderbuffers(1, &name);
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
        EXPECT_FALSE(surface.AllocateRenderbufferStorage()) << c.width << " x " << c.height << " @ " << c.scale;
        qx::gles::DeleteRenderbuffers(1, &name);
    }
}

TEST_F(HeadlessGLESSurfaceTest, StorageNeedsTheContextCurrentAndARenderBufferBound)
{
    HeadlessGLESSurface& surface = Make(8.0f, 8.0f, 1.0f);
    EXPECT_FALSE(surface.AllocateRenderbufferStorage());  // no context at all
    ASSERT_TRUE(surface.CreateContext(1));
    // Name 0 unbinds the render buffer while the context stays current, so just one of the two
    // conditions is missing.
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, 0);
    EXPECT_FALSE(surface.AllocateRenderbufferStorage());
    surface.ReleaseCurrent();
    EXPECT_FALSE(surface.AllocateRenderbufferStorage());
}

TEST_F(HeadlessGLESSurfaceTest, BadContentScaleIsRefused)
{
    HeadlessGLESSurface& surface = Make(8.0f, 8.0f, 1.0f);
    EXPECT_TRUE(surface.HasContentScale());
    surface.SetContentScale(2.0f);
    EXPECT_EQ(surface.GetContentScale(), 2.0f);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        surface.SetContentScale(bad);
        // A refused scale leaves the earlier one in force instead of falling back to the 1 given
        // at construction.
        EXPECT_EQ(surface.GetContentScale(), 2.0f);
    }
    // 8 points at the kept scale of 2 make 16 pixels: the pixel size follows SetContentScale and
    // is not fixed at construction.
    EXPECT_EQ(surface.GetPixelWidth(), 16);
}

TEST_F(HeadlessGLESSurfaceTest, PresentHandsOverTheFrameBottomRowFirst)
{
    Make(4.0f, 2.0f, 1.0f);
    ASSERT_TRUE(m_Surface->CreateContext(1));
    BuildFrameBuffer();
    qx::gles::Viewport(0, 0, 4, 2);
    qx::gles::ClearColorx(0, 0, 0x10000, 0x10000);  // blue; 0x10000 is 1.0
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    // A clear obeys the scissor, so the second one reaches a single row. With one colour
    // throughout, the test would pass whichever row came first.
    qx::gles::Enable(GL_SCISSOR_TEST);
    glScissor(0, 1, 4, 1);  // GL's row 1 is the top row here
    qx::gles::ClearColorx(0x10000, 0, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    qx::gles::Disable(GL_SCISSOR_TEST);

    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    ASSERT_EQ(m_Frames.size(), 1u);
    const Frame& frame = m_Frames[0];
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 2);
    const std::vector<uint8_t> blueRow = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::vector<uint8_t> redRow = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    // Blue is GL's row 0 and fills the first 16 bytes, 4 pixels of 4 bytes; red, the top row,
    // follows.
    std::vector<uint8_t> expected = blueRow;
    expected.insert(expected.end(), redRow.begin(), redRow.end());
    EXPECT_EQ(frame.rgbaBottomUp, expected);
}

TEST_F(HeadlessGLESSurfaceTest, PresentKeepsTheEnginesPackAlignment)
{
    // An odd width under an 8-byte alignment would pad each row read back.
    Make(3.0f, 3.0f, 1.0f);
    ASSERT_TRUE(m_Surface->CreateContext(1));
    BuildFrameBuffer();
    // A row is 3 x 4 = 12 bytes, which this alignment would stretch to 16, yet the callback must
    // get 36 bytes without gaps.
    qx::gles::PixelStorei(GL_PACK_ALIGNMENT, 8);
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    ASSERT_EQ(m_Frames.size(), 1u);
    EXPECT_EQ(m_Frames[0].rgbaBottomUp.size(), 3u * 3u * 4u);
    // The alignment is state of the context, shared with the code that draws, so a present that
    // changes it for its own reading has to put the 8 back.
    GLint alignment = 0;
    qx::gles::GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
}

TEST_F(HeadlessGLESSurfaceTest, NothingIsPresentedWithoutAFrameBufferOrContext)
{
    Make(4.0f, 4.0f, 1.0f);
    EXPECT_FALSE(m_Surface->PresentRenderbuffer());  // no context
    ASSERT_TRUE(m_Surface->CreateContext(1));
    BuildFrameBuffer();
    // The context is current and the buffers exist, so the missing binding is the only reason for
    // the next refusal.
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    EXPECT_FALSE(m_Surface->PresentRenderbuffer());
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, m_Framebuffer);
    m_Surface->ReleaseCurrent();
    EXPECT_FALSE(m_Surface->PresentRenderbuffer());
    // A present that fails must not call the callback at all.
    EXPECT_TRUE(m_Frames.empty());
    ASSERT_TRUE(m_Surface->MakeCurrent());  // for the fixture's clean-up
}

// What a 4 x 2 frame buffer shows, one RGBA pixel repeated.
std::vector<uint8_t> Filled(std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> all;
    // 4 x 2 pixels make 8 repeats, 32 bytes in all.
    for (int i = 0; i < 8; ++i)
        all.insert(all.end(), pixel.begin(), pixel.end());
    return all;
}

// A frame the host says no one looks at is neither drawn into nor read
// back; drawing into another frame buffer meanwhile still happens, and the
// next frame looked at is drawn again.
TEST_F(HeadlessGLESSurfaceTest, AFrameNoOneLooksAtIsNeitherDrawnNorReadBack)
{
    Make(4.0f, 2.0f, 1.0f);
    ASSERT_TRUE(m_Surface->CreateContext(1));
    BuildFrameBuffer();
    qx::gles::Viewport(0, 0, 4, 2);
    // Each answer concerns the frame after the present that asks. The first present hands over
    // red, then gets false, so frame 2 is dropped; later answers are true, also past the end of
    // the list.
    std::vector<bool> lookedAt = {false, true, true};
    size_t asked = 0;
    m_Surface->SetNextFrameQuery([&] { return asked < lookedAt.size() ? lookedAt[asked++] : true; });
    const std::vector<uint8_t> red = Filled({255, 0, 0, 255});
    const std::vector<uint8_t> green = Filled({0, 255, 0, 255});
    const std::vector<uint8_t> blue = Filled({0, 0, 255, 255});

    qx::gles::ClearColorx(0x10000, 0, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    // Dropping is tied to the name of one frame buffer, which is why drawing into another one goes
    // through meanwhile.
    EXPECT_EQ(qx::gles::GetDroppedFramebuffer(), m_Framebuffer);

    // Frame 2, looked at by no one: its clear is dropped, but a picture
    // drawn into a frame buffer of its own is drawn.
    qx::gles::ClearColorx(0, 0x10000, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    GLuint pictureColour = 0, picture = 0;
    qx::gles::GenRenderbuffers(1, &pictureColour);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, pictureColour);
    qx::gles::RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 4, 2);
    qx::gles::GenFramebuffers(1, &picture);
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, picture);
    qx::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                      pictureColour);
    qx::gles::ClearColorx(0, 0, 0x10000, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pictured(blue.size());
    qx::gles::ReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pictured.data());
    EXPECT_EQ(pictured, blue);
    // The surface's frame buffer has to be bound again before the present, which fails with none
    // bound. Deleting the picture's buffer while it was bound would leave 0 bound.
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, m_Framebuffer);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, m_Colour);
    qx::gles::DeleteFramebuffers(1, &picture);
    qx::gles::DeleteRenderbuffers(1, &pictureColour);
    // A dropped frame still presents successfully and reaches the callback with its size but no
    // bytes. The answer to this present then ends the dropping for frame 3.
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    EXPECT_EQ(qx::gles::GetDroppedFramebuffer(), 0u);

    // Frame 3 draws nothing: what it shows is frame 1's, not the dropped clear.
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    // A fourth frame repeats the green clear that was dropped in frame 2, to show that drawing
    // takes effect again.
    qx::gles::ClearColorx(0, 0x10000, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());

    ASSERT_EQ(m_Frames.size(), 4u);
    EXPECT_EQ(m_Frames[0].rgbaBottomUp, red);
    EXPECT_EQ(m_Frames[1].width, 4);
    EXPECT_EQ(m_Frames[1].height, 2);
    EXPECT_TRUE(m_Frames[1].rgbaBottomUp.empty());
    EXPECT_EQ(m_Frames[2].rgbaBottomUp, red);
    EXPECT_EQ(m_Frames[3].rgbaBottomUp, green);
}

// A surface that goes while its frames are dropped leaves no frame buffer
// dropped behind it.
TEST_F(HeadlessGLESSurfaceTest, ASurfaceGoneEndsTheDropping)
{
    Make(4.0f, 2.0f, 1.0f);
    ASSERT_TRUE(m_Surface->CreateContext(1));
    BuildFrameBuffer();
    m_Surface->SetNextFrameQuery([] { return false; });
    ASSERT_TRUE(m_Surface->PresentRenderbuffer());
    // The query has just refused the next frame, so there is a dropped frame buffer for the
    // surface to leave behind.
    EXPECT_NE(qx::gles::GetDroppedFramebuffer(), 0u);
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    qx::gles::DeleteFramebuffers(1, &m_Framebuffer);
    qx::gles::DeleteRenderbuffers(1, &m_Colour);
    // With both names 0, TearDown makes no GL calls, which would come after the context is
    // destroyed.
    m_Framebuffer = m_Colour = 0;
    m_Surface->DestroyContext();
    // The dropped name is read through a free function, not from the surface. If it outlived the
    // context, a later frame buffer given the same number could lose its drawing.
    EXPECT_EQ(qx::gles::GetDroppedFramebuffer(), 0u);
}

}  // namespace
