#include "general/rendering/RenderToImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "qx/IRunLoop.h"
#include "support/Captured.h"
#include "support/GLTestContext.h"

namespace {

using general::rendering::RenderToImage;
using midp::ReferenceCountedPointer;

constexpr int kScreen = 64;
constexpr uint32_t kCyan = 0x00FFFFFFu;  // RGBA as read back
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlack = 0x000000FFu;

// The test context is current already; binding has nothing to do.
class CurrentContextBinder : public qx::gles::ContextBinder {
public:
    void Bind() override {}
};

// A back end that never puts a texture on the device, so the target's frame
// buffer gets no colour attachment and GL reports it incomplete.
class NoUploadRenderer : public m3g::OpenGLES11Renderer {
public:
    using m3g::OpenGLES11Renderer::OpenGLES11Renderer;
    void ValidateTexture(const boost::intrusive_ptr<m3g::Texture2D>&) override {}
};

// Names the GL calls made while it is installed.
class CallNames : public qx::gles::ICallRecorder {
public:
    explicit CallNames() { qx::gles::SetCallRecorder(this); }
    ~CallNames() override { qx::gles::SetCallRecorder(nullptr); }
    void OnCall(const char* name, const std::string&) override { names.push_back(name); }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : names)
            n += s == name;
        return n;
    }
    std::vector<std::string> names;
};

// One labelled point of a read-back pixel check: x, y count up from the
// bottom row, as GL returns the rows.
struct PixelPoint {
    const char* name;
    int x;
    int y;
    uint32_t rgba;
};

uint32_t PixelOf(const RenderToImage& target, int x, int y)
{
    const uint8_t* p = target.GetPixels() + (static_cast<size_t>(y) * target.GetWidth() + x) * 4u;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Checks every point against what pixelAt reads, each failure named by its
// label.
template <class PixelAt>
void ExpectPixels(PixelAt pixelAt, const std::vector<PixelPoint>& points)
{
    for (const PixelPoint& p : points) {
        EXPECT_EQ(pixelAt(p.x, p.y), p.rgba)
            << std::hex << "0x" << pixelAt(p.x, p.y) << " at " << std::dec << p.x << ", " << p.y << ": " << p.name;
    }
}

void ExpectReadBack(const RenderToImage& target, const std::vector<PixelPoint>& points)
{
    ExpectPixels([&](int x, int y) { return PixelOf(target, x, y); }, points);
}

// A headless context with a screen-sized frame buffer of the renderer's own
// making, inside a frame as the run loop brackets drawing. The renderer
// draws with an identity camera: positions are clip coordinates.
class RenderToImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Context = support::GLTestContext::Create(8, 8);
        ASSERT_TRUE(m_Context) << "no headless GL context";
        MakeRenderer(new m3g::OpenGLES11Renderer(&m_Binder));
    }
    void TearDown() override
    {
        if (m_Renderer)
            m_Renderer->Release();
        m_Keep.clear();
        m_Screen.reset();
        m_Renderer.reset();
        qx::allowRender = false;
    }

    void MakeRenderer(m3g::OpenGLES11Renderer* renderer)
    {
        m_Renderer.reset(renderer);
        m_Screen = m_Renderer->CreateFrameBuffer();
        m_Screen->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kScreen, kScreen, 0));
        m_Screen->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kScreen, kScreen, 16, 0));
        ASSERT_TRUE(m_Screen->IsValid());
        qx::allowRender = true;
        BindScreen();
    }
    void BindScreen()
    {
        m_Renderer->Bind(m_Screen);
        m_Renderer->SetCamera(nullptr, nullptr);
    }
    void ClearScreen(uint32_t argb)
    {
        ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
        background->SetColor(static_cast<int>(argb));
        m_Renderer->Clear(background.get());
    }

    template <class T>
    T* Keep(T* object)
    {
        m_Keep.push_back(ReferenceCountedPointer<m3g::Object3D>(object));
        return object;
    }

    // Two triangles over [x0, x1] x [y0, y1] in clip space at depth z, with
    // texture coordinates running from 0 to (u1, v1).
    void DrawQuad(float x0, float y0, float x1, float y1, float z, m3g::Appearance* look, float u1 = 1.0f,
                  float v1 = 1.0f)
    {
        const float p[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
        const float uv[] = {0, 0, u1, 0, u1, v1, 0, 0, u1, v1, 0, v1};
        m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
        positions->Set(0, 6, p);
        m3g::VertexArray* coords = new m3g::VertexArray(6, 2, m3g::VertexArray::kFloat);
        coords->Set(0, 6, uv);
        m3g::VertexBuffer* vertices = Keep(new m3g::VertexBuffer());
        vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
        vertices->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
        m3g::IndexBuffer* triangles = Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, 0));
        m_Renderer->Render(vertices, triangles, look, 1.0f, nullptr);
    }
    // One pass into the target under an identity camera, drawing what
    // draw draws.
    template <class Draw>
    void Pass(RenderToImage& target, Draw draw)
    {
        ASSERT_TRUE(target.BeginRender());
        m_Renderer->SetCamera(nullptr, nullptr);
        draw();
        target.EndRender();
    }
    m3g::Appearance* Colour(float r, float g, float b)
    {
        m3g::Appearance* look = Keep(new m3g::Appearance());
        look->SetColor(r, g, b, 1.0f);
        return look;
    }
    uint32_t ScreenPixel(int x, int y) const { return m_Context->PixelAt(x, y); }

    std::unique_ptr<support::GLTestContext> m_Context;
    CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> m_Renderer;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_Screen;
    std::vector<ReferenceCountedPointer<m3g::Object3D>> m_Keep;
};

