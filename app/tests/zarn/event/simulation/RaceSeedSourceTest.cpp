/*
 * Checks where a race's random seeds come from and what the sources promise. A lookup by scene or
 * actor returns the source set as the scene's context, and falls back to the shared clock source
 * when there is no fitting context or no scene. A repeatable source must produce its whole
 * sequence from one master seed, while the clock source must differ between two draws in a row.
 */
#include "zarn/event/simulation/RaceSeedSource.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"

namespace zarn {
namespace event {
namespace {

// Counts up from 7, so a seed shows which source gave it and next shows how often it was asked.
class ScriptedSeeds : public IRaceSeedSource {
public:
    uint32_t NextSeed() override { return next++; }
    uint32_t next = 7;
};

// A context that is no seed source, so the lookup has to tell context types apart and not merely
// test for null.
struct OtherContext : qx::componentsold::ISceneContext {};

TEST(RaceSeedSourceTest, TheScenesSourceGivesTheSeedsOfItsActorsUntilTheClockIsRestored)
{
    namespace cs = qx::componentsold;
    const boost::shared_ptr<ScriptedSeeds> seeds = boost::make_shared<ScriptedSeeds>();
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    const boost::shared_ptr<cs::Actor> root = boost::make_shared<cs::Actor>(L"root");
    const boost::shared_ptr<cs::Actor> child = boost::make_shared<cs::Actor>(L"child");
    root->AddChild(child);
    scene->AddRootActor(root);
    scene->SetContext(seeds);
    EXPECT_EQ(seeds.get(), &GetRaceSeedSource(scene.get()));
    // The child isn't a root actor, so its scene has to be found through its parent.
    EXPECT_EQ(7u, GetRaceSeedSource(child.get()).NextSeed());
    EXPECT_EQ(8u, GetRaceSeedSource(root.get()).NextSeed());
    // The clock for a scene of another context, one without, an actor in no
    // scene and none: the scripted source is asked no more.
    scene->SetContext(boost::make_shared<OtherContext>());
    EXPECT_EQ(&GetClockSeedSource(), &GetRaceSeedSource(child.get()));
    scene->SetContext(boost::shared_ptr<cs::ISceneContext>());
    EXPECT_EQ(&GetClockSeedSource(), &GetRaceSeedSource(scene.get()));
    const boost::shared_ptr<cs::Actor> alone = boost::make_shared<cs::Actor>(L"alone");
    EXPECT_EQ(&GetClockSeedSource(), &GetRaceSeedSource(alone.get()));
    // The cast picks the actor overload, because a bare nullptr would fit the scene one as well.
    EXPECT_EQ(&GetClockSeedSource(), &GetRaceSeedSource(static_cast<const cs::Actor*>(nullptr)));
    EXPECT_EQ(&GetClockSeedSource(), &SeedSourceOrClock(nullptr));
    GetRaceSeedSource(child.get()).NextSeed();
    // Two draws, 7 and 8, leave 9. The draw just above went to the clock.
    EXPECT_EQ(9u, seeds->next);
    scene->RemoveRootActor(root);
}

TEST(RaceSeedSourceTest, RepeatableSeedsFollowFromTheMasterAlone)
{
    RepeatableRaceSeedSource first(42);
    RepeatableRaceSeedSource again(42);
    RepeatableRaceSeedSource other(43);
    uint32_t previous = 0;
    int sameAsOther = 0;
    for (int i = 0; i < 64; ++i) {
        const uint32_t seed = first.NextSeed();
        EXPECT_EQ(seed, again.NextSeed()) << "draw " << i;
        // The first draw has no predecessor, and the 0 in previous is no seed to compare with.
        if (i > 0) {
            EXPECT_NE(previous, seed) << "draw " << i;
        }
        sameAsOther += seed == other.NextSeed() ? 1 : 0;
        previous = seed;
    }
    EXPECT_EQ(0, sameAsOther);
}

TEST(RaceSeedSourceTest, TheDefaultSourceGivesDifferentSeedsWithinOneMillisecond)
{
    // The engine's clock, without a host, reads the same millisecond for
    // both draws almost always: the count keeps them apart.
    const uint32_t a = GetClockSeedSource().NextSeed();
    const uint32_t b = GetClockSeedSource().NextSeed();
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace event
}  // namespace zarn
