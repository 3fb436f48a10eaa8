/*
 * Checks how a traffic car's wheel turns road distance into rotation, and how the wheel and
 * description components read their prefab keys. The wheel tests call UpdateRotation directly and
 * compare the running total, the angle and the rotation left on the actor's transform. The load
 * tests take the longer way: a record becomes a prefab file in memory, the VFS serves it, the
 * deserializer builds an actor, and the component is fetched from that actor by type. The VFS and
 * the type registry are shared state, so the load fixture fills them before its first load.
 */
#include "zarn/traffic/TrafficDriverWheelComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/traffic/TrafficDescriptionComponent.h"

namespace zarn {
namespace traffic {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

// A wheel on an actor of its own in a scene, so that it has cached the
// actor's transform as a loaded prefab's wheel would.
struct WheelRig {
    // The transform goes on before the wheel, and the actor joins the scene only when both are in
    // place, so the transform is already there for the wheel to find.
    explicit WheelRig(float radius)
    {
        actor = boost::make_shared<cs::Actor>(L"wheel");
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        wheel = cs::component_ptr_cast<TrafficDriverWheelComponent>(TrafficDriverWheelComponent::Create());
        wheel->SetRadius(radius);
        actor->AddComponent(wheel);
        scene = boost::make_shared<cs::Scene>();
        scene->AddRootActor(actor);
    }
    // Read from the actor and not from the wheel, so a test sees whether the angle really reached
    // the transform.
    Vectormath::Aos::Quat Rotation() const { return actor->GetTransformComponent()->GetLocalRotation(); }

