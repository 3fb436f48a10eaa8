// The physics-world editor on a world of its own, the rigid-body editor on
// the box car's body and the curve editor on a curve of four nodes: what
// their items show, what they write, what they refuse, and that detaching
// takes every item away.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../car/CarRig.h"
#include "general/math/Spline2D.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/PhysicsWorldEditor.h"
#include "zarn/debug/RigidBodyEditor.h"
#include "zarn/debug/Spline2DEditor.h"

namespace zarn {
namespace debug {
namespace {

using qx::debug::DebugMenuConsole;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;

qx::String PhysicsWide(const std::string& text)
{
    return qx::StringFromStdString(text);
}

// The shown value of the number item at path; NaN when there is none.
float Shown(const std::string& path)
{
    qx::String annotation;
    // NaN equals nothing, so a missing item fails the caller's comparison, where a 0 could pass
    // for a real value.
    if (!DebugMenuConsole::Read(PhysicsWide(path), annotation))
        return std::numeric_limits<float>::quiet_NaN();
    return std::stof(qx::StringToStdString(annotation));
}

// Lists items in the order the action list holds them, which the exact comparisons below rely on.
// The match is a plain prefix: "Body/" takes only what lies below Body, while "Body" would also
// take a path such as "Body2/X". Call it only between Init and Shutdown, since it uses the list
// without a check.
std::vector<std::string> PhysicsItemsUnder(const std::string& path)
{
    std::vector<std::string> found;
    for (const qx::debug::NamedAction& entry : qx::debug::ActionList::GetActionList()->GetEntries()) {
        const std::string name = qx::StringToStdString(entry.name);
        if (entry.action && entry.action->Actionable() && name.compare(0, path.size(), path) == 0)
            found.push_back(name);
    }
    return found;
}

// Gives each test a fresh action list and an empty registry, as both are shared by the whole
// process.
class PhysicsEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list comes first because editors put their items in it and take them out again when
        // detached.
        qx::debug::ActionList::Init();
        Registry().Clear();
    }
    void TearDown() override
    {
        // Detaches leftover editors while the action list still exists, so their items can be
        // removed from it.
        Registry().Clear();
        qx::debug::ActionList::Shutdown();
    }
    static DebugMenuManager& Registry() { return *DebugMenuManager::GetDebugMenuManager(); }
};

TEST_F(PhysicsEditorsTest, TheWorldsStepShowsAsARateAndARateSetsTheStep)
{
    physics::PhysicsWorld world;
    // 1 / 0.033 is about 30.3, and the item shows the whole number 30.
    world.SetFixedTimeStep(0.033f);
    Registry().Add(L"Physics", boost::make_shared<PhysicsWorldEditor>(world));
    EXPECT_FLOAT_EQ(30.0f, Shown("Physics/Timestep (ms)"));
    EXPECT_FLOAT_EQ(-10.0f, Shown("Physics/Gravity"));

    // The item takes steps per second, although its path says ms: entering 60 writes a step of
    // 1/60 second.
    const struct {
        float entered;
        float step;
        float shown;
    } rates[] = {
        {60.0f, 1.0f / 60.0f, 60.0f},
        {45.9f, 1.0f / 45.0f, 45.0f},  // the menu's float truncated
        {150.0f, 1.0f / 150.0f, 150.0f},
    };
    for (const auto& r : rates) {
        EXPECT_TRUE(DebugMenuConsole::SetValue(L"Physics/Timestep (ms)", r.entered));
        EXPECT_FLOAT_EQ(r.step, world.GetFixedTimeStep()) << r.entered;
        EXPECT_FLOAT_EQ(r.shown, Shown("Physics/Timestep (ms)")) << r.entered;
    }
    // 0 would stop the world with an infinite step: refused, step kept.
    const std::string logged = qx::testsupport::CapturedStderr(
        [&] { EXPECT_TRUE(DebugMenuConsole::SetValue(L"Physics/Timestep (ms)", 0.0f)); });
    // SetValue returned true even for the refused 0, so its result does not tell whether the world
    // changed. The log and the kept step do.
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    // 1/150 is what the last row of the table left behind.
    EXPECT_FLOAT_EQ(1.0f / 150.0f, world.GetFixedTimeStep());

    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Physics/Gravity", -15.0f));
    EXPECT_FLOAT_EQ(-15.0f, world.GetGravity());
    // Gravity beyond the range is clamped and still written, unlike the rate of 0, which leaves
    // the world as it was.
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Physics/Gravity", 99.0f));
    EXPECT_FLOAT_EQ(20.0f, world.GetGravity()) << "kept within the item's range";

    // The editor works on the local world itself, so it is detached here, before the world goes
    // out of scope; TearDown would come too late for that.
    Registry().Clear();
    EXPECT_TRUE(PhysicsItemsUnder("Physics").empty());
}

TEST_F(PhysicsEditorsTest, TheBodysPositionAndVelocitiesReadAndWriteOneCoordinateEach)
{
    cartest::CarRig rig;
    physics::RigidBodyComponent& body = rig.Body();
    Registry().Add(L"Body", boost::make_shared<RigidBodyEditor>(cartest::On<physics::RigidBodyComponent>(rig.CarActor())));
    // A copy taken before the edit, to show that writing Y leaves X and Z where they were.
    const Vector3 start = body.GetWorldTransform().getTranslation();

    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Body/Position/Y", 5.0f));
    const Vector3 moved = body.GetWorldTransform().getTranslation();
    EXPECT_FLOAT_EQ(5.0f, moved.getY());
    EXPECT_FLOAT_EQ(start.getX(), moved.getX());
    EXPECT_FLOAT_EQ(start.getZ(), moved.getZ());
    EXPECT_FLOAT_EQ(5.0f, Shown("Body/Position/Y"));

    // A 3-4-5 triangle: the speed is sqrt(9 + 16) = 5, a round number to look for in the item.
    body.SetLinearVelocity(Vector3(3.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(5.0f, Shown("Body/Linear Velocity/Scaler")) << "the speed, above the item's range";
    // The item accepts the entry but writes nothing, so the velocity keeps its length of 5.
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Body/Linear Velocity/Scaler", 0.5f));
    EXPECT_FLOAT_EQ(5.0f, Vectormath::Aos::length(body.GetLinearVelocity())) << "editing the speed does nothing";
    // Only Y changes, turning (3, 0, 4) into (3, -2, 4); a write that rebuilt the vector from one
    // coordinate would lose the 3 and the 4.
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Body/Linear Velocity/Y", -2.0f));
    EXPECT_FLOAT_EQ(3.0f, body.GetLinearVelocity().getX());
    EXPECT_FLOAT_EQ(-2.0f, body.GetLinearVelocity().getY());
    EXPECT_FLOAT_EQ(4.0f, body.GetLinearVelocity().getZ());
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Body/Angular Velocity/Z", 1.5f));
    EXPECT_FLOAT_EQ(1.5f, body.GetAngularVelocity().getZ());
    EXPECT_FLOAT_EQ(0.0f, body.GetAngularVelocity().getX());

    // Pins the order as well as the names. Only the linear velocity has a fourth item, for its
    // length.
    EXPECT_EQ((std::vector<std::string>{"Body/Position/X", "Body/Position/Y", "Body/Position/Z",
                                        "Body/Linear Velocity/X", "Body/Linear Velocity/Y", "Body/Linear Velocity/Z",
                                        "Body/Linear Velocity/Scaler", "Body/Angular Velocity/X",
                                        "Body/Angular Velocity/Y", "Body/Angular Velocity/Z"}),
              PhysicsItemsUnder("Body/"));
    // Detaches by the exact path given to Add, where the other tests here clear the whole
    // registry.
    Registry().Remove(L"Body");
    EXPECT_TRUE(PhysicsItemsUnder("Body").empty());
}

TEST_F(PhysicsEditorsTest, EachCurveNodesXAndYReadAndWrite)
{
    // The test and the editor share this curve, so an edit made through the menu can be read
    // straight from it.
    const boost::shared_ptr<general::math::Spline2D> curve = boost::make_shared<general::math::Spline2D>(
        std::vector<Vector2>{Vector2(0.0f, 0.0f), Vector2(5.0f, 120.0f), Vector2(10.0f, 100.0f),
                             Vector2(30.0f, 80.0f)},
        false, 0.0f);
    Registry().Add(L"Curve", boost::make_shared<Spline2DEditor>(curve));
    EXPECT_EQ((std::vector<std::string>{"Curve/Node 0/X", "Curve/Node 0/Y", "Curve/Node 1/X", "Curve/Node 1/Y",
                                        "Curve/Node 2/X", "Curve/Node 2/Y", "Curve/Node 3/X", "Curve/Node 3/Y"}),
              PhysicsItemsUnder("Curve/"));
    // Nodes count from 0 in the order given above: node 2 is (10, 100) and node 3 is (30, 80).
    EXPECT_FLOAT_EQ(10.0f, Shown("Curve/Node 2/X"));
    EXPECT_FLOAT_EQ(80.0f, Shown("Curve/Node 3/Y"));

    // 7.5 lies between node 1 at x = 5 and node 2 at x = 10, so raising node 2 from 100 to 300
    // must change the value there. It would stay the same if the edit reached the node but not the
    // curve computed from it.
    const float before = curve->GetYValueAt(7.5f);
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Curve/Node 2/Y", 300.0f));
    EXPECT_FLOAT_EQ(300.0f, curve->GetYOfNode(2));
    EXPECT_NE(before, curve->GetYValueAt(7.5f));
    // 6 still lies between the neighbours at 0 and 10, so the nodes keep their order along X.
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Curve/Node 1/X", 6.0f));
    EXPECT_FLOAT_EQ(6.0f, curve->GetXOfNode(1));
    EXPECT_FLOAT_EQ(6.0f, Shown("Curve/Node 1/X"));

    Registry().Clear();
    EXPECT_TRUE(PhysicsItemsUnder("Curve").empty());
}

}  // namespace
}  // namespace debug
}  // namespace zarn
