/*
 * Loads single mesh shape components from a scene in memory and checks which M3G objects their
 * buffer references resolve to. Load writes the description into a scene of one actor and returns
 * the deserialized component, whose buffers and material names the tests then read. The references
 * point into the ground file, which SetUp stores before any scene is loaded.
 */
#include "zarn/physics/MeshShapeComponent.h"

#include <gtest/gtest.h>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"

namespace {

using physicstest::MeshShapeData;
using zarn::physics::MeshShapeComponent;


class MeshShapeLoading : public ::testing::Test {
protected:
    void SetUp() override { m_Loader.AddFile(L"/models/ground.m3g", physicstest::GroundFile()); }

    MeshShapeComponent* Load(const MeshShapeData& data)
    {
        m_Loader.Load({{"shape", {physicstest::MeshShape(data)}, {}}});
        return physicstest::On<MeshShapeComponent>(m_Loader.Root("shape")).get();
    }

    physicstest::SceneLoader m_Loader;
};

TEST_F(MeshShapeLoading, KeepsOnlyIndexBuffersInTheirOrder)
{
    // The vertex buffer among the index buffers is of the wrong kind.
    MeshShapeComponent* shape = Load({"models/ground.m3g",
                                      "ground/vertices",
                                      {"ground/indices_2", "ground/vertices", "ground/indices_1"},
                                      std::nullopt});
    ASSERT_NE(nullptr, shape);
    ASSERT_TRUE(shape->GetVertexBuffer());
    EXPECT_EQ(4, shape->GetVertexBuffer()->GetVertexCount());
    // Three references go in and two buffers come out: the one to the vertex buffer is dropped
    // without leaving a gap.
    ASSERT_EQ(2u, shape->GetIndexBuffers().size());
    // Both buffers hold the same six indices, so only their addresses can tell them apart.
    EXPECT_NE(shape->GetIndexBuffers()[0].get(), shape->GetIndexBuffers()[1].get());
    EXPECT_EQ(6, shape->GetIndexBuffers()[0]->GetIndexCount());
    EXPECT_TRUE(shape->GetMaterialNames().empty());
}

TEST_F(MeshShapeLoading, AMaterialWithoutNameKeepsItsPlace)
{
    MeshShapeComponent* shape = Load({"models/ground.m3g",
                                      "ground/vertices",
                                      {"ground/indices_1", "ground/indices_2"},
                                      std::vector<std::optional<std::string>>{std::nullopt, std::string("Tarmac")}});
    ASSERT_NE(nullptr, shape);
    // The entry without a name is written as a bag with no Name field. Dropping it on loading
    // would move Tarmac from index 1 to index 0.
    ASSERT_EQ(2u, shape->GetMaterialNames().size());
    EXPECT_EQ(L"", shape->GetMaterialNames()[0]);
    EXPECT_EQ(L"Tarmac", shape->GetMaterialNames()[1]);
}

TEST_F(MeshShapeLoading, ReferencesThatNameNoBufferLeaveItEmpty)
{
    const struct {
        const char* name;
        MeshShapeData data;
    } cases[] = {
        {"missing file", {"models/none.m3g", "ground/vertices", {"ground/indices_1"}, std::nullopt}},
        {"missing object", {"models/ground.m3g", "nothing/vertices", {"nothing/indices_1"}, std::nullopt}},
        {"the group, not a buffer", {"models/ground.m3g", "", {""}, std::nullopt}},
        {"an index buffer as vertices", {"models/ground.m3g", "ground/indices_1", {}, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshShapeComponent* shape = Load(c.data);
        // A failed reference does not stop the component from being created; it only leaves the
        // vertex buffer unset or the index list empty.
        ASSERT_NE(nullptr, shape);
        EXPECT_FALSE(shape->GetVertexBuffer());
        EXPECT_TRUE(shape->GetIndexBuffers().empty());
    }
}

}  // namespace
