/*
 * Poses controllers by hand, lets the manager blend them and reads the result from the camera
 * actor, the composite transform and the culling frustum. SnapTo or a cross-fade sets up the
 * weighted states; UpdateCompositeCamera then advances the fades, blends the poses and drops
 * states that have faded out. Shake and horizon tilt are advanced by UpdateControllers, so the
 * tests of those two call it before UpdateCompositeCamera. The composite transform holds the pure
 * blend, while the camera actor also carries the shake offset and the roll.
 */
#include "zarn/cameras/CameraControllerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "CameraManagerTestSupport.h"
#include "general/models/Model.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/VectormathNear.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/cameras/HorizonTilt.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"

namespace zarn {
namespace cameras {
namespace {

namespace cs = qx::componentsold;
using camerastest::JournalController;
using camerastest::MakeController;
using qx::testsupport::ExpectNear;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

typedef boost::shared_ptr<JournalController> Controller;

// A turn by this angle about y takes the view axis from -z to -x.
constexpr float kHalfPi = 1.5707964f;

// A manager driving a camera actor of its own, with clip planes at 1 and
// 100 m, the "HorizonTilt" option off and no shake unless a test asks.
class CameraControllerManagerCompositeTest : public ::testing::Test {
protected:
    // Both references bind into m_Settings, which therefore has to be declared, and so
    // constructed, before them.
    CameraControllerManagerCompositeTest()
        : m_Tweaks(m_Settings.tweaks), m_Options(m_Settings.options), m_Eye(boost::make_shared<cs::Actor>(L"eye"))
    {
        // The distances are written before SetCameraComponent, because attaching a camera puts the
        // values of the tweaks on its near and far clip.
        m_Tweaks.m_CameraNearClipDistance = 1.0f;
        m_Tweaks.m_CameraFarClipDistance = 100.0f;
        m_Options->m_HorizonTilt.SetValue(false);
        m_Eye->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        m_Camera = m_Eye->FindComponent<cs::cameras::CameraComponent>();
        // No transform is added above, so this relies on the actor having one by the time the
        // camera component is in place.
        m_Transform = m_Eye->FindComponent<cs::transforms::TransformComponent>();
        m_Manager.SetTweaks(&m_Tweaks);
        m_Manager.SetOptions(m_Options.get());
        m_Manager.SetCameraComponent(m_Camera);
    }

    // The controller stays shared with the test, which can change the pose later and have the next
    // composite update read it. One name serves for all, since states are looked up by pointer.
    static Controller Posed(const Vector3& position, const Quat& rotation, float fovy)
    {
        Controller controller = MakeController("posed");
        controller->At(position).Facing(rotation).WithFovy(fovy);
        return controller;
    }

    // These read the actor's own transform, so they see the final camera, after shake and roll.
    Vector3 CameraPosition() const { return m_Transform->GetLocalPosition(); }
    const Quat& CameraRotation() const { return m_Transform->GetLocalRotation(); }
    float CameraFovy() const { return m_Camera->GetCamera()->GetFovy(); }

    // The normals point inwards, so a point is inside when no plane gives a negative signed
    // distance; a point exactly on a plane counts as inside. With the near plane (-1, 0, 0) and
    // distance 4, x = 4.5 gives -4.5 + 4 = -0.5 and is outside.
    bool Inside(const Vector3& point) const
    {
        for (const general::math::CullingPlane& plane : m_Manager.GetCullingFrustum().planes) {
            if (Vectormath::Aos::dot(plane.normal, point) + plane.distance < 0.0f)
                return false;
        }
        return true;
    }

