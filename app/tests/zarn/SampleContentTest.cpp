// The sample content the program runs on, made by the real tool into a
// temporary folder and read back through the engine: its texture pack
// loads with the images the program draws, and their pixels are where the
// pack says they are; its particle effect loads with its texture.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/TexturePack.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleLoader.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "SampleContentTool.h"


namespace {

using qx::BaseRectangle;
using qx::TextureImage;

struct Rgba {
    int r, g, b, a;
};

// The pixel under a point of the full image (in points from its top-left
// corner), read from the page's data, whose bottom row comes first.
Rgba PixelAt(const TextureImage& image, float x, float y)
{
    const m3g::Image2D* page = image.GetTexture()->GetImage();
    const int scale = image.GetContentScale();
    const BaseRectangle<int>& held = image.GetSourceRect();
    const int left = static_cast<int>(image.GetLeftU() * static_cast<float>(page->GetWidth()) + 0.5f);
    const int top = static_cast<int>((1.0f - image.GetTopV()) * static_cast<float>(page->GetHeight()) + 0.5f);
    const int column = left + static_cast<int>((x - static_cast<float>(held.x)) * static_cast<float>(scale));
    const int row = top + static_cast<int>((y - static_cast<float>(held.y)) * static_cast<float>(scale));
    const int stored = page->GetHeight() - 1 - row;
    const unsigned char* p = page->GetMipMapData(0) + (stored * page->GetWidth() + column) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class SampleContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(zarntest::RunSampleContentTool(m_Dir.Path("content")), 0);
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleContentTest, TheTexturePackHoldsTheProgramsImages)
{
    const auto pack = qx::TexturePack::Load(L"/published/texturepacks_ui/sample.m3g", m_Cache);
    ASSERT_TRUE(pack);
    struct Case {
        const wchar_t* name;
        int width, height;  // points
        BaseRectangle<int> held;
        int scale;
    };
    const Case cases[] = {
        {L"panel", 128, 96, {0, 0, 128, 96}, 1},
        {L"ring", 64, 64, {4, 4, 56, 56}, 1},  // trimmed
        {L"star", 64, 64, {0, 0, 64, 64}, 2},
    };
    for (const Case& c : cases) {
        const auto image = pack->GetImage(c.name, qx::TexturePack::QUIET);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetSourceWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetSourceHeight(), c.height) << c.name;
        EXPECT_EQ(image->GetSourceRect(), c.held) << c.name;
        EXPECT_EQ(image->GetContentScale(), c.scale) << c.name;
        const m3g::Image2D* page = image->GetTexture()->GetImage();
        EXPECT_EQ(page->GetFormatCode(), m3g::Image2D::RGBA) << c.name;
        EXPECT_EQ(page->GetWidth(), 256) << c.name;
        EXPECT_EQ(page->GetHeight(), 256) << c.name;
    }
}

TEST_F(SampleContentTest, TheImagesArePaintedWhereThePackPlacesThem)
{
    const auto pack = qx::TexturePack::Load(L"/published/texturepacks_ui/sample.m3g", m_Cache);
    ASSERT_TRUE(pack);
    struct Point {
        const wchar_t* image;
        const char* what;
        float x, y;  // points of the full image
        Rgba expected;
    };
    const Point points[] = {
        // Colours are premultiplied: the fill is (36, 52, 92) at alpha 235.
        {L"panel", "fill", 64.0f, 48.0f, {33, 48, 85, 235}},
        {L"panel", "left border", 1.5f, 48.0f, {230, 236, 255, 255}},
        {L"panel", "rounded-off corner", 0.5f, 0.5f, {0, 0, 0, 0}},
        {L"ring", "band", 32.0f, 8.5f, {255, 140, 40, 255}},
        {L"ring", "hole", 32.0f, 32.0f, {0, 0, 0, 0}},
        {L"star", "middle", 32.0f, 33.0f, {255, 210, 64, 255}},
        // The first point is at the top: rows are not upside down.
        {L"star", "top point", 32.0f, 7.0f, {255, 210, 64, 255}},
        {L"star", "between the lower points", 32.0f, 60.0f, {0, 0, 0, 0}},
    };
    for (const Point& p : points) {
        const auto image = pack->GetImage(p.image, qx::TexturePack::QUIET);
        ASSERT_TRUE(image) << p.what;
        const Rgba got = PixelAt(*image, p.x, p.y);
        EXPECT_EQ(got.a, p.expected.a) << p.what;
        if (p.expected.a > 0) {
            EXPECT_EQ(got.r, p.expected.r) << p.what;
            EXPECT_EQ(got.g, p.expected.g) << p.what;
            EXPECT_EQ(got.b, p.expected.b) << p.what;
        }
    }
}

// The fountain as SampleParticleEffect.h describes it, read by the engine's
// effect loader: one emitter of camera-facing quads with its texture.
TEST_F(SampleContentTest, TheParticleEffectLoadsWithItsTexture)
{
    const midp::ReferenceCountedPointer<particles::ParticleEffect> effect =
        particles::ParticleLoader::LoadParticleEffect(L"/published/particles/fountain.bin", 1.0f, &m_Cache);
    ASSERT_TRUE(effect);
    ASSERT_EQ(1, effect->GetEmitterCount());
    const particles::Emitter* emitter = effect->GetEmitter(0);
    EXPECT_EQ(particles::Emitter::kParticleTypeQuad, emitter->GetParticleType());
    EXPECT_EQ(64, emitter->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(40.0f, emitter->GetEmissionMode()->m_EmissionRate);
    ASSERT_NE(nullptr, emitter->GetEmissionMode()->GetAcceleration());
    EXPECT_EQ(-1.0f, emitter->GetEmissionMode()->GetAcceleration()[1]);
    const particles::ParticleMode* mode = emitter->GetParticleMode();
    EXPECT_EQ(900.0f, mode->m_MeanLifetime);
    EXPECT_TRUE(mode->m_UseNormalizedParticleLife);
    EXPECT_TRUE(mode->m_ColorSequence);
    EXPECT_TRUE(mode->m_ScaleSequence);
    const m3g::Texture2D* texture = mode->m_Appearance->GetTexture(0);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(32, texture->GetImage()->GetWidth());
    EXPECT_EQ(m3g::Image2D::RGBA, texture->GetImage()->GetFormatCode());
}

}  // namespace
