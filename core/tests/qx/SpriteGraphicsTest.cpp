/*
 * Tests the sprite renderer from two sides: the vertex data and state it hands to the 3D renderer,
 * and the pixels that come out of a real GL frame buffer. Drawing calls fill an open batch, so
 * nothing reaches the renderer until a flush, a full batch, a change of texture or blending, or
 * Unbind. The recording tests therefore call Drawn, which flushes and returns the copied batch,
 * and the pixel tests call Flush before reading the frame buffer. Refused calls are checked twice
 * over: by the line they write to stderr, and by the state or vertex count they leave unchanged.
 */
#include "qx/SpriteGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/Glyph.h"
#include "qx/IClipRegion.h"
#include "qx/IInputStream.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/TextAlignment.h"
#include "qx/TexturePack.h"
#include "support/Captured.h"
#include "support/FakeFont.h"
#include "support/GLRendererTarget.h"
#include "support/RecordingRenderer.h"

namespace {

using qx::TextAlignment;
using qx::testsupport::FakeFont;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector4;

// Blending values as plain ints, the form SetBlending takes and GetBlending returns. A freshly
// bound sprite renderer is expected to use kPremultiplied, so many tests compare with it without
// having set it.
constexpr int kAlpha = 64;
constexpr int kAlphaAdd = 65;
constexpr int kReplace = 68;
constexpr int kPremultiplied = 71;

// ---------------------------------------------------------------- recorded batches

// One drawn batch as the renderer received it: the vertices the index
// buffer's primitive count covers and the appearance's state at the draw.
struct Batch {
    // Set from the index buffer's primitive count, so it covers what was drawn and not the full
    // capacity of the vertex arrays.
    int vertices = 0;
    int blending = 0;
    // Borrowed pointers, compared by address and never dereferenced here. Null means that the unit
    // had no texture at the draw.
    const m3g::Texture2D* texture0 = nullptr;
    const m3g::Texture2D* texture1 = nullptr;
    std::vector<float> positions;  // x, y, z, w per vertex
    std::vector<uint8_t> colours;  // r, g, b, a per vertex
    std::vector<float> st0;
    std::vector<float> st1;

    // Each quad has four vertices of its own, so 8 vertices make 2 quads.
    int Quads() const { return vertices / 4; }
    // Corners are stored quad after quad with four floats each: corner 2 of quad 1 is vertex 6,
    // whose floats start at index 24. The indices aren't checked against the batch, so a test
    // should assert Quads() before asking for a later quad.
    Vector4 Corner(int quad, int corner) const
    {
        const float* p = &positions[static_cast<size_t>(4 * (4 * quad + corner))];
        return Vector4(p[0], p[1], p[2], p[3]);
    }
    // The same layout as the positions, with one byte per channel instead of one float.
    std::vector<uint8_t> Colour(int quad, int corner) const
    {
        const size_t i = static_cast<size_t>(4 * (4 * quad + corner));
        return {colours[i], colours[i + 1], colours[i + 2], colours[i + 3]};
    }
    // Cuts out one quad's coordinates as eight floats, an s, t pair per corner, so quad 1 starts
    // at index 8. The caller passes st0 or st1 to choose the texture unit.
    std::vector<float> St(const std::vector<float>& st, int quad) const
    {
        const size_t i = static_cast<size_t>(8 * quad);
        return std::vector<float>(st.begin() + static_cast<long>(i), st.begin() + static_cast<long>(i + 8));
    }
};

// A renderer that keeps a copy of every batch drawn through it.
class BatchRecorder : public support::RecordingRenderer {
public:
    // Tests hold references into this vector. A later draw appends to it and may move its
    // elements, so a reference must be read before the next batch is drawn.
    std::vector<Batch> batches;
    // Lets a test check that switching textures clears the renderer's appearance cache exactly
    // once.
    int cacheClears = 0;

    using support::RecordingRenderer::Render;
    // The base class still gets the call first, so its own recording goes on as usual. The using
    // declaration above keeps the other Render overloads visible, which this override would
    // otherwise hide.
    void Render(const m3g::VertexBuffer* vb, const m3g::IndexBuffer* ib, const m3g::AppearanceBase* look, float alpha,
                const m3g::MeshExtensions* extensions) override
    {
        support::RecordingRenderer::Render(vb, ib, look, alpha, extensions);
        Batch b;
        // These expectations guard the arithmetic below: a plain triangle list without strips is
        // what lets the vertex count be derived from the primitive count.
        EXPECT_EQ(ib->GetPrimitiveType(), m3g::IndexBuffer::kTriangles);
        EXPECT_EQ(ib->GetStripLengths().length(), 0);
        EXPECT_EQ(extensions, nullptr);
        EXPECT_EQ(alpha, 1.0f);
        // A quad is two triangles over four shared vertices, which makes two vertices per
        // triangle. Two quads give 4 triangles and so 8 vertices.
        b.vertices = ib->GetPrimitiveCount() * 2;
        const m3g::Appearance* a = dynamic_cast<const m3g::Appearance*>(look);
        b.blending = a->GetCompositingMode()->GetBlending();
        b.texture0 = a->GetTexture(0);
        b.texture1 = a->GetTexture(1);
        const size_t n = static_cast<size_t>(b.vertices);
        b.positions.resize(4 * n);
        // The data is copied out during the call because the tests look at it after the flush has
        // returned.
        vb->GetPositions(nullptr)->Get(0, b.vertices, b.positions.data());
        // The colour array hands out signed bytes. Assigning them to uint8_t wraps modulo 256, so
        // a stored -1 reads as 255 and -128 as 128.
        std::vector<signed char> bytes(4 * n);
        vb->GetColors()->Get(0, b.vertices, bytes.data());
        b.colours.assign(bytes.begin(), bytes.end());
        b.st0.resize(2 * n);
        b.st1.resize(2 * n);
        vb->GetTexCoords(0, nullptr)->Get(0, b.vertices, b.st0.data());
        vb->GetTexCoords(1, nullptr)->Get(0, b.vertices, b.st1.data());
        batches.push_back(std::move(b));
    }
    // Counts the call instead of passing it on to the base class.
    void ClearAppearanceCache() override { ++cacheClears; }
};

// Leaves z out, since it depends on how many quads came before; the tests that care about depth
// read it themselves. A w of 1 shows that the corner is an ordinary point, not a direction.
void ExpectCorner(const Vector4& v, float x, float y)
{
    EXPECT_FLOAT_EQ(v.getX(), x);
    EXPECT_FLOAT_EQ(v.getY(), y);
    EXPECT_FLOAT_EQ(v.getW(), 1.0f);
}

// Gives the same type as Batch::Colour, so that a mismatch prints all four channels at once.
std::vector<uint8_t> Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return {r, g, b, a};
}

// A sprite renderer bound to a recording renderer.
class SpriteGraphicsRecordingTest : public ::testing::Test {
protected:
    // Bind also resets the attribute and the transform, so every test starts from white,
    // premultiplied blending, a line width of 1 and the identity matrix.
    void SetUp() override { m_Sprites.Bind(m_Renderer); }
    void TearDown() override { m_Sprites.Unbind(); }

    // Draws what is batched and returns that batch.
    const Batch& Drawn()
    {
        // The batch count is compared around the flush, so exactly one batch must come out of it.
        // A test that has already made a batch break may still call this, because earlier batches
        // are part of the starting count.
        const size_t before = m_Renderer->batches.size();
        m_Sprites.Flush();
        EXPECT_EQ(m_Renderer->batches.size(), before + 1) << "nothing was batched";
        // The function returns a reference and can't use a fatal assertion. After a flush that
        // drew nothing, an empty batch takes the missing one's place, so the caller has something
        // to refer to and its Quads() is 0.
        if (m_Renderer->batches.size() == before)
            m_Renderer->batches.emplace_back();
        return m_Renderer->batches.back();
    }
    // A texture without an image is enough here, because the recorder never samples it and the
    // tests compare its address. m_Textures owns it until the fixture is destroyed; the caller
    // gets a borrowed pointer.
    m3g::Texture2D* NewTexture()
    {
        m_Textures.emplace_back(new m3g::Texture2D());
        return m_Textures.back().get();
    }

