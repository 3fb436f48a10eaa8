/*
 * Checks how a light node on an actor turns a fixed position into a main-path distance. Two
 * hand-filled paths supply the mapping, and each table row builds a fresh actor that carries the
 * node and, where the row asks for it, a fixed position at 250. The row reads the distance, moves
 * the fixed position and reads again, because the first answer has to stay.
 */
#include "zarn/track/TrackFixedPositionComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/PathComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;

// A light node learns its main-path distance from the fixed position on its
// actor, through its path's mapping, once.
TEST(TrackFixedPositionTest, ALightNodeIsPlacedByItsFixedPosition)
{
    PathComponent main;
    main.startDistance = 0.0f;
    main.endDistance = 1000.0f;
    main.endMainPathDistance = 1000.0f;
    // Forks at main-path 200 and merges at 260 over 100 m of its own.
    PathComponent branch;
    branch.startDistance = 200.0f;
    branch.endDistance = 300.0f;
    branch.startMainPathDistance = 200.0f;
    branch.endMainPathDistance = 260.0f;
    branch.startParent = cs::component_ptr<PathComponent>(&main);
    branch.endParent = cs::component_ptr<PathComponent>(&main);

    // On the branch, 250 lies 50 m into its own 100 m, so it maps to 200 + 0.5 * 60 = 230. The
    // main path maps one to one and gives 250.
    const struct {
        const char* name;
        PathComponent* path;
        bool fixed;
        float expected;
    } cases[] = {
        {"on the branch", &branch, true, 230.0f},
        {"on the main path", &main, true, 250.0f},
        {"fixed position without a path", nullptr, true, 0.0f},
        {"no fixed position", nullptr, false, 0.0f},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"light");
        actor->AddComponent(lighting::AmbientLightingNodeComponent::Create());
        if (c.fixed)
            actor->AddComponent(cs::component_ptr<cs::Component>(
                new TrackFixedPositionComponent(cs::component_ptr<PathComponent>(c.path), 250.0f, 0.0f)));
        const lighting::AmbientLightingNodeComponent* node = cs::component_ptr_cast<lighting::AmbientLightingNodeComponent>(
                                                                 actor->GetComponent(lighting::AmbientLightingNodeComponent::Type()))
                                                                 .get();
        ASSERT_NE(nullptr, node);
        EXPECT_FLOAT_EQ(c.expected, node->GetMainPathDistance()) << c.name;
        // Without a path the node answers 0 and leaves the flag unset, so the flag tells that
        // fallback from a real distance of 0.
        EXPECT_EQ(c.path != nullptr, node->mainPathDistanceKnown) << c.name;
        // The last row has no fixed position to move, hence the guard.
        if (TrackFixedPositionComponent* fixed = cs::component_ptr_cast<TrackFixedPositionComponent>(
                                                     actor->GetComponent(TrackFixedPositionComponent::Type()))
                                                     .get())
            fixed->distance = 10.0f;
        // Fixed at its first answer.
        EXPECT_FLOAT_EQ(c.expected, node->GetMainPathDistance()) << c.name;
    }
}

}  // namespace
}  // namespace track
}  // namespace zarn
