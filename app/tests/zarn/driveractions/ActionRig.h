#pragma once
// A race scene with the player's car and other cars for the driver-action
// tests: each car an actor with a transform, an events component and a rigid
// body, the player a raycast driver whose posts are recorded, the actions'
// manager, and a probe whose player and pair readings the test sets frame
// by frame.

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <boost/shared_ptr.hpp>

#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/PlayerProbe.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/queries/TrackObjectQuery.h"

namespace actionstest {

namespace cs = qx::componentsold;

class ProbeDouble : public zarn::driveractions::IPlayerProbe {
public:
    bool Sample(zarn::driveractions::PlayerSample& out) const override
    {
        if (!hasPlayer)
            return false;
        out = player;
        return true;
    }
    bool SamplePair(const boost::shared_ptr<cs::Actor>& other, const boost::shared_ptr<zarn::queries::TrackObjectQuery>&,
                    zarn::driveractions::PairSample& out) const override
    {
        auto found = pairs.find(other.get());
        if (found == pairs.end())
            return false;
        out = found->second;
        return true;
    }

    bool hasPlayer = true;
    zarn::driveractions::PlayerSample player;
    std::map<const cs::Actor*, zarn::driveractions::PairSample> pairs;
};

// The ids the player driver posted.
class PostLog : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    int Count(int id) const
    {
        int n = 0;
        for (int each : ids)
            n += each == id ? 1 : 0;
        return n;
    }
    std::vector<int> ids;
};

// The printed name of a table row: its name field, with every character a
// test name cannot hold made "_".
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& row) const
    {
        std::string name = row.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

inline boost::shared_ptr<cs::Actor> MakeCarActor(const wchar_t* name)
{
    auto actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
    actor->AddComponent(zarn::physics::RigidBodyComponent::Create());
    return actor;
}

struct ActionRig {
    ActionRig()
    {
        scene = boost::make_shared<zarn::layers::ZARNScene>();
        player = boost::make_shared<zarn::car::RaycastDriver>(MakeCarActor(L"player"));
        scene->SetPlayer(player);
        player->AddEventListener(&posts);
        manager = boost::make_shared<zarn::driveractions::DriverActionManager>(scene);
    }
    ~ActionRig() { player->RemoveEventListener(&posts); }

    boost::shared_ptr<zarn::car::RaycastDriver> AddCar(const wchar_t* name)
    {
        auto car = boost::make_shared<zarn::car::RaycastDriver>(MakeCarActor(name));
        cars.push_back(car);
        return car;
    }

    zarn::driveractions::PairSample& Pair(const boost::shared_ptr<zarn::car::RaycastDriver>& car)
    {
        return probe.pairs[car->GetActor().get()];
    }

    // To the player's actor events component, as the physics layer posts.
    bool Post(const qx::Event& event)
    {
        return player->GetActor()->FindComponent<general::components::EventsComponent>()->OnEvent(event);
    }

    template <class E>
    E Collision(const boost::shared_ptr<zarn::car::RaycastDriver>& other, const Vectormath::Aos::Vector3& normal)
    {
        E event;
        event.info.bodyA = player->GetActor()->FindComponent<zarn::physics::RigidBodyComponent>();
        event.info.bodyB = other->GetActor()->FindComponent<zarn::physics::RigidBodyComponent>();
        event.info.normal = normal;
        return event;
    }

    // Frames of the manager at a fixed step until the time has passed.
    void Run(float seconds, int milliseconds = 20)
    {
        const int frames = static_cast<int>(seconds * 1000.0f / static_cast<float>(milliseconds) + 0.5f);
        for (int i = 0; i < frames; ++i)
            manager->OnUpdate(qx::Timestep(milliseconds));
    }

    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    boost::shared_ptr<zarn::car::RaycastDriver> player;
    boost::shared_ptr<zarn::driveractions::DriverActionManager> manager;
    std::vector<boost::shared_ptr<zarn::car::RaycastDriver>> cars;
    ProbeDouble probe;
    PostLog posts;
};

}  // namespace actionstest
