/*
 * Checks how vertex and index buffers become a Bullet triangle mesh, and how rays are tested
 * against it. Data goes in through mesh components passed to the constructor, or through
 * AddVertexBuffer, AddIndexBuffer and Finalise in that order, since indices are refused until
 * vertices have been accepted. Accepted index buffers become parts numbered from 0, and ray
 * results name the part they hit. Without an accepted part there is no Bullet shape, and a ray
 * then reports no hit.
 */
#include "zarn/physics/TriangleMeshShape.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <boost/make_shared.hpp>

#include <limits>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace {

using qx::componentsold::Actor;
using qx::componentsold::component_ptr;
using qx::componentsold::transforms::TransformComponent;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using zarn::physics::MeshShapeComponent;
using zarn::physics::TriangleMeshShape;

// One triangle at y = 0 and a second one beside it, over five vertices.
const std::vector<float> kFloor = {0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 2, 0, 1};

// A mesh shape on an actor of its own (held by the fixture), or on none.
class MeshShapes : public ::testing::Test {
protected:
    component_ptr<MeshShapeComponent> Shape(const std::vector<std::vector<int>>& parts, bool onActor = true,
                                            const Vector3& scale = Vector3(1.0f))
    {
        // Builds a shape over the kFloor vertices with one index buffer per entry in parts. The
        // scale applies only with an actor, because it is set on the actor's transform.
        component_ptr<MeshShapeComponent> shape;
        MeshShapeComponent* raw = new MeshShapeComponent();
        raw->SetVertexBuffer(physicstest::Positions(kFloor));
        for (const std::vector<int>& part : parts)
            raw->AddIndexBuffer(physicstest::TriangleList(part), L"");
        if (!onActor) {
            // No actor holds this shape, so the fixture keeps it until the test ends.
            m_Loose.emplace_back(raw);
            return component_ptr<MeshShapeComponent>(raw);
        }
        boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"shape");
        actor->AddComponent(component_ptr<qx::componentsold::Component>(raw));
        // Added before the scale is set, because the next line reaches the transform through the
        // actor.
        actor->AddComponent(TransformComponent::Create());
        actor->GetTransformComponent()->SetLocalScale(scale);
        m_Actors.push_back(actor);
        return physicstest::On<MeshShapeComponent>(actor);
    }

    // The three indices of a triangle of a part of the library mesh.
    static std::vector<int> Triangle(const TriangleMeshShape& mesh, int part, int triangle)
    {
        // Bullet fills these in through references and pointers; the call itself returns nothing.
        const unsigned char* vertices = nullptr;
        int vertexCount = 0;
        PHY_ScalarType vertexType;
        int vertexStride = 0;
        const unsigned char* indices = nullptr;
        int indexStride = 0;
        int triangles = 0;
        PHY_ScalarType indexType;
        btStridingMeshInterface* array = mesh.GetTriangleMeshShape()->getMeshInterface();
        array->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices,
                                                indexStride, triangles, indexType, part);
        // The stride counts bytes, so the offset is added to the byte pointer before the cast.
        // Reading as int takes the indices to be 32 bits wide. The three values are copied out
        // before the part is unlocked.
        const int* t = reinterpret_cast<const int*>(indices + triangle * indexStride);
        std::vector<int> out(t, t + 3);
        array->unLockReadOnlyVertexBase(part);
        return out;
    }

    std::vector<boost::shared_ptr<Actor>> m_Actors;
    std::vector<std::unique_ptr<MeshShapeComponent>> m_Loose;
};

TEST_F(MeshShapes, EveryIndexBufferIsOnePartInOrder)
{
    // The first shape's two buffers become parts 0 and 1 and the second shape's buffer becomes
    // part 2, so part 1 holds {1, 3, 4}.
    TriangleMeshShape mesh({Shape({{0, 1, 2}, {1, 3, 4}}), Shape({{0, 1, 2}})});
    ASSERT_NE(nullptr, mesh.GetTriangleMeshShape());
    EXPECT_EQ(3, mesh.GetPartCount());
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Triangle(mesh, 1, 0));
    // The library's bounds cover the baked vertices.
    btVector3 lo;
    btVector3 hi;
    // With the identity transform the box is in the mesh's own space. The vertices run from x = 0
    // to x = 2.
    mesh.GetTriangleMeshShape()->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(0.0f, lo.x(), 1e-3f);
    EXPECT_NEAR(2.0f, hi.x(), 1e-3f);
}

