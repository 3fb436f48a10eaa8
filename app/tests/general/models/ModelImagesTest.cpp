// Images through the two texture folders.

#include <gtest/gtest.h>

#include "ModelFileBuilder.h"
#include "general/models/Model.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"

namespace {

using modeltest::ModelFileBuilder;

std::string ImageFile(uint8_t value)
{
    ModelFileBuilder file;
    file.Image(value);
    return file.Build();
}

class ModelImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        Model::s_TextureRoots[0] = L"/t/textures/";
        Model::s_TextureRoots[1] = L"/t/uncompressed/";
        ModelFileBuilder node;
        node.Group("not an image", {});
        ModelFileBuilder two;
        two.Image(1);
        two.Image(2);
        Files().AddFile(L"/textures/both.m3g", ImageFile(10));
        Files().AddFile(L"/uncompressed/both.m3g", ImageFile(11));
        Files().AddFile(L"/uncompressed/second.m3g", ImageFile(21));
        Files().AddFile(L"/textures/node.m3g", node.Build());
        Files().AddFile(L"/uncompressed/node.m3g", ImageFile(31));
        Files().AddFile(L"/textures/two.m3g", two.Build());
        Files().AddFile(L"/uncompressed/two.m3g", ImageFile(41));
    }
    void TearDown() override
    {
        m3g::Loader::SetDefaultObjectCache(nullptr);
        Model::s_TextureRoots[0].clear();
        Model::s_TextureRoots[1].clear();
        Model::s_CachedTextures.clear();
    }

    qx::testsupport::MemoryFileSystem& Files() { return m_Mount.Files(); }

    static int Pixel(const midp::ReferenceCountedPointer<m3g::Image2D>& image)
    {
        return image ? image->GetMipMapData(0)[0] : -1;
    }

    qx::testsupport::MountedMemoryFileSystem m_Mount;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(ModelImagesTest, TheFirstFolderHoldingTheFileDecides)
{
    const struct {
        const wchar_t* name;
        int pixel;  // -1: no image
        bool logged;
    } cases[] = {
        {L"both.m3g", 10, false},
        {L"second.m3g", 21, false},
        // A file in the first folder that holds a node: none, and the
        // second folder is not tried.
        {L"node.m3g", -1, true},
        // Anything but exactly one object: the next folder.
        {L"two.m3g", 41, false},
        {L"missing.m3g", -1, true},
    };
    for (const auto& c : cases) {
        for (bool cachedRoad : {false, true}) {
            midp::ReferenceCountedPointer<m3g::Image2D> image;
            const std::string logged = qx::testsupport::CapturedStderr(
                [&] { image = cachedRoad ? Model::LoadImage2D(c.name) : Model::LoadImage2DUncached(c.name); });
            const std::string name(c.name, c.name + wcslen(c.name));
            EXPECT_EQ(c.pixel, Pixel(image)) << name;
            EXPECT_EQ(c.logged, logged.find("Model: ") != std::string::npos) << name << ": " << logged;
        }
    }
    // The image is the object cache's own: every user shares it.
    EXPECT_EQ(Model::LoadImage2D(L"both.m3g").get(), m_Cache.GetObjects(L"/t/textures/both.m3g")[0].get());
}

TEST_F(ModelImagesTest, CachedTexturesAnswerBeforeTheFolders)
{
    midp::ReferenceCountedPointer<m3g::Image2D> first(new m3g::Image2D(100, 1, 1));
    midp::ReferenceCountedPointer<m3g::Image2D> second(new m3g::Image2D(100, 1, 1));
    Model::s_CachedTextures[L"/t/textures/both.m3g"] = first;
    Model::s_CachedTextures[L"/t/uncompressed/gone.m3g"] = second;
    EXPECT_EQ(first.get(), Model::LoadImage2D(L"both.m3g").get());
    // The second folder's entry is asked only when no file gave an image.
    qx::testsupport::CapturedStderr([&] { EXPECT_EQ(second.get(), Model::LoadImage2D(L"gone.m3g").get()); });
    Model::s_CachedTextures[L"/t/uncompressed/second.m3g"] = second;
    EXPECT_EQ(21, Pixel(Model::LoadImage2D(L"second.m3g")));
    // The uncached road never looks at them.
    EXPECT_EQ(10, Pixel(Model::LoadImage2DUncached(L"both.m3g")));
}

TEST_F(ModelImagesTest, BrokenTextureFilesGiveNoImage)
{
    const std::string good = ImageFile(5);
    for (size_t size = 0; size < good.size(); ++size) {
        m_Cache.Reset();
        Files().AddFile(L"/textures/cut.m3g", good.substr(0, size));
        midp::ReferenceCountedPointer<m3g::Image2D> image;
        qx::testsupport::CapturedStderr([&] { image = Model::LoadImage2D(L"cut.m3g"); });
        // Either the whole image or none: the loader reads no checksum, so
        // a file cut after the image record still gives it.
        EXPECT_TRUE(Pixel(image) == -1 || Pixel(image) == 5) << size;
        // Identifier and section header: no record yet.
        if (size < 21) {
            EXPECT_EQ(-1, Pixel(image)) << size;
        }
    }
    m_Cache.Reset();
    Files().AddFile(L"/textures/cut.m3g", good);
    EXPECT_EQ(5, Pixel(Model::LoadImage2D(L"cut.m3g")));
}

}  // namespace
