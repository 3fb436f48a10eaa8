/*
 * Checks the OpenGL ES 1.1 back end by drawing small scenes into an off-screen target and judging
 * them by the pixels read back, by the GL calls made, or by both. The fixture makes a context, a
 * renderer and a bound frame buffer for each test, and its helpers build quads, index buffers and
 * appearances which the fixture keeps alive. A test that cares about calls installs a recorder for
 * a scope and compares the argument text. Since the renderer skips state it has already sent, what
 * is drawn before the recorder goes in decides what the recorder sees.
 */
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "qx/Color.h"
#include "qx/IRunLoop.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "qx/m3g/VBO.h"
#include "support/GLTestContext.h"

namespace {

using midp::ReferenceCountedPointer;

// Side of the square target in pixels. A clip coordinate c lands at pixel (c + 1) * 16, so -1 is
// pixel 0, 0 is 16 and 0.5 is 24; the pixel positions in the tests below follow from this.
constexpr int kSize = 32;

// The test context is current already; binding has nothing to do.
class CurrentContextBinder : public qx::gles::ContextBinder {
public:
    void Bind() override {}
};

// Logs GL calls in the order they are made, each as a name without its gl prefix and one string
// holding the arguments. Tests compare that whole string, so the separators and the "ptr" that
// stands in for addresses are part of what they expect.
class Recorder : public qx::gles::ICallRecorder {
public:
    std::vector<std::pair<std::string, std::string>> calls;
    void OnCall(const char* name, const std::string& arguments) override { calls.emplace_back(name, arguments); }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.first == name;
        return n;
    }
    // Keeps call order, so comparing the result with a list checks the number and sequence of the
    // calls as well as their values. A name that was not called gives an empty vector.
    std::vector<std::string> ArgsOf(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.first == name)
                out.push_back(c.second);
        return out;
    }
};

// Routes GL calls to the recorder for one block. The destructor sets the recorder to null instead
// of putting back an earlier one, so scopes must not be nested. Declare the scope after its
// Recorder: locals die in reverse order, and the hook is then gone before the log it writes to.
struct RecorderScope {
    explicit RecorderScope(Recorder& r) { qx::gles::SetCallRecorder(&r); }
    ~RecorderScope() { qx::gles::SetCallRecorder(nullptr); }
};

// Packs a colour as Background takes it, alpha in the top byte. Pixels are read back with red on
// top instead, so the same number differs in meaning: Argb(255, 0, 0, 255) is 0xFF0000FF and
// clears to blue, while a pixel of 0xFF0000FF is red. Each channel must be within 0 to 255, as
// nothing is masked.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A real GL frame buffer of the renderer's own making, bound, with an
// identity camera: positions are clip coordinates.
class BackEndTest : public ::testing::Test {
protected:
    // The order matters: the context has to be current before the renderer creates GL objects, and
    // rendering has to be allowed before Bind, which otherwise reports a bind outside a frame.
    void SetUp() override
    {
        m_Context = support::GLTestContext::Create(kSize, kSize);
        // A failed assertion here skips the test body but not TearDown, which therefore has to
        // cope with a renderer that was not made.
        ASSERT_TRUE(m_Context) << "no headless GL context";
        m_Renderer.reset(new m3g::OpenGLES11Renderer(&m_Binder));
        m_Target = m_Renderer->CreateFrameBuffer();
        m_Target->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kSize, kSize, 0));
        m_Target->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kSize, kSize, 16, 0));
        ASSERT_TRUE(m_Target->IsValid());
        // Inside a frame, as the run loop brackets drawing.
        qx::allowRender = true;
        m_Renderer->Bind(m_Target);
        m_Renderer->SetCamera(nullptr, nullptr);
    }
    // Lets go of the frame buffer first, then of the scene objects and the target while the
    // renderer and its context still exist, so that textures can hand back their GL names. The
    // context itself lives until the fixture is destroyed.
    void TearDown() override
    {
        if (m_Renderer)
            m_Renderer->Release();
        m_Keep.clear();
        m_Target.reset();
        m_Renderer.reset();
        qx::allowRender = false;
    }

    void ClearTo(uint32_t argb)
    {
        ReferenceCountedPointer<m3g::Background> bg(new m3g::Background());
        bg->SetColor(static_cast<int>(argb));
        m_Renderer->Clear(bg.get());
    }

    // Holds a reference until TearDown and returns the plain pointer, so a test can create an
    // object inside a call and still use it afterwards. Objects passed here need no other owner.
    template <class T>
    T* Keep(T* object)
    {
        m_Keep.push_back(ReferenceCountedPointer<m3g::Object3D>(object));
        return object;
    }

    // Two triangles covering [x0, x1] x [y0, y1] in clip space, at depth z.
    m3g::VertexBuffer* Quad(float x0, float y0, float x1, float y1, float z = 0.0f, float scale = 1.0f)
    {
        // The first three vertices are the triangle to the lower right of the rising diagonal, the
        // last three the one to the upper left. Drawing a single triangle therefore fills just the
        // lower-right part. Both run counter-clockwise as long as x0 < x1 and y0 < y1.
        const float p[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
        // Matches the positions vertex by vertex, so texture coordinate (0, 0) sits at (x0, y0)
        // and (1, 1) at (x1, y1).
        const float uv[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
        positions->Set(0, 6, p);
        m3g::VertexArray* coords = new m3g::VertexArray(6, 2, m3g::VertexArray::kFloat);
        coords->Set(0, 6, uv);
        m3g::VertexBuffer* vb = Keep(new m3g::VertexBuffer());
        // The scale multiplies the stored positions: a quad from -1 to 1 with scale 0.5 covers
        // -0.5 to 0.5. The null means that no bias is added.
        vb->SetPositions(positions, scale, static_cast<const float*>(nullptr));
        vb->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
        return vb;
    }
    // The count is in triangles, not vertices, and the vertices are taken in order from 0:
    // Triangles(2) uses vertices 0 to 5, which is one whole Quad.
    m3g::IndexBuffer* Triangles(int count) { return Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, count, 0)); }
    m3g::Appearance* Colour(float r, float g, float b, float a = 1.0f)
    {
        m3g::Appearance* look = Keep(new m3g::Appearance());
        look->SetColor(r, g, b, a);
        return look;
    }
    // Returns 0xRRGGBBAA, with y counted from the bottom row as GL does.
    uint32_t Pixel(int x, int y) const { return m_Context->PixelAt(x, y); }

    // Members are destroyed in reverse order. The context is declared first so that it outlasts
    // everything holding GL names, and the binder comes before the renderer, which is given its
    // address.
    std::unique_ptr<support::GLTestContext> m_Context;
    CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> m_Renderer;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_Target;
    std::vector<ReferenceCountedPointer<m3g::Object3D>> m_Keep;
};

