/*
 * Checks how a box collider turns half extents into two transformed corners and a Bullet box
 * shape. Two tests call SetHalfExtents on a bare component; the other two pass the half extents
 * through scene data and fetch the component from the loaded actor. Together they cover sizes that
 * are taken, sizes that are refused, and what is left in place after a refusal.
 */
#include "zarn/physics/BoxColliderComponent.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <cmath>
#include <limits>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/VectormathNear.h"

namespace {

using physicstest::ActorData;
using qx::testsupport::ExpectNear;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using zarn::physics::BoxColliderComponent;

constexpr float kPi = 3.14159265358979f;
// Bullet's default margin for convex shapes, spelled out so that a collider which sets its own
// margin fails the test.
constexpr float kLibraryMargin = 0.04f;


// The two points are the transformed corners -h and +h, not a sorted minimum and maximum. After a
// half turn about y, (-1, -0.5, -2) lands on (1, -0.5, 2), so the first point has the larger x and
// z. Callers that need bounds must sort each axis themselves.
TEST(BoxColliderComponent, CornersFollowTheTransformUnsorted)
{
    BoxColliderComponent box;
    ASSERT_TRUE(box.SetHalfExtents(Vector3(1.0f, 0.5f, 2.0f)));
    const struct {
        const char* name;
        Matrix4 m;
        Vector3 first;
        Vector3 second;
    } cases[] = {
        {"identity", Matrix4::identity(), Vector3(-1.0f, -0.5f, -2.0f), Vector3(1.0f, 0.5f, 2.0f)},
        {"raised by 1", Matrix4::translation(Vector3(0.0f, 1.0f, 0.0f)), Vector3(-1.0f, 0.5f, -2.0f),
         Vector3(1.0f, 1.5f, 2.0f)},
        {"half turn about y", Matrix4::rotation(Quat::rotationY(kPi)), Vector3(1.0f, -0.5f, 2.0f),
         Vector3(-1.0f, 0.5f, -2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 first;
        Vector3 second;
        ASSERT_TRUE(box.CalculateMinAndMaxPoints(c.m, first, second));
        ExpectNear(first, c.first);
        ExpectNear(second, c.second);
    }
}

TEST(BoxColliderComponent, KeepsTheLibraryMarginInsideTheGivenHalfExtents)
{
    physicstest::SceneLoader loader;
    loader.Load({{"box", {physicstest::BoxCollider(Vector3(1.0f, 0.5f, 2.0f))}, {}}});
    BoxColliderComponent* box = physicstest::On<BoxColliderComponent>(loader.Root("box")).get();
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, box->GetBoxShape());
    EXPECT_EQ(box->GetBoxShape(), box->GetCollisionShape());
    EXPECT_FLOAT_EQ(kLibraryMargin, box->GetBoxShape()->getMargin());
    const btVector3 inner = box->GetBoxShape()->getHalfExtentsWithoutMargin();
    // The margin is taken out of the given size, not added around it: 1 - 0.04 = 0.96, 0.5 - 0.04
    // = 0.46 and 2 - 0.04 = 1.96.
    ExpectNear(Vector3(inner.x(), inner.y(), inner.z()), Vector3(0.96f, 0.46f, 1.96f));
    // A collider needs a place relative to its body.
    EXPECT_NE(nullptr, loader.Root("box")->GetTransformComponent());
}

// One bad axis is enough to refuse the whole box. The component itself still loads, but without a
// shape.
TEST(BoxColliderComponent, DataWithoutAProperBoxGivesNoShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::optional<Vector3> halfExtents;
    } cases[] = {
        {"no half extents", std::nullopt},
        {"zero", Vector3(0.0f)},
        {"flat", Vector3(1.0f, 0.0f, 2.0f)},
        {"negative", Vector3(1.0f, -0.5f, 2.0f)},
        {"nan", Vector3(1.0f, nan, 2.0f)},
        {"infinite", Vector3(inf, 0.5f, 2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        physicstest::SceneLoader loader;
        loader.Load({{"box", {physicstest::BoxCollider(c.halfExtents)}, {}}});
        BoxColliderComponent* box = physicstest::On<BoxColliderComponent>(loader.Root("box")).get();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(nullptr, box->GetCollisionShape());
        // Seven is no corner of any case here, so an output that was written despite the refusal
        // would show.
        Vector3 first(7.0f);
        Vector3 second(7.0f);
        EXPECT_FALSE(box->CalculateMinAndMaxPoints(Matrix4::identity(), first, second));
        ExpectNear(first, Vector3(7.0f));
    }
}

TEST(BoxColliderComponent, ARefusedSizeKeepsTheBoxItHad)
{
    BoxColliderComponent box;
    ASSERT_TRUE(box.SetHalfExtents(Vector3(1.0f, 0.5f, 2.0f)));
    btBoxShape* shape = box.GetBoxShape();
    EXPECT_FALSE(box.SetHalfExtents(Vector3(std::nanf(""), 1.0f, 1.0f)));
    EXPECT_FALSE(box.SetHalfExtents(Vector3(0.0f)));
    // Compares the pointer and not just the size, because a body may still be using that shape
    // object.
    EXPECT_EQ(shape, box.GetBoxShape());
}

}  // namespace
