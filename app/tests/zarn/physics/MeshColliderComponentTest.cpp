/*
 * Checks that a mesh collider turns the mesh shapes named by its paths into one Bullet triangle
 * mesh when its actor enters a scene. Each test loads a small scene from memory, with the collider
 * on the root actor "track" and two ground squares on child actors. The tests then read the
 * resolved shape list, the built mesh and the collision shape. One of them hands the collider a
 * second scene by calling its scene callback directly.
 */
#include "zarn/physics/MeshColliderComponent.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <boost/weak_ptr.hpp>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace {

using physicstest::ActorData;
using physicstest::MeshShapeData;
using Vectormath::Aos::Vector3;
using zarn::physics::MeshColliderComponent;
using zarn::physics::MeshShapeComponent;
using zarn::physics::TriangleMeshShape;

const MeshShapeData kGround = {"models/ground.m3g", "ground/vertices", {"ground/indices_1"}, std::nullopt};


class MeshColliderLoading : public ::testing::Test {
protected:
    void SetUp() override { m_Loader.AddFile(L"/models/ground.m3g", physicstest::GroundFile()); }

    // The returned pointer is borrowed from the scene that m_Loader holds, so it is good until the
    // next Load, which puts a new scene in its place.
    MeshColliderComponent* Load(const std::vector<std::string>& paths)
    {
        // Two mesh shapes on their own actors, the collider on a third.
        m_Loader.Load({{"track",
                        {physicstest::MeshCollider(paths)},
                        {{"a", {physicstest::MeshShape(kGround)}, {}},
                         {"b", {physicstest::Transform(Vector3(0.0f, -3.0f, 0.0f)), physicstest::MeshShape(kGround)},
                          {}}}}});
        return physicstest::On<MeshColliderComponent>(m_Loader.Root("track")).get();
    }

    physicstest::SceneLoader m_Loader;
};

TEST_F(MeshColliderLoading, ResolvesItsMeshShapesAndBuildsOneMeshOnEnteringTheScene)
{
    // One path starts at the scene root, the other at the collider's own actor; both forms have to
    // lead to a child of track.
    MeshColliderComponent* collider = Load({"/track/a", "b"});
    ASSERT_NE(nullptr, collider);
    ASSERT_EQ(2u, collider->GetMeshShapes().size());
    EXPECT_EQ(m_Loader.Root("track")->FindChild(L"a").get(), collider->GetMeshShapes()[0]->GetActorPointer());
    EXPECT_EQ(m_Loader.Root("track")->FindChild(L"b").get(), collider->GetMeshShapes()[1]->GetActorPointer());
    ASSERT_TRUE(collider->GetTriangleMesh());
    // Each shape brings one index buffer, so two shapes give two parts.
    EXPECT_EQ(2, collider->GetTriangleMesh()->GetPartCount());
    btBvhTriangleMeshShape* shape = collider->GetTriangleMesh()->GetTriangleMeshShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape, collider->GetCollisionShape());
    // Baked in world space: the second shape's actor stands 3 below.
    btVector3 lo;
    btVector3 hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(-3.0f, lo.y(), 1e-2f);
    EXPECT_NEAR(0.0f, hi.y(), 1e-2f);
    EXPECT_NEAR(-physicstest::kGroundHalfSide, lo.x(), 1e-2f);
}

TEST_F(MeshColliderLoading, EnteringASceneAgainBuildsANewMeshAndReleasesTheOld)
{
    MeshColliderComponent* collider = Load({"/track/a"});
    ASSERT_NE(nullptr, collider);
    // A weak pointer, because a shared one would itself keep the old mesh alive and the check for
    // its release could not succeed.
    const boost::weak_ptr<TriangleMeshShape> first = collider->GetTriangleMesh();
    ASSERT_FALSE(first.expired());
    qx::componentsold::Scene other;
    collider->OnActorAddedToScene(&other);
    EXPECT_TRUE(first.expired());
    ASSERT_TRUE(collider->GetTriangleMesh());
    EXPECT_NE(nullptr, collider->GetCollisionShape());
}

TEST_F(MeshColliderLoading, MissingMeshShapesAreSkippedAndNoneLeavesNoShape)
{
    const struct {
        const char* name;
        std::vector<std::string> paths;
        // Counts paths, not shapes found: a path that leads nowhere still has its entry in the
        // list.
        size_t entries;
        bool shape;
    } cases[] = {
        {"one path unresolved", {"/track/nothing", "/track/a"}, 2, true},
        {"an empty path", {"", "/track/b"}, 2, true},
        {"every path unresolved", {"/track/nothing", "/nowhere"}, 2, false},
        {"no mesh shapes", {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshColliderComponent* collider = Load(c.paths);
        ASSERT_NE(nullptr, collider);
        EXPECT_EQ(c.entries, collider->GetMeshShapes().size());
        EXPECT_EQ(c.shape, collider->GetCollisionShape() != nullptr);
        if (c.paths.empty()) {
            EXPECT_FALSE(collider->GetTriangleMesh());
        }
    }
}

}  // namespace
