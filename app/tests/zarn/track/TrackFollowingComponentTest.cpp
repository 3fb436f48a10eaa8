/*
 * Checks that a following component picks up its sibling components when its actor enters a scene,
 * not when it is added to the actor. The scene callback is called by hand without a scene, once
 * for an actor with a rigid body and once for one without.
 */
#include "zarn/track/TrackFollowingComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;

TEST(TrackFollowingTest, EnteringASceneCachesWhatTheActorCarries)
{
    for (const bool withBody : {false, true}) {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"traffic");
        actor->AddComponent(TrackPositionComponent::Create());
        if (withBody)
            actor->AddComponent(physics::RigidBodyComponent::Create());
        actor->AddComponent(TrackFollowingComponent::Create());
        TrackFollowingComponent* following =
            cs::component_ptr_cast<TrackFollowingComponent>(actor->GetComponent(TrackFollowingComponent::Type())).get();
        ASSERT_NE(nullptr, following);
        // The track position is already on the actor here, yet the cache stays empty until the
        // scene callback runs.
        EXPECT_FALSE(following->trackPosition);
        following->OnActorAddedToScene(nullptr);
        EXPECT_EQ(actor->GetComponent(TrackPositionComponent::Type()).get(), following->trackPosition.get());
        EXPECT_EQ(withBody, static_cast<bool>(following->rigidBody)) << withBody;
        // Has to return normally in both passes, so a missing rigid body must be tolerated.
        following->Update();
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
