// The sample content the program runs on, made by the real tool into a
// temporary folder and read back through the engine: its texture pack
// loads with the images the program draws, and their pixels are where the
// pack says they are; its particle effect loads with its texture; its model
// loads with two clips that animate the lamp through their own controllers,
// and the clip table beside it names those clips; the loading pack holds
// the splash's and loading screens' images. Two runs of the tool
// write the same tree, byte for byte; a test's copy of the build's tree
// shares its files until the test gives one bytes of its own.

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "general/animation/AnimData3D.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/qx/MovieDecoder.h"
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
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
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

// The loading pack as SampleLoadingPack.h describes it: every image at
// scale 1 on one page, painted where the pack places it. The spinner is
// not round: its ball sits above the ring, so that turning it shows.
TEST_F(SampleContentTest, TheLoadingPackHoldsTheNoticeTheSpinnerAndTheGadgetIcons)
{
    const auto pack = qx::TexturePack::Load(L"/published/texturepacks_ui/loading.m3g", m_Cache);
    ASSERT_TRUE(pack);
    struct Size {
        const wchar_t* name;
        int side;  // points
    };
    const Size sizes[] = {{L"spinner", 64},     {L"dot", 16},          {L"notice", 128},
                          {L"pu_jammer", 48},   {L"pu_overdrive", 48}, {L"pu_oilslick", 48},
                          {L"pu_emp", 48},      {L"pu_roadblock", 48}, {L"pu_spikestrip", 48}};
    for (const Size& size : sizes) {
        const auto image = pack->GetImage(size.name, qx::TexturePack::QUIET);
        ASSERT_TRUE(image) << qx::StringToStdString(size.name);
        EXPECT_EQ(size.side, image->GetSourceWidth()) << qx::StringToStdString(size.name);
        EXPECT_EQ(size.side, image->GetSourceHeight()) << qx::StringToStdString(size.name);
        EXPECT_EQ(1, image->GetContentScale()) << qx::StringToStdString(size.name);
    }
    struct Point {
        const wchar_t* image;
        const char* what;
        float x, y;
        Rgba expected;
    };
    const Rgba spinner = {235, 240, 255, 255};
    const Rgba gold = {255, 208, 64, 255};
    const Rgba clear = {0, 0, 0, 0};
    const Rgba disc = {14, 21, 28, 224};
    const Rgba white = {255, 255, 255, 255};
    const Point points[] = {
        {L"spinner", "ball above the ring", 32.0f, 3.0f, spinner},
        {L"spinner", "nothing below the ring", 32.0f, 61.0f, clear},
        {L"spinner", "ring at the left", 11.0f, 32.0f, spinner},
        {L"spinner", "ring at the bottom", 32.0f, 53.0f, spinner},
        {L"spinner", "hole", 32.0f, 32.0f, clear},
        {L"dot", "middle", 8.0f, 8.0f, gold},
        {L"dot", "corner", 0.5f, 0.5f, clear},
        {L"notice", "star", 64.0f, 66.0f, gold},
        {L"notice", "ring at the top", 64.0f, 7.0f, gold},
        {L"notice", "between ring and star", 114.0f, 64.0f, clear},
        // The gadgets' signs are the icon font's glyphs, white on a dark
        // disc (premultiplied: (16, 24, 32) at alpha 224), as on the HUD.
        {L"pu_jammer", "disc above the sign", 24.0f, 8.0f, disc},
        {L"pu_jammer", "corner outside the disc", 0.5f, 0.5f, clear},
        {L"pu_jammer", "the sign's middle", 24.0f, 24.0f, white},
        {L"pu_oilslick", "the drop's middle", 24.0f, 24.0f, white},
        {L"pu_roadblock", "the sign's bar", 24.0f, 24.0f, white},
        {L"pu_roadblock", "disc above the sign", 24.0f, 8.0f, disc},
    };
    for (const Point& p : points) {
        const auto image = pack->GetImage(p.image, qx::TexturePack::QUIET);
        ASSERT_TRUE(image) << p.what;
        const Rgba got = PixelAt(*image, p.x, p.y);
        EXPECT_EQ(got.a, p.expected.a) << qx::StringToStdString(p.image) << ": " << p.what;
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

// The beacon as SampleBeacon.h describes it, read by the engine's m3g
// loader: one root group holding the lamp, a square drawn flat in magenta,
// whose translation two tracks animate through the controllers "AC_bob" and
// "AC_sweep".
TEST_F(SampleContentTest, TheBeaconModelLoadsWithATrackAndAControllerPerClip)
{
    const qx::m3g::ObjectCache::ObjectList roots = m_Cache.GetObjects(L"/published/models/beacon.m3g");
    ASSERT_EQ(1u, roots.size());
    auto* beacon = dynamic_cast<m3g::Group*>(roots[0].get());
    ASSERT_NE(nullptr, beacon);
    EXPECT_EQ(L"beacon", beacon->GetName());
    ASSERT_EQ(1, beacon->GetChildCount());
    auto* lamp = dynamic_cast<m3g::Mesh*>(beacon->GetChild(0));
    ASSERT_NE(nullptr, lamp);
    EXPECT_EQ(L"lamp", lamp->GetName());

    ASSERT_NE(nullptr, lamp->GetVertexBuffer());
    const m3g::VertexArray* positions = lamp->GetVertexBuffer()->GetPositions(nullptr);
    ASSERT_NE(nullptr, positions);
    EXPECT_EQ(4, positions->GetVertexCount());
    ASSERT_EQ(1, lamp->GetSubmeshCount());
    ASSERT_NE(nullptr, lamp->GetIndexBuffer(0));
    EXPECT_EQ(6, lamp->GetIndexBuffer(0)->GetIndexCount()) << "one strip of 4 is two triangles";
    const auto* look = dynamic_cast<const m3g::Appearance*>(lamp->GetAppearance(0));
    ASSERT_NE(nullptr, look);
    ASSERT_NE(nullptr, look->GetCompositingMode());
    EXPECT_FALSE(look->GetCompositingMode()->IsDepthTestEnabled());

    ASSERT_EQ(2, lamp->GetAnimationTrackCount());
    const wchar_t* const controllers[] = {L"AC_bob", L"AC_sweep"};
    for (int i = 0; i < 2; ++i) {
        const m3g::AnimationTrack* track = lamp->GetAnimationTrack(i);
        ASSERT_NE(nullptr, track) << i;
        EXPECT_EQ(m3g::Object3D::TRANSLATION, track->GetProperty()) << i;
        ASSERT_NE(nullptr, track->GetController()) << i;
        EXPECT_EQ(controllers[i], track->GetController()->GetName()) << i;
    }
}

// Each clip alone at full weight, and the two blended half and half, as the
// player weighs them in a cross-fade: the lamp's translation at 0, 400 and
// 800 ms of both clips' time, and 1600 ms, where they repeat.
TEST_F(SampleContentTest, TheBeaconsClipsMoveTheLampAndBlendByWeight)
{
    const qx::m3g::ObjectCache::ObjectList roots = m_Cache.GetObjects(L"/published/models/beacon.m3g");
    ASSERT_EQ(1u, roots.size());
    auto* beacon = dynamic_cast<m3g::Group*>(roots[0].get());
    ASSERT_NE(nullptr, beacon);
    auto* lamp = dynamic_cast<m3g::Mesh*>(beacon->GetChild(0));
    ASSERT_NE(nullptr, lamp);
    m3g::AnimationController* bob = lamp->GetAnimationTrack(0)->GetController();
    m3g::AnimationController* sweep = lamp->GetAnimationTrack(1)->GetController();

    struct Case {
        const char* what;
        float bobWeight, sweepWeight;
        int time;
        float x, y;
    };
    const Case cases[] = {
        {"bob at its start", 1.0f, 0.0f, 0, 0.0f, -0.2f},
        {"bob a quarter through", 1.0f, 0.0f, 400, 0.0f, 0.0f},
        {"bob at its top", 1.0f, 0.0f, 800, 0.0f, 0.2f},
        {"bob repeating", 1.0f, 0.0f, 1600, 0.0f, -0.2f},
        {"sweep at its start", 0.0f, 1.0f, 0, -0.3f, 0.0f},
        {"sweep at its right end", 0.0f, 1.0f, 800, 0.3f, 0.0f},
        {"half and half at the start", 0.5f, 0.5f, 0, -0.15f, -0.1f},
        {"half and half at 800 ms", 0.5f, 0.5f, 800, 0.15f, 0.1f},
    };
    for (const Case& c : cases) {
        bob->m_Weight = c.bobWeight;
        sweep->m_Weight = c.sweepWeight;
        beacon->Animate(c.time);
        float xyz[3] = {9.0f, 9.0f, 9.0f};
        lamp->GetTranslation(xyz);
        EXPECT_NEAR(c.x, xyz[0], 1e-5f) << c.what;
        EXPECT_NEAR(c.y, xyz[1], 1e-5f) << c.what;
        EXPECT_NEAR(0.0f, xyz[2], 1e-5f) << c.what;
    }
}

// The clip table beside the model, read by the engine's clip-table loader:
// a blended table of the two clips, in file order, with their frames,
// cross-fade settings, trigger and window.
TEST_F(SampleContentTest, TheBeaconsClipTableNamesItsTwoClips)
{
    AnimData3D table;
    ASSERT_TRUE(table.Load(L"/published/models/beacon.bin"));
    EXPECT_EQ(25.0f, table.GetFramesPerSecond());
    EXPECT_TRUE(table.IsBlended());
    EXPECT_TRUE(table.GetBlendExcludes().empty());
    ASSERT_EQ(2, table.GetChannelCount());
    EXPECT_EQ(L"bob", table.GetChannelAnimId(0));
    EXPECT_EQ(L"sweep", table.GetChannelAnimId(1));
    for (const wchar_t* id : {L"bob", L"sweep"}) {
        ASSERT_TRUE(table.GetChannelIsValid(id));
        const AnimData3D::AnimChannel& clip = table.GetChannel(id);
        EXPECT_EQ(0, clip.startFrame);
        EXPECT_EQ(40, clip.endFrame);
        EXPECT_TRUE(clip.loop);
        EXPECT_EQ(500, clip.blendTime);
        EXPECT_FALSE(clip.blendSnap);
        EXPECT_EQ(qx::String(L"AC_") + id, clip.controllerName);
    }
    const AnimData3D::AnimChannel& bob = table.GetChannel(L"bob");
    ASSERT_EQ(1u, bob.triggers.size());
    EXPECT_EQ(L"top", bob.triggers[0]->name);
    EXPECT_EQ(20, bob.triggers[0]->frame);
    EXPECT_TRUE(bob.windows.empty());
    const AnimData3D::AnimChannel& sweep = table.GetChannel(L"sweep");
    EXPECT_TRUE(sweep.triggers.empty());
    ASSERT_EQ(1u, sweep.windows.size());
    EXPECT_EQ(L"swing", sweep.windows[0]->name);
    EXPECT_EQ(10, sweep.windows[0]->startFrame);
    EXPECT_EQ(30, sweep.windows[0]->endFrame);
}

TEST_F(SampleContentTest, TheIntroMovieShowsItsBandsMovingOneAlongEachSecond)
{
    qx::MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(m_Dir.Path("content/published/video/intro.mkv"), 4.0f / 3.0f));
    std::vector<qx::MovieImage> pictures;
    qx::MovieImage image;
    qx::MovieDecoder::Result result;
    while ((result = decoder.DecodeNext(image)) != qx::MovieDecoder::kEnd) {
        ASSERT_EQ(result, qx::MovieDecoder::kPicture);
        pictures.push_back(image);
    }
    ASSERT_EQ(pictures.size(), 30u);
    EXPECT_EQ(pictures[0].startMilliseconds, 0);
    EXPECT_EQ(pictures[29].startMilliseconds, 2900);
    ASSERT_EQ(pictures[0].pixelWidth, 160);
    ASSERT_EQ(pictures[0].pixelHeight, 120);
    // The middle of band `band` (of four across), half way down.
    const auto band = [](const qx::MovieImage& picture, int which) {
        const uint8_t* p = &picture.rgbaBottomUp[(60u * 160u + 20u + 40u * which) * 4u];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const auto near = [](const std::vector<int>& a, const std::vector<int>& b) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 12)
                return false;
        return true;
    };
    for (int second = 1; second < 3; ++second)
        for (int which = 0; which < 3; ++which)
            EXPECT_TRUE(near(band(pictures[10 * second + 5], which), band(pictures[10 * (second - 1) + 5], which + 1)))
                << "second " << second << ", band " << which;
    EXPECT_FALSE(near(band(pictures[5], 0), band(pictures[5], 1)));
}