    // Members are destroyed in reverse order, so the sprite renderer goes first, while the
    // textures and the renderer it was bound to still exist.
    boost::intrusive_ptr<BatchRecorder> m_Renderer{new BatchRecorder()};
    std::vector<boost::intrusive_ptr<m3g::Texture2D>> m_Textures;
    qx::SpriteGraphics m_Sprites;
};

// Pins down the corner order that the other tests rely on: top left, bottom left, bottom right,
// top right.
TEST_F(SpriteGraphicsRecordingTest, RectangleCornersComeInOrderEachQuadOneStepDeeper)
{
    // The four numbers are two opposite corners, while a BaseRectangle holds a position and a
    // size. The second call therefore ends at 10 + 5 = 15 and 20 + 6 = 26.
    m_Sprites.FillRect(1, 2, 3, 4);
    m_Sprites.FillRect(qx::BaseRectangle<int>(10, 20, 5, 6));
    const Batch& b = Drawn();
    ASSERT_EQ(b.Quads(), 2);
    ExpectCorner(b.Corner(0, 0), 1, 2);
    ExpectCorner(b.Corner(0, 1), 1, 4);
    ExpectCorner(b.Corner(0, 2), 3, 4);
    ExpectCorner(b.Corner(0, 3), 3, 2);
    ExpectCorner(b.Corner(1, 0), 10, 20);
    ExpectCorner(b.Corner(1, 2), 15, 26);
    // All corners of a quad share one depth, and each following quad adds 0.0001 to it.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(b.Corner(0, c).getZ(), 0.0f);
        EXPECT_EQ(b.Corner(1, c).getZ(), 0.0001f);
    }
    // A fill without a texture still writes texture coordinates, all of them zero.
    EXPECT_EQ(b.St(b.st0, 0), std::vector<float>(8, 0.0f));
    EXPECT_EQ(b.texture0, nullptr);
    EXPECT_EQ(b.blending, kPremultiplied);
}

TEST_F(SpriteGraphicsRecordingTest, ColoursArePremultipliedOnlyUnderPremultipliedBlending)
{
    // Premultiplying scales each colour channel by alpha / 255: red becomes 255 x 128 / 255 = 128,
    // and the alpha itself stays at 128.
    m_Sprites.SetColor(qx::Color(255, 0, 0, 128));
    m_Sprites.FillRect(0, 0, 1, 1);
    const Batch& premultiplied = Drawn();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(premultiplied.Colour(0, c), Rgba(128, 0, 0, 128));

    // The first quad has already been flushed, so this change meets an empty batch and the next
    // Drawn still sees exactly one new batch.
    m_Sprites.SetBlending(kAlpha);
    m_Sprites.FillRect(0, 0, 1, 1);
    EXPECT_EQ(Drawn().Colour(0, 0), Rgba(255, 0, 0, 128));
}

TEST_F(SpriteGraphicsRecordingTest, ColourArrayGivesTheCornersItsColoursAsTheyAre)
{
    // Colour i belongs to corner i in the order top left, bottom left, bottom right, top right.
    // The first colour is half transparent on purpose: it shows that the array isn't
    // premultiplied, even though the blending in force is the premultiplied one.
    const std::vector<qx::Color> colours = {qx::Color(255, 0, 0, 128), qx::Color(0, 255, 0, 255),
                                            qx::Color(0, 0, 255, 255), qx::Color(10, 20, 30, 40)};
    m_Sprites.SetColorArray(colours);
    m_Sprites.FillRect(0, 0, 5, 5);
    const Batch& b = Drawn();
    EXPECT_EQ(b.Colour(0, 0), Rgba(255, 0, 0, 128));
    EXPECT_EQ(b.Colour(0, 1), Rgba(0, 255, 0, 255));
    EXPECT_EQ(b.Colour(0, 2), Rgba(0, 0, 255, 255));
    EXPECT_EQ(b.Colour(0, 3), Rgba(10, 20, 30, 40));

    // SetColor turns the array off again.
    m_Sprites.SetColor(qx::Color::GREEN);
    m_Sprites.FillRect(0, 0, 5, 5);
    EXPECT_EQ(Drawn().Colour(0, 3), Rgba(0, 255, 0, 255));
}

// A quad needs one colour per corner. A shorter array is reported but doesn't stop the drawing,
// and the colour from SetColor is used for all four corners.
TEST_F(SpriteGraphicsRecordingTest, ColourArrayOfFewerThanFourColoursFallsBackToTheSingleColour)
{
    m_Sprites.SetColor(qx::Color(200, 100, 50, 255));
    m_Sprites.SetColorArray({qx::Color::RED, qx::Color::GREEN, qx::Color::BLUE});
    // Just the fill is captured, so the message has to come when the array is used and not when it
    // is set.
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.FillRect(0, 0, 5, 5); });
    EXPECT_NE(log.find("colour array of 3 colours"), std::string::npos) << log;
    const Batch& b = Drawn();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(b.Colour(0, c), Rgba(200, 100, 50, 255));
}

// One blend mode and whether a fully transparent quad must still be drawn under it.
struct InvisibleCase {
    int blending;
    bool drawn;
};

// Inherits the recording fixture for its bound renderer and takes the blend mode as the test
// parameter.
class InvisibleColourTest : public SpriteGraphicsRecordingTest, public ::testing::WithParamInterface<InvisibleCase> {};

