/*
 * Runs ScenePlayerProbe against a scene built by the rig and checks the player sample and the pair
 * sample it fills in. Pair data come from a track object query, either the one shared through the
 * scene's query manager or one that the caller passes in. Each read reports by its return value
 * whether there was anything to read, so the missing cases are tested as well: no query, no actor,
 * no scene, no player.
 */
#include "zarn/driveractions/PlayerProbe.h"

#include <gtest/gtest.h>

#include "ActionRig.h"
#include "zarn/queries/TrackObjectQuery.h"
#include "zarn/queries/TrackObjectQueryManager.h"

namespace da = zarn::driveractions;
using actionstest::ActionRig;
using Vectormath::Aos::Vector3;

namespace {

// An empty query tells the probe that the caller holds none, so it has to look for the scene's
// shared one.
const boost::shared_ptr<zarn::queries::TrackObjectQuery> kNone;

TEST(ScenePlayerProbe, ReadsThePlayersAxesAndTheSharedQueryOfAPair)
{
    ActionRig rig;
    auto other = rig.AddCar(L"other");
    // With the player at the origin the squared distance is 9 + 16 = 25.
    other->GetActor()->FindComponent<qx::componentsold::transforms::TransformComponent>()->SetLocalPosition(
        Vector3(3.0f, 0.0f, -4.0f));
    da::ScenePlayerProbe probe(rig.scene);

    da::PlayerSample sample;
    // A stale value, so the 0 expected below proves that Sample overwrites the field.
    sample.speed = 99.0f;
    ASSERT_TRUE(probe.Sample(sample));
    // No car model: standing, no slide, no handbrake; the axes of an
    // unturned actor.
    EXPECT_FLOAT_EQ(0.0f, sample.speed);
    EXPECT_FLOAT_EQ(-1.0f, sample.forward.getZ());
    EXPECT_FLOAT_EQ(1.0f, sample.up.getY());
    EXPECT_FALSE(sample.handbrake);

    da::PairSample pair;
    // Nobody asked for the pair yet: nothing to read.
    EXPECT_FALSE(probe.SamplePair(other->GetActor(), kNone, pair));
    auto query = rig.scene->GetTrackObjectQueryManager()->GetQuery(rig.player->GetActor(), other->GetActor());
    ASSERT_TRUE(probe.SamplePair(other->GetActor(), kNone, pair));
    EXPECT_FLOAT_EQ(25.0f, pair.squaredDistance);
    // A query the caller holds is read as it stands.
    other->GetActor()->FindComponent<qx::componentsold::transforms::TransformComponent>()->SetLocalPosition(
        Vector3(6.0f, 0.0f, -8.0f));
    // The move alone doesn't refresh the query; after this update it holds 36 + 64 = 100.
    query->UpdateQuery();
    ASSERT_TRUE(probe.SamplePair(other->GetActor(), query, pair));
    EXPECT_FLOAT_EQ(100.0f, pair.squaredDistance);
    EXPECT_FALSE(probe.SamplePair(boost::shared_ptr<qx::componentsold::Actor>(), kNone, pair));
}

TEST(ScenePlayerProbe, WithoutSceneOrPlayerThereIsNothingToRead)
{
    da::PlayerSample sample;
    da::PairSample pair;
    auto actor = actionstest::MakeCarActor(L"other");
    {
        // The braces matter: with parentheses this line would declare a function instead of a
        // probe.
        da::ScenePlayerProbe gone{boost::weak_ptr<zarn::layers::ZARNScene>()};
        EXPECT_FALSE(gone.Sample(sample));
        EXPECT_FALSE(gone.SamplePair(actor, kNone, pair));
    }
    // The local pointer keeps the scene alive, so the failures below come from the missing player
    // and not from an expired scene.
    auto scene = boost::make_shared<zarn::layers::ZARNScene>();
    da::ScenePlayerProbe noPlayer(scene);
    EXPECT_FALSE(noPlayer.Sample(sample));
    EXPECT_FALSE(noPlayer.SamplePair(actor, kNone, pair));
}

}  // namespace