TEST_F(RenderToImageTest, SidesAreRaisedToPowersOfTwo)
{
    struct Case {
        const char* name;
        int width, height;
        int textureWidth, textureHeight;
    };
    const Case cases[] = {
        {"minimap size", 200, 100, 256, 128},
        {"powers of two already", 256, 64, 256, 64},
        {"one pixel", 1, 1, 1, 1},
        {"just past a power", 129, 3, 256, 4},
        {"tall", 17, 1000, 32, 1024},
    };
    for (const Case& c : cases) {
        RenderToImage target(c.width, c.height, true, m_Renderer, false);
        EXPECT_EQ(target.GetWidth(), c.width) << c.name;
        EXPECT_EQ(target.GetHeight(), c.height) << c.name;
        EXPECT_EQ(target.GetTextureWidth(), c.textureWidth) << c.name;
        EXPECT_EQ(target.GetTextureHeight(), c.textureHeight) << c.name;
        ASSERT_TRUE(target.GetTexture()) << c.name;
        EXPECT_EQ(target.GetTexture()->GetImage()->GetWidth(), c.textureWidth) << c.name;
        EXPECT_EQ(target.GetTexture()->GetImage()->GetHeight(), c.textureHeight) << c.name;
        EXPECT_EQ(target.GetTexture()->GetImage()->GetFormatCode(), m3g::Image2D::RGBA) << c.name;
        EXPECT_FLOAT_EQ(target.GetUsedWidth(), float(c.width) / float(c.textureWidth)) << c.name;
        EXPECT_FLOAT_EQ(target.GetUsedHeight(), float(c.height) / float(c.textureHeight)) << c.name;
        ASSERT_TRUE(target.GetFrameBuffer()) << c.name;
        EXPECT_EQ(target.GetFrameBuffer()->GetWidth(), c.textureWidth) << c.name;
        EXPECT_EQ(target.GetFrameBuffer()->GetHeight(), c.textureHeight) << c.name;
        ASSERT_TRUE(target.GetDepthBuffer()) << c.name;
        EXPECT_EQ(target.GetDepthBuffer()->GetWidth(), c.textureWidth) << c.name;
        EXPECT_EQ(target.GetDepthBuffer()->GetHeight(), c.textureHeight) << c.name;
        EXPECT_TRUE(target.GetFrameBuffer()->IsValid()) << c.name;
        EXPECT_EQ(target.GetPixels(), nullptr) << c.name;
    }
}

