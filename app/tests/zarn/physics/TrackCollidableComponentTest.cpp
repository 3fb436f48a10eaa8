/*
 * Drives a trackside prop through its life: loaded as a kinematic body, activated on the track,
 * knocked over by a hit, hidden after a while and put back by a reset. The fixture builds a small
 * scene from records, hands it a fake source of random numbers and track snaps, and then calls the
 * component directly. Load has to come first because it sets m_Prop, and Activate before a hit
 * supplies the track frame that the launch direction is taken from. The fake counts draws and
 * snaps, so the tests can also tell when nothing should have happened.
 */
#include "zarn/track/TrackCollidableComponent.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsSceneBuilder.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace {

using physicstest::ActorData;
using physicstest::ComponentWriter;
using physicstest::On;
using physicstest::RigidBody;
using physicstest::Transform;
using qx::componentsold::component_ptr;
using support::SbObjectBuilder;
using Vectormath::Aos::Vector3;
using zarn::physics::OnCollisionEnterEvent;
using zarn::physics::RigidBodyComponent;
using zarn::physics::TrackCollidableComponent;
using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;

// Writes a record without fields, so the component starts from its defaults.
ComponentWriter Plain(const std::string& type)
{
    return [=](SbObjectBuilder& db) { return db.Record(type); };
}

// A record whose key lists references [{"path"}...]; an empty path writes
// an element that is a bag without one.
ComponentWriter References(const std::string& type, const std::string& key, const std::vector<std::string>& paths)
{
    // Captures by copy, because the writer runs later, when the scene is built, and the caller's
    // strings and vectors may be gone by then.
    return [=](SbObjectBuilder& db) {
        const int record = db.Record(type);
        std::vector<int> references;
        // One bag is added per path, even for an empty one, so the array keeps the length and
        // order of the list. LoadStandsThePropKinematicInItsGroupOnTheTrack relies on that to
        // match positions.
        for (const std::string& path : paths) {
            const int reference = db.Bag();
            if (!path.empty())
                db.String(reference, "path", path);
            references.push_back(reference);
        }
        db.Ref(record, key, db.Array(references));
        return record;
    };
}

// Hands out a fixed run of numbers and records every snap.
class FakeServices : public zarn::physics::ITrackCollidableServices {
public:
    float NextRandomFast() override
    {
        // Past the end of the list the draw is 0.5, the middle of the spin range, which gives no
        // spin. The counter still goes up, so tests that set no numbers can check how many were
        // drawn.
        const float value = next < randoms.size() ? randoms[next] : 0.5f;
        ++next;
        return value;
    }
    // Keeps a plain pointer for comparison; the actor stays owned by its scene.
    void SnapToTrack(qx::componentsold::Actor& actor) override { snapped.push_back(&actor); }

    std::vector<float> randoms;
    size_t next = 0;
    std::vector<qx::componentsold::Actor*> snapped;
};

// Differs from 0 on all three axes, so a reset to the origin cannot pass for a reset to this
// place.
const Vector3 kPropPlace(3.0f, 0.5f, -7.0f);