TEST_F(BackEndTest, UnlitTriangleLandsOnItsPixelsOverTheBackground)
{
    ClearTo(Argb(255, 0, 0, 255));
    // One triangle: the lower-left half of the screen.
    m_Renderer->Render(Quad(-1, -1, 1, 1), Triangles(1), Colour(1, 0, 0), 1.0f, nullptr);
    EXPECT_EQ(Pixel(28, 3), 0xFF0000FFu);   // below the diagonal
    EXPECT_EQ(Pixel(3, 28), 0x0000FFFFu);   // above it: background
}

TEST_F(BackEndTest, ClearWithoutBackgroundUsesTheFaintRedDefault)
{
    // The recorder covers two clears: one with no background, which must clear both buffers, and
    // one with both clears switched off, which must make no GL call at all. The final checks
    // expect a single entry each, so they too would notice a call from the second clear.
    Recorder rec;
    {
        RecorderScope scope(rec);
        m_Renderer->Clear(nullptr);
        ReferenceCountedPointer<m3g::Background> off(new m3g::Background());
        off->SetColorClearEnable(false);
        off->SetDepthClearEnable(false);
        const size_t before = rec.calls.size();
        m_Renderer->Clear(off.get());
        EXPECT_EQ(rec.calls.size(), before);
    }
    // The x form of the call takes 16.16 fixed point, where 65536 is 1.0. Red is thus 255 / 65536,
    // about 0.004 or one step of an 8-bit channel, and alpha is full.
    EXPECT_EQ(rec.ArgsOf("ClearColorx"), (std::vector<std::string>{"255, 0, 0, 65536"}));
    EXPECT_EQ(rec.ArgsOf("Clear"), (std::vector<std::string>{std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}));
}

TEST_F(BackEndTest, TextureUploadShowsTheTexels)
{
    ClearTo(Argb(255, 0, 0, 0));
    // Rows bottom first: red, green / blue, white.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    m3g::Image2D* image = Keep(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    ASSERT_TRUE(image->Commit(texels, false));
    m3g::Texture2D* texture = Keep(new m3g::Texture2D(image));
    // Without interpolation each texel fills a flat block of 16 x 16 pixels, so a sample anywhere
    // inside a quarter of the target gives the exact texel colour.
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
    // Replacing takes the colour from the texture alone, so the appearance's own colour cannot
    // influence the result.
    texture->SetBlending(m3g::Texture2D::FUNC_REPLACE);
    m3g::Appearance* look = Colour(1, 1, 1);
    look->SetTexture(0, texture);
    m_Renderer->Render(Quad(-1, -1, 1, 1), Triangles(2), look, 1.0f, nullptr);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(28, 4), 0x00FF00FFu);
    EXPECT_EQ(Pixel(4, 28), 0x0000FFFFu);
    EXPECT_EQ(Pixel(28, 28), 0xFFFFFFFFu);
    ASSERT_EQ(m_Renderer->DumpTextureNames().size(), 1u);
    // 2 x 2 texels of 4 bytes each.
    EXPECT_EQ(m_Renderer->DumpTextureNames()[0].bytes, 16);
}