    boost::shared_ptr<cs::Scene> scene;
    boost::shared_ptr<cs::Actor> actor;
    cs::component_ptr<TrafficDriverWheelComponent> wheel;
};

// The total grows by distance x pi / (2 x radius), and the angle is minus the total x pi / 2. For
// 1 m on a 0.3 m wheel that is 1.5708 / 0.3 = 5.2360, then -5.2360 x 1.5708 = -8.2247 radians.
TEST(TrafficDriverWheelComponentTest, TheWheelTurnsByDistanceOverTwoOverPiTimesTheRadius)
{
    struct Case {
        const char* name;
        float radius;
        // Passed to UpdateRotation one at a time and in order, so a case can show that steps add
        // up or cancel.
        std::vector<float> distances;
        float accumulated;
        float angle;
    };
    // The 10 m case gives 82.2467 radians, about 13 full turns, which a wrapped angle could not
    // show. With a radius of zero or less the distance is ignored, so both numbers stay 0.
    const Case cases[] = {
        {"one metre on a 0.3 m wheel", 0.3f, {1.0f}, 5.2360f, -8.2247f},
        {"two steps add up", 0.3f, {0.5f, 0.5f}, 5.2360f, -8.2247f},
        {"backwards turns the other way", 0.3f, {-1.0f}, -5.2360f, 8.2247f},
        {"forwards then back returns to rest", 0.3f, {0.7242f, -0.7242f}, 0.0f, 0.0f},
        {"never wrapped", 0.3f, {10.0f}, 52.3599f, -82.2467f},
        {"radius 0 stays still", 0.0f, {1.0f}, 0.0f, 0.0f},
        {"a negative radius stays still", -0.3f, {1.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because the total carries over from one UpdateRotation to the
        // next.
        WheelRig rig(c.radius);
        for (float d : c.distances)
            rig.wheel->UpdateRotation(d);
        EXPECT_NEAR(rig.wheel->GetAccumulated(), c.accumulated, 1e-3f);
        EXPECT_NEAR(rig.wheel->GetAngle(), c.angle, 1e-3f);
        const Vectormath::Aos::Quat q = rig.Rotation();
        // Checked for every case, as the radii of zero and below skip the exact comparison that
        // follows.
        EXPECT_TRUE(std::isfinite(q.getX()) && std::isfinite(q.getW()));
        // The signs matter: q and -q are the same turn, but the expected values use the unwrapped
        // angle. Half of -8.2247 is -4.1124, giving x = 0.825 and w = -0.565; the wrapped angle
        // -1.9415 would flip both signs.
        if (c.radius > 0.0f) {
            // About local x only: (sin(a/2), 0, 0, cos(a/2)).
            EXPECT_NEAR(q.getX(), std::sin(c.angle * 0.5f), 1e-3f);
            EXPECT_NEAR(q.getY(), 0.0f, 1e-6f);
            EXPECT_NEAR(q.getZ(), 0.0f, 1e-6f);
            EXPECT_NEAR(q.getW(), std::cos(c.angle * 0.5f), 1e-3f);
        }
    }
}

TEST(TrafficDriverWheelComponentTest, ANonFiniteDistanceLeavesTheWheelAsItWas)
{
    WheelRig rig(0.3f);
    // A good metre first, so that the total is not zero and a reset would show up as clearly as a
    // NaN. Once added, a NaN or an infinity would stay in the total for good.
    rig.wheel->UpdateRotation(1.0f);
    rig.wheel->UpdateRotation(std::numeric_limits<float>::quiet_NaN());
    rig.wheel->UpdateRotation(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(rig.wheel->GetAccumulated(), 5.2360f, 1e-3f);
}

// This actor has neither a transform nor a scene, so there is nothing to rotate, yet the distance
// must still be counted.
TEST(TrafficDriverWheelComponentTest, AWheelOutsideAnySceneCountsWithoutATransform)
{
    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"wheel");
    const cs::component_ptr<TrafficDriverWheelComponent> wheel =
        cs::component_ptr_cast<TrafficDriverWheelComponent>(TrafficDriverWheelComponent::Create());
    actor->AddComponent(wheel);
    wheel->SetRadius(0.3f);
    wheel->UpdateRotation(1.0f);
    EXPECT_NEAR(wheel->GetAccumulated(), 5.2360f, 1e-3f);
}

// The two traffic components read from a car prefab as the loader reads it.
class TrafficComponentLoadTest : public ::testing::Test {
protected:
    // Both types are registered before any load, since the deserializer has to create them from
    // their names in the record. The VFS is cleared before the mount so that only the files added
    // by the test can be found.
    void SetUp() override
    {
        cs::ComponentType::RegisterComponentType(TrafficDriverWheelComponent::Type());
        cs::ComponentType::RegisterComponentType(TrafficDescriptionComponent::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        // The actor is released before its file system goes. The VFS outlives the fixture, so a
        // mount left behind would be seen by later tests.
        m_Root.reset();
        qx::VFS::GetVFS()->Clear();
    }
    // The returned pointer is not owned by the caller: m_Root keeps the component alive. The next
    // Load replaces m_Root, so a pointer from an earlier call must not be used after it. Null
    // means that the prefab did not load or has no such component.
    template <class T>
    T* Load(const SceneRecord& record)
    {
        // Each load writes to the same path, so the new record takes the place of the previous
        // one.
        m_Files->AddFile(L"/published/cars/traffic/car.prefabs.sb", support::ContentPrefabBuilder::Prefab({record}));
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/cars/traffic/car.prefabs.sb", L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        if (!m_Root)
            return nullptr;
        return cs::component_ptr_cast<T>(m_Root->GetComponent(T::Type())).get();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Shared by all loads of one test, which must still see the new record each time although the
    // path stays the same.
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Actor> m_Root;
};

TEST_F(TrafficComponentLoadTest, TheKeysAreReadAndMissingOnesAreZero)
{
    TrafficDescriptionComponent* description = Load<TrafficDescriptionComponent>(
        SceneRecord("TrafficDescriptionComponent").Float("Radius", 2.5f).Float("ChassisRestHeight", 0.45f));
    ASSERT_NE(description, nullptr);
    EXPECT_FLOAT_EQ(description->radius, 2.5f);
    EXPECT_FLOAT_EQ(description->chassisRestHeight, 0.45f);

    // A record without keys, loaded after one with both set, so values left over from the first
    // load would fail here.
    description = Load<TrafficDescriptionComponent>(SceneRecord("TrafficDescriptionComponent"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->radius, 0.0f);
    EXPECT_EQ(description->chassisRestHeight, 0.0f);

    TrafficDriverWheelComponent* wheel =
        Load<TrafficDriverWheelComponent>(SceneRecord("TrafficDriverWheelComponent").Float("Radius", 0.31f));
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(wheel->GetRadius(), 0.31f);
    wheel = Load<TrafficDriverWheelComponent>(SceneRecord("TrafficDriverWheelComponent"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetRadius(), 0.0f);
}

// A description is taken or refused as a whole: a NaN radius also drops the good height 0.4, and a
// NaN height also drops the good radius 2. A negative radius is refused, while a negative height
// is valid and kept.
TEST_F(TrafficComponentLoadTest, BadValuesAreRefusedAndReadZero)
{
    struct Case {
        const char* name;
        float radius;
        float height;
        float expectedRadius;
        float expectedHeight;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"NaN radius", nan, 0.4f, 0.0f, 0.0f},
        {"infinite radius", inf, 0.4f, 0.0f, 0.0f},
        {"negative radius", -1.0f, 0.4f, 0.0f, 0.0f},
        {"NaN height", 2.0f, nan, 0.0f, 0.0f},
        {"negative height is a body below the road line, kept", 2.0f, -0.1f, 2.0f, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficDescriptionComponent* description = Load<TrafficDescriptionComponent>(
            SceneRecord("TrafficDescriptionComponent").Float("Radius", c.radius).Float("ChassisRestHeight", c.height));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->radius, c.expectedRadius);
        EXPECT_EQ(description->chassisRestHeight, c.expectedHeight);
        // The height doubles as the wheel's radius here, so the wheel gets 0.4, NaN and -0.1 in
        // turn. Only finiteness is asked for, which the NaN case puts to the test.
        TrafficDriverWheelComponent* wheel =
            Load<TrafficDriverWheelComponent>(SceneRecord("TrafficDriverWheelComponent").Float("Radius", c.height));
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(std::isfinite(wheel->GetRadius()));
    }
}

}  // namespace
}  // namespace traffic
}  // namespace zarn