class TrackCollidables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the test body, so the type is registered by the time a test calls Load.
        qx::componentsold::ComponentType::RegisterComponentType(TrackCollidableComponent::Type());
    }

    // A track, one piece without a road mesh, a car and a prop standing on
    // its own or belonging to the given pieces.
    std::vector<physicstest::ActorData> Actors(const std::vector<std::string>& piecePaths, bool withBody) const
    {
        // The body is slotted in right after the transform. Its record gives collision group 0, so
        // the group 1 that the load test reads comes from the prop's own setup and not from the
        // data.
        std::vector<ComponentWriter> prop = {Transform(kPropPlace), Plain("ResettableComponent"),
                                             Plain("TrackPositionComponent"),
                                             References("TrackCollidableComponent", "TrackPieces", piecePaths)};
        if (withBody)
            prop.insert(prop.begin() + 1, RigidBody(1.0f, 0));
        // m_PieceProps is read here, so a test has to fill it before it calls Load.
        return {{"track_info", {Plain("TrackComponent")}, {}},
                {"piece", {References("TrackPieceComponent", "TrackCollidables", m_PieceProps)}, {}},
                {"car", {Transform(Vector3(0.0f)), RigidBody(1.0f, zarn::CollisionGroup::DriverCars)}, {}},
                {"ground", {RigidBody(0.0f, zarn::CollisionGroup::TrackGround)}, {}},
                {"prop", prop, {}}};
    }
    void Load(const std::vector<std::string>& piecePaths, bool withBody = true)
    {
        // A failed ASSERT in this helper returns from Load alone; the calling test carries on.
        m_Scene = m_Loader.Load(Actors(piecePaths, withBody));
        ASSERT_TRUE(m_Scene);
        // The race's own services, as the scene's builder hands them in.
        m_Scene->SetContext(boost::shared_ptr<qx::componentsold::ISceneContext>(&m_Services, [](const void*) {}));
        m_Prop = On<TrackCollidableComponent>(m_Loader.Root("prop"));
        ASSERT_TRUE(m_Prop);
    }

    // Activates the prop on a level stretch running along +X.
    void Activate() { Activate(*m_Prop); }
    // Z cross X is +Y, so this tangent and normal describe a level stretch whose up direction is
    // (0, 1, 0).
    static void Activate(TrackCollidableComponent& prop)
    {
        prop.trackPosition->pointInfo.tangent = Vector3(1.0f, 0.0f, 0.0f);
        prop.trackPosition->pointInfo.normal = Vector3(0.0f, 0.0f, 1.0f);
        prop.OnActivated();
    }

    bool Hit(const std::string& by, float relativeNormalVelocity)
    {
        return Hit(*m_Prop, m_Loader, by, relativeNormalVelocity);
    }
    // Calls the prop's handler directly, without going through the body's event component. The
    // prop is bodyA and the hitter bodyB; for a prop without a body, bodyA is empty.
    static bool Hit(TrackCollidableComponent& prop, const physicstest::SceneLoader& loader, const std::string& by,
                    float relativeNormalVelocity)
    {
        OnCollisionEnterEvent event;
        event.info.bodyA = prop.rigidBody;
        event.info.bodyB = On<RigidBodyComponent>(loader.Root(by));
        event.info.relativeNormalVelocity = relativeNormalVelocity;
        return prop.OnEvent(event);
    }

    ActorPtr PropActor() const { return m_Loader.Root("prop"); }
    Vector3 PropPosition() const { return PropActor()->GetTransformComponent()->GetWorldPosition(); }

    std::vector<std::string> m_PieceProps;
    // Declared before the loader and the scene, so it is destroyed after them and the scene's
    // context pointer stays valid while they are torn down.
    FakeServices m_Services;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    component_ptr<TrackCollidableComponent> m_Prop;
};

TEST_F(TrackCollidables, LoadStandsThePropKinematicInItsGroupOnTheTrack)
{
    // One path that resolves, one that leads nowhere and one reference without a path, to cover
    // the three ways an entry can turn out.
    Load({"/piece", "/nowhere", ""});
    EXPECT_TRUE(m_Prop->rigidBody->IsKinematic());
    EXPECT_EQ(1, m_Prop->rigidBody->GetCollisionGroup());
    EXPECT_EQ(46, m_Prop->rigidBody->GetCollisionMask());
    ASSERT_TRUE(m_Prop->trackPosition);
    EXPECT_EQ(On<zarn::track::TrackComponent>(m_Loader.Root("track_info")).get(), m_Prop->trackPosition->track);
    EXPECT_TRUE(m_Prop->resettable);
    // Positions keep matching the data: names that resolve to nothing stay as nulls.
    ASSERT_EQ(3u, m_Prop->trackPieces.size());
    EXPECT_EQ(On<zarn::track::TrackPieceComponent>(m_Loader.Root("piece")), m_Prop->trackPieces[0]);
    EXPECT_FALSE(m_Prop->trackPieces[1]);
    EXPECT_FALSE(m_Prop->trackPieces[2]);
    EXPECT_FALSE(m_Prop->knockedOver);
}

