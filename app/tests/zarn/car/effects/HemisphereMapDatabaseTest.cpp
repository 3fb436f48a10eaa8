// The menu and showroom maps read from texture files built from the format
// tables.

#include "zarn/car/effects/HemisphereMapDatabase.h"

#include <gtest/gtest.h>

#include "../../general/models/ModelFileBuilder.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace car {
namespace {

using midp::ReferenceCountedPointer;

// Writes small texture files into a file system held in memory and checks what
// HemisphereMapDatabase makes of them. Each image file carries its own pixel value, so reading one
// pixel back tells which file a texture came from. The fixture mounts the files and lends the
// loader an object cache for the length of each test. Files that yield no image are judged by the
// null texture and by the line written to stderr.
std::string ImageFile(uint8_t value)
{
    modeltest::ModelFileBuilder file;
    file.Image(value);
    return file.Build();
}

class HemisphereMapDatabaseTest : public ::testing::Test {
protected:
    // Files are added with paths below this mount point and read with it in front:
    // "/textures/envmaps/cut.m3g" is opened as "/published/textures/envmaps/cut.m3g".
    HemisphereMapDatabaseTest() : m_Mount(L"/published") {}

    void SetUp() override
    {
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        // The order fixes the pixel values, 10 for the first name up to 13 for the last, and the
        // expected values in the tests depend on it.
        const char* names[4] = {"frontend_cop", "frontend_racer", "showroom_cop", "showroom_racer"};
        for (uint8_t i = 0; i < 4; ++i)
            Files().AddFile(qx::StringFromStdString(std::string("/textures/envmaps/texture_") + names[i] + ".m3g"),
                            ImageFile(static_cast<uint8_t>(10 + i)));
    }
    // The loader was given the address of a fixture member, so it has to let go before that member
    // is destroyed; TearDown runs ahead of the destructor.
    void TearDown() override { m3g::Loader::SetDefaultObjectCache(nullptr); }

    qx::testsupport::MemoryFileSystem& Files() { return m_Mount.Files(); }

    // Gives -1 when there is no texture or no image, which differs from every value written by
    // SetUp and so fails a comparison instead of crashing.
    static int Pixel(const ReferenceCountedPointer<m3g::Texture2D>& texture)
    {
        return texture && texture->GetImage() ? texture->GetImage()->GetMipMapData(0)[0] : -1;
    }

    qx::testsupport::MountedMemoryFileSystem m_Mount;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(HemisphereMapDatabaseTest, EachSideReadsItsOwnFile)
{
    struct Case {
        const char* name;
        // The two getters share a signature, so a plain function pointer lets one loop cover both
        // places and both sides.
        ReferenceCountedPointer<m3g::Texture2D> (*get)(bool);
        bool cop;
        int pixel;
    };
    const Case cases[] = {
        {"front end, cop", &HemisphereMapDatabase::GetFrontEndTexture, true, 10},
        {"front end, racer", &HemisphereMapDatabase::GetFrontEndTexture, false, 11},
        {"showroom, cop", &HemisphereMapDatabase::GetShowroomTexture, true, 12},
        {"showroom, racer", &HemisphereMapDatabase::GetShowroomTexture, false, 13},
    };
    for (const Case& c : cases) {
        const ReferenceCountedPointer<m3g::Texture2D> texture = c.get(c.cop);
        // The lines below follow the pointer, so a missing texture has to end the test here.
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(c.pixel, Pixel(texture)) << c.name;
        EXPECT_EQ(m3g::Texture2D::FUNC_ADD, texture->GetBlending()) << c.name;
        EXPECT_EQ(m3g::Texture2D::WRAP_CLAMP, texture->GetWrappingS()) << c.name;
        EXPECT_EQ(m3g::Texture2D::WRAP_CLAMP, texture->GetWrappingT()) << c.name;
        EXPECT_EQ(m3g::Texture2D::FILTER_LINEAR, texture->GetImageFilter()) << c.name;
    }
}

TEST_F(HemisphereMapDatabaseTest, TwoCallsGiveTwoTexturesOfTheCopFile)
{
    const ReferenceCountedPointer<m3g::Texture2D> first = HemisphereMapDatabase::GetFrontEndTexture(true);
    // The same file is asked for again with the object cache in place, so different pointers show
    // that the texture object is not shared.
    const ReferenceCountedPointer<m3g::Texture2D> second = HemisphereMapDatabase::GetFrontEndTexture(true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(10, Pixel(first));
    EXPECT_EQ(10, Pixel(second));
    // A transform set for one menu car stays off the other.
    first->SetTranslation(0.25f, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, second->GetXTranslation());
}

TEST_F(HemisphereMapDatabaseTest, FilesThatGiveNoImageGiveNoTexture)
{
    // This file is well formed, but its first object is a group, which separates the wrong kind of
    // object from a file that cannot be read.
    modeltest::ModelFileBuilder group;
    group.Group("not an image", {});
    Files().AddFile(L"/textures/envmaps/group.m3g", group.Build());
    Files().AddFile(L"/textures/envmaps/empty.m3g", "");
    // Only the first 20 bytes of a good image file are kept, so it starts properly and then breaks
    // off.
    Files().AddFile(L"/textures/envmaps/cut.m3g", ImageFile(1).substr(0, 20));
    struct Case {
        const char* name;
        const wchar_t* path;
        const char* line;
    };
    const Case cases[] = {
        {"missing", L"/published/textures/envmaps/none.m3g", "gives no object"},
        {"empty", L"/published/textures/envmaps/empty.m3g", "gives no object"},
        {"truncated", L"/published/textures/envmaps/cut.m3g", "gives no object"},
        {"a group first", L"/published/textures/envmaps/group.m3g", "does not begin with an image"},
    };
    for (const Case& c : cases) {
        // Declared outside the lambda so that the result is still there after the capture of
        // stderr has ended.
        ReferenceCountedPointer<m3g::Texture2D> texture;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { texture = HemisphereMapDatabase::LoadTexture(c.path); });
        EXPECT_FALSE(texture) << c.name;
        EXPECT_NE(std::string::npos, log.find(c.line)) << c.name << ": " << log;
    }
}

}  // namespace
}  // namespace car
}  // namespace zarn