    camerastest::ManagerSettings m_Settings;
    debug::Tweaks& m_Tweaks;
    std::unique_ptr<gamedata::Options>& m_Options;
    boost::shared_ptr<cs::Actor> m_Eye;
    cs::component_ptr<cs::cameras::CameraComponent> m_Camera;
    cs::component_ptr<cs::transforms::TransformComponent> m_Transform;
    // Declared last and so destroyed first, while the tweaks and options it was given by raw
    // pointer still exist.
    CameraControllerManager m_Manager;
};

// Position and field of view are compared without tolerance: at weight 1 the blend may not add any
// rounding of its own. The rotation is allowed 1e-6.
TEST_F(CameraControllerManagerCompositeTest, OneStateAtFullWeightReproducesItsPoseExactly)
{
    const Quat rotation = Vectormath::Aos::normalize(Quat(0.2f, -0.4f, 0.1f, 0.8f));
    const Controller controller = Posed(Vector3(12.5f, 3.25f, -40.0f), rotation, 63.0f);
    m_Manager.SnapTo(controller);
    m_Manager.UpdateCompositeCamera(qx::Timestep(33));

    EXPECT_EQ(12.5f, CameraPosition().getX());
    EXPECT_EQ(3.25f, CameraPosition().getY());
    EXPECT_EQ(-40.0f, CameraPosition().getZ());
    ExpectNear(CameraRotation(), rotation, 1e-6f);
    EXPECT_EQ(63.0f, CameraFovy());
    EXPECT_EQ(12.5f, m_Manager.GetCompositeTransform().GetLocalPosition().getX());
    EXPECT_EQ(1.0f, m_Camera->GetCamera()->GetNearClip());
    EXPECT_EQ(100.0f, m_Camera->GetCamera()->GetFarClip());
}

// A quaternion and its negative describe the same rotation. Half-way both weights are 0.5, so a
// plain weighted sum would be 0.5q - 0.5q = 0 and have no direction; the blend has to bring the
// signs into line before adding.
TEST_F(CameraControllerManagerCompositeTest, OppositeSignsOfOneRotationBlendToThatRotation)
{
    const Quat q = Vectormath::Aos::normalize(Quat(0.3f, 0.5f, -0.2f, 0.6f));
    m_Manager.SnapTo(Posed(Vector3(0.0f, 0.0f, 0.0f), q, 45.0f));
    m_Manager.CrossFadeTo(Posed(Vector3(0.0f, 0.0f, 0.0f), -q, 45.0f), 1.0f, false);
    m_Manager.UpdateCompositeCamera(qx::Timestep(500));

    const Quat r = CameraRotation();
    // The blend may come out as q or as -q, and both are right, so the sign is matched before
    // comparing.
    const float sign = Vectormath::Aos::dot(r, q) < 0.0f ? -1.0f : 1.0f;
    ExpectNear(r * sign, q, 1e-6f);
}

// After 500 of 1000 ms the position is the mean of the two: (0 + 10) / 2 = 5, (2 + 4) / 2 = 3 and
// (0 - 6) / 2 = -3. The field of view is (40 + 60) / 2 = 50.
TEST_F(CameraControllerManagerCompositeTest, HalfWayBlendAveragesPositionAndFieldOfView)
{
    m_Manager.SnapTo(Posed(Vector3(0.0f, 2.0f, 0.0f), Quat::identity(), 40.0f));
    m_Manager.CrossFadeTo(Posed(Vector3(10.0f, 4.0f, -6.0f), Quat::identity(), 60.0f), 1.0f, false);
    m_Manager.UpdateCompositeCamera(qx::Timestep(500));

    // Smoothstep at one half: both weights 0.5.
    ExpectNear(CameraPosition(), Vector3(5.0f, 3.0f, -3.0f), 1e-5f);
    EXPECT_NEAR(50.0f, CameraFovy(), 1e-4f);
}

// The fade lasts 500 ms. After 499 ms the old state is still listed, and the update that brings
// the total to 500 drops it. The in-game state has weight 0 throughout, yet it is exempt from this
// removal.
TEST_F(CameraControllerManagerCompositeTest, FadedStateGoesOnTheFirstUpdateAfterItsFadeButTheInGameStateStays)
{
    const Controller bumper = MakeController("bumper");
    m_Manager.SetInGameCameras(bumper, MakeController("bonnet"), MakeController("chase"));
    const Controller intro = Posed(Vector3(1.0f, 1.0f, 1.0f), Quat::identity(), 45.0f);
    const Controller orbit = Posed(Vector3(2.0f, 2.0f, 2.0f), Quat::identity(), 45.0f);
    m_Manager.SnapTo(intro);
    m_Manager.CrossFadeTo(orbit, 0.5f, false);

    m_Manager.UpdateCompositeCamera(qx::Timestep(499));
    EXPECT_TRUE(m_Manager.FindState(intro));
    m_Manager.UpdateCompositeCamera(qx::Timestep(1));
    EXPECT_FALSE(m_Manager.FindState(intro));
    // What remains is the in-game state, first because it was installed before the others, and
    // orbit. With the former at weight 0, orbit alone decides the position.
    ASSERT_EQ(2u, m_Manager.GetStates().size());
    EXPECT_EQ(m_Manager.GetInGameState(), m_Manager.GetStates().front());
    EXPECT_EQ(0.0f, m_Manager.GetInGameState()->GetWeight());
    ExpectNear(CameraPosition(), Vector3(2.0f, 2.0f, 2.0f), 1e-6f);
}

// With a total weight of 0 there is nothing to divide by, so a normal blend would produce NaN. Two
// such frames are tried: one in which the state is being dropped and one that starts with an empty
// list.
TEST_F(CameraControllerManagerCompositeTest, NoWeightLeftKeepsTheLastPose)
{
    const Controller controller = Posed(Vector3(7.0f, 8.0f, 9.0f), Quat::rotationY(0.5f), 50.0f);
    m_Manager.SnapTo(controller);
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    // The only state drops to 0 and leaves the list in the same update.
    m_Manager.FindState(controller)->SetWeight(0.0f);
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    ASSERT_TRUE(m_Manager.GetStates().empty());
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));