TEST_F(TrackCollidables, HearsItsBodysCollisionsWithoutConsumingThem)
{
    Load({});
    Activate();
    ASSERT_TRUE(m_Prop->rigidBody->GetEventsComponent());
    OnCollisionEnterEvent event;
    event.info.bodyB = On<RigidBodyComponent>(m_Loader.Root("car"));
    // Sent through the body's event component, so the prop can hear it only if it registered there
    // while loading or activating. False leaves the event to other listeners.
    EXPECT_FALSE(m_Prop->rigidBody->GetEventsComponent()->OnEvent(event));
    EXPECT_TRUE(m_Prop->knockedOver);
}

TEST_F(TrackCollidables, ActivationTakesTheTracksUpDirectionOnce)
{
    Load({});
    EXPECT_EQ(0.0f, m_Prop->launchDirection.getX());
    EXPECT_EQ(1.0f, m_Prop->launchDirection.getY());
    Activate();
    EXPECT_TRUE(m_Prop->activated);
    EXPECT_NEAR(1.0f, m_Prop->launchDirection.getY(), 1e-6f);
    // A longer normal, so that a second reading of the track could show in the direction's length.
    m_Prop->trackPosition->pointInfo.normal = Vector3(0.0f, 0.0f, 5.0f);
    m_Prop->OnActivated();
    EXPECT_NEAR(1.0f, m_Prop->launchDirection.getY(), 1e-6f);
}

