#include "zarn/physics/GroundColliderComponent.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <memory>
#include <vector>

#include "PhysicsSceneBuilder.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace {

using qx::componentsold::component_ptr;
using Vectormath::Aos::Vector3;
using zarn::physics::GroundColliderComponent;
using zarn::physics::MeshShapeComponent;
using zarn::physics::RaycastResult;

// Mesh shape s holds one unit triangle per name at x = 2j, z = 2s, each in
// an index buffer of its own; a null name adds a buffer with an index past
// the vertices, which the mesh refuses.
class GroundCollider : public ::testing::Test {
protected:
    component_ptr<MeshShapeComponent> Shape(const std::vector<const wchar_t*>& names)
    {
        const float z = 2.0f * static_cast<float>(m_Shapes.size());
        std::vector<float> xyz;
        for (size_t j = 0; j < names.size(); ++j) {
            const float x = 2.0f * static_cast<float>(j);
            xyz.insert(xyz.end(), {x, 0, z, x + 1, 0, z, x, 0, z + 1});
        }
        MeshShapeComponent* raw = new MeshShapeComponent();
        m_Shapes.emplace_back(raw);
        raw->SetVertexBuffer(physicstest::Positions(xyz));
        for (size_t j = 0; j < names.size(); ++j) {
            const int first = 3 * static_cast<int>(j);
            if (names[j])
                raw->AddIndexBuffer(physicstest::TriangleList({first, first + 1, first + 2}), names[j]);
            else
                raw->AddIndexBuffer(physicstest::TriangleList({first, first + 1, 99}), L"a_offroad_sand");
        }
        return component_ptr<MeshShapeComponent>(raw);
    }

    // A ray straight down onto triangle j of mesh shape s.
    bool Probe(int s, int j, RaycastResult& result) const
    {
        return m_Collider.RayTest(Vector3(2.0f * j + 0.2f, 5.0f, 2.0f * s + 0.2f), Vector3(0, -1, 0), 10.0f, result);
    }

    std::vector<std::unique_ptr<MeshShapeComponent>> m_Shapes;
    GroundColliderComponent m_Collider;
};

TEST_F(GroundCollider, AHitReportsTheGroundOfThePartItLandsOn)
{
    m_Collider.AddMeshShape(Shape({L"t_road_asphalt", L"t_offroad_grass"}));
    m_Collider.AddMeshShape(Shape({L"t_road_cement", L"t_offroad_gravel", L"t_road_cobblestone"}));
    m_Collider.OnActorAddedToScene(nullptr);
    ASSERT_TRUE(m_Collider.GetTriangleMesh());
    EXPECT_EQ(5, m_Collider.GetTriangleMesh()->GetPartCount());
    EXPECT_EQ(static_cast<btCollisionShape*>(m_Collider.GetTriangleMesh()->GetTriangleMeshShape()),
              m_Collider.GetCollisionShape());

    struct Case {
        int shape, triangle, part, type, material;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 5}, {1, 0, 2, 0, 1}, {1, 1, 3, 1, 2}, {1, 2, 4, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        RaycastResult result;
        ASSERT_TRUE(Probe(c.shape, c.triangle, result));
        EXPECT_EQ(c.part, result.partIndex);
        EXPECT_EQ(c.type, result.groundMaterialType);
        EXPECT_EQ(c.material, result.groundMaterial);
        EXPECT_NEAR(5.0f, result.distance, 1e-4f);
    }
    RaycastResult untouched;
    untouched.groundMaterial = 6;
    EXPECT_FALSE(m_Collider.RayTest(Vector3(50, 5, 50), Vector3(0, -1, 0), 10.0f, untouched));
    EXPECT_EQ(6, untouched.groundMaterial);
}

// Entering a scene again builds a new mesh numbered from 0: the table
// starts again with it instead of appending after the first build's set.
TEST_F(GroundCollider, ARebuildStartsTheTableAfresh)
{
    m_Collider.AddMeshShape(Shape({L"t_offroad_sand", L"t_road_dirt"}));
    m_Collider.OnActorAddedToScene(nullptr);
    m_Collider.OnActorAddedToScene(nullptr);
    EXPECT_EQ(2u, m_Collider.GetGroundMaterials().GetMaterialCount());
    RaycastResult result;
    ASSERT_TRUE(Probe(0, 1, result));
    EXPECT_EQ(1, result.partIndex);
    EXPECT_EQ(3, result.groundMaterial);
}

// Refused parts take no entry, so the grounds stay with their parts;
// missing entries are left out and a buffer without a name is plain road.
TEST_F(GroundCollider, TheTableStaysAlignedWithTheMeshOverBadData)
{
    m_Collider.AddMeshShape(component_ptr<MeshShapeComponent>());
    component_ptr<MeshShapeComponent> shape = Shape({nullptr, L"t_offroad_grass", L"t_offroad_sand"});
    shape->AddIndexBuffer(physicstest::TriangleList({0, 1, 2}), L"");
    m_Collider.AddMeshShape(shape);
    m_Collider.OnActorAddedToScene(nullptr);
    ASSERT_TRUE(m_Collider.GetTriangleMesh());
    EXPECT_EQ(3, m_Collider.GetTriangleMesh()->GetPartCount());
    EXPECT_EQ(3u, m_Collider.GetGroundMaterials().GetMaterialCount());

    RaycastResult result;
    ASSERT_TRUE(Probe(0, 1, result));
    EXPECT_EQ(0, result.partIndex);
    EXPECT_EQ(1, result.groundMaterialType);
    EXPECT_EQ(5, result.groundMaterial);
    ASSERT_TRUE(Probe(0, 2, result));
    EXPECT_EQ(4, result.groundMaterial);
    EXPECT_EQ(0, m_Collider.GetGroundMaterials().GetMaterialForPart(2).type);
    EXPECT_EQ(7, m_Collider.GetGroundMaterials().GetMaterialForPart(2).material);
}

TEST_F(GroundCollider, WithoutMeshShapesThereIsNoMeshAndNoHit)
{
    m_Collider.OnActorAddedToScene(nullptr);
    EXPECT_FALSE(m_Collider.GetTriangleMesh());
    RaycastResult result;
    EXPECT_FALSE(m_Collider.RayTest(Vector3(0, 5, 0), Vector3(0, -1, 0), 10.0f, result));
    EXPECT_EQ(GroundColliderComponent::Type(), m_Collider.GetType());
    EXPECT_EQ(zarn::physics::MeshColliderComponent::Type(), GroundColliderComponent::Type()->GetParent());
}

}  // namespace