// A component scene reaches the screen at its actors' places: the red quad
// is moved right by its actor, the disabled actor's green one is not drawn.
TEST_F(BackEndTest, ComponentSceneIsDrawnAtTheActorsPlaces)
{
    namespace cs = qx::componentsold;
    ClearTo(Argb(255, 0, 0, 0));
    boost::shared_ptr<cs::Scene> scene(new cs::Scene());
    boost::shared_ptr<cs::Actor> moved(new cs::Actor(L"moved"));
    boost::shared_ptr<cs::Actor> off(new cs::Actor(L"off"));
    // The quad spans -0.25 to 0.25, which is pixels 12 to 20. Moved by 0.5 it spans 0.25 to 0.75,
    // pixels 20 to 28.
    moved->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(
        ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(Quad(-0.25f, -0.25f, 0.25f, 0.25f), Triangles(2),
                                                         Colour(1, 0, 0))))));
    // This quad fills the target, so if its actor were drawn, green would show at the sample
    // points that expect black.
    off->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(
        ReferenceCountedPointer<m3g::Mesh>(new m3g::Mesh(Quad(-1, -1, 1, 1), Triangles(2), Colour(0, 1, 0))))));
    scene->AddRootActor(moved);
    scene->AddRootActor(off);
    moved->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0.5f, 0.0f, 0.0f));
    off->SetEnabled(false);

    cs::m3g::Render(*m_Renderer, scene);
    // Pixels read back as 0xRRGGBBAA.
    EXPECT_EQ(Pixel(24, 16), 0xFF0000FFu);
    // Pixels 8 and 16 must stay black: 16 lies where the quad would be without its actor's move,
    // and 8 where it would be if moved the wrong way.
    EXPECT_EQ(Pixel(8, 16), 0x000000FFu);
    EXPECT_EQ(Pixel(16, 16), 0x000000FFu);
}

TEST_F(BackEndTest, LayersOrderBlendedDrawsOverOpaqueOnes)
{
    ClearTo(Argb(255, 0, 0, 0));
    ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    // Half-transparent green on layer 1. The red mesh is given no layer and stays on the default
    // 0, which is drawn earlier.
    m3g::Appearance* glass = Colour(0, 1, 0, 0.5f);
    glass->SetLayer(1);
    m3g::CompositingMode* alpha = new m3g::CompositingMode();
    alpha->SetBlending(m3g::CompositingMode::ALPHA);
    // Both quads lie at the same depth. With the test off, the blended one cannot be rejected by
    // the depth the red one has written.
    alpha->SetDepthTestEnable(false);
    glass->SetCompositingMode(alpha);
    // The blended draw comes first in the scene but later by its layer.
    scene->AddChild(new m3g::Mesh(Quad(-1, -1, 1, 1), Triangles(2), glass));
    scene->AddChild(new m3g::Mesh(Quad(-1, -1, 1, 1), Triangles(2), Colour(1, 0, 0)));
    m_Renderer->Render(static_cast<const m3g::Node*>(scene.get()), nullptr);
    const uint32_t p = Pixel(16, 16);
    // Green at alpha 0.5 over red leaves half of each, 255 * 0.5 or about 128; the margin of 2
    // allows for rounding. Drawn in scene order instead, the opaque red would cover the green and
    // give 255 and 0.
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
}

// A world-space draw uses the view entry of the model stack; its position
// scale must not stay folded into it for the draws after it.
TEST_F(BackEndTest, PositionScaleDoesNotCompoundIntoLaterDraws)
{
    ClearTo(Argb(255, 0, 0, 0));
    // Scaled by 0.5, this quad covers pixels 8 to 24 only. If the scale stayed behind, the
    // full-size quad drawn next would shrink to that area too, and the corner pixels checked at
    // the end would still be black.
    m_Renderer->Render(Quad(-1, -1, 1, 1, 0.0f, 0.5f), Triangles(2), Colour(0, 1, 0), 1.0f, nullptr);
    ClearTo(Argb(255, 0, 0, 0));
    m_Renderer->Render(Quad(-1, -1, 1, 1), Triangles(2), Colour(1, 0, 0), 1.0f, nullptr);
    EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(Pixel(30, 30), 0xFF0000FFu);
}

TEST_F(BackEndTest, UnchangedAppearanceStateIsNotSentAgain)
{
    m3g::Appearance* look = Colour(1, 1, 1);
    m3g::CompositingMode* mode = new m3g::CompositingMode();
    mode->SetBlending(m3g::CompositingMode::ADD);
    look->SetCompositingMode(mode);
    m3g::VertexBuffer* vb = Quad(-1, -1, 1, 1);
    m3g::IndexBuffer* ib = Triangles(2);
    // Drawn before the recorder goes in, so that the renderer already holds this state and the
    // recorded draw shows only what it sends again.
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);

    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);
    EXPECT_EQ(rec.Count("BlendFunc"), 0);
    EXPECT_EQ(rec.Count("VertexPointer"), 0);
    EXPECT_EQ(rec.Count("DrawArrays"), 1);
    // Forgetting the cached appearance makes the same draw send everything once more, vertex
    // pointers included. This also shows that the zero counts above come from the cache and not
    // from calls the recorder would miss.
    m_Renderer->ClearAppearanceCache();
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);
    // Both blend factors are GL_ONE, which adds the source to what is already there.
    EXPECT_EQ(rec.ArgsOf("BlendFunc"), (std::vector<std::string>{"1, 1"}));
    EXPECT_EQ(rec.Count("VertexPointer"), 1);
}

