#pragma once
// The helicopter's test world: a straight open path "m" along +X (path
// distance = x, 0 .. 2000 m, z = 0; road -6 .. 5 m, track -8 .. 10 m), a track of twenty 100 m pieces over it
// (piece i covers x 100 i .. 100 (i + 1)) whose "NoChopper" flags a test
// sets, the helicopter on an actor of its own in a scene with the track, a
// cop and a target car placed on the path, and a chase race whose answers
// the test sets. The wander draws come from a fixed race seed.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../event/TestChaseComponent.h"
#include "../track/TrackSceneTest.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace objects {
namespace choppertest {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using support::TrackSceneBuilder;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr float kPathLength = 2000.0f;
constexpr int kPieceCount = 20;
constexpr float kPieceLength = 100.0f;
constexpr int32_t kFrameMilliseconds = 33;
constexpr float kPi = 3.14159265f;

class FixedSeed : public event::IRaceSeedSource {
public:
    uint32_t NextSeed() override { return 12345u; }
};

// The race a driver asks who the player is.
class PlayerRace : public car::IDriverRace {
public:
    const car::Driver* GetLocalDriver() const override { return player; }
    bool IsPathBackwards() const override { return false; }
    const car::Driver* player = nullptr;
};

inline boost::shared_ptr<cs::Actor> ActorWithTransform(const wchar_t* name, const Vector3& at = Vector3(0.0f))
{
    boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(at);
    return actor;
}

class ChopperRig : public track::TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        SceneRecord path("PathComponent");
        path.References("PathNodesArray", {"/m0", "/m1"}).Float("StartDistance", 0.0f).Float("EndDistance",
                                                                                            kPathLength);
        std::vector<SceneActor> nodes = {
            TrackSceneBuilder::StraightPathNode("m0", "m", 0.0f, kPathLength / 2.0f, "/m1", ""),
            TrackSceneBuilder::StraightPathNode("m1", "m", kPathLength / 2.0f, kPathLength / 2.0f, "", "/m0")};
        // The road from -6 to 5 m, the track from -8 to 10 m, all along.
        const SceneRecord widths = SceneRecord()
                                       .Float("MinimumRoadWidth", -6.0f)
                                       .Float("MaximumRoadWidth", 5.0f)
                                       .Float("MinimumTrackWidth", -8.0f)
                                       .Float("MaximumTrackWidth", 10.0f);
        for (SceneActor& node : nodes)
            node.components[1].Objects("TrackWidths", {widths, widths});
        ASSERT_TRUE(Load({{"m", {path}, {}}, nodes[0], nodes[1]}));
        m_Path = cs::component_ptr_cast<track::PathComponent>(
            m_Deserializer->FindComponent(L"/m", track::PathComponent::Type()));
        ASSERT_TRUE(m_Path);

        trackActor = boost::make_shared<cs::Actor>(L"track");
        trackActor->AddComponent(track::TrackComponent::Create());
        track = trackActor->FindComponent<track::TrackComponent>();
        track->paths.push_back(m_Path);
        for (int i = 0; i < kPieceCount; ++i) {
            const float x = kPieceLength * static_cast<float>(i);
            const boost::shared_ptr<cs::Actor> pieceActor = ActorWithTransform(L"piece", Vector3(x, 0.0f, 0.0f));
            pieceActor->AddComponent(track::TrackPieceComponent::Create());
            const cs::component_ptr<track::TrackPieceComponent> piece =
                cs::component_ptr_cast<track::TrackPieceComponent>(
                    pieceActor->GetComponent(track::TrackPieceComponent::Type()));
            piece->bounds = track::TrackPieceBounds::FromCorners(Vector3(x, -1.0f, -30.0f),
                                                                 Vector3(x + kPieceLength, 1.0f, 30.0f));
            trackActor->AddChild(pieceActor);
            track->pieces.push_back(piece);
            pieces.push_back(piece);
        }
        scene = boost::make_shared<cs::Scene>();
        scene->AddRootActor(trackActor);

