// The race world's objects find the game's host through the scene their
// actor is in, as its builder handed it in: nothing outside a scene, in a
// scene built without a host, or in one whose context is another game's.

#include "zarn/track/ISimulationHost.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "SimulationHostDouble.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"

namespace {

namespace cs = qx::componentsold;
using zarn::track::GetSimulationHost;
using zarn::track::ISimulationHost;

struct OtherContext : cs::ISceneContext {};

TEST(SimulationHost, AnActorFindsTheHostOfItsSceneAndNoOther)
{
    const boost::shared_ptr<tracktest::SimulationHostDouble> host = boost::make_shared<tracktest::SimulationHostDouble>();
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    const boost::shared_ptr<cs::Actor> root = boost::make_shared<cs::Actor>(L"car");
    const boost::shared_ptr<cs::Actor> child = boost::make_shared<cs::Actor>(L"wheel");
    root->AddChild(child);

    EXPECT_EQ(nullptr, GetSimulationHost(static_cast<const cs::Actor*>(nullptr)));
    EXPECT_EQ(nullptr, GetSimulationHost(static_cast<const cs::Scene*>(nullptr)));
    EXPECT_EQ(nullptr, GetSimulationHost(child.get())) << "an actor in no scene";
    scene->AddRootActor(root);
    EXPECT_EQ(nullptr, GetSimulationHost(child.get())) << "a scene built without a host";
    scene->SetContext(boost::make_shared<OtherContext>());
    EXPECT_EQ(nullptr, GetSimulationHost(child.get())) << "a context that is no simulation host";

    scene->SetContext(host);
    for (const cs::Actor* actor : {root.get(), child.get()})
        EXPECT_EQ(host.get(), GetSimulationHost(actor));
    EXPECT_EQ(host.get(), GetSimulationHost(scene.get()));

    // The actor that leaves the scene leaves its host behind.
    scene->RemoveRootActor(root);
    EXPECT_EQ(nullptr, GetSimulationHost(root.get()));
}

}  // namespace
