/*
 * Checks how AssetFilter rewrites a request for an object in a model file: the first MESH_metal in
 * the path gives way to a lower-detail name, but only if the collection finds an object at the new
 * path. The table test builds a small model in memory for each row, serves it through the global
 * VFS and compares the file and path handed back. The file is expected back as given; only the
 * object path may change. The VFS is shared by the whole process, so the fixture clears it before
 * and after each test.
 */
#include "zarn/car/loading/AssetFilter.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "../../general/models/ModelFileBuilder.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/AssetCollection.h"
#include "support/MemoryFileSystem.h"

namespace zarn {
namespace car {
namespace {

const wchar_t kFile[] = L"/published/cars/models/filtered.m3g";

// car { MESH_metal { mesh (appearance "paint") },
//       MESH_metal_lod { mesh (appearance "MESH_metal") },
//       MESH_wheel { mesh } }
std::string FilteredModel(bool withLod, bool withMetalLod)
{
    modeltest::ModelFileBuilder file;
    const auto mesh = [&](const std::string& appearance) {
        const uint32_t vertices = file.FloatVertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
        return file.Mesh("mesh", vertices, {file.Submesh(file.Triangles({0, 1, 2}), file.Appearance(appearance))});
    };
    std::vector<uint32_t> parts{file.Group("MESH_metal", {mesh("paint")})};
    // This mesh's appearance is itself called MESH_metal, so a path can hold the name twice.
    // MESH_metal_lod/mesh/MESH_metal then exists, while a path with both names replaced would lead
    // nowhere.
    if (withMetalLod)
        parts.push_back(file.Group("MESH_metal_lod", {mesh("MESH_metal")}));
    if (withLod)
        parts.push_back(file.Group("MESH_lod", {mesh("paint")}));
    parts.push_back(file.Group("MESH_wheel", {mesh("tyre")}));
    // The root group comes last because it refers to its parts by the numbers the earlier Group
    // calls returned.
    file.Group("car", parts);
    return file.Build();
}

class AssetFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The same object that is mounted, kept here so that a test can add files after SetUp.
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(AssetFilterTest, TheFirstMetalOfAPathGivesWayToALowerDetailObjectThatExists)
{
    // metalLod and lod choose which lower-detail groups the model holds. In the row asking for
    // mesh/nothing both groups exist but neither has that object, so the lookup has to cover the
    // whole path and not just the group.
    const struct {
        const char* name;
        bool metalLod;
        bool lod;
        const wchar_t* asked;
        const wchar_t* used;
    } cases[] = {
        {"MESH_metal_lod first", true, true, L"MESH_metal/mesh/vertices", L"MESH_metal_lod/mesh/vertices"},
        {"then MESH_lod", false, true, L"MESH_metal/mesh/vertices", L"MESH_lod/mesh/vertices"},
        {"else the path asked for", false, false, L"MESH_metal/mesh/vertices", L"MESH_metal/mesh/vertices"},
        {"only the first occurrence", true, false, L"MESH_metal/mesh/MESH_metal", L"MESH_metal_lod/mesh/MESH_metal"},
        {"no such object at lower detail", true, true, L"MESH_metal/mesh/nothing", L"MESH_metal/mesh/nothing"},
        {"case counts", true, true, L"mesh_metal/mesh/vertices", L"mesh_metal/mesh/vertices"},
        {"no MESH_metal", true, true, L"MESH_wheel/mesh/vertices", L"MESH_wheel/mesh/vertices"},
        {"empty path", true, true, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Files->AddFile(kFile, FilteredModel(c.lod, c.metalLod));
        // Each round puts a new model under the same path, so the cache must be new too: one kept
        // from the last round could still hold objects of the old model.
        qx::m3g::ObjectCache cache;
        qx::componentsold::AssetCollection assets(cache);
        qx::String file, path;
        AssetFilter(&assets, kFile, c.asked, file, path);
        EXPECT_EQ(qx::String(kFile), file);
        EXPECT_EQ(qx::String(c.used), path);
    }
}

TEST_F(AssetFilterTest, WithoutAFileOrACollectionTheRequestPassesUnchanged)
{
    qx::componentsold::AssetCollection assets(m_Cache);
    // The cast gives nullptr a pointer type, since both elements of the braced list must have the
    // same type for the loop.
    for (qx::componentsold::AssetCollection* collection : {&assets, static_cast<qx::componentsold::AssetCollection*>(nullptr)}) {
        SCOPED_TRACE(collection ? "missing file" : "no collection");
        qx::String file, path;
        AssetFilter(collection, L"/published/cars/models/none.m3g", L"MESH_metal/mesh/vertices", file, path);
        EXPECT_EQ(qx::String(L"/published/cars/models/none.m3g"), file);
        EXPECT_EQ(qx::String(L"MESH_metal/mesh/vertices"), path);
    }
}

}  // namespace
}  // namespace car
}  // namespace zarn