// Under the blend modes that weigh by alpha a transparent quad adds nothing
// and leaves the open batch alone; where alpha does not blend it still draws.
TEST_P(InvisibleColourTest, TransparentQuadIsDroppedOnlyWhereAlphaBlends)
{
    m_Sprites.SetBlending(GetParam().blending);
    // This visible quad opens the batch. Without it, a dropped quad could not be told from one
    // that had closed the batch.
    m_Sprites.FillRect(0, 0, 1, 1);
    m_Sprites.SetColor(qx::Color::INVISIBLE);
    m_Sprites.FillRect(0, 0, 1, 1);
    // Read before the flush: 4 vertices mean that the transparent quad was dropped, 8 that it was
    // added behind the first.
    EXPECT_EQ(m_Sprites.GetVertexCount(), GetParam().drawn ? 8 : 4);
    EXPECT_EQ(Drawn().Quads(), GetParam().drawn ? 2 : 1);
    // A single batch shows that setting the transparent colour and drawing with it didn't break
    // the open batch.
    EXPECT_EQ(m_Renderer->batches.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BlendModes, InvisibleColourTest,
                         ::testing::Values(InvisibleCase{kAlpha, false}, InvisibleCase{kAlphaAdd, false},
                                           InvisibleCase{kPremultiplied, false}, InvisibleCase{kReplace, true},
                                           InvisibleCase{0, true}),
                         [](const ::testing::TestParamInfo<InvisibleCase>& c) {
                             // Ends the test name in the mode's number, such as Blending64, since
                             // a parametrised test's name may hold only letters, digits and
                             // underscores and must be unique.
                             return "Blending" + std::to_string(c.param.blending);
                         });

// The quads come in the order left, bottom, right, top. Each is a line of width 1 shifted by half
// a point in x and y, which puts its middle on pixel centres.
TEST_F(SpriteGraphicsRecordingTest, RectangleOutlineIsFourLinesTheTopOneReachingOnePointFurther)
{
    m_Sprites.DrawRect(0, 0, 10, 10);
    const Batch& b = Drawn();
    ASSERT_EQ(b.Quads(), 4);
    // Left edge (0.5, 0.5) to (0.5, 10.5), half a point either side.
    ExpectCorner(b.Corner(0, 0), 0.0f, 0.5f);
    // A line's corners run start, start, end, end on alternating sides. Corner 0 lies at the start
    // plus the direction turned to (-dy, dx), times half the width: for the downward direction (0,
    // 1) that is x = 0.5 - 0.5 = 0, and corner 1 is at x = 1.
    ExpectCorner(b.Corner(0, 1), 1.0f, 0.5f);
    ExpectCorner(b.Corner(0, 2), 1.0f, 10.5f);
    ExpectCorner(b.Corner(0, 3), 0.0f, 10.5f);
    // Bottom edge along y = 10.5 and right edge along x = 10.5.
    ExpectCorner(b.Corner(1, 0), 0.5f, 11.0f);
    // Corner 2 is diagonally opposite corner 0, so the two together fix the whole quad.
    ExpectCorner(b.Corner(1, 2), 10.5f, 10.0f);
    ExpectCorner(b.Corner(2, 0), 10.0f, 0.5f);
    ExpectCorner(b.Corner(2, 2), 11.0f, 10.5f);
    // The last: along y = 0.5 from x = 0.5 to x = 11.5.
    ExpectCorner(b.Corner(3, 0), 0.5f, 1.0f);
    ExpectCorner(b.Corner(3, 1), 0.5f, 0.0f);
    // The end is at 11.5 where the other horizontal line stops at 10.5, so the top line fully
    // covers the pixel column of the right edge.
    ExpectCorner(b.Corner(3, 2), 11.5f, 0.0f);
    ExpectCorner(b.Corner(3, 3), 11.5f, 1.0f);
}

// With a width of 3 the line stays centred on the given points, so its sides lie at y = +1.5 and
// -1.5. The half point is added in the outline test above, where the width is 1.
TEST_F(SpriteGraphicsRecordingTest, WideLineAddsNoHalfPointOffset)
{
    m_Sprites.SetLineWidth(3.0f);
    m_Sprites.DrawLine(0, 0, 10, 0);
    const Batch& b = Drawn();
    ASSERT_EQ(b.Quads(), 1);
    ExpectCorner(b.Corner(0, 0), 0.0f, 1.5f);
    ExpectCorner(b.Corner(0, 1), 0.0f, -1.5f);
    ExpectCorner(b.Corner(0, 2), 10.0f, -1.5f);
    ExpectCorner(b.Corner(0, 3), 10.0f, 1.5f);
}

// With a width of 2 the head is 6 x 2 = 12 points long and reaches 12 points to either side, 24
// across. The shaft is shortened by the head's length so that the tip, not the shaft, ends at x =
// 40.
TEST_F(SpriteGraphicsRecordingTest, ArrowHeadEndsAtTheEndPointAndIsTwelveWidthsWide)
{
    m_Sprites.SetLineWidth(2.0f);
    m_Sprites.DrawLine(0, 0, 40, 0, true);
    const Batch& b = Drawn();
    ASSERT_EQ(b.Quads(), 2);
    // The line stops 6 widths (12 points) before the end.
    ExpectCorner(b.Corner(0, 2), 28.0f, -1.0f);
    ExpectCorner(b.Corner(0, 3), 28.0f, 1.0f);
    // The head is a triangle stored as a quad. Corner 0 is the middle of its base and lies on the
    // straight edge between corners 1 and 3, so it adds no area of its own.
    ExpectCorner(b.Corner(1, 0), 28.0f, 0.0f);
    ExpectCorner(b.Corner(1, 1), 28.0f, 12.0f);
    ExpectCorner(b.Corner(1, 2), 40.0f, 0.0f);
    ExpectCorner(b.Corner(1, 3), 28.0f, -12.0f);
}

// When start and end coincide there is no direction to build the line's sides from, so no quad may
// be added.
TEST_F(SpriteGraphicsRecordingTest, LineWithoutLengthDrawsNothing)
{
    m_Sprites.DrawLine(5, 5, 5, 5);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

TEST_F(SpriteGraphicsRecordingTest, BadLineWidthsAreRefused)
{
    // Covers zero, negative, not-a-number and infinite widths. After each refusal the width must
    // still be the 1.0 that Bind left.
    for (float w : {0.0f, -1.0f, NAN, INFINITY}) {
        const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.SetLineWidth(w); });
        EXPECT_NE(log.find("SetLineWidth: refused"), std::string::npos) << w;
        EXPECT_EQ(m_Sprites.GetAttribute().lineWidth, 1.0f);
    }
}

// The coordinates follow the corner order from the top left, so t = 1 belongs to the upper
// corners: t grows upwards while y grows downwards.
TEST_F(SpriteGraphicsRecordingTest, WholeTextureHasItsTopEdgeAtTOne)
{
    m3g::Texture2D* texture = NewTexture();
    m_Sprites.DrawTexture(0, 0, 8, 4, texture);
    const Batch& b = Drawn();
    EXPECT_EQ(b.texture0, texture);
    EXPECT_EQ(b.texture1, nullptr);
    EXPECT_EQ(b.St(b.st0, 0), (std::vector<float>{0, 1, 0, 0, 1, 0, 1, 1}));
}

TEST_F(SpriteGraphicsRecordingTest, TwoTextureRegionGivesBothUnitsTheSameCoordinates)
{
    m3g::Texture2D* first = NewTexture();
    m3g::Texture2D* second = NewTexture();
    // The last four arguments are s0, t0, s1, t1. The top corners take the larger t, so the top
    // left gets (0.25, 1.0) and the bottom left (0.25, 0.5).
    m_Sprites.DrawTextureRegion(0, 0, 8, 4, first, second, 0.25f, 0.5f, 0.75f, 1.0f);
    const Batch& b = Drawn();
    EXPECT_EQ(b.texture0, first);
    EXPECT_EQ(b.texture1, second);
    const std::vector<float> st = {0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(b.St(b.st0, 0), st);
    EXPECT_EQ(b.St(b.st1, 0), st);
}


// ---------------------------------------------------------------- images

// An image of a 64 x 32 page: full size 20 x 10, of which the atlas holds
// the 12 x 5 area at (2, 3), placed at (16, 8) on the page.
boost::shared_ptr<qx::TextureImage> TrimmedImage(std::vector<boost::intrusive_ptr<m3g::Texture2D>>& keep)
{
    // The page size is needed to turn the area's pixel position into texture coordinates. The page
    // is also put into the caller's list, which keeps it alive beside the image.
    keep.emplace_back(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 64, 32)));
    return boost::shared_ptr<qx::TextureImage>(new qx::TextureImage(
        keep.back(), 20, 10, qx::BaseRectangle<int>(2, 3, 12, 5), qx::BaseRectangle<int>(16, 8, 12, 5), 1));
}

TEST_F(SpriteGraphicsRecordingTest, ImageLeavesItsTrimmedBordersEmpty)
{
    const boost::shared_ptr<qx::TextureImage> image = TrimmedImage(m_Textures);
    m_Sprites.DrawImage(image, 100, 50);
    const Batch& b = Drawn();
    EXPECT_EQ(b.texture0, image->GetTexture());
    // The box starts at (100, 50). Adding the insets 2 and 3 gives 102 and 53, and the kept area
    // of 12 x 5 ends at 114 and 58.
    ExpectCorner(b.Corner(0, 0), 102, 53);
    ExpectCorner(b.Corner(0, 1), 102, 58);
    ExpectCorner(b.Corner(0, 2), 114, 58);
    ExpectCorner(b.Corner(0, 3), 114, 53);
    // s runs from 16 / 64 = 0.25 to 28 / 64 = 0.4375. t counts from the bottom of the page, so the
    // area's top is 1 - 8 / 32 = 0.75 and its bottom 1 - 13 / 32 = 0.59375.
    EXPECT_EQ(b.St(b.st0, 0), (std::vector<float>{0.25f, 0.75f, 0.25f, 0.59375f, 0.4375f, 0.59375f, 0.4375f, 0.75f}));
}