        rig.reset(new racetest::ChaseRig());
        rig->chase->leavePatrol = true;
        rig->chase->SwitchTo(rig->chase->inRace);
        cop = MakeDriver(L"cop", true);
        target = MakeDriver(L"target", false);
        rig->chase->cop = cop;
    }

    void TearDown() override
    {
        if (chopperActor)
            scene->RemoveRootActor(chopperActor);
        scene->RemoveRootActor(trackActor);
        rig.reset();
        TrackSceneTest::TearDown();
    }

    boost::shared_ptr<car::RaycastDriver> MakeDriver(const wchar_t* name, bool police)
    {
        const boost::shared_ptr<cs::Actor> actor = ActorWithTransform(name);
        actor->AddComponent(track::TrackPositionComponent::Create());
        actor->AddComponent(cs::component_ptr<cs::Component>(new physics::RigidBodyComponent()));
        const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(name, police);
        driver->SetVehicleActor(actor);
        driver->SetTrackComponent(track);
        driver->GetTrackPositionComponent()->currentPath = m_Path;
        return driver;
    }

    // The car at that path coordinate, facing along the path or against it.
    void Place(const boost::shared_ptr<car::RaycastDriver>& driver, float distance, float offset,
               bool forwards = true)
    {
        const cs::component_ptr<track::TrackPositionComponent> position = driver->GetTrackPositionComponent();
        position->UpdateFromSplineCoordinate(track::TrackSplineCoordinate(distance, offset));
        cs::transforms::TransformComponent& transform = *driver->GetActor()->GetTransformComponent();
        transform.SetLocalPosition(position->pointInfo.position);
        transform.SetLocalRotation(Quat::rotationY(forwards ? -kPi / 2.0f : kPi / 2.0f));
    }

    // The helicopter actor with its track position (unless told not to)
    // and whatever children the test adds, in the scene, hooked to the
    // chase (or to the given race component).
    ChopperComponent& AddChopper(bool withTrackPosition = true,
                                 const std::vector<boost::shared_ptr<cs::Actor>>& children = {},
                                 bool searchlight = false)
    {
        chopperActor = ActorWithTransform(L"helicopter");
        if (withTrackPosition)
            chopperActor->AddComponent(track::TrackPositionComponent::Create());
        for (const boost::shared_ptr<cs::Actor>& child : children)
            chopperActor->AddChild(child);
        chopper = new ChopperComponent();
        // Seeded as the loader seeds a race's helicopter.
        chopper->SeedWander(m_Seed.NextSeed());
        chopperActor->AddComponent(cs::component_ptr<cs::Component>(chopper));
        ChopperComponent::Services services;
        services.m_GetRaceComponent = [this]() -> event::RaceComponent* { return race ? race : rig->chase; };
        chopper->SetServices(services);
        chopper->SetSpotlightEnabled(searchlight);
        scene->AddRootActor(chopperActor);
        return *chopper;
    }

    // A chopper reset over the cop at distance 100, the target beside it.
    ChopperComponent& StartChase(float copDistance = 100.0f, float targetDistance = 100.0f)
    {
        Place(cop, copDistance, 0.0f);
        Place(target, targetDistance, 2.0f);
        ChopperComponent& c = AddChopper();
        c.SetCopDriver(cop);
        c.SetTargetDriver(target);
        c.ResetChopper();
        c.Update(kFrameMilliseconds);
        return c;
    }

    // Frames until the helicopter is in that state; false after ten
    // minutes of them.
    bool RunUntil(ChopperComponent::State state, int32_t step = kFrameMilliseconds)
    {
        for (int frame = 0; frame < 600000 / step; ++frame) {
            if (chopper->GetState() == state)
                return true;
            chopper->Update(step);
        }
        return chopper->GetState() == state;
    }

    Vector3 ChopperPosition() const { return chopperActor->GetTransformComponent()->GetLocalPosition(); }
    float ChopperHeight() const { return chopperActor->GetTransformComponent()->GetWorldPosition().getY(); }

    FixedSeed m_Seed;
    cs::component_ptr<track::PathComponent> m_Path;
    boost::shared_ptr<cs::Actor> trackActor;
    cs::component_ptr<track::TrackComponent> track;
    std::vector<cs::component_ptr<track::TrackPieceComponent>> pieces;
    boost::shared_ptr<cs::Scene> scene;
    std::unique_ptr<racetest::ChaseRig> rig;
    // When set, the helicopter's race instead of the chase.
    event::RaceComponent* race = nullptr;
    boost::shared_ptr<car::RaycastDriver> cop;
    boost::shared_ptr<car::RaycastDriver> target;
    boost::shared_ptr<cs::Actor> chopperActor;
    ChopperComponent* chopper = nullptr;
};

}  // namespace choppertest
}  // namespace objects
}  // namespace zarn