    // Zero tolerance, because the old position has to be left alone and not computed again.
    ExpectNear(CameraPosition(), Vector3(7.0f, 8.0f, 9.0f), 0.0f);
    ExpectNear(CameraRotation(), Quat::rotationY(0.5f), 1e-6f);
    EXPECT_EQ(50.0f, CameraFovy());
    for (const general::math::CullingPlane& plane : m_Manager.GetCullingFrustum().planes)
        EXPECT_TRUE(std::isfinite(plane.distance));
}

// One bad component is enough to reject the whole pose. The good pose set first has to survive
// three bad frames in a row, in the camera as well as in the frustum built from it.
TEST_F(CameraControllerManagerCompositeTest, NonFinitePoseKeepsTheLastPose)
{
    const Controller controller = Posed(Vector3(1.0f, 2.0f, 3.0f), Quat::identity(), 50.0f);
    m_Manager.SnapTo(controller);
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 position;
        Quat rotation;
        float fovy;
    };
    const Case cases[] = {
        {"Position", Vector3(nan, 0.0f, 0.0f), Quat::identity(), 50.0f},
        {"Rotation", Vector3(1.0f, 2.0f, 3.0f), Quat(0.0f, nan, 0.0f, 1.0f), 50.0f},
        {"FieldOfView", Vector3(1.0f, 2.0f, 3.0f), Quat::identity(), std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        // The manager holds this same controller, so the bad values reach it in the next update
        // without another snap.
        controller->At(c.position).Facing(c.rotation).WithFovy(c.fovy);
        m_Manager.UpdateCompositeCamera(qx::Timestep(16));
        ExpectNear(CameraPosition(), Vector3(1.0f, 2.0f, 3.0f), 0.0f);
        ExpectNear(CameraRotation(), Quat::identity(), 0.0f);
        EXPECT_EQ(50.0f, CameraFovy()) << c.name;
        for (const general::math::CullingPlane& plane : m_Manager.GetCullingFrustum().planes)
            EXPECT_TRUE(std::isfinite(plane.distance)) << c.name;
    }
}

TEST_F(CameraControllerManagerCompositeTest, CullingFrustumFollowsTheFinalCamera)
{
    // Looking along -x from (5, 0, 0) with 90 degrees: depth runs from 1 to
    // 100 m along -x, and the sides open at 45 degrees.
    m_Manager.SnapTo(Posed(Vector3(5.0f, 0.0f, 0.0f), Quat::rotationY(kHalfPi), 90.0f));
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));

    const general::math::CullingPlane& nearPlane =
        m_Manager.GetCullingFrustum().planes[general::math::CullingFrustum::kNear];
    ExpectNear(nearPlane.normal, Vector3(-1.0f, 0.0f, 0.0f), 1e-5f);
    // The near plane lies 1 m ahead of the eye, at x = 5 - 1 = 4. Its equation -x + d = 0 then
    // gives d = 4.
    EXPECT_NEAR(4.0f, nearPlane.distance, 1e-4f);

    struct Case {
        const char* name;
        Vector3 point;
        bool inside;
    };
    // Points at x = -5 are 10 m deep, where a 45 degree side is 10 m from the axis, so 9.9 is in
    // and 10.1 is out. Camera left is world +z here. The point at 4.5 is just 0.5 m deep, and the
    // one at -96 is 101 m deep, past the far plane at 100.
    const Case cases[] = {
        {"AheadOnTheAxis", Vector3(-5.0f, 0.0f, 0.0f), true},
        {"InsideTheLeftEdge", Vector3(-5.0f, 0.0f, 9.9f), true},
        {"BeyondTheLeftEdge", Vector3(-5.0f, 0.0f, 10.1f), false},
        {"BeyondTheTopEdge", Vector3(-5.0f, 10.1f, 0.0f), false},
        {"NearerThanTheNearPlane", Vector3(4.5f, 0.0f, 0.0f), false},
        {"BehindTheCamera", Vector3(15.0f, 0.0f, 0.0f), false},
        {"BeyondTheFarPlane", Vector3(-96.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, Inside(c.point)) << c.name;
    // Unit normals are what make the plane test yield real distances; a scaled plane would still
    // pass the inside checks above.
    for (const general::math::CullingPlane& plane : m_Manager.GetCullingFrustum().planes)
        EXPECT_NEAR(1.0f, Vectormath::Aos::length(plane.normal), 1e-5f);
}

TEST_F(CameraControllerManagerCompositeTest, ShakeMovesTheCameraInItsOwnPlaneButNotTheComposite)
{
    m_Manager.SnapTo(Posed(Vector3(0.0f, 0.0f, 0.0f), Quat::rotationY(kHalfPi), 45.0f));
    m_Manager.ApplyScreenShake(0.3f, 2.0f);
    // The shake gets its time here, and the composite update then adds the offset to the camera.
    m_Manager.UpdateControllers(qx::Timestep(33));
    m_Manager.UpdateCompositeCamera(qx::Timestep(33));

    const Vector3 offset = m_Manager.GetShake().GetOffset();
    // Without this, a shake that never moved would pass the comparisons below.
    ASSERT_GT(Vectormath::Aos::length(offset), 0.0f);
    // Camera x is world -z once turned a quarter about y.
    ExpectNear(CameraPosition(), Vector3(0.0f, offset.getY(), -offset.getX()), 1e-6f);
    ExpectNear(m_Manager.GetCompositeTransform().GetLocalPosition(), Vector3(0.0f, 0.0f, 0.0f), 0.0f);
}

// The tilt is worked out whether or not the option is on. The option is consulted when the
// composite is put on the camera, so the roll can be non-zero while the camera stays level.
TEST_F(CameraControllerManagerCompositeTest, HorizonRollsTheCameraOnlyWithTheOptionOn)
{
    m_Manager.GetHorizonTilt()->SetDeviceTilt(boost::make_shared<camerastest::UprightDevice>(20.0f));
    m_Manager.SnapTo(Posed(Vector3(0.0f, 0.0f, 0.0f), Quat::identity(), 45.0f));
    // A full second brings the tilt from its starting weight of 0 to full weight.
    m_Manager.UpdateControllers(qx::Timestep(1000));
    const float roll = m_Manager.GetTiltRadians();
    ASSERT_NE(0.0f, roll);

    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    ExpectNear(CameraRotation(), Quat::identity(), 0.0f);

    // Takes effect in the next composite update, with no new call to SetOptions.
    m_Options->m_HorizonTilt.SetValue(true);
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    ExpectNear(CameraRotation(), Quat::rotationZ(roll), 1e-6f);
    ExpectNear(m_Manager.GetCompositeTransform().GetLocalRotation(), Quat::identity(), 0.0f);
}

TEST_F(CameraControllerManagerCompositeTest, PolarFadeCirclesTheCentreAlongTheShorterArc)
{
    const Vector3 centre(10.0f, 0.0f, 10.0f);
    // 4 m from the centre at 170 and -170 degrees: the short way passes 180.
    const float from = 170.0f * 3.14159265f / 180.0f;
    // Blending the plain angles would run from 170 down through 0 to -170, which is 340 degrees;
    // the short arc is 20 degrees.
    const float to = -from;
    const Controller a =
        Posed(centre + Vector3(4.0f * std::cos(from), 1.0f, 4.0f * std::sin(from)), Quat::identity(), 45.0f);
    const Controller b =
        Posed(centre + Vector3(4.0f * std::cos(to), 3.0f, 4.0f * std::sin(to)), Quat::identity(), 45.0f);
    m_Manager.SnapTo(a);
    m_Manager.CrossFadeToInPolar(b, 1.0f, centre);
    ASSERT_TRUE(m_Manager.IsPolarBlend());

    // These frames stand at 250, 500 and 750 ms. A straight line between the ends would cut the
    // corner to 4 x cos(10) = 3.94 m in the middle, well outside the tolerance. On the short arc
    // dx stays at or below 4 x cos(170) = -3.94.
    for (int frame = 0; frame < 3; ++frame) {
        m_Manager.UpdateCompositeCamera(qx::Timestep(250));
        const Vector3 p = CameraPosition();
        const float dx = p.getX() - centre.getX();
        const float dz = p.getZ() - centre.getZ();
        EXPECT_NEAR(4.0f, std::sqrt(dx * dx + dz * dz), 1e-4f) << "frame " << frame;
        // The short arc stays on the far side of the centre (x below it).
        EXPECT_LT(dx, -3.9f) << "frame " << frame;
    }
    // Half-way (after 500 ms) the height follows the linear blend.
    EXPECT_GT(CameraPosition().getY(), 2.0f);

    // The total of 1050 ms runs past the end of the fade. The polar mode ends with it and the
    // camera stands at the target's own position.
    m_Manager.UpdateCompositeCamera(qx::Timestep(300));
    EXPECT_FALSE(m_Manager.IsPolarBlend());
    ExpectNear(CameraPosition(), b->position, 1e-5f);
}

TEST_F(CameraControllerManagerCompositeTest, CameraSpaceEffectsSitAtTheCompositePoseWithoutShake)
{
    const boost::shared_ptr<Model> model = boost::make_shared<Model>();
    const boost::shared_ptr<CameraSpaceEffect> effect = boost::make_shared<CameraSpaceEffect>(model);
    effect->visible = true;
    m_Manager.AddCameraSpaceEffect(effect);
    // An empty pointer has to be accepted and must not upset the update that follows.
    m_Manager.AddCameraSpaceEffect(boost::shared_ptr<CameraSpaceEffect>());
    EXPECT_EQ(&m_Manager, effect->GetManager());

    m_Manager.SwitchInGameCamera(kCameraTypeBonnet);
    m_Manager.SnapTo(Posed(Vector3(4.0f, 5.0f, 6.0f), Quat::identity(), 45.0f));
    m_Manager.ApplyScreenShake(0.3f, 2.0f);
    m_Manager.UpdateControllers(qx::Timestep(33));
    m_Manager.UpdateCompositeCamera(qx::Timestep(33));

    // The shake has to be non-zero for the position check below to prove that the effect leaves it
    // out.
    ASSERT_NE(0.0f, Vectormath::Aos::length(m_Manager.GetShake().GetOffset()));
    EXPECT_FALSE(model->IsHidden());
    m3g::Transform placed;
    model->rootGroup->GetCompositeTransform(&placed);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    placed.GetTranslate(&x, &y, &z);
    ExpectNear(Vector3(x, y, z), Vector3(4.0f, 5.0f, 6.0f), 1e-6f);
}

// Neither options nor a camera are set, and the update still has to run through.
TEST_F(CameraControllerManagerCompositeTest, WithoutACameraOnlyTheCompositeMoves)
{
    CameraControllerManager manager;
    manager.SetTweaks(&m_Tweaks);
    manager.SnapTo(Posed(Vector3(1.0f, 2.0f, 3.0f), Quat::identity(), 45.0f));
    manager.UpdateCompositeCamera(qx::Timestep(16));
    ExpectNear(manager.GetCompositeTransform().GetLocalPosition(), Vector3(1.0f, 2.0f, 3.0f), 0.0f);
    // This is the distance in the initial identity frustum. A frustum rebuilt from this pose would
    // have its near plane at z = 3 - 1 = 2, with distance 2, so a 1 shows it was left alone.
    EXPECT_EQ(1.0f, manager.GetCullingFrustum().planes[general::math::CullingFrustum::kNear].distance);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