TEST_F(SpriteGraphicsRecordingTest, MirroredImageMovesItsInsetsToTheOtherSides)
{
    const boost::shared_ptr<qx::TextureImage> image = TrimmedImage(m_Textures);
    // Mirrored across x: the left inset is taken from the right of the box.
    m_Sprites.DrawImage(image, 120, 50, 100, 60);
    // Mirrored across y as well.
    m_Sprites.DrawImage(image, 120, 60, 100, 50);
    const Batch& b = Drawn();
    // The insets are left 2, top 3, right 20 - 2 - 12 = 6 and bottom 10 - 3 - 5 = 2. In a box
    // running from x = 120 to 100, the left inset gives 120 - 2 = 118 and the right one 100 + 6 =
    // 106.
    ExpectCorner(b.Corner(0, 0), 118, 53);
    ExpectCorner(b.Corner(0, 2), 106, 58);
    // With y running from 60 to 50, the top inset gives 60 - 3 = 57 and the bottom one 50 + 2 =
    // 52.
    ExpectCorner(b.Corner(1, 0), 118, 57);
    ExpectCorner(b.Corner(1, 2), 106, 52);
    // The insets are the image's own points, whatever the drawn size.
    m_Sprites.DrawImage(image, 0, 0, 200, 100);
    const Batch& stretched = Drawn();
    // The box is ten times the image's size, yet the insets stay at 2, 3, 6 and 2 and aren't
    // scaled: 200 - 6 = 194 and 100 - 2 = 98.
    ExpectCorner(stretched.Corner(0, 0), 2, 3);
    ExpectCorner(stretched.Corner(0, 2), 194, 98);
}

TEST_F(SpriteGraphicsRecordingTest, MissingImageIsRefused)
{
    // Runs both overloads, the one that takes a position and the one that takes a box. The vertex
    // count of 0 below covers them together.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_Sprites.DrawImage(boost::shared_ptr<qx::TextureImage>(), 0, 0);
        m_Sprites.DrawImage(boost::shared_ptr<qx::TextureImage>(), 0, 0, 1, 1);
    });
    EXPECT_NE(log.find("DrawImage: refused"), std::string::npos) << log;
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

// ---------------------------------------------------------------- text

class SpriteGraphicsTextTest : public SpriteGraphicsRecordingTest {
protected:
    // The base fixture has to bind first, because Bind resets drawing state that the text tests
    // then build on.
    void SetUp() override
    {
        SpriteGraphicsRecordingTest::SetUp();
        m_Sprites.SetFont(m_Font);
    }
    // The expected corners in these tests follow from this font's fixed metrics: a glyph box of
    // (0, -8, 8, 10) relative to the pen, an advance of 10, an ascent of 8 and a line height of
    // 12.
    boost::shared_ptr<FakeFont> m_Font{new FakeFont()};
};

TEST_F(SpriteGraphicsTextTest, GlyphsSitOnTheBaselineOneAdvanceApartInTheFontsBlending)
{
    m_Sprites.SetColor(qx::Color(255, 0, 0, 128));
    m_Sprites.DrawString(qx::String(L"AB"), 4, 20, TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
    // Looks up the glyph to learn its texture coordinates and its texture. DrawString must have
    // used the same glyph for the comparisons below to hold. The returned list is refilled by the
    // next GetGlyphs, so the glyph is taken out of it straight away.
    const std::vector<qx::Glyph*>& glyphs = m_Sprites.GetGlyphs(qx::String(L"A"), *m_Font);
    ASSERT_EQ(glyphs.size(), 1u);
    const qx::Glyph& a = *glyphs[0];
    const Batch& b = Drawn();
    ASSERT_EQ(b.Quads(), 2);
    // The fake font's box is (0, -8, 8, 10) and its advance 10.
    ExpectCorner(b.Corner(0, 0), 4, 12);
    // The first box runs from y = 20 - 8 = 12 to 12 + 10 = 22 and from x = 4 to 12. The second
    // starts one advance further, at x = 14.
    ExpectCorner(b.Corner(0, 2), 12, 22);
    ExpectCorner(b.Corner(1, 0), 14, 12);
    ExpectCorner(b.Corner(1, 2), 22, 22);
    EXPECT_EQ(b.St(b.st0, 0), (std::vector<float>{a.GetS0(), a.GetT0(), a.GetS0(), a.GetT1(), a.GetS1(), a.GetT1(),
                                                   a.GetS1(), a.GetT0()}));
    EXPECT_EQ(b.texture0, a.GetTexture());
    // Alpha blending: the colour as it is, not premultiplied.
    EXPECT_EQ(b.blending, kAlpha);
    // Reads the second glyph, to show that the colour applies to the whole string.
    EXPECT_EQ(b.Colour(1, 2), Rgba(255, 0, 0, 128));
    // The text's appearance is popped again.
    EXPECT_EQ(m_Sprites.GetAttribute().blending, kPremultiplied);
    EXPECT_EQ(m_Sprites.GetAttribute().texture0, nullptr);
}

TEST_F(SpriteGraphicsTextTest, AlignmentMovesThePenByTheTextsAdvance)
{
    m_Sprites.DrawString(qx::String(L"AB"), 50, 20, TextAlignment(TextAlignment::RIGHT, TextAlignment::TOP));
    const Batch& b = Drawn();
    // 20 points of advance end at x = 50; the top at y = 20 puts the
    // baseline one ascent (8) lower.
    ExpectCorner(b.Corner(0, 0), 30, 20);
    // The pen starts at 50 - 20 = 30 and the baseline is 20 + 8 = 28. The second glyph therefore
    // starts at 40 and its box ends at x = 48 and y = 28 - 8 + 10 = 30, two points short of the
    // right edge because the advance is wider than the box.
    ExpectCorner(b.Corner(1, 2), 48, 30);
}

TEST_F(SpriteGraphicsTextTest, TextInARectangleBreaksIntoLinesOneLineHeightApart)
{
    // Three advances of 10 fit in 35 points: "ab " then "cd".
    m_Sprites.DrawString(qx::String(L"ab cd"), qx::BaseRectangle<int>(100, 40, 35, 50),
                         TextAlignment(TextAlignment::RIGHT, TextAlignment::TOP));
    const Batch& b = Drawn();
    // Five quads, not four: the space at the end of the first line is drawn as a glyph too, and
    // its advance counts in that line's width.
    ASSERT_EQ(b.Quads(), 5);
    // First line: 30 wide, right-aligned at 135, baseline 40 + 8.
    ExpectCorner(b.Corner(0, 0), 105, 40);
    // This is the space, two advances after the first glyph at 105.
    ExpectCorner(b.Corner(2, 0), 125, 40);
    // Second line: 20 wide, baseline 12 lower.
    ExpectCorner(b.Corner(3, 0), 115, 52);
    // The baseline is 48 + 12 = 60. The glyph at x = 125 ends at 133, and its bottom is at 60 - 8
    // + 10 = 62.
    ExpectCorner(b.Corner(4, 2), 133, 62);
}

TEST_F(SpriteGraphicsTextTest, EmptyStringDrawsNothingAndLeavesTheStackAsItWas)
{
    m_Sprites.SetColor(qx::Color::RED);
    m_Sprites.DrawString(qx::String(), 0, 0, TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
    m_Sprites.DrawString(qx::String(), qx::BaseRectangle<int>(0, 0, 10, 10),
                         TextAlignment(TextAlignment::LEFT, TextAlignment::TOP));
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
    // Drawing text switches to the font's blending for its duration, so another value here would
    // mean that the attribute was pushed and not popped.
    EXPECT_EQ(m_Sprites.GetAttribute().blending, kPremultiplied);
    EXPECT_EQ(m_Sprites.GetAttribute().color, qx::Color::RED);
    // Pushed and popped: the stack holds one attribute again.
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.PopAppearance(); });
    EXPECT_NE(log.find("PopAppearance: refused"), std::string::npos);
}

