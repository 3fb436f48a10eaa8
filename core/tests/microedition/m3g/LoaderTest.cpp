/*
 * Loads models from an in-memory file system mounted at /t to pin down what two loads of one model
 * share. The model's image names a second file through a parameter, so loading it pulls in the
 * texture too, and the open counts show how often each file was read. The mount and the default
 * object cache are process-wide state, so the fixture rebuilds the mount before a test and clears
 * both after it.
 */
#include "microedition/m3g/Loader.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;

constexpr uint8_t kImage = 10;

std::string ImageFile(uint32_t value, const std::vector<M3GRecord::Parameter>& parameters = {})
{
    M3GBuilder file;
    // The value becomes the single byte of pixel data, which lets a test tell which file an image
    // came from.
    file.Add(kImage, M3GRecord().Object3D(0, {}, parameters).U8(96).Bool(false).U32(1).U32(1).U32(0).U32(1).U8(value));
    return file.Build();
}

class StaticLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
        m_Files->AddFile(L"/tex.m3g", ImageFile(5));
        // The model carries 1 and the texture 5, so reading 5 from a loaded model proves the
        // external file was used.
        m_Files->AddFile(L"/model.m3g", ImageFile(1, {{900, "tex.m3g"}}));
    }
    void TearDown() override
    {
        // A test may register a cache on its own stack, so the global pointer must not stay set
        // for the next one.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
};

TEST_F(StaticLoaderTest, WithoutADefaultCacheNothingStays)
{
    ASSERT_EQ(nullptr, m3g::Loader::GetDefaultObjectCache());
    const m3g::Loader::ObjectList first = m3g::Loader::Load(L"/t/model.m3g");
    const m3g::Loader::ObjectList second = m3g::Loader::Load(L"/t/model.m3g");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    // Read afresh each time, external texture included.
    EXPECT_NE(first[0].get(), second[0].get());
    EXPECT_EQ(5, dynamic_cast<m3g::Image2D*>(first[0].get())->GetMipMapData(0)[0]);
    EXPECT_EQ(2, m_Files->GetOpenCount(L"/tex.m3g"));
    // A file that cannot be found gives an empty list, not an exception.
    EXPECT_TRUE(m3g::Loader::Load(L"/t/missing.m3g").empty());
}

TEST_F(StaticLoaderTest, TheDefaultCacheSharesExternalTextures)
{
    qx::m3g::ObjectCache cache;
    m3g::Loader::SetDefaultObjectCache(&cache);
    const m3g::Loader::ObjectList first = m3g::Loader::Load(L"/t/model.m3g");
    const m3g::Loader::ObjectList second = m3g::Loader::Load(L"/t/model.m3g");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    // The model itself is read by a loader each time; its texture file is
    // read once and shared.
    EXPECT_EQ(first[0].get(), second[0].get());
    EXPECT_EQ(2, m_Files->GetOpenCount(L"/model.m3g"));
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/tex.m3g"));
    EXPECT_EQ(1u, cache.GetFileCount());
}

}  // namespace