TEST_F(TrackCollidables, AHitLaunchesBetweenMinAndMaxSpeedWithSpinByStrength)
{
    struct Case {
        const char* name;
        float relativeNormalVelocity;
        float u1, u2;
        float speed;
        float yaw, pitchRoll;
    };
    // Defaults: speeds 1 .. 3 over strength 0 .. 3, yaw bound 7, pitch/roll bound 6.
    const Case cases[] = {
        {"no strength: min speed, no spin", 0.0f, 0.0f, 0.99f, 1.0f, 0.0f, 0.0f},
        {"half strength", -1.5f, 0.0f, 1.0f, 2.0f, -3.5f, 3.0f},
        {"full strength", 3.0f, 0.75f, 0.25f, 3.0f, 3.5f, -3.0f},
        {"above full strength clamps", 30.0f, 0.0f, 1.0f, 3.0f, -7.0f, 6.0f},
        {"not finite reads as no strength", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the address stays the same while the counter and lists start
        // afresh for this case.
        m_Services = FakeServices();
        m_Services.randoms = {c.u1, c.u2};
        Load({});
        Activate();
        // The downward -4 must not reach the prop; a launch that added it would lower the expected
        // upward speed.
        On<RigidBodyComponent>(m_Loader.Root("car"))->SetLinearVelocity(Vector3(10.0f, -4.0f, 2.0f));
        EXPECT_FALSE(Hit("car", c.relativeNormalVelocity));
        ASSERT_TRUE(m_Prop->knockedOver);
        EXPECT_FALSE(m_Prop->rigidBody->IsKinematic());
        const Vector3 v = m_Prop->rigidBody->GetLinearVelocity();
        // The hitter's horizontal speed plus the kick; only the kick upwards.
        EXPECT_NEAR(10.0f, v.getX(), 1e-4f);
        EXPECT_NEAR(c.speed, v.getY(), 1e-4f);
        EXPECT_NEAR(2.0f, v.getZ(), 1e-4f);
        const Vector3 w = m_Prop->rigidBody->GetAngularVelocity();
        EXPECT_NEAR(c.pitchRoll, w.getX(), 1e-4f);
        EXPECT_NEAR(c.yaw, w.getY(), 1e-4f);
        EXPECT_NEAR(c.pitchRoll, w.getZ(), 1e-4f);
        // Two draws per launch: the first sets yaw, the second is shared by pitch and roll, which
        // is why X and Z are expected to be equal.
        EXPECT_EQ(2u, m_Services.next);
    }
}

TEST_F(TrackCollidables, TheGroundAndASecondHitLeaveThePropAsItIs)
{
    Load({});
    Activate();
    // An enabled body in the ground group is ignored before any number is drawn, so resting on the
    // track does not tip the prop.
    Hit("ground", 3.0f);
    EXPECT_FALSE(m_Prop->knockedOver);
    EXPECT_TRUE(m_Prop->rigidBody->IsKinematic());
    EXPECT_EQ(0u, m_Services.next);

    // A body switched off knocks the prop over whatever its group.
    m_Loader.Root("ground")->SetEnabled(false);
    // No strength, so the prop leaves at the minimum speed of 1. The full hit from the car that
    // follows would raise that to 3 if a knocked prop could be launched again.
    Hit("ground", 0.0f);
    EXPECT_TRUE(m_Prop->knockedOver);
    const Vector3 v = m_Prop->rigidBody->GetLinearVelocity();
    Hit("car", 3.0f);
    EXPECT_EQ(v.getY(), m_Prop->rigidBody->GetLinearVelocity().getY());
    // Still the two draws of the first launch; the second hit took none.
    EXPECT_EQ(2u, m_Services.next);
}

TEST_F(TrackCollidables, AKnockedPropVanishesJustAfterFiveSeconds)
{
    Load({});
    Activate();
    Hit("car", 1.0f);
    // 4000 + 1000 ms is exactly five seconds, and the prop is still shown with its group. One more
    // millisecond passes the limit, so the comparison is strict.
    m_Prop->Update(qx::Timestep(4000));
    m_Prop->Update(qx::Timestep(1000));
    EXPECT_TRUE(PropActor()->IsEnabled());
    EXPECT_EQ(1, m_Prop->rigidBody->GetCollisionGroup());
    m_Prop->Update(qx::Timestep(1));
    EXPECT_FALSE(PropActor()->IsEnabled());
    // Group 0 goes with the hiding; a reset has to restore the group as well as the visibility.
    EXPECT_EQ(0, m_Prop->rigidBody->GetCollisionGroup());
}

TEST_F(TrackCollidables, ResetPutsAKnockedPropBackInPlaceAndSnapsIt)
{
    Load({});
    Activate();
    // Resetting a prop that still stands does nothing, so the single snap counted at the end
    // belongs to the second reset.
    m_Prop->Reset();
    EXPECT_TRUE(m_Services.snapped.empty());

    Hit("car", 3.0f);
    PropActor()->GetTransformComponent()->SetLocalPosition(Vector3(40.0f, -2.0f, 9.0f));
    // Six seconds in steps of one passes the five-second limit, so the reset starts from a hidden
    // prop.
    for (int i = 0; i < 6; ++i)
        m_Prop->Update(qx::Timestep(1000));
    ASSERT_FALSE(PropActor()->IsEnabled());

    m_Prop->Reset();
    const Vector3 at = PropPosition();
    EXPECT_FLOAT_EQ(kPropPlace.getX(), at.getX());
    EXPECT_FLOAT_EQ(kPropPlace.getY(), at.getY());
    EXPECT_FLOAT_EQ(kPropPlace.getZ(), at.getZ());
    EXPECT_FALSE(m_Prop->knockedOver);
    EXPECT_EQ(0.0f, m_Prop->knockedOverTime);
    EXPECT_TRUE(m_Prop->rigidBody->IsKinematic());
    EXPECT_EQ(1, m_Prop->rigidBody->GetCollisionGroup());
    EXPECT_EQ(46, m_Prop->rigidBody->GetCollisionMask());
    // With no pieces to decide, the reset shows it again.
    EXPECT_TRUE(PropActor()->IsEnabled());
    ASSERT_EQ(1u, m_Services.snapped.size());
    EXPECT_EQ(PropActor().get(), m_Services.snapped[0]);
}

TEST_F(TrackCollidables, VisibilityFollowsThePiecesUntilKnockedOver)
{
    // Neither a prop without pieces nor one whose pieces have no road mesh is shown.
    const std::vector<std::vector<std::string>> pieceLists = {{}, {"/piece", "/nowhere"}};
    for (const std::vector<std::string>& pieces : pieceLists) {
        Load(pieces);
        m_Prop->UpdateVisibility();
        EXPECT_FALSE(PropActor()->IsEnabled());
    }
    Load({});
    Activate();
    // A standing prop without pieces is hidden, as the loop above shows. Once knocked over it is
    // left alone, so it does not disappear in the middle of its fall.
    Hit("car", 1.0f);
    m_Prop->UpdateVisibility();
    EXPECT_TRUE(PropActor()->IsEnabled());
}

TEST_F(TrackCollidables, TheTrackResetReachesThePropsItsPiecesList)
{
    // The second name resolves to nothing and stays in the piece's list as a null, which the reset
    // and the visibility update below have to pass over.
    m_PieceProps = {{"/prop"}, {"/nowhere"}};
    Load({"/piece"});
    const component_ptr<zarn::track::TrackPieceComponent> piece =
        On<zarn::track::TrackPieceComponent>(m_Loader.Root("piece"));
    ASSERT_EQ(2u, piece->trackCollidables.size());
    EXPECT_EQ(m_Prop, piece->trackCollidables[0]);
    EXPECT_FALSE(piece->trackCollidables[1]);
    // The track's record lists no pieces, so the piece is added by hand. The reset then runs from
    // the track through its pieces to their props.
    On<zarn::track::TrackComponent>(m_Loader.Root("track_info"))->pieces.push_back(piece);

    Activate();
    Hit("car", 3.0f);
    PropActor()->GetTransformComponent()->SetLocalPosition(Vector3(40.0f, -2.0f, 9.0f));
    On<zarn::track::TrackComponent>(m_Loader.Root("track_info"))->ResetTrackCollidables();
    EXPECT_FALSE(m_Prop->knockedOver);
    EXPECT_FLOAT_EQ(kPropPlace.getX(), PropPosition().getX());
    ASSERT_EQ(1u, m_Services.snapped.size());

    // The piece has no road mesh, so it hides its standing prop.
    PropActor()->SetEnabled(true);
    piece->UpdateTrackCollidableVisibilties();
    EXPECT_FALSE(PropActor()->IsEnabled());
}

// Two races in one process: each prop tumbles with the draws of its own
// scene's services and snaps through them, none through the other's.
TEST_F(TrackCollidables, EachRacesPropUsesTheServicesOfItsOwnScene)
{
    Load({});
    m_Services.randoms = {0.0f, 0.0f};
    // Declared before the other loader and scene, so it outlives them, as m_Services does in the
    // fixture.
    FakeServices otherServices;
    otherServices.randoms = {0.75f, 0.75f};
    physicstest::SceneLoader otherLoader;
    const boost::shared_ptr<qx::componentsold::Scene> otherScene = otherLoader.Load(Actors({}, true));
    ASSERT_TRUE(otherScene);
    otherScene->SetContext(boost::shared_ptr<qx::componentsold::ISceneContext>(&otherServices, [](const void*) {}));
    const component_ptr<TrackCollidableComponent> otherProp = On<TrackCollidableComponent>(otherLoader.Root("prop"));
    ASSERT_TRUE(otherProp);

    Activate();
    Activate(*otherProp);
    Hit("car", 3.0f);
    Hit(*otherProp, otherLoader, "car", 3.0f);
    EXPECT_EQ(2u, m_Services.next);
    EXPECT_EQ(2u, otherServices.next);
    // Full strength: yaw and pitch/roll run from minus to plus their bounds
    // (7 and 6) over the draws.
    EXPECT_NEAR(-7.0f, m_Prop->rigidBody->GetAngularVelocity().getY(), 1e-4f);
    EXPECT_NEAR(3.5f, otherProp->rigidBody->GetAngularVelocity().getY(), 1e-4f);
    EXPECT_NEAR(3.0f, otherProp->rigidBody->GetAngularVelocity().getX(), 1e-4f);

    otherProp->Reset();
    EXPECT_TRUE(m_Services.snapped.empty());
    ASSERT_EQ(1u, otherServices.snapped.size());
    EXPECT_EQ(otherLoader.Root("prop").get(), otherServices.snapped[0]);
}

TEST_F(TrackCollidables, APropWithoutABodyLoadsInertAndIgnoresHits)
{
    Load({}, false);
    EXPECT_FALSE(m_Prop->rigidBody);
    Activate();
    EXPECT_FALSE(Hit("car", 3.0f));
    EXPECT_FALSE(m_Prop->knockedOver);
    // Six seconds would hide a knocked prop; this one was not knocked over, so it stays visible.
    m_Prop->Update(qx::Timestep(6000));
    m_Prop->Reset();
    EXPECT_TRUE(PropActor()->IsEnabled());
}

}  // namespace