// The font's draw count shows that the text is dropped before any glyph is rendered, not merely
// before its quads are added.
TEST_F(SpriteGraphicsTextTest, InvisibleTextIsNeitherPreparedNorDrawn)
{
    m_Sprites.SetColor(qx::Color::INVISIBLE);
    m_Sprites.DrawString(qx::String(L"AB"), 0, 0, TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
    EXPECT_EQ(m_Font->GetDrawCount(), 0);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

TEST_F(SpriteGraphicsTextTest, TextWithoutAFontIsRefused)
{
    // An empty pointer takes the font away again. Both DrawString overloads have to cope with that
    // without adding a quad.
    m_Sprites.SetFont(boost::shared_ptr<qx::IFont>());
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_Sprites.DrawString(qx::String(L"AB"), 0, 0, TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
        m_Sprites.DrawString(qx::String(L"AB"), qx::BaseRectangle<int>(0, 0, 10, 10),
                             TextAlignment(TextAlignment::LEFT, TextAlignment::TOP));
    });
    EXPECT_NE(log.find("DrawString: no font set"), std::string::npos) << log;
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

// GetGlyphs returns a reference to one shared list, so a second call replaces what the first
// returned. Code that needs two strings' glyphs at once must copy the first list.
TEST_F(SpriteGraphicsTextTest, GlyphListIsReusedAndHoldsOnlyTheLastString)
{
    const std::vector<qx::Glyph*>& first = m_Sprites.GetGlyphs(qx::String(L"abc"), *m_Font);
    const std::vector<qx::Glyph*>& second = m_Sprites.GetGlyphs(qx::String(L"d"), *m_Font);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->GetCharacter(), L'd');
}

// ---------------------------------------------------------------- clip regions

// A region that writes down what it is handed and passes it on twice.
class DoublingRegion : public qx::IClipRegion {
public:
    // Virtual, so that deleting through a base pointer runs this destructor.
    virtual ~DoublingRegion() {}
    std::vector<Vector4> corners;
    std::vector<float> st0;
    std::vector<float> st1;
    // The sprite renderer hands over four transformed corners and eight coordinates for each unit.
    // The region answers by calling FillClippedQuad for whatever should be drawn.
    void Clip(const Vector4* positions, const float* texCoords0, const float* texCoords1,
              qx::SpriteGraphics& graphics) override
    {
        corners.assign(positions, positions + 4);
        st0.assign(texCoords0, texCoords0 + 8);
        st1.assign(texCoords1, texCoords1 + 8);
        // Filling twice makes the region's work visible: a quad that passes through it adds 8
        // vertices instead of 4.
        graphics.FillClippedQuad(positions, texCoords0, texCoords1);
        graphics.FillClippedQuad(positions, texCoords0, texCoords1);
    }
};

TEST_F(SpriteGraphicsRecordingTest, ClipRegionGetsTheTransformedQuadAndFillsWhatIsLeft)
{
    const boost::shared_ptr<DoublingRegion> region(new DoublingRegion());
    m_Sprites.SetClipRegion(region);
    m_Sprites.Translate(10, 0, 0);
    m_Sprites.DrawTextureRegion(0, 0, 4, 4, nullptr, 0.0f, 0.0f, 1.0f, 0.5f);
    ASSERT_EQ(region->corners.size(), 4u);
    ExpectCorner(region->corners[0], 10, 0);
    ExpectCorner(region->corners[2], 14, 4);
    EXPECT_EQ(region->st0, (std::vector<float>{0, 0.5f, 0, 0, 1, 0, 1, 0.5f}));
    // One texture was passed, yet the coordinates for the second unit are filled in as well.
    EXPECT_EQ(region->st1, region->st0);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 8);
    // An empty region turns clipping off.
    m_Sprites.SetClipRegion(boost::shared_ptr<qx::IClipRegion>());
    m_Sprites.FillRect(0, 0, 1, 1);
    // An unclipped quad adds 4 to the earlier 8; a quad that still went through the region would
    // have made it 16.
    EXPECT_EQ(m_Sprites.GetVertexCount(), 12);
}

// ---------------------------------------------------------------- transforms

void ExpectSameMatrix(const Matrix4& a, const Matrix4& b)
{
    // Compares with a tolerance, since turning forth and back leaves rounding errors in the
    // matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.data()[i], b.data()[i], 1e-5f) << "element " << i;
}

TEST_F(SpriteGraphicsRecordingTest, RotationTurnsPointsByTheNegatedAngle)
{
    m_Sprites.Rotate(0.5f);
    const Vector4 p = m_Sprites.GetTransform() * Vector4(1, 0, 0, 1);
    EXPECT_NEAR(p.getX(), std::cos(0.5f), 1e-6f);
    // With y pointing down, a negative y means that a positive angle turns counter-clockwise on
    // the screen.
    EXPECT_NEAR(p.getY(), -std::sin(0.5f), 1e-6f);
    m_Sprites.Rotate(-0.5f);
    ExpectSameMatrix(m_Sprites.GetTransform(), Matrix4::identity());
}

TEST_F(SpriteGraphicsRecordingTest, RotationAlongAPointLeavesThatPointWhereItIs)
{
    m_Sprites.Translate(100, 50, 0);
    const Vector4 before = m_Sprites.GetTransform() * Vector4(20, 30, 0, 1);
    m_Sprites.RotateAlongPoint(1.2f, 20, 30, 0);
    const Vector4 after = m_Sprites.GetTransform() * Vector4(20, 30, 0, 1);
    EXPECT_NEAR(after.getX(), before.getX(), 1e-4f);
    EXPECT_NEAR(after.getY(), before.getY(), 1e-4f);
    // Any other point moves.
    const Vector4 other = m_Sprites.GetTransform() * Vector4(21, 30, 0, 1);
    // The point lies one unit to the right of the pivot, which is at (120, 80) after the
    // translation, so it ends at the pivot plus (cos, -sin).
    EXPECT_NEAR(other.getX(), 120.0f + std::cos(1.2f), 1e-4f);
    EXPECT_NEAR(other.getY(), 80.0f - std::sin(1.2f), 1e-4f);
}

TEST_F(SpriteGraphicsRecordingTest, LaterTransformsApplyToPointsFirst)
{
    m_Sprites.Translate(10, 0, 0);
    m_Sprites.Scale(2, 3, 1);
    m_Sprites.FillRect(1, 1, 2, 2);
    const Batch& b = Drawn();
    // The scale applies first, then the translation: 1 x 2 + 10 = 12. The other order would give
    // (1 + 10) x 2 = 22.
    ExpectCorner(b.Corner(0, 0), 12, 3);
    ExpectCorner(b.Corner(0, 2), 14, 6);
}

TEST_F(SpriteGraphicsRecordingTest, TransformStackRestoresAndKeepsItsLastMatrix)
{
    m_Sprites.Translate(5, 6, 0);
    const Matrix4 outer = m_Sprites.GetTransform();
    m_Sprites.Push();
    m_Sprites.Scale(2, 2, 2);
    m_Sprites.Pop();
    ExpectSameMatrix(m_Sprites.GetTransform(), outer);

    // The stack's last matrix can't be popped, so there is a current transform even after one Pop
    // too many.
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.Pop(); });
    EXPECT_NE(log.find("Pop: refused"), std::string::npos) << log;
    ExpectSameMatrix(m_Sprites.GetTransform(), outer);
    m_Sprites.SetIdentity();
    ExpectSameMatrix(m_Sprites.GetTransform(), Matrix4::identity());
}