TEST_F(MeshShapes, AMirroringActorSwapsTheFirstAndThirdIndex)
{
    // A scale of -1 on one axis turns the winding of a triangle around, and with it the side its
    // normal points to. Swapping the first and third index, (0, 1, 2) to (2, 1, 0), turns it back.
    // The shape without an actor has no transform to mirror it, so its order stays.
    TriangleMeshShape mirrored({Shape({{0, 1, 2}}, true, Vector3(-1.0f, 1.0f, 1.0f))});
    TriangleMeshShape plain({Shape({{0, 1, 2}})});
    TriangleMeshShape loose({Shape({{0, 1, 2}}, false)});
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Triangle(mirrored, 0, 0));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Triangle(plain, 0, 0));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Triangle(loose, 0, 0));
}

TEST_F(MeshShapes, VerticesAreBakedWithTheActorsWorldTransform)
{
    TriangleMeshShape mesh;
    // The floor lies at y = 0 and the matrix lifts it by 5. Since it is flat, both the lower and
    // the upper bound come out at 5, which shows that the transform went into the vertices.
    ASSERT_TRUE(mesh.AddVertexBuffer(physicstest::Positions(kFloor).get(),
                                     Matrix4::translation(Vector3(0.0f, 5.0f, 0.0f))));
    EXPECT_EQ(0, mesh.AddIndexBuffer(physicstest::TriangleList({0, 1, 2}).get(), false));
    mesh.Finalise();
    ASSERT_NE(nullptr, mesh.GetTriangleMeshShape());
    btVector3 lo;
    btVector3 hi;
    mesh.GetTriangleMeshShape()->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(5.0f, lo.y(), 1e-3f);
    EXPECT_NEAR(5.0f, hi.y(), 1e-3f);
}

// Data that would have the library read outside its arrays, or build a
// tree over nothing, is refused as it comes in.
TEST_F(MeshShapes, UnsafeDataIsRefusedNotHandedToTheLibrary)
{
    {
        SCOPED_TRACE("an index past the vertices leaves its part out");
        // The five vertices allow indices 0 to 4, so 5 is one too many. The part after it is still
        // accepted and the mesh gets its shape.
        TriangleMeshShape mesh({Shape({{0, 1, 5}, {0, 1, 2}})});
        EXPECT_EQ(1, mesh.GetPartCount());
        EXPECT_NE(nullptr, mesh.GetTriangleMeshShape());
    }
    {
        SCOPED_TRACE("no whole triangle");
        // Two indices make no triangle, so no part is added and no shape is built.
        TriangleMeshShape mesh({Shape({{0, 1}})});
        EXPECT_EQ(0, mesh.GetPartCount());
        EXPECT_EQ(nullptr, mesh.GetTriangleMeshShape());
    }
    {
        SCOPED_TRACE("missing shapes and shapes without vertices");
        component_ptr<MeshShapeComponent> empty = Shape({{0, 1, 2}});
        // Takes the vertices away after the index buffer was added, which leaves a component with
        // indices that refer to nothing.
        empty->SetVertexBuffer(nullptr);
        TriangleMeshShape mesh({component_ptr<MeshShapeComponent>(), empty});
        EXPECT_EQ(0, mesh.GetPartCount());
        EXPECT_EQ(nullptr, mesh.GetTriangleMeshShape());
    }
    {
        SCOPED_TRACE("positions that are not finite, and indices before any vertices");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        TriangleMeshShape mesh;
        // -1 stands for a refused buffer; accepted ones return their part number.
        EXPECT_EQ(-1, mesh.AddIndexBuffer(physicstest::TriangleList({0, 1, 2}).get(), false));
        Matrix4 bad = Matrix4::identity();
        // Column 3, row 1 is the Y translation, so one bad element would spoil the height of all
        // baked vertices.
        bad.setElem(3, 1, nan);
        EXPECT_FALSE(mesh.AddVertexBuffer(physicstest::Positions(kFloor).get(), bad));
        // The refused vertices must not count as present, so indices are still turned away.
        EXPECT_EQ(-1, mesh.AddIndexBuffer(physicstest::TriangleList({0, 1, 2}).get(), false));
        mesh.Finalise();
        EXPECT_EQ(nullptr, mesh.GetTriangleMeshShape());
    }
}

