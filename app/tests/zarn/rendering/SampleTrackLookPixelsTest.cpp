// The sample content's looks on real pixels, drawn by the GL ES 1.1
// renderer on a headless context from the files make-sample-content wrote:
// the oval's asphalt shows its lane markings where they lie in the texture
// and plain asphalt elsewhere, a sky dome shows its gradient from the
// horizon up, and a variant's fog turns what stands at its far distance
// into the fog's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "vectormath/Matrix4.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/SkydomeComponent.h"

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

constexpr int kSize = 128;

struct Rgb {
    int r, g, b;
};

Rgb OfPixel(uint32_t rgba)
{
    return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFFu), static_cast<int>((rgba >> 8) & 0xFFu)};
}

int Difference(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Text(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// An RGBA image's texel, row 0 the bottom one.
Rgb TexelOf(const m3g::Image2D& image, int x, int y)
{
    const unsigned char* t = image.GetMipMapData(0) + (static_cast<size_t>(y) * image.GetWidth() + x) * 4;
    return {t[0], t[1], t[2]};
}

class SampleTrackLookPixelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const cs::ComponentType* type :
             {zarn::track::EnvironmentVariantComponent::Type(), zarn::track::FogComponent::Type(),
              zarn::track::SkydomeComponent::Type(), cs::m3g::MeshComponent::Type(),
              cs::transforms::TransformComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }
    void TearDown() override
    {
        m_Target.reset();
        m_Quads.clear();
        qx::VFS::GetVFS()->Clear();
    }

    template <class T>
    T* Object(const wchar_t* file, const wchar_t* path)
    {
        const cs::AssetCollection::ObjectList roots = m_Cache.GetObjects(file);
        if (roots.empty())
            return nullptr;
        return dynamic_cast<T*>(cs::AssetCollection::FindM3GObject(roots.front(), path).get());
    }

    void Clear(uint32_t argb)
    {
        midp::ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
        background->SetColor(static_cast<int>(argb));
        m_Target->GetRenderer()->Clear(background.get());
    }

    // A perspective camera at the origin looking along -Z, 60 degrees of
    // view up and down, square.
    void LookAhead()
    {
        const float n = 1.0f, f = 1000.0f;
        const float focal = 1.0f / std::tan(0.5f * 1.0471976f);
        Matrix4 projection = Matrix4::identity();
        projection.setElem(0, 0, focal);
        projection.setElem(1, 1, focal);
        projection.setElem(2, 2, (f + n) / (n - f));
        projection.setElem(2, 3, -1.0f);
        projection.setElem(3, 2, 2.0f * f * n / (n - f));
        projection.setElem(3, 3, 0.0f);
        const Matrix4 cameraToWorld = Matrix4::identity();
        cs::m3g::SetCamera(*m_Target->GetRenderer(), cs::component_ptr<cs::cameras::CameraComponent>(), projection,
                           cameraToWorld, Vectormath::Aos::inverse(cameraToWorld));
    }

    // Two triangles at depth z, from (x0, y0) to (x1, y1), coordinates 0..1.
    m3g::VertexBuffer* Quad(float x0, float y0, float x1, float y1, float z)
    {
        const float p[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
        const float uv[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
        positions->Set(0, 6, p);
        m3g::VertexArray* coords = new m3g::VertexArray(6, 2, m3g::VertexArray::kFloat);
        coords->Set(0, 6, uv);
        midp::ReferenceCountedPointer<m3g::VertexBuffer> quad(new m3g::VertexBuffer());
        quad->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
        quad->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
        m_Quads.push_back(quad);
        return quad.get();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    // Kept until the test ends: the renderer may look at them again.
    std::vector<midp::ReferenceCountedPointer<m3g::VertexBuffer>> m_Quads;
    midp::ReferenceCountedPointer<m3g::IndexBuffer> m_Triangles{new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, 0)};
};

// The asphalt of the oval's first piece, one texel a pixel over the whole
// frame: its lines are solid near either edge and dashed in the middle over
// the lower half of the rows.
TEST_F(SampleTrackLookPixelsTest, TheAsphaltShowsItsMarkingsWhereTheyLieAndAsphaltElsewhere)
{
    m3g::Appearance* look = Object<m3g::Appearance>(L"/published/tracks/oval.m3g", L"road00/look");
    ASSERT_TRUE(look);
    ASSERT_TRUE(look->GetTexture(0));
    m3g::Image2D* image = look->GetTexture(0)->GetImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(kSize, image->GetWidth());
    ASSERT_EQ(kSize, image->GetHeight());
    ASSERT_EQ(m3g::Image2D::RGBA, image->GetFormatCode());
    struct Case {
        const char* name;
        int x, y;  // texel, row 0 the bottom one
        bool marking;
    };
    const Case cases[] = {
        {"left edge line", 5, 20, true},    {"left edge line, upper half", 6, 100, true},
        {"right edge line", 121, 40, true}, {"centre dash", 63, 10, true},
        {"centre dash's far side", 65, 60, true},
        {"the gap between dashes", 63, 90, false}, {"between edge and centre", 30, 20, false},
        {"beside the right line", 110, 100, false}, {"outside the left line", 1, 50, false},
    };
    Rgb expected[sizeof cases / sizeof cases[0]];
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
        expected[k] = TexelOf(*image, cases[k].x, cases[k].y);

    Clear(0xFF000000u);
    // Positions are clip coordinates.
    cs::m3g::SetCamera(*m_Target->GetRenderer(), cs::component_ptr<cs::cameras::CameraComponent>(), Matrix4::identity(),
                       Matrix4::identity(), Matrix4::identity());
    m_Target->GetRenderer()->Render(Quad(-1, -1, 1, 1, 0), m_Triangles.get(), look, 1.0f, nullptr);

    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Rgb pixel = OfPixel(m_Target->PixelAt(c.x, kSize - 1 - c.y));
        EXPECT_LE(Difference(pixel, expected[k]), 1) << Text(pixel) << " for the texel's " << Text(expected[k]);
        if (c.marking) {
            EXPECT_GE(pixel.r, 220) << Text(pixel);
            EXPECT_GE(pixel.b, 210) << Text(pixel);
        } else {
            EXPECT_LE(Difference(pixel, Rgb{80, 80, 88}), 32) << Text(pixel) << ": not the asphalt's grey";
        }
    }
}

// A dome seen from its centre on the ground: the frame's middle row looks
// at the horizon, its top row 30 degrees up; each shows the gradient's
// texel at the height it looks at, and the dusk's sky goes from orange at
// the horizon to a deep blue.
TEST_F(SampleTrackLookPixelsTest, TheDuskDomeGoesFromItsHorizonColourToItsZenith)
{
    m3g::Mesh* dome = Object<m3g::Mesh>(L"/published/models/skydome.m3g", L"dome_dusk");
    ASSERT_TRUE(dome);
    const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(dome->GetAppearance(0));
    ASSERT_TRUE(look && look->GetTexture(0) && look->GetTexture(0)->GetImage());
    const m3g::Image2D& gradient = *look->GetTexture(0)->GetImage();
    ASSERT_EQ(128, gradient.GetHeight());
    // The dome's walls: 300 m away, v 0.1 on the ground and half a texel
    // below 1 at the top, 300 m up; the expected colour is the gradient's
    // between the two rows nearest that v, as linear filtering mixes them.
    const auto atHeight = [&gradient](float height) {
        const float v = 0.1f + (1.0f - 0.5f / 128.0f - 0.1f) * height / 300.0f;
        const float row = v * 128.0f - 0.5f;
        const int below = static_cast<int>(std::floor(row));
        const float t = row - static_cast<float>(below);
        const Rgb a = TexelOf(gradient, 32, below);
        const Rgb b = TexelOf(gradient, 32, below + 1);
        return Rgb{static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
                   static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
                   static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
    };
    // The middle of a pixel row, as a height on the wall ahead.
    const auto rowHeight = [](int rowFromTop) {
        const float ndc = 1.0f - (static_cast<float>(rowFromTop) + 0.5f) * 2.0f / kSize;
        return 300.0f * ndc * std::tan(0.5235988f);
    };
    const int horizonRow = kSize / 2 - 1;
    const Rgb horizonTexel = atHeight(rowHeight(horizonRow));
    const Rgb topTexel = atHeight(rowHeight(0));
    const Rgb zenithTexel = TexelOf(gradient, 32, 127);

    Clear(0xFF000000u);
    LookAhead();
    m_Target->GetRenderer()->Render(dome->GetVertexBuffer(), dome->GetIndexBuffer(0), look, 1.0f, nullptr);
    const Rgb horizon = OfPixel(m_Target->PixelAt(kSize / 2, horizonRow));
    const Rgb top = OfPixel(m_Target->PixelAt(kSize / 2, 0));

    EXPECT_LE(Difference(horizon, horizonTexel), 3) << Text(horizon) << " for " << Text(horizonTexel);
    EXPECT_LE(Difference(top, topTexel), 3) << Text(top) << " for " << Text(topTexel);
    // Warm at the horizon, cold and darker higher up, on the way to the
    // zenith's colour.
    EXPECT_GT(horizon.r, top.r + 40) << Text(horizon) << " " << Text(top);
    EXPECT_GT(horizon.r, horizon.b) << Text(horizon);
    EXPECT_GT(top.b, top.g) << Text(top);
    EXPECT_LT(Difference(top, zenithTexel), Difference(horizon, zenithTexel));
}

// Each variant's fog, read from its prefab as an event load reads it: a
// white quad at the fog's far distance comes out in the fog's colour, one
// nearer than its near distance in its own.
TEST_F(SampleTrackLookPixelsTest, AVariantsFogGivesItsColourAtItsFarDistance)
{
    for (const wchar_t* file : {L"/published/environments/day.prefabs.sb", L"/published/environments/dusk.prefabs.sb",
                                L"/published/environments/night.prefabs.sb"}) {
        SCOPED_TRACE(qx::String(file));
        const boost::shared_ptr<cs::Scene> scene(new cs::Scene());
        const boost::shared_ptr<cs::Actor> root =
            cs::SceneDeserializer::DeserializePrefab(file, L"root", scene, m_Cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(root);
        const boost::shared_ptr<cs::Actor> fogActor = root->FindChild(L"fog");
        ASSERT_TRUE(fogActor);
        const cs::component_ptr<zarn::track::FogComponent> fog = cs::component_ptr_cast<zarn::track::FogComponent>(
            fogActor->GetComponent(zarn::track::FogComponent::Type()));
        ASSERT_TRUE(fog && fog->GetFog());
        const float nearDistance = fog->GetFog()->GetNearDistance();
        const float farDistance = fog->GetFog()->GetFarDistance();
        ASSERT_LT(nearDistance, farDistance);
        const Rgb colour = OfPixel(static_cast<uint32_t>(fog->GetFog()->GetColor()) << 8);

        midp::ReferenceCountedPointer<m3g::Appearance> white(new m3g::Appearance());
        white->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        Clear(0xFF000000u);
        LookAhead();
        m_Target->GetRenderer()->SetFog(fog->GetFog());
        // The far quad fills the frame's left half, the near one its right.
        const float farHalf = farDistance * 0.5f;
        m_Target->GetRenderer()->Render(Quad(-farHalf * 1.2f, -farHalf, 0.0f, farHalf, -farDistance),
                                        m_Triangles.get(), white.get(), 1.0f, nullptr);
        const float nearHalf = nearDistance * 0.5f;
        m_Target->GetRenderer()->Render(Quad(0.0f, -nearHalf, nearHalf * 1.2f, nearHalf, -0.9f * nearDistance),
                                        m_Triangles.get(), white.get(), 1.0f, nullptr);
        m_Target->GetRenderer()->SetFog(midp::ReferenceCountedPointer<m3g::Fog>());

        const Rgb far = OfPixel(m_Target->PixelAt(kSize / 4, kSize / 2));
        const Rgb nearer = OfPixel(m_Target->PixelAt(3 * kSize / 4, kSize / 2));
        EXPECT_LE(Difference(far, colour), 2) << Text(far) << " for the fog's " << Text(colour);
        EXPECT_LE(Difference(nearer, Rgb{255, 255, 255}), 2) << Text(nearer);
    }
}

}  // namespace