// The renderer's fog changes what the next draw sends, even when that draw
// has the appearance of the one before, whose state the renderer keeps.
TEST_F(BackEndTest, ANewRendererFogReachesTheNextDrawOfTheSameAppearance)
{
    m3g::Appearance* look = Colour(1, 1, 1);
    m3g::VertexBuffer* vb = Quad(-1, -1, 1, 1);
    m3g::IndexBuffer* ib = Triangles(2);
    ReferenceCountedPointer<m3g::Fog> first(new m3g::Fog());
    first->SetLinear(10.0f, 100.0f);
    ReferenceCountedPointer<m3g::Fog> second(new m3g::Fog());
    second->SetLinear(20.0f, 180.0f);
    // Appearance, vertices and indices stay the same through all three draws. The fog is the one
    // thing that changes, so any fog call recorded below comes from SetFog.
    m_Renderer->SetFog(first);
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);

    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->SetFog(second);
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);
    // Its mode and distances, and its colour.
    EXPECT_EQ(rec.Count("Fogf"), 3);
    EXPECT_EQ(rec.Count("Fogfv"), 1);
    // A null fog has to switch fog off in GL, not merely stop sending parameters, or the last one
    // would go on colouring later draws.
    m_Renderer->SetFog(ReferenceCountedPointer<m3g::Fog>());
    m_Renderer->Render(vb, ib, look, 1.0f, nullptr);
    // The draw may disable other capabilities as well, so the list is searched for GL_FOG instead
    // of being compared as a whole.
    const std::vector<std::string> disabled = rec.ArgsOf("Disable");
    EXPECT_NE(std::find(disabled.begin(), disabled.end(), std::to_string(GL_FOG)), disabled.end());
}

TEST_F(BackEndTest, StripsAreDrawnOneCallEachAndSpendTheBudget)
{
    // Exactly as many vertices as the strips reach: they start at 10 and use 4 + 5 + 3 = 12,
    // ending at vertex 21. One vertex fewer would put the last strip out of range.
    m3g::VertexArray* positions = new m3g::VertexArray(22, 3, m3g::VertexArray::kFloat);
    m3g::VertexBuffer* vb = Keep(new m3g::VertexBuffer());
    vb->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    // The triangle count is left at 0 because the strip lengths set below decide what is drawn.
    m3g::IndexBuffer* strips = Triangles(0);
    strips->SetFirstIndex(10);
    midp::array<int> lengths(3);
    lengths[0] = 4;
    lengths[1] = 5;
    lengths[2] = 3;
    strips->SetStripLengths(lengths);

    // Each draw lists mode, first vertex and count. Strips follow one another, so their starts are
    // 10, 10 + 4 = 14 and 14 + 5 = 19. A budget of 2 still lets all three strips of this mesh
    // through and then ends at 0; it must not fall to -1, which is the value for no limit and
    // stays unchanged. A budget of 0 draws nothing.
    struct Case {
        int budget;
        std::vector<std::string> draws;
        int after;
    };
    const Case cases[] = {
        {2, {"5, 10, 4", "5, 14, 5", "5, 19, 3"}, 0},
        {-1, {"5, 10, 4", "5, 14, 5", "5, 19, 3"}, -1},
        {0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        // A new recorder for each case, so that draws of an earlier case are not counted again.
        Recorder rec;
        RecorderScope scope(rec);
        m_Renderer->SetDrawBudget(c.budget);
        m_Renderer->Render(vb, strips, nullptr, 1.0f, nullptr);
        EXPECT_EQ(rec.ArgsOf("DrawArrays"), c.draws);
        EXPECT_EQ(m_Renderer->GetDrawBudget(), c.after);
    }
}

TEST_F(BackEndTest, IndexBufferReachingPastTheVerticesIsNotDrawn)
{
    m3g::VertexBuffer* vb = Quad(-1, -1, 1, 1);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Render(vb, Triangles(3), nullptr, 1.0f, nullptr);  // 9 vertices of 6
    midp::array<int> wild(3);
    wild[0] = 0;
    wild[1] = 1;
    // Far beyond the six vertices. Here it is a listed index that goes out of range, whereas the
    // draw above goes wrong by its count.
    wild[2] = 600;
    m_Renderer->Render(vb, Keep(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, wild)), nullptr, 1.0f, nullptr);
    // Adds up both draw functions, so the check holds whichever of them a buffer would have used.
    EXPECT_EQ(rec.Count("DrawArrays") + rec.Count("DrawElements"), 0);
}

TEST_F(BackEndTest, TintWithVertexColoursAndAlphaBorrowsAFreeTextureUnit)
{
    m3g::VertexBuffer* vb = Quad(-1, -1, 1, 1);
    m3g::VertexArray* colours = new m3g::VertexArray(6, 4, m3g::VertexArray::kByte);
    // With a colour array in use GL ignores the current colour, so the half-transparent tint of
    // the appearance cannot be sent with Color4f.
    vb->SetColors(colours);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Render(vb, Triangles(2), Colour(1, 1, 1, 0.5f), 1.0f, nullptr);
    // No texture is set, so unit 0 is the first free one.
    EXPECT_EQ(rec.ArgsOf("ActiveTexture").front(), std::to_string(GL_TEXTURE0));
    // The vector form sets the environment colour of a texture unit. That constant carries the
    // tint and is combined with the vertex colours there.
    EXPECT_EQ(rec.Count("TexEnvfv"), 1);
    EXPECT_EQ(rec.Count("Color4f"), 0);
}