// Two triangles over x, z in [0, 1]: one at y = 0, one at y = 1 (parts 0, 1).
std::unique_ptr<TriangleMeshShape> TwoFloors()
{
    std::unique_ptr<TriangleMeshShape> mesh(new TriangleMeshShape());
    // Both triangles have corners at (-1, -1), (4, -1) and (-1, 4) in x and z. The rays at (0.2,
    // 0.2) fall well inside the long edge, where x + z = 3, and the one at (9, 9) falls outside.
    const std::vector<float> xyz = {-1, 0, -1, 4, 0, -1, -1, 0, 4, -1, 1, -1, 4, 1, -1, -1, 1, 4};
    // EXPECT and not ASSERT, because a fatal check returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(mesh->AddVertexBuffer(physicstest::Positions(xyz).get(), Matrix4::identity()));
    EXPECT_EQ(0, mesh->AddIndexBuffer(physicstest::TriangleList({0, 1, 2}).get(), false));
    EXPECT_EQ(1, mesh->AddIndexBuffer(physicstest::TriangleList({3, 4, 5}).get(), false));
    mesh->Finalise();
    return mesh;
}

TEST(TriangleMeshRayTest, RaysFindTheClosestTriangleFromEitherSide)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fraction is the distance to the hit over the ray's length. From y = 10 to the floor at y
    // = 1 is 9 of 20, so 0.45; from below it is 10 of 20. The expected normal faces the side the
    // ray came from, so it is -1 for the ray going up. A triangle exactly at the ray's end, at
    // fraction 1, does not count.
    struct Case {
        const char* name;
        Vector3 start;
        Vector3 direction;
        float length;
        bool hits;
        float fraction;
        float hitY;
        float normalY;
        int part;
    } cases[] = {
        {"from above, nearer floor", Vector3(0.2f, 10.0f, 0.2f), Vector3(0, -1, 0), 20.0f, true, 0.45f, 1.0f, 1.0f, 1},
        {"from below, nearer floor", Vector3(0.2f, -10.0f, 0.2f), Vector3(0, 1, 0), 20.0f, true, 0.5f, 0.0f, -1.0f, 0},
        {"between the floors, down", Vector3(0.2f, 0.5f, 0.2f), Vector3(0, -1, 0), 1.0f, true, 0.5f, 0.0f, 1.0f, 0},
        {"ends exactly on a triangle", Vector3(0.2f, 0.5f, 0.2f), Vector3(0, -1, 0), 0.5f, false, 0, 0, 0, 0},
        {"length 0", Vector3(0.2f, 0.0f, 0.2f), Vector3(0, -1, 0), 0.0f, false, 0, 0, 0, 0},
        {"beside the mesh", Vector3(9.0f, 10.0f, 9.0f), Vector3(0, -1, 0), 20.0f, false, 0, 0, 0, 0},
        {"not finite", Vector3(0.2f, 10.0f, 0.2f), Vector3(0, -1, 0), nan, false, 0, 0, 0, 0},
    };
    std::unique_ptr<TriangleMeshShape> mesh = TwoFloors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarn::physics::RaycastResult result;
        // No part has this number, so finding it again after a miss shows that the result was left
        // untouched.
        result.partIndex = 42;
        EXPECT_EQ(c.hits, mesh->RayTest(result, c.start, c.direction, c.length));
        if (!c.hits) {
            EXPECT_EQ(42, result.partIndex);
            continue;
        }
        EXPECT_NEAR(c.fraction, result.hitFraction, 1e-5f);
        EXPECT_NEAR(c.fraction * c.length, result.distance, 1e-4f);
        EXPECT_NEAR(0.2f, result.hitPoint.getX(), 1e-5f);
        EXPECT_NEAR(c.hitY, result.hitPoint.getY(), 1e-5f);
        EXPECT_NEAR(c.normalY, result.hitNormal.getY(), 1e-5f);
        EXPECT_EQ(c.part, result.partIndex);
        // Triangles are counted within their part, and both parts hold a single one.
        EXPECT_EQ(0, result.triangleIndex);
        EXPECT_EQ(zarn::physics::kGroundNoMaterial, result.groundMaterial);
    }
}

TEST(TriangleMeshRayTest, AMeshWithoutShapeIsNeverHit)
{
    // Nothing was added or finalised, so there is no Bullet shape to ask.
    TriangleMeshShape mesh;
    zarn::physics::RaycastResult result;
    EXPECT_FALSE(mesh.RayTest(result, Vector3(0, 1, 0), Vector3(0, -1, 0), 2.0f));
}

}  // namespace
