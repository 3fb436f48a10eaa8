/*
 * Checks the light node itself: how it takes over the colour and tint setting of a variant found
 * among the nodes on its own actor and below it, and how it settles its distance along the main
 * path. The distance is either set directly or worked out from a fixed position on first use, and
 * is then kept until the node is loaded again. AddNode builds the nodes for both the variant
 * fixture and the loading test.
 */
#include "zarn/track/AmbientLightingNodeComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneLookup.h"
#include "support/Captured.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"

namespace zarn {
namespace lighting {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;

AmbientLightingNodeComponent* AddNode(const ActorPtr& actor, const wchar_t* variant, const qx::Color& colour,
                                      bool noTint)
{
    AmbientLightingNodeComponent* node = new AmbientLightingNodeComponent();
    node->environmentVariantFilename = variant;
    node->colour = colour;
    node->noEnvironmentTint = noTint;
    actor->AddComponent(cs::component_ptr<cs::Component>(node));
    return node;
}

// A node with alternatives on its own actor and in two generations of
// children; collection order is own actor, then children depth first.
class EnvironmentVariantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The node under test has no variant name of its own and is the first on the root;
        // ApplyEnvironmentVariant is called on this one, and the others only serve as
        // alternatives.
        m_Node = AddNode(m_Root, L"", qx::Color(10, 10, 10, 255), false);
        AddNode(m_Root, L"dusk", qx::Color(20, 20, 20, 255), true);
        ActorPtr first(new cs::Actor(L"first"));
        ActorPtr grandchild(new cs::Actor(L"grandchild"));
        ActorPtr second(new cs::Actor(L"second"));
        m_Root->AddChild(first);
        first->AddChild(grandchild);
        m_Root->AddChild(second);
        AddNode(first, L"night", qx::Color(30, 30, 30, 255), true);
        // Shares the name of its parent's node but has other values, so the test can tell which of
        // two matches is used.
        AddNode(grandchild, L"night", qx::Color(40, 40, 40, 255), false);
        AddNode(second, L"Night", qx::Color(50, 50, 50, 255), true);
    }

    ActorPtr m_Root{new cs::Actor(L"light")};
    AmbientLightingNodeComponent* m_Node = nullptr;
};

TEST_F(EnvironmentVariantTest, TheLastExactMatchWins)
{
    // In collection order the names run dusk, night (30), night (40), Night (50). So night ends at
    // the grandchild's 40, Night matches only the node with the capital letter, and the prefix
    // nigh matches nothing and leaves the node as it was.
    const struct {
        const wchar_t* variant;
        qx::Color colour;
        bool noTint;
    } cases[] = {{L"night", qx::Color(40, 40, 40, 255), false},
                 {L"dusk", qx::Color(20, 20, 20, 255), true},
                 {L"Night", qx::Color(50, 50, 50, 255), true},
                 {L"nigh", qx::Color(10, 10, 10, 255), false},
                 {L"", qx::Color(10, 10, 10, 255), false}};
    for (const auto& c : cases) {
        // Applying a variant overwrites the node's own values, so they are put back for each case;
        // otherwise nigh would still show the 50 that Night left behind.
        m_Node->colour = qx::Color(10, 10, 10, 255);
        m_Node->noEnvironmentTint = false;
        m_Node->ApplyEnvironmentVariant(c.variant);
        EXPECT_EQ(c.colour, m_Node->colour) << qx::StringToStdString(c.variant);
        EXPECT_EQ(c.noTint, m_Node->noEnvironmentTint) << qx::StringToStdString(c.variant);
    }
}

TEST(AmbientLightingNodeTest, TheMainPathDistanceIsFixedOnceKnown)
{
    AmbientLightingNodeComponent node;
    EXPECT_EQ(qx::Color(255, 255, 255, 255), node.colour);
    EXPECT_FALSE(node.mainPathDistanceKnown);
    // Without a set distance or a fixed position the node answers 0, so the flag is needed to tell
    // an unknown distance from a real 0.
    EXPECT_EQ(0.0f, node.GetMainPathDistance());
    node.SetMainPathDistance(320.0f);
    EXPECT_TRUE(node.mainPathDistanceKnown);
    EXPECT_FLOAT_EQ(320.0f, node.GetMainPathDistance());

    // A value that is not finite is turned down with a log line, and the distance known before
    // stays in force.
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { node.SetMainPathDistance(std::numeric_limits<float>::quiet_NaN()); });
    EXPECT_FLOAT_EQ(320.0f, node.GetMainPathDistance());
    EXPECT_NE(std::string::npos, log.find("SetMainPathDistance: refused, not finite")) << log;

    // The registered type name differs from the class name: it has Light where the class has
    // Lighting.
    EXPECT_EQ(qx::String(L"AmbientLightNodeComponent"), AmbientLightingNodeComponent::Type()->GetName());
}

TEST(AmbientLightingNodeTest, LoadDataTakesTheFixedPositionWhoseDistanceIsFixedOnFirstUse)
{
    ActorPtr pathActor(new cs::Actor(L"main"));
    zarn::track::PathComponent* path = new zarn::track::PathComponent();
    path->endDistance = 1000.0f;
    pathActor->AddComponent(cs::component_ptr<cs::Component>(path));
    ActorPtr actor(new cs::Actor(L"light"));
    zarn::track::TrackFixedPositionComponent* fixed =
        new zarn::track::TrackFixedPositionComponent(cs::component_ptr<zarn::track::PathComponent>(path), 250.0f, 0.0f);
    actor->AddComponent(cs::component_ptr<cs::Component>(fixed));
    AmbientLightingNodeComponent* node = AddNode(actor, L"", qx::Color(1, 2, 3, 255), false);
    node->SetMainPathDistance(5.0f);

    // The lookup has no scene and the record is empty, so the fixed position can only come from
    // the node's own actor.
    cs::SceneLookup lookup(nullptr);
    node->LoadData(lookup, qx::serialization::Object());
    EXPECT_EQ(node->fixedPosition.get(), fixed);
    // Loading does not keep the (1, 2, 3) set above, nor does it fall back to the white of a newly
    // constructed node.
    EXPECT_EQ(node->colour, qx::Color(0, 0, 0, 255)) << "an absent Colour is opaque black";
    EXPECT_FALSE(node->mainPathDistanceKnown) << "the old distance is forgotten";
    EXPECT_FLOAT_EQ(node->GetMainPathDistance(), 250.0f);
    // The first call stored 250, so moving the fixed position afterwards has no effect on the
    // node.
    fixed->distance = 600.0f;
    EXPECT_FLOAT_EQ(node->GetMainPathDistance(), 250.0f) << "fixed once known";
}

}  // namespace
}  // namespace lighting
}  // namespace zarn