TEST_F(BackEndTest, SmallBandOfAMutableImageUploadsOnlyItsRows)
{
    // No pixels are committed, which leaves the image mutable and open to partial updates.
    m3g::Image2D* image = Keep(new m3g::Image2D(m3g::Image2D::RGBA, 4, 64));
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image));
    ASSERT_TRUE(image->IsMutable());
    // The first validation creates the texture and uploads it whole. Done outside the recorder, it
    // leaves only the updates to be seen in the cases.
    m_Renderer->ValidateTexture(texture);
    EXPECT_FALSE(image->IsInvalid());

    struct Case {
        m3g::Image2D::Region region;
        std::string upload;
    };
    // Regions count rows from the top of the image, GL from the bottom. The band at row 10 with 10
    // rows in an image 64 high starts at 64 - (10 + 10) = 44. The region covering the whole height
    // starts at 0.
    const Case cases[] = {
        {{0, 10, 4, 10}, "3553, 0, 0, 44, 4, 10, 6408, 5121, ptr"},
        {{0, 0, 4, 64}, "3553, 0, 0, 0, 4, 64, 6408, 5121, ptr"},
    };
    for (const Case& c : cases) {
        Recorder rec;
        RecorderScope scope(rec);
        image->Invalidate(c.region);
        m_Renderer->ValidateTexture(texture);
        EXPECT_EQ(rec.ArgsOf("TexSubImage2D"), (std::vector<std::string>{c.upload}));
        // The update goes into the existing texture; a new name would mean that the whole image
        // had been uploaded again.
        EXPECT_EQ(rec.Count("GenTextures"), 0);
    }
}

TEST_F(BackEndTest, SameFiltersAreNotSentTwice)
{
    const unsigned char texels[16] = {};
    m3g::Image2D* image = Keep(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    ASSERT_TRUE(image->Commit(texels, false));
    m3g::Texture2D* texture = Keep(new m3g::Texture2D(image));
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_LINEAR);
    m3g::Appearance* a = Colour(1, 1, 1);
    a->SetTexture(0, texture);
    // A second appearance sharing the texture. Switching to it makes the renderer look at the
    // texture state again without the texture having changed.
    m3g::Appearance* b = Colour(1, 1, 1);
    b->SetTexture(0, texture);
    m3g::VertexBuffer* vb = Quad(-1, -1, 1, 1);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Render(vb, Triangles(2), a, 1.0f, nullptr);
    // Two filters and two wrap modes, each sent once on the texture's first use.
    EXPECT_EQ(rec.ArgsOf("TexParameteri"),
              (std::vector<std::string>{"3553, 10240, 9729", "3553, 10241, 9729", "3553, 10242, 10497",
                                        "3553, 10243, 10497"}));
    // Taken between the two draws, so the comparison at the end is about the second one alone.
    const size_t binds = rec.ArgsOf("BindTexture").size();
    m_Renderer->Render(vb, Triangles(2), b, 1.0f, nullptr);
    EXPECT_EQ(rec.Count("TexParameterx"), 0);
    // Another appearance re-specifies the texture matrix, not the texture.
    EXPECT_EQ(rec.ArgsOf("BindTexture").size(), binds);
}

TEST_F(BackEndTest, CompressedFormatsAreRefusedOnThisDriver)
{
    m3g::Image2D* image = Keep(new m3g::Image2D(m3g::Image2D::PVRTC_RGB_4BPP, 8, 8));
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image));
    Recorder rec;
    {
        RecorderScope scope(rec);
        m_Renderer->ValidateTexture(texture);
    }
    // The format has to be turned down before a texture name is generated. Otherwise a name
    // without content would stay behind in the renderer's list.
    EXPECT_EQ(rec.Count("CompressedTexImage2D"), 0);
    EXPECT_EQ(rec.Count("GenTextures"), 0);
    EXPECT_TRUE(m_Renderer->DumpTextureNames().empty());
}

TEST_F(BackEndTest, DestroyedImageTextureIsDeletedAtTheNextBind)
{
    m3g::Image2D* image = new m3g::Image2D(m3g::Image2D::RGBA, 2, 2);
    // The test holds its own reference instead of using Keep, so that it can choose the moment at
    // which the image is destroyed.
    image->_incRef();
    {
        // The texture refers to the image, so it has to go first; the inner block ends its life
        // and leaves the test's reference as the last one.
        boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image));
        m_Renderer->ValidateTexture(texture);
    }
    ASSERT_EQ(m_Renderer->DumpTextureNames().size(), 1u);
    midp::DECREF(image);
    // Destroying the image takes its name off the renderer's list at once, but the GL delete only
    // waits in the binder's queue. It is carried out by the next Bind, when the context is known
    // to be current.
    EXPECT_TRUE(m_Renderer->DumpTextureNames().empty());
    EXPECT_EQ(m_Binder.GetPendingCount(), 1u);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Bind(m_Target);
    EXPECT_EQ(m_Binder.GetPendingCount(), 0u);
    EXPECT_EQ(rec.ArgsOf("DeleteTextures"), (std::vector<std::string>{"1, ptr"}));
}

