/*
 * Checks how the wall meshes named in a scene end up as one triangle mesh shape on a wall
 * component. The fixture registers the two component types, a test loads a small scene from
 * records, then finds the components by path and inspects the resolved list and the shape.
 * Registration has to come before Load, because the records name components by type name.
 */
#include "zarn/track/TrackWallShapeComponent.h"

#include <gtest/gtest.h>

#include "TrackSceneTest.h"
#include "support/SceneRecord.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/physics/TriangleMeshShape.h"

namespace zarn {
namespace track {
namespace {

using support::SceneRecord;

class TrackWallShapeComponentTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        for (const qx::componentsold::ComponentType* type :
             {TrackWallShapeComponent::Type(), physics::MeshShapeComponent::Type()})
            qx::componentsold::ComponentType::RegisterComponentType(type);
    }
};

TEST_F(TrackWallShapeComponentTest, IsNamedWallShapeComponent)
{
    EXPECT_EQ(qx::String(L"WallShapeComponent"), TrackWallShapeComponent::Type()->GetName());
    TrackWallShapeComponent walls;
    EXPECT_EQ(TrackWallShapeComponent::Type(), walls.GetType());
}

// The wall meshes here carry no geometry: the shape is still made over the
// list, with no parts.
TEST_F(TrackWallShapeComponentTest, ResolvesWallMeshesInOrderAndBuildsOneShape)
{
    // The paths are neither sorted nor all resolvable, so sorting the list or closing its gap
    // would show: /b must stay at index 0 and /a at index 2.
    const SceneRecord record = SceneRecord("WallShapeComponent").References("WallMeshShapes", {"/b", "/nowhere", "/a"});
    ASSERT_TRUE(Load({{"track", {record}, {}},
                      {"a", {SceneRecord("MeshShapeComponent")}, {}},
                      {"b", {SceneRecord("MeshShapeComponent")}, {}}}));
    TrackWallShapeComponent* walls = Find<TrackWallShapeComponent>(L"/track");
    ASSERT_NE(nullptr, walls);
    ASSERT_EQ(3u, walls->wallMeshShapes.size());
    EXPECT_EQ(Find<physics::MeshShapeComponent>(L"/b"), walls->wallMeshShapes[0].get());
    EXPECT_FALSE(walls->wallMeshShapes[1]);
    EXPECT_EQ(Find<physics::MeshShapeComponent>(L"/a"), walls->wallMeshShapes[2].get());
    ASSERT_TRUE(walls->triangleMeshShape);
    EXPECT_EQ(0, walls->triangleMeshShape->GetPartCount());

    // A rebuild releases the previous shape.
    const boost::weak_ptr<physics::TriangleMeshShape> first = walls->triangleMeshShape;
    // A weak pointer keeps no shape alive, so it expires only if the component lets go of its old
    // shape and nothing else holds it.
    walls->BuildInternalTriangleMeshShape(walls->wallMeshShapes);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(walls->triangleMeshShape);
}

// There are two ways to have no walls: /track leaves the property out and /other gives an empty
// list. Both leave the shape null, unlike meshes without geometry, which still yield a shape with
// 0 parts.
TEST_F(TrackWallShapeComponentTest, WithoutWallMeshesNoShapeIsBuilt)
{
    ASSERT_TRUE(Load({{"track", {SceneRecord("WallShapeComponent")}, {}},
                      {"other", {SceneRecord("WallShapeComponent").References("WallMeshShapes", {})}, {}}}));
    for (const wchar_t* path : {L"/track", L"/other"}) {
        TrackWallShapeComponent* walls = Find<TrackWallShapeComponent>(path);
        ASSERT_NE(nullptr, walls);
        EXPECT_TRUE(walls->wallMeshShapes.empty());
        EXPECT_FALSE(walls->triangleMeshShape);
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