// A red quad over the left half and a green one over the lower right
// quarter of a 200 x 100 target; the rest keeps the pass's cyan. The
// read-back rows run bottom-up.
TEST_F(RenderToImageTest, PassIsReadBackRowsBottomUp)
{
    RenderToImage target(200, 100, false, m_Renderer, true);
    ASSERT_NE(target.GetPixels(), nullptr);
    ASSERT_TRUE(target.BeginRender());
    m_Renderer->SetCamera(nullptr, nullptr);
    int x = 0, y = 0, width = 0, height = 0;
    m_Renderer->GetViewport(x, y, width, height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    DrawQuad(-1, -1, 0, 1, 0, Colour(1, 0, 0));
    DrawQuad(0, -1, 1, 0, 0, Colour(0, 1, 0));
    target.EndRender();
    EXPECT_FALSE(target.IsRendering());
    EXPECT_FALSE(m_Renderer->GetFrameBuffer());

    ExpectReadBack(target, {
                               {"bottom-left corner", 0, 0, kRed},
                               {"left half, top row", 99, 99, kRed},
                               {"lower right quarter", 150, 10, kGreen},
                               {"lower right, last pixel", 199, 0, kGreen},
                               {"upper right quarter", 150, 90, kCyan},
                               {"top-right corner", 199, 99, kCyan},
                           });
}

// The owner draws the texture like any other: the rendered region, mapped
// over the screen, shows the pass's picture.
TEST_F(RenderToImageTest, TextureHoldsThePicture)
{
    RenderToImage target(200, 100, false, m_Renderer, false);
    Pass(target, [&] { DrawQuad(-1, -1, 0, 1, 0, Colour(1, 0, 0)); });

    BindScreen();
    ClearScreen(0xFF000000u);
    m3g::Appearance* look = Colour(1, 1, 1);
    target.GetTexture()->SetBlending(m3g::Texture2D::FUNC_REPLACE);
    look->SetTexture(0, target.GetTexture().get());
    DrawQuad(-1, -1, 1, 1, 0, look, target.GetUsedWidth(), target.GetUsedHeight());

    const std::vector<PixelPoint> points = {
        {"left half", 8, 32, kRed},
        {"right half", 56, 32, kCyan},
        {"bottom right", 60, 2, kCyan},
        {"top left", 2, 61, kRed},
    };
    ExpectPixels([this](int x, int y) { return ScreenPixel(x, y); }, points);
}

// Each pass starts from cyan again: one that renders nothing leaves the
// whole region cyan, and without read-back nothing is read.
TEST_F(RenderToImageTest, EveryPassClearsToCyanAndReadsBackOnlyWhenAsked)
{
    RenderToImage readBack(16, 8, false, m_Renderer, true);
    Pass(readBack, [&] { DrawQuad(-1, -1, 1, 1, 0, Colour(1, 0, 0)); });
    ASSERT_EQ(PixelOf(readBack, 8, 4), kRed);

    ASSERT_TRUE(readBack.BeginRender());
    readBack.EndRender();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(PixelOf(readBack, x, y), kCyan) << x << ", " << y;

    RenderToImage plain(16, 8, false, m_Renderer, false);
    EXPECT_EQ(plain.GetPixels(), nullptr);
    CallNames calls;
    ASSERT_TRUE(plain.BeginRender());
    plain.EndRender();
    EXPECT_EQ(calls.Count("ReadPixels"), 0);
    // Outside a pass EndRender does nothing at all.
    readBack.EndRender();
    EXPECT_EQ(calls.Count("ReadPixels"), 0);
}

TEST_F(RenderToImageTest, ASecondBeginInsideAPassIsRefusedAndThePassGoesOn)
{
    RenderToImage target(8, 8, false, m_Renderer, true);
    ASSERT_TRUE(target.BeginRender());
    bool again = true;
    const std::string log = qx::testsupport::CapturedStderr([&] { again = target.BeginRender(); });
    EXPECT_FALSE(again);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_TRUE(target.IsRendering());
    m_Renderer->SetCamera(nullptr, nullptr);
    DrawQuad(-1, -1, 1, 1, 0, Colour(0, 1, 0));
    target.EndRender();
    EXPECT_EQ(PixelOf(target, 4, 4), kGreen);
}

// The texture goes before the renderer, so its GL texture is handed back to
// the renderer rather than left behind on the device.
TEST_F(RenderToImageTest, DestroyingTheTargetHandsItsTextureBack)
{
    const size_t before = m_Renderer->DumpTextureNames().size();
    {
        RenderToImage target(100, 50, true, m_Renderer, false);
        ASSERT_EQ(m_Renderer->DumpTextureNames().size(), before + 1);
        EXPECT_EQ(m_Renderer->DumpTextureNames().back().width, 128);
        EXPECT_EQ(m_Renderer->DumpTextureNames().back().height, 64);
    }
    EXPECT_EQ(m_Renderer->DumpTextureNames().size(), before);
}

// A red quad in front, then a green one behind it: with a depth buffer the
// front one stays, without one the later draw covers it.
TEST_F(RenderToImageTest, DepthBufferKeepsTheNearerDraw)
{
    struct Case {
        const char* name;
        bool depth;
        uint32_t expected;
    };
    const Case cases[] = {{"with depth buffer", true, kRed}, {"without", false, kGreen}};
    for (const Case& c : cases) {
        RenderToImage target(32, 32, c.depth, m_Renderer, true);
        EXPECT_EQ(bool(target.GetDepthBuffer()), c.depth) << c.name;
        Pass(target, [&] {
            DrawQuad(-1, -1, 1, 1, -0.5f, Colour(1, 0, 0));
            DrawQuad(-1, -1, 1, 1, 0.5f, Colour(0, 1, 0));
        });
        EXPECT_EQ(PixelOf(target, 16, 16), c.expected) << c.name;
    }
}

TEST_F(RenderToImageTest, BadSizesAndANullRendererLeaveAnEmptyTarget)
{
    struct Case {
        const char* name;
        int width, height;
        bool renderer;
    };
    const Case cases[] = {
        {"zero width", 0, 10, true},   {"zero height", 10, 0, true},
        {"negative", -5, 10, true},    {"too wide", RenderToImage::kMaxSide + 1, 1, true},
        {"too tall", 1, 1 << 30, true}, {"null renderer", 8, 8, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RenderToImage> target;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            target.reset(new RenderToImage(c.width, c.height, true,
                                           c.renderer ? m_Renderer : boost::intrusive_ptr<m3g::Renderer>(), true));
        });
        EXPECT_NE(log.find("refused"), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(target->GetWidth(), 0) << c.name;
        EXPECT_EQ(target->GetTextureWidth(), 0) << c.name;
        EXPECT_FALSE(target->GetTexture()) << c.name;
        EXPECT_FALSE(target->GetFrameBuffer()) << c.name;
        EXPECT_EQ(target->GetPixels(), nullptr) << c.name;
        bool began = true;
        const std::string skipped = qx::testsupport::CapturedStderr([&] { began = target->BeginRender(); });
        EXPECT_FALSE(began) << c.name;
        EXPECT_EQ(skipped, "RenderToImage: 0 x 0 pass skipped, the target is empty\n") << c.name;
        target->EndRender();
    }
}

// A target whose texture never reached the device gets no colour
// attachment: alone GL reports it incomplete, with a depth buffer GL calls it
// complete but there is no picture to draw. Either way the pass is skipped
// with one line, the renderer is left with no target, and what the caller
// draws anyway lands on no other target.
TEST_F(RenderToImageTest, TargetWithoutItsTextureSkipsThePassWithALogLine)
{
    m_Renderer->Release();
    MakeRenderer(new NoUploadRenderer(&m_Binder));
    struct Case {
        const char* name;
        bool depth;
        const char* line;
    };
    const Case cases[] = {
        {"colour only", false, "RenderToImage: 64 x 32 pass skipped, the frame buffer is incomplete (status 0x8cd7)\n"},
        {"with depth", true, "RenderToImage: 64 x 32 pass skipped, the texture is not its colour target\n"},
    };
    for (const Case& c : cases) {
        BindScreen();
        ClearScreen(0xFF000000u);
        std::unique_ptr<RenderToImage> made;
        const std::string refused = qx::testsupport::CapturedStderr(
            [&] { made.reset(new RenderToImage(64, 32, c.depth, m_Renderer, true)); });
        EXPECT_NE(refused.find("colour texture has no GL texture"), std::string::npos) << c.name << ": " << refused;
        RenderToImage& target = *made;
        ASSERT_TRUE(target.GetFrameBuffer()) << c.name;

        bool began = true;
        std::string log = qx::testsupport::CapturedStderr([&] { began = target.BeginRender(); });
        EXPECT_FALSE(began) << c.name;
        EXPECT_FALSE(target.IsRendering()) << c.name;
        EXPECT_EQ(log, c.line) << c.name;
        EXPECT_FALSE(m_Renderer->GetFrameBuffer()) << c.name;

        DrawQuad(-1, -1, 1, 1, 0, Colour(1, 0, 0));
        {
            CallNames calls;
            target.EndRender();
            EXPECT_EQ(calls.Count("ReadPixels"), 0) << c.name;
        }
        BindScreen();
        EXPECT_EQ(ScreenPixel(32, 32), kBlack) << c.name;

        // The next skip in a row writes nothing more.
        log = qx::testsupport::CapturedStderr([&] { began = target.BeginRender(); });
        EXPECT_FALSE(began) << c.name;
        EXPECT_EQ(log, "") << c.name;
    }
}

}  // namespace