// An image that outlives its renderer (the 2D renderer's glyph pages live
// for the process; a new view brings a new renderer, perhaps on a new
// context) forgets the old texture name, and the next renderer uploads it
// afresh instead of binding a name that means nothing or another texture.
TEST_F(BackEndTest, ImageOutlivingItsRendererIsUploadedAgainByTheNext)
{
    // Mutable, as glyph pages are: its pixels stay after an upload.
    m3g::Image2D* image = Keep(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    ASSERT_TRUE(image->IsMutable());
    // Four texels of 4 bytes, written straight into the base level. Such a write goes unnoticed,
    // so Invalidate has to mark the area for upload.
    std::fill(image->GetMipMapData(0), image->GetMipMapData(0) + 16, 255);
    image->Invalidate(m3g::Image2D::Region(0, 0, 2, 2));
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image));
    m_Renderer->ValidateTexture(texture);
    ASSERT_NE(image->GetPlatformData().m_TextureName, 0u);
    // Takes the renderer down in the middle of the test, in the same order as TearDown: unbind,
    // drop the target, then the renderer. The image survives through m_Keep.
    m_Renderer->Release();
    m_Target.reset();
    m_Renderer.reset();
    // 0 is no texture name in GL, so the next renderer sees an image that has not been uploaded.
    EXPECT_EQ(image->GetPlatformData().m_TextureName, 0u);

    m_Renderer.reset(new m3g::OpenGLES11Renderer(&m_Binder));
    Recorder rec;
    {
        RecorderScope scope(rec);
        m_Renderer->ValidateTexture(texture);
    }
    EXPECT_EQ(rec.Count("GenTextures"), 1);
    // A full upload, not an update of part of a texture that the new renderer does not have.
    EXPECT_EQ(rec.Count("TexImage2D"), 1);
    ASSERT_EQ(m_Renderer->DumpTextureNames().size(), 1u);
}

// The unit remembers the texture it drew last without holding it: once
// that texture is gone, deleting another image's texture must not ask the
// remembered one for its image (AddressSanitizer sees the freed read).
TEST_F(BackEndTest, DeletingAnImageAfterTheLastDrawnTextureDiedReadsNoFreedTexture)
{
    ClearTo(Argb(255, 0, 0, 0));
    // Another image with a texture name of its own, uploaded first.
    m3g::Image2D* other = new m3g::Image2D(m3g::Image2D::RGBA, 2, 2);
    other->_incRef();
    {
        boost::intrusive_ptr<m3g::Texture2D> second(new m3g::Texture2D(other));
        m_Renderer->ValidateTexture(second);
    }
    // Then a texture drawn, so that unit 0 remembers it, and destroyed.
    m3g::Image2D* drawn = Keep(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    m3g::Texture2D* texture = new m3g::Texture2D(drawn);
    // As with the other image, an extra reference lets the test decide when the texture dies. The
    // appearance holds one too, so it has to be cleared before the DECREF below can destroy the
    // texture.
    texture->_incRef();
    m3g::Appearance* look = Colour(1, 1, 1);
    look->SetTexture(0, texture);
    m_Renderer->Render(Quad(-1, -1, 1, 1), Triangles(2), look, 1.0f, nullptr);
    look->SetTexture(0, nullptr);
    midp::DECREF(texture);

    midp::DECREF(other);  // its texture name is queued for deletion
    // Only the other image's name is waiting. The drawn image is still alive through Keep, so its
    // own name is not queued even though the texture using it is gone.
    EXPECT_EQ(m_Binder.GetPendingCount(), 1u);
}

TEST_F(BackEndTest, SkinnedVerticesFollowTheirBones)
{
    ClearTo(Argb(255, 0, 0, 0));
    // A quad over the left half, moved by its one bone to the right half.
    m3g::VertexBuffer* vb = Quad(-1, -1, 0, 1);
    m3g::VertexArray* bones = new m3g::VertexArray(6, 1, m3g::VertexArray::kByte);
    m3g::VertexArray* weights = new m3g::VertexArray(6, 1, m3g::VertexArray::kFloat);
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    weights->Set(0, 6, ones);
    // Vertices 0 to 2 name a bone the palette lacks: that influence is
    // dropped and the triangle collapses instead of reading past the bones.
    const signed char which[6] = {9, 9, 9, 0, 0, 0};
    bones->Set(0, 6, which);
    vb->SetBoneInfluences(bones, weights);
    orvostl::vector<m3g::Transform> palette(1);
    // Moving by 1 in x takes the quad from -1..0 to 0..1, that is from pixels 0..16 to 16..32.
    palette[0].PostTranslate(1, 0, 0);
    m_Renderer->Render(vb, bones, weights, palette, Triangles(2), Colour(1, 0, 0), 1.0f, nullptr);
    EXPECT_EQ(Pixel(18, 28), 0xFF0000FFu);  // second triangle, moved right
    // This point lies inside the first triangle where it stood before skinning, so red here would
    // mean that its vertices had been drawn unmoved instead of collapsed.
    EXPECT_EQ(Pixel(14, 3), 0x000000FFu);   // first triangle collapsed
    EXPECT_EQ(Pixel(4, 28), 0x000000FFu);   // nothing left behind
}

TEST_F(BackEndTest, BindOutsideAFrameIsReportedAndStillBinds)
{
    // Unbinds the target that SetUp bound, so that the next Bind starts from nothing.
    m_Renderer->Release();
    qx::allowRender = false;
    ::testing::internal::CaptureStderr();
    m_Renderer->Bind(m_Target);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("outside a frame"), std::string::npos) << log;
    // The report is only a message: the frame buffer has to be bound all the same.
    EXPECT_EQ(m_Renderer->GetFrameBuffer(), m_Target);

    qx::allowRender = true;
    ::testing::internal::CaptureStderr();
    m_Renderer->Bind(m_Target);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("outside a frame"), std::string::npos);
}

// ---------------------------------------------------------------- merged runs