TEST_F(SpriteGraphicsRecordingTest, NonFiniteTransformsAreRefused)
{
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_Sprites.Translate(NAN, 0, 0);
        m_Sprites.Scale(1, INFINITY, 1);
        m_Sprites.Rotate(NAN);
        m_Sprites.RotateAlongPoint(1, 0, NAN, 0);
    });
    EXPECT_NE(log.find("Translate: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("Scale: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("Rotate: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("RotateAlongPoint: refused"), std::string::npos) << log;
    // Still the identity, so no refused call has changed a part of the matrix.
    ExpectSameMatrix(m_Sprites.GetTransform(), Matrix4::identity());
}

TEST_F(SpriteGraphicsRecordingTest, AppearanceStackRestoresAndKeepsItsLastAttribute)
{
    m_Sprites.SetColor(qx::Color::RED);
    m_Sprites.PushAppearance();
    m_Sprites.SetColor(qx::Color::BLUE);
    m_Sprites.SetBlending(kAlpha);
    m_Sprites.PopAppearance();
    EXPECT_EQ(m_Sprites.GetAttribute().color, qx::Color::RED);
    EXPECT_EQ(m_Sprites.GetAttribute().blending, kPremultiplied);

    const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.PopAppearance(); });
    EXPECT_NE(log.find("PopAppearance: refused"), std::string::npos) << log;
    EXPECT_EQ(m_Sprites.GetAttribute().color, qx::Color::RED);
    // Draws after the refused pop to show that the remaining attribute is still usable.
    m_Sprites.FillRect(0, 0, 1, 1);
    EXPECT_EQ(Drawn().Colour(0, 0), Rgba(255, 0, 0, 255));
}

TEST_F(SpriteGraphicsRecordingTest, BindResetsTheCurrentAttributeAndTransform)
{
    m_Sprites.SetColor(qx::Color::RED);
    m_Sprites.SetBlending(kAlpha);
    m_Sprites.SetLineWidth(4.0f);
    m_Sprites.SetClip(qx::BaseRectangle<float>(0, 0, 4, 4));
    m_Sprites.Translate(3, 3, 0);
    m_Sprites.FillRect(0, 0, 1, 1);
    // Unbind draws the quad that is still batched, so the Drawn call below finds only the new one.
    m_Sprites.Unbind();
    m_Sprites.Bind(m_Renderer);
    const qx::SpriteGraphics::Attribute& a = m_Sprites.GetAttribute();
    EXPECT_EQ(a.color, qx::Color::WHITE);
    EXPECT_EQ(a.blending, kPremultiplied);
    EXPECT_EQ(a.lineWidth, 1.0f);
    EXPECT_FALSE(a.clipRegion);
    ExpectSameMatrix(m_Sprites.GetTransform(), Matrix4::identity());
    // The depth starts again at 0.
    m_Sprites.FillRect(0, 0, 1, 1);
    EXPECT_EQ(Drawn().Corner(0, 0).getZ(), 0.0f);
}

// ---------------------------------------------------------------- batching

TEST_F(SpriteGraphicsRecordingTest, SameTextureQuadsShareABatchOf511)
{
    m3g::Texture2D* texture = NewTexture();
    for (int i = 0; i < 511; ++i)
        m_Sprites.DrawTexture(0, 0, 1, 1, texture);
    // The 511th quad fills the batch but doesn't draw it; the next quad does, and then starts a
    // new batch with its own 4 vertices.
    EXPECT_TRUE(m_Renderer->batches.empty());
    m_Sprites.DrawTexture(0, 0, 1, 1, texture);
    ASSERT_EQ(m_Renderer->batches.size(), 1u);
    EXPECT_EQ(m_Renderer->batches[0].Quads(), 511);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 4);
}

TEST_F(SpriteGraphicsRecordingTest, OnlyTexturesAndBlendingBreakABatch)
{
    m3g::Texture2D* a = NewTexture();
    m3g::Texture2D* b = NewTexture();
    m_Sprites.DrawTexture(0, 0, 1, 1, a);
    // Colours are stored per vertex and line widths end up in the corner positions, so neither
    // needs a new batch.
    m_Sprites.SetColor(qx::Color::RED);
    m_Sprites.SetColorArray({qx::Color::RED, qx::Color::RED, qx::Color::RED, qx::Color::RED});
    m_Sprites.SetLineWidth(3.0f);
    m_Sprites.DrawTexture(0, 0, 1, 1, a);
    m_Sprites.SetBlending(kPremultiplied);  // as it is already
    m_Sprites.DrawTexture(0, 0, 1, 1, a);
    EXPECT_TRUE(m_Renderer->batches.empty());
    const int clears = m_Renderer->cacheClears;

    m_Sprites.DrawTexture(0, 0, 1, 1, b);
    ASSERT_EQ(m_Renderer->batches.size(), 1u);
    EXPECT_EQ(m_Renderer->batches[0].Quads(), 3);
    // The finished batch must carry the state it was filled under, not that of the quad that ended
    // it. The same holds for the blending below.
    EXPECT_EQ(m_Renderer->batches[0].texture0, a);
    EXPECT_EQ(m_Renderer->cacheClears, clears + 1);

    m_Sprites.SetBlending(kAlpha);
    m_Sprites.DrawTexture(0, 0, 1, 1, b);
    ASSERT_EQ(m_Renderer->batches.size(), 2u);
    EXPECT_EQ(m_Renderer->batches[1].texture0, b);
    EXPECT_EQ(m_Renderer->batches[1].blending, kPremultiplied);
    EXPECT_EQ(Drawn().blending, kAlpha);
}

// ---------------------------------------------------------------- refusals

TEST(SpriteGraphicsUnboundTest, DrawingWithoutARendererIsRefusedWithALine)
{
    qx::SpriteGraphics sprites;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        sprites.FillRect(0, 0, 10, 10);
        sprites.DrawLine(0, 0, 10, 10);
        sprites.DrawRect(0, 0, 10, 10);
        sprites.DrawTexture(0, 0, 1, 1, nullptr);
        Vector4 corners[4];
        const float st[8] = {};
        sprites.FillClippedQuad(corners, st, st);
    });
    EXPECT_EQ(sprites.GetVertexCount(), 0);
    EXPECT_NE(log.find("FillRect: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("DrawLine: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("DrawRect: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("FillClippedQuad: refused"), std::string::npos) << log;
    // Once bound, the same sprite renderer draws.
    boost::intrusive_ptr<BatchRecorder> renderer(new BatchRecorder());
    sprites.Bind(renderer);
    sprites.FillRect(0, 0, 10, 10);
    // There is no Flush here: Unbind itself has to draw the open batch.
    sprites.Unbind();
    EXPECT_EQ(renderer->batches.size(), 1u);
    // State operations need no renderer.
    sprites.SetColor(qx::Color::RED);
    sprites.PushAppearance();
    sprites.PopAppearance();
    EXPECT_EQ(sprites.GetAttribute().color, qx::Color::RED);
}

TEST_F(SpriteGraphicsRecordingTest, NonFiniteCornersAreRefusedAndLeaveTheBatchWhole)
{
    m_Sprites.FillRect(0, 0, 1, 1);
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Sprites.FillRect(0, 0, NAN, 1); });
    // The corners are checked where they enter the batch, hence this name in the message. The
    // refusal comes before any vertex counts, so the first quad's 4 remain.
    EXPECT_NE(log.find("FillClippedQuad: refused"), std::string::npos) << log;
    EXPECT_EQ(m_Sprites.GetVertexCount(), 4);
}