// Every file below the folder by its relative path, with its bytes.
std::map<std::string, std::string> ReadTree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[std::filesystem::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

TEST(SampleContentToolTest, TwoRunsWriteTheSameTree)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_EQ(0, zarntest::RunSampleContentToolProcess(dir.Path("first")));
    ASSERT_EQ(0, zarntest::RunSampleContentToolProcess(dir.Path("second")));
    const auto first = ReadTree(dir.Path("first"));
    const auto second = ReadTree(dir.Path("second"));
    ASSERT_FALSE(first.empty());
    std::vector<std::string> firstNames, secondNames;
    for (const auto& file : first)
        firstNames.push_back(file.first);
    for (const auto& file : second)
        secondNames.push_back(file.first);
    ASSERT_EQ(firstNames, secondNames);
    for (const auto& file : first)
        EXPECT_TRUE(file.second == second.at(file.first)) << file.first << " differs between the runs";
}

// A copy shares the tree's files until a test gives one of them bytes of
// its own: writing into that file then leaves the tree as it was.
TEST(SampleContentToolTest, AnOwnedFileOfACopyIsWrittenWithoutTheTree)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(dir.WriteFile("tree/published/scenes/a.sb", "scene bytes"));
    ASSERT_TRUE(dir.WriteFile("tree/top.txt", "top"));
    ASSERT_TRUE(zarntest::LinkContentTree(dir.Path("tree"), dir.Path("copy/content")));
    EXPECT_EQ("scene bytes", dir.ReadFile("copy/content/published/scenes/a.sb"));
    EXPECT_EQ("top", dir.ReadFile("copy/content/top.txt"));
    EXPECT_TRUE(std::filesystem::equivalent(dir.Path("tree/top.txt"), dir.Path("copy/content/top.txt")))
        << "on one file system the copy links the tree's files";

    ASSERT_TRUE(zarntest::OwnContentFile(dir.Path("copy/content/published/scenes/a.sb")));
    EXPECT_EQ("scene bytes", dir.ReadFile("copy/content/published/scenes/a.sb"));
    EXPECT_FALSE(dir.Exists("copy/content/published/scenes/a.sb.own"));
    {
        std::ofstream edit(dir.Path("copy/content/published/scenes/a.sb"), std::ios::binary | std::ios::trunc);
        edit << "cut";
    }
    EXPECT_EQ("cut", dir.ReadFile("copy/content/published/scenes/a.sb"));
    EXPECT_EQ("scene bytes", dir.ReadFile("tree/published/scenes/a.sb"));

    EXPECT_FALSE(zarntest::OwnContentFile(dir.Path("copy/content/missing.sb")));
    EXPECT_FALSE(dir.Exists("copy/content/missing.sb.own"));
}

}  // namespace