// A 2 x 2 white texture that modulates: merged quads show their baked
// vertex colours.
m3g::Texture2D* WhiteTexture(std::vector<ReferenceCountedPointer<m3g::Object3D>>& keep)
{
    const unsigned char texels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    m3g::Image2D* image = new m3g::Image2D(m3g::Image2D::RGBA, 2, 2);
    keep.push_back(ReferenceCountedPointer<m3g::Object3D>(image));
    image->Commit(texels, false);
    m3g::Texture2D* texture = new m3g::Texture2D(image);
    keep.push_back(ReferenceCountedPointer<m3g::Object3D>(texture));
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
    texture->SetBlending(m3g::Texture2D::FUNC_MODULATE);
    return texture;
}

// A mergeable quad over [x0, x1] x [-1, 1] in clip space: 16-bit positions in
// hundredths, explicit indices, one vertex colour.
m3g::Mesh* MergeableQuad(int x0, int x1, const unsigned char rgba[4], m3g::Appearance* look)
{
    const short p[] = {static_cast<short>(x0), -100, 0, static_cast<short>(x1), -100, 0,
                       static_cast<short>(x1), 100,  0, static_cast<short>(x0), 100,  0};
    const short uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    m3g::VertexArray* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::kShort);
    positions->Set(0, 4, p);
    m3g::VertexArray* coords = new m3g::VertexArray(4, 2, m3g::VertexArray::kShort);
    coords->Set(0, 4, uv);
    m3g::VertexArray* colours = new m3g::VertexArray(4, 4, m3g::VertexArray::kByte);
    // The array stores signed bytes, but colours are read as unsigned ones: 255 is stored as -1,
    // which has the same bits. The four channels repeat for each of the four corners.
    signed char c[16];
    for (int i = 0; i < 16; ++i)
        c[i] = static_cast<signed char>(rgba[i % 4]);
    colours->Set(0, 4, c);
    m3g::VertexBuffer* vb = new m3g::VertexBuffer();
    // Hundredths back to clip units: -100 * 0.01 is -1.
    vb->SetPositions(positions, 0.01f, static_cast<const float*>(nullptr));
    vb->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
    vb->SetColors(colours);
    midp::array<int> indices(6);
    // Two triangles sharing the corners 0 and 2, so four vertices are enough.
    const int list[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = list[i];
    return new m3g::Mesh(vb, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, indices), look);
}

TEST_F(BackEndTest, TwoMergedQuadsAreOneDrawThatShowsBothColours)
{
    ClearTo(Argb(255, 0, 0, 0));
    m3g::Appearance* look = Colour(1, 1, 1);
    look->SetTexture(0, WhiteTexture(m_Keep));
    ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    const unsigned char red[4] = {255, 0, 0, 255};
    const unsigned char green[4] = {0, 255, 0, 255};
    scene->AddChild(MergeableQuad(-100, 0, red, look));
    scene->AddChild(MergeableQuad(0, 100, green, look));
    m_Renderer->SetMergeDrawCalls(true);
    Recorder rec;
    {
        RecorderScope scope(rec);
        m_Renderer->Render(static_cast<const m3g::Node*>(scene.get()), nullptr);
    }
    // Two quads of 6 indices each in one call of 12. Without merging there would be two calls of
    // 6.
    EXPECT_EQ(rec.ArgsOf("DrawElements"), (std::vector<std::string>{"4, 12, 5123, ptr"}));
    EXPECT_EQ(rec.Count("DrawArrays"), 0);
    EXPECT_EQ(Pixel(8, 16), 0xFF0000FFu);
    EXPECT_EQ(Pixel(24, 16), 0x00FF00FFu);
    // The flag is cleared once the merged vertices have been taken for drawing.
    EXPECT_FALSE(m_Renderer->GetMergeVertexBuffer().IsChanged());
}

TEST_F(BackEndTest, MergedRunIsDrawnFromInterleavedArraysAndLeavesNoStaleArrays)
{
    m3g::Appearance* look = Colour(1, 1, 1);
    look->SetTexture(0, WhiteTexture(m_Keep));
    m3g::VertexBuffer* plain = Quad(-1, -1, 1, 1);
    m3g::IndexBuffer* two = Triangles(2);
    // Leaves the renderer remembering the arrays of an ordinary draw, which the merged run then
    // replaces behind it.
    m_Renderer->Render(plain, two, look, 1.0f, nullptr);

    qx::m3g::VBO vbo;
    // Four vertices to go with the indices 0 to 3. Their values do not matter, as only the calls
    // are checked.
    vbo.Grow(4);
    m3g::MergeIndexList indices;
    for (short i : {0, 1, 2, 0, 2, 3})
        indices.push_back(i);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->RenderVBO(vbo, indices, look);
    EXPECT_FALSE(vbo.IsChanged());
    // The three arrays share a stride of 24 bytes: 3 floats of position take 12, the 4 colour
    // bytes 4, and 2 floats of texture coordinates 8.
    EXPECT_EQ(rec.ArgsOf("VertexPointer"), (std::vector<std::string>{"3, 5126, 24, ptr"}));
    EXPECT_EQ(rec.ArgsOf("ColorPointer"), (std::vector<std::string>{"4, 5121, 24, ptr"}));
    EXPECT_EQ(rec.ArgsOf("TexCoordPointer"), (std::vector<std::string>{"2, 5126, 24, ptr"}));
    EXPECT_EQ(rec.ArgsOf("DrawElements"), (std::vector<std::string>{"4, 6, 5123, ptr"}));

    // The same ordinary draw again must point GL back at its own arrays.
    rec.calls.clear();
    m_Renderer->Render(plain, two, look, 1.0f, nullptr);
    EXPECT_EQ(rec.Count("VertexPointer"), 1);
    EXPECT_EQ(rec.Count("TexCoordPointer"), 1);
    // The plain quad has no vertex colours, so the colour array left on by the run has to be
    // switched off. Positions and coordinates are used by both draws and stay enabled.
    EXPECT_EQ(rec.ArgsOf("DisableClientState"), (std::vector<std::string>{std::to_string(GL_COLOR_ARRAY)}));
}