TEST(SpriteGraphicsSingletonTest, OneInstanceServesEveryCaller)
{
    EXPECT_EQ(&qx::SpriteGraphics::GetSpriteGraphics(), &qx::SpriteGraphics::GetSpriteGraphics());
}

// ---------------------------------------------------------------- pixels

constexpr int kWidth = 64;
// The projection is built from the same size, so one point is one pixel.
constexpr int kHeight = 48;

class DrawCallCounter : public qx::gles::ICallRecorder {
public:
    int drawElements = 0;
    // The comparison yields 0 or 1, so calls with other names add nothing.
    void OnCall(const char* name, const std::string&) override { drawElements += std::string(name) == "DrawElements"; }
};

// A real GL frame buffer, cleared to opaque black, under the sprite layer's
// camera: points with the origin at the top left and y down.
class SpriteGraphicsPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks m_Sprites first.
        ASSERT_TRUE(m_Target) << "no headless GL context";
        const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = m_Target->GetRenderer();
        boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
        background->SetColor(static_cast<int>(0xFF000000u));
        renderer->Clear(background.get());
        m_Camera.reset(new m3g::Camera());
        m_Camera->SetGeneric(qx::SpriteGraphicsLayer::GetProjection(kWidth, kHeight));
        renderer->SetCamera(m_Camera.get(), nullptr);
        m_Sprites.reset(new qx::SpriteGraphics());
        m_Sprites->Bind(renderer);
    }
    void TearDown() override
    {
        if (m_Sprites)
            m_Sprites->Unbind();
        // The renderer first: it lets go of the images it uploaded, and its
        // per-unit cache may still name the texture drawn last.
        m_Target.reset();
        m_Sprites.reset();
        m_Textures.clear();
    }

    // 0xRRGGBBAA of the pixel at (x, y) counted from the top-left corner.
    uint32_t At(int x, int y) const { return m_Target->PixelAt(x, y); }

    struct Probe {
        int x;
        int y;
        uint32_t rgba;
    };
    void ExpectPixels(std::initializer_list<Probe> probes) const
    {
        for (const Probe& p : probes)
            EXPECT_EQ(At(p.x, p.y), p.rgba) << "at " << p.x << ", " << p.y;
    }

    // A texture of RGBA texels given top row first, sampled nearest.
    m3g::Texture2D* NewTexture(int width, int height, std::vector<uint8_t> topRowFirst)
    {
        // The image takes its rows bottom first. For 2 x 2 texels, the top row of 8 bytes moves to
        // offset 8.
        std::vector<uint8_t> bottomFirst(topRowFirst.size());
        const size_t row = static_cast<size_t>(width) * 4u;
        for (int y = 0; y < height; ++y)
            std::memcpy(&bottomFirst[static_cast<size_t>(height - 1 - y) * row],
                        &topRowFirst[static_cast<size_t>(y) * row], row);
        m3g::Image2D* image = new m3g::Image2D(m3g::Image2D::RGBA, width, height);
        EXPECT_TRUE(image->Commit(bottomFirst.data(), false));
        m3g::Texture2D* texture = new m3g::Texture2D(image);
        // Nearest sampling keeps texel colours unmixed, so probes can compare exact values.
        texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
        m_Textures.emplace_back(texture);
        return texture;
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    boost::intrusive_ptr<m3g::Camera> m_Camera;
    std::vector<boost::intrusive_ptr<m3g::Texture2D>> m_Textures;
    std::unique_ptr<qx::SpriteGraphics> m_Sprites;
};

// 2 x 2 texels, top row red, green; bottom row blue, white.
const std::vector<uint8_t> kQuadrantTexels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Written in the order At returns, 0xRRGGBBAA, with full alpha.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(SpriteGraphicsPixelTest, FilledRectangleCoversExactlyItsPixels)
{
    m_Sprites->SetColor(qx::Color::RED);
    m_Sprites->FillRect(10, 5, 20, 12);
    m_Sprites->Flush();
    // The right and bottom edges are exclusive: columns 10 to 19 and rows 5 to 11 are filled, and
    // their neighbours stay black.
    for (int y = 5; y < 12; ++y) {
        EXPECT_EQ(At(10, y), kRed) << y;
        EXPECT_EQ(At(19, y), kRed) << y;
        EXPECT_EQ(At(9, y), kBlack) << y;
        EXPECT_EQ(At(20, y), kBlack) << y;
    }
    for (int x = 10; x < 20; ++x) {
        EXPECT_EQ(At(x, 5), kRed) << x;
        EXPECT_EQ(At(x, 11), kRed) << x;
        EXPECT_EQ(At(x, 4), kBlack) << x;
        EXPECT_EQ(At(x, 12), kBlack) << x;
    }
}

TEST_F(SpriteGraphicsPixelTest, HalfTransparentColourBlendsPremultiplied)
{
    m_Sprites->SetColor(qx::Color(255, 255, 255, 128));
    m_Sprites->FillRect(0, 0, 8, 8);
    m_Sprites->Flush();
    // 128 of white over black: 128 (premultiplied) + 0 x (1 - alpha).
    EXPECT_EQ(At(4, 4) >> 8, 0x808080u);
}

TEST_F(SpriteGraphicsPixelTest, OutlineDrawsOnePixelWideEdgesIncludingTheFarCorner)
{
    m_Sprites->SetColor(qx::Color::RED);
    // Unlike a fill, an outline includes its far corner: it touches columns 4 to 14 and rows 4 to
    // 10.
    m_Sprites->DrawRect(4, 4, 14, 10);
    m_Sprites->Flush();
    ExpectPixels({
        {4, 4, kRed},
        {4, 10, kRed},
        {14, 10, kRed},
        {14, 4, kRed},
        {9, 4, kRed},
        {9, 10, kRed},
        {9, 7, kBlack},
        {3, 7, kBlack},
        {15, 7, kBlack},
        {9, 3, kBlack},
        {9, 11, kBlack},
    });
}

TEST_F(SpriteGraphicsPixelTest, TextureShowsItsTopRowAtTheTop)
{
    m3g::Texture2D* texture = NewTexture(2, 2, kQuadrantTexels);
    m_Sprites->DrawTexture(0, 0, 16, 16, texture);
    // Mirrored across x: the corners' coordinates go with them.
    m_Sprites->DrawTexture(48, 0, 32, 16, texture);
    m_Sprites->Flush();
    // Texels are 8 points wide, so 4 and 12 are their middles. The mirrored box runs from x = 48
    // to 32, which puts red at 44 and green at 36.
    ExpectPixels({
        {4, 4, kRed},
        {12, 4, kGreen},
        {4, 12, kBlue},
        {12, 12, kWhite},
        {44, 4, kRed},
        {36, 4, kGreen},
    });
}

TEST_F(SpriteGraphicsPixelTest, PackImageShowsItsAtlasAreaInsideItsTrimmedBox)
{
    // A 4 x 2 page: the image's area is its right half, top row red and
    // green, bottom row blue and yellow; the left half is white.
    m3g::Texture2D* page = NewTexture(4, 2, {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 255});
    // Full size 4 x 4 points, of which the atlas keeps the 2 x 2 at (1, 1).
    const boost::shared_ptr<qx::TextureImage> image(new qx::TextureImage(
        boost::intrusive_ptr<m3g::Texture2D>(page), 4, 4, qx::BaseRectangle<int>(1, 1, 2, 2),
        qx::BaseRectangle<int>(2, 0, 2, 2), 1));
    // The kept area is stretched to 14 points, 7 per texel. White at a probe would mean that the
    // page's left half had leaked in.
    m_Sprites->DrawImage(image, 8, 8, 24, 24);
    m_Sprites->Flush();
    // The insets are one point on every side: the area fills 9 to 23.
    ExpectPixels({
        {9, 9, kRed},
        {22, 9, kGreen},
        {9, 22, kBlue},
        {22, 22, kYellow},
        {8, 16, kBlack},
        {23, 16, kBlack},
        {16, 8, kBlack},
        {16, 23, kBlack},
    });
}