// Four draws that each use 30,000 vertices of one buffer: two runs of two,
// since a third draw would take a run past what 16-bit indices address.
TEST_F(BackEndTest, MergedRunsAreFlushedBeforeTheirIndicesWouldWrap)
{
    // Two draws make 60,000 vertices, which fits into the 65,536 that 16-bit indices can reach; a
    // third would make 90,000.
    constexpr int kSpan = 30000;
    m3g::VertexArray* positions = new m3g::VertexArray(kSpan, 3, m3g::VertexArray::kShort);
    // All positions are zero, so nothing visible is drawn; this test looks at the calls alone.
    positions->Set(0, kSpan, std::vector<short>(kSpan * 3, 0).data());
    m3g::VertexArray* coords = new m3g::VertexArray(kSpan, 2, m3g::VertexArray::kShort);
    coords->Set(0, kSpan, std::vector<short>(kSpan * 2, 0).data());
    m3g::VertexBuffer* vb = Keep(new m3g::VertexBuffer());
    vb->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    vb->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
    m3g::Appearance* look = Colour(1, 1, 1);
    look->SetTexture(0, WhiteTexture(m_Keep));
    ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    midp::array<int> indices(3);
    indices[0] = 0;
    // Using the first and the last vertex makes each small triangle span the whole buffer, so that
    // all 30,000 vertices count towards the run.
    indices[1] = kSpan - 1;
    indices[2] = kSpan / 2;
    for (int i = 0; i < 4; ++i)
        scene->AddChild(new m3g::Mesh(vb, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, indices), look));
    m_Renderer->SetMergeDrawCalls(true);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->Render(static_cast<const m3g::Node*>(scene.get()), nullptr);
    // Four triangles in two runs, each run holding 2 * 3 = 6 indices.
    EXPECT_EQ(rec.ArgsOf("DrawElements"), (std::vector<std::string>{"4, 6, 5123, ptr", "4, 6, 5123, ptr"}));
    EXPECT_EQ(rec.Count("VertexPointer"), 2);
    // The buffer starts anew after a flush, so it holds the 60,000 vertices of the second run and
    // not all 120,000.
    EXPECT_EQ(m_Renderer->GetMergeVertexBuffer().GetVertexCount(), 2u * kSpan);
}

TEST_F(BackEndTest, MergedIndicesPastTheVerticesAreNotDrawn)
{
    qx::m3g::VBO vbo;
    // Valid indices are 0 to 2. The 3 in the list is just one too far, and it has to stop the
    // whole draw.
    vbo.Grow(3);
    m3g::MergeIndexList indices;
    for (short i : {0, 1, 3})
        indices.push_back(i);
    Recorder rec;
    RecorderScope scope(rec);
    m_Renderer->RenderVBO(vbo, indices, nullptr);
    EXPECT_EQ(rec.Count("DrawElements"), 0);
}

// ---------------------------------------------------------------- debug lines

TEST_F(BackEndTest, DebugLinesShowTheirColourInTheBytesOrderGLReads)
{
    struct Case {
        qx::Color colour;
        uint32_t pixel;
    };
    // Red and blue would change places if the channel bytes were reversed. The third colour adds a
    // green of its own, 128 or 0x80, so that each colour channel is checked with a distinct value.
    const Case cases[] = {
        {qx::Color(255, 0, 0, 255), 0xFF0000FFu},
        {qx::Color(0, 0, 255, 255), 0x0000FFFFu},
        {qx::Color(255, 128, 0, 255), 0xFF8000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        ClearTo(Argb(255, 0, 0, 0));
        qx::debug::LineGraphics lines(16);
        // Row 16 across the whole target, drawn over depth as always.
        lines.DrawLine(Vectormath::Aos::Vector3(-1.0f, 0.03f, 0.0f), Vectormath::Aos::Vector3(1.0f, 0.03f, 0.0f),
                       c.colour);
        Recorder rec;
        {
            RecorderScope scope(rec);
            lines.Flush(m_Renderer);
        }
        // One line is two vertices, starting at the first.
        EXPECT_EQ(rec.ArgsOf("DrawArrays"), (std::vector<std::string>{std::to_string(GL_LINES) + ", 0, 2"}));
        EXPECT_EQ(Pixel(16, 16), c.pixel);
        EXPECT_EQ(Pixel(16, 4), 0x000000FFu);
        // Flushing empties the list; otherwise the same lines would be drawn again at the next
        // flush.
        EXPECT_EQ(lines.GetCount(), 0);
    }
}

}  // namespace