TEST_F(SpriteGraphicsPixelTest, TextIsDrawnInTheColourWhereItsGlyphsCover)
{
    m_Sprites->SetFont(boost::shared_ptr<qx::IFont>(new FakeFont()));
    m_Sprites->SetColor(qx::Color::RED);
    // Boxes (0, -8, 8, 10) one advance of 10 apart: x 4 to 12 and 14 to 22,
    // y 12 to 22.
    m_Sprites->DrawString(qx::String(L"AB"), 4, 20, TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
    m_Sprites->Flush();
    // The first, a middle and the last row of the boxes.
    for (int y : {12, 16, 21}) {
        EXPECT_EQ(At(4, y), kRed) << y;
        EXPECT_EQ(At(11, y), kRed) << y;
        EXPECT_EQ(At(14, y), kRed) << y;
        EXPECT_EQ(At(21, y), kRed) << y;
        EXPECT_EQ(At(3, y), kBlack) << y;
        EXPECT_EQ(At(12, y), kBlack) << y;
        EXPECT_EQ(At(13, y), kBlack) << y;
        EXPECT_EQ(At(22, y), kBlack) << y;
    }
    EXPECT_EQ(At(8, 11), kBlack);
    EXPECT_EQ(At(8, 22), kBlack);
}

TEST_F(SpriteGraphicsPixelTest, RealFontsGlyphCoverageShowsInsideItsBox)
{
    qx::PosixFileSystem fs;
    qx::InputStreamPtr file = fs.OpenInputStream(qx::String(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(file) << "DejaVuSans.ttf is missing (package fonts-dejavu-core)";
    const boost::shared_ptr<qx::IFont> font = qx::IFont::CreateFontFromStream(*file, 24.0f);
    ASSERT_TRUE(font);
    m_Sprites->SetFont(font);
    m_Sprites->SetColor(qx::Color::GREEN);
    const int penX = 10;
    const int baseline = 34;
    m_Sprites->DrawString(qx::String(L"H"), static_cast<float>(penX), static_cast<float>(baseline),
                          TextAlignment(TextAlignment::LEFT, TextAlignment::BASELINE));
    m_Sprites->Flush();

    // The box is relative to the pen on the baseline, so its y is negative for the part above it.
    const qx::BaseRectangle<int> box = font->MeasureCharBoundingBox(L'H');
    int full = 0;
    int partial = 0;
    int widestRun = 0;
    for (int y = 0; y < kHeight; ++y) {
        int run = 0;
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = At(x, y);
            const bool inside = x >= penX + box.x && x < penX + box.x + box.width && y >= baseline + box.y &&
                                y < baseline + box.y + box.height;
            // The mask picks the red and blue channels.
            EXPECT_EQ(p & 0xFF00FF00u, 0u) << "only green, over black, at " << x << ", " << y;
            if (!inside) {
                EXPECT_EQ(p, kBlack) << "outside the glyph's box at " << x << ", " << y;
                continue;
            }
            const uint32_t green = (p >> 16) & 0xFFu;
            full += green == 255;
            partial += green > 0 && green < 255;
            // Counts neighbouring fully covered pixels in a row; a partly covered pixel starts the
            // count again.
            run = green == 255 ? run + 1 : 0;
            widestRun = std::max(widestRun, run);
        }
    }
    // Two stems of a 24-point H, fully covered down their middles, with
    // anti-aliased edges, and the bar between them.
    EXPECT_GT(full, 30);
    EXPECT_GT(partial, 30);
    EXPECT_GE(widestRun, 10) << "the bar";
    EXPECT_EQ(At(penX + box.x + box.width / 2, baseline - 2) >> 16 & 0xFFu, 0u) << "between the stems";
}

TEST_F(SpriteGraphicsPixelTest, ClipRectangleCutsTheQuadAtItsEdges)
{
    m_Sprites->SetColor(qx::Color::RED);
    // Position and size, so the clip keeps columns 10 to 29 and rows 10 to 19.
    m_Sprites->SetClip(qx::BaseRectangle<float>(10, 10, 20, 10));
    m_Sprites->FillRect(0, 0, kWidth, kHeight);
    m_Sprites->Flush();
    ExpectPixels({
        {10, 10, kRed},
        {29, 19, kRed},
        {9, 15, kBlack},
        {30, 15, kBlack},
        {20, 9, kBlack},
        {20, 20, kBlack},
    });
}

TEST_F(SpriteGraphicsPixelTest, ClippedTextureKeepsItsTexelsWhereTheyWere)
{
    // Each texel 16 points wide.
    m3g::Texture2D* texture = NewTexture(2, 2, kQuadrantTexels);
    // The clip applies after the transform: the quad moves, the clip stays.
    m_Sprites->SetClip(qx::BaseRectangle<float>(12, 12, 16, 16));
    m_Sprites->Translate(4, 4, 0);
    m_Sprites->DrawTexture(0, 0, 32, 32, texture);
    m_Sprites->Flush();
    // The moved quad starts at 4, so its texels meet at 4 + 16 = 20. A clip that had moved too
    // would begin at 16 and leave (12, 12) black.
    ExpectPixels({
        {12, 12, kRed},
        {19, 19, kRed},
        {20, 12, kGreen},
        {12, 20, kBlue},
        {27, 27, kWhite},
        {11, 16, kBlack},
        {28, 16, kBlack},
        {16, 11, kBlack},
        {16, 28, kBlack},
    });
}

TEST_F(SpriteGraphicsPixelTest, QuadsPastTenThousandInOneDrawStayVisible)
{
    // Black quads in a corner change no probed pixel but use up depth steps. The colour is left at
    // red for the fill that follows.
    const auto blackQuads = [&](int count) {
        m_Sprites->SetColor(qx::Color::BLACK);
        for (int i = 0; i < count; ++i)
            m_Sprites->FillRect(0, 0, 1, 1);
        m_Sprites->SetColor(qx::Color::RED);
    };
    // At 0.0001 per quad, a depth that simply kept growing would reach 1.0 at the 10,001st.
    blackQuads(10000);
    m_Sprites->FillRect(20, 20, 30, 30);  // the 10,001st
    blackQuads(1000);
    m_Sprites->FillRect(30, 20, 40, 30);
    m_Sprites->Flush();
    EXPECT_EQ(At(25, 25), kRed);
    EXPECT_EQ(At(35, 25), kRed);
}

TEST_F(SpriteGraphicsPixelTest, SameTextureQuadsTakeOneDrawCallUpTo511)
{
    m3g::Texture2D* texture = NewTexture(1, 1, {255, 255, 255, 255});
    DrawCallCounter counter;
    qx::gles::SetCallRecorder(&counter);
    for (int i = 0; i < 511; ++i)
        m_Sprites->DrawTexture(0, 0, 1, 1, texture);
    m_Sprites->Flush();
    const int for511 = counter.drawElements;
    counter.drawElements = 0;
    for (int i = 0; i < 512; ++i)
        m_Sprites->DrawTexture(0, 0, 1, 1, texture);
    m_Sprites->Flush();
    // The counter is a local, so it must be unregistered before it goes out of scope.
    qx::gles::SetCallRecorder(nullptr);
    EXPECT_EQ(for511, 1);
    // 512 quads split into a full batch of 511 and one more quad.
    EXPECT_EQ(counter.drawElements, 2);
}

}  // namespace
