/*
 * Checks how node components register their types, bring in a transform, bind a scene-graph node
 * and pass visibility down a tree of actors. Components go onto actors through AddComponent, and
 * the results are read back from the actor. The node reaches the transform only once the actor has
 * joined a scene, so the order of those steps matters. The visibility tests share a small actor
 * tree that is built afresh for each test, and they read a component's own flag and its inherited
 * flag separately.
 */
#include "qx/componentsold/m3g/NodeComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Group.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"

namespace {

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::Scene;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;
using qx::componentsold::m3g::GroupComponent;
using qx::componentsold::m3g::MeshComponent;
using qx::componentsold::m3g::NodeComponent;
using qx::componentsold::transforms::TransformComponent;
using ActorPtr = boost::shared_ptr<Actor>;

TEST(NodeComponentTypes, NamesParentsPrioritiesAndDefaults)
{
    const struct {
        const ComponentType* type;
        const wchar_t* name;
        const ComponentType* parent;
        int32_t priority;
    } cases[] = {
        {NodeComponent::Type(), L"NodeComponent", Component::Type(), 0},
        {GroupComponent::Type(), L"GroupComponent", NodeComponent::Type(), 0},
        {MeshComponent::Type(), L"MeshComponent", NodeComponent::Type(), -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.name));
        EXPECT_EQ(qx::String(c.name), c.type->GetName());
        EXPECT_EQ(c.parent, c.type->GetParent());
        // The first row is NodeComponent itself, so IsOfType has to accept the type as well as its
        // descendants.
        EXPECT_TRUE(c.type->IsOfType(NodeComponent::Type()));

        const component_ptr<Component> made = c.type->Create();
        ASSERT_TRUE(made);
        EXPECT_EQ(c.type, made->GetType());
        EXPECT_EQ(c.priority, made->GetDeserializePriority());
        const component_ptr<NodeComponent> node = component_ptr_cast<NodeComponent>(made);
        ASSERT_TRUE(node);
        // A component made by the factory starts without a node, yet both visibility flags are
        // already true.
        EXPECT_FALSE(node->GetNode());
        EXPECT_TRUE(node->IsVisible());
        EXPECT_TRUE(node->IsParentVisible());
        delete made.get();  // never attached, so nobody else owns it
    }
}

TEST(NodeComponentRequirements, AddsATransformOnlyWhenTheActorHasNone)
{
    const ActorPtr bare = boost::make_shared<Actor>(L"bare");
    bare->AddComponent(NodeComponent::Create());
    ASSERT_NE(nullptr, bare->GetTransformComponent());
    // The two are the node component and the transform that came with it.
    EXPECT_EQ(2u, bare->GetComponents().size());

    const ActorPtr placed = boost::make_shared<Actor>(L"placed");
    placed->AddComponent(TransformComponent::Create());
    // The pointer is kept because a count of 2 would also hold if the first transform had been
    // swapped for another.
    TransformComponent* existing = placed->GetTransformComponent();
    placed->AddComponent(NodeComponent::Create());
    // Offered again, as the deserializer does after loading a file.
    placed->GetNodeComponent()->AddRequiredComponents(placed.get());
    EXPECT_EQ(existing, placed->GetTransformComponent());
    EXPECT_EQ(2u, placed->GetComponents().size());
}

TEST(NodeComponentBinding, SceneEntryHandsTheNodeToTheTransform)
{
    const midp::ReferenceCountedPointer<m3g::Node> node(new m3g::Group());
    const ActorPtr actor = boost::make_shared<Actor>(L"lamp");
    actor->AddComponent(component_ptr<Component>(new NodeComponent(node)));
    EXPECT_EQ(node, actor->GetNodeComponent()->GetNode());
    EXPECT_FALSE(actor->GetTransformComponent()->GetOverrideNode()) << "bound on scene entry, not before";

    const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    // Joining the scene is what does the binding; no update or render call is needed before the
    // check below.
    scene->AddRootActor(actor);
    EXPECT_EQ(node, actor->GetTransformComponent()->GetOverrideNode());
}

// root -> a -> b, and root -> gap (no node component) -> d.
class NodeComponentVisibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Components go on before the actors are linked, so each test starts from a complete tree
        // with nothing hidden.
        root = Make(L"root", true);
        a = Make(L"a", true);
        b = Make(L"b", true);
        gap = Make(L"gap", false);
        d = Make(L"d", true);
        root->AddChild(a);
        a->AddChild(b);
        root->AddChild(gap);
        gap->AddChild(d);
    }

    static ActorPtr Make(const wchar_t* name, bool withNode)
    {
        const ActorPtr actor = boost::make_shared<Actor>(name);
        if (withNode)
            actor->AddComponent(NodeComponent::Create());
        return actor;
    }

    // The result is dereferenced unchecked, so pass only actors made with withNode true, never
    // gap.
    static NodeComponent& Node(const ActorPtr& actor) { return *actor->GetNodeComponent(); }

    ActorPtr root, a, b, gap, d;
};

TEST_F(NodeComponentVisibility, HidingPassesDownAnUnbrokenChainOfNodeComponents)
{
    // Hiding root leaves a's own flag true but turns a's inherited flag false. Because a component
    // passes on both flags combined, b is hidden too.
    Node(root).SetVisible(false);
    EXPECT_FALSE(Node(root).IsVisible());
    EXPECT_TRUE(Node(root).IsParentVisible());
    EXPECT_FALSE(Node(a).IsParentVisible());
    EXPECT_TRUE(Node(a).IsVisible());
    EXPECT_FALSE(Node(b).IsParentVisible());
    // The actor without a node component breaks the chain.
    EXPECT_TRUE(Node(d).IsParentVisible());

    Node(root).SetVisible(true);
    EXPECT_TRUE(Node(a).IsParentVisible());
    EXPECT_TRUE(Node(b).IsParentVisible());
}

TEST_F(NodeComponentVisibility, ShowingAgainStopsBelowAHiddenComponent)
{
    Node(a).SetVisible(false);
    EXPECT_TRUE(Node(a).IsParentVisible());
    EXPECT_FALSE(Node(b).IsParentVisible());

    // Hiding and showing root gives a its inherited flag back, but a's own flag is still false, so
    // b must stay hidden.
    Node(root).SetVisible(false);
    Node(root).SetVisible(true);
    EXPECT_TRUE(Node(a).IsParentVisible());
    EXPECT_FALSE(Node(a).IsVisible());
    EXPECT_FALSE(Node(b).IsParentVisible()) << "a itself is still hidden";

    Node(a).SetVisible(true);
    EXPECT_TRUE(Node(b).IsParentVisible());
}

TEST_F(NodeComponentVisibility, TheNodeRenderingSwitchIsLeftAlone)
{
    const midp::ReferenceCountedPointer<m3g::Node> node(new m3g::Group());
    const ActorPtr lamp = boost::make_shared<Actor>(L"lamp");
    lamp->AddComponent(component_ptr<Component>(new NodeComponent(node)));
    root->AddChild(lamp);
    Node(root).SetVisible(false);
    EXPECT_FALSE(Node(lamp).IsParentVisible());
    // Hiding lives in the component flags, so the node's rendering switch does not tell whether a
    // parent is hidden.
    EXPECT_TRUE(node->IsRenderingEnabled());
}

TEST(NodeComponentVisibilityAlone, WithoutAnActorOnlyTheFlagsChange)
{
    // With no actor there are no children to pass the change to, and both setters must cope with
    // that.
    NodeComponent node;
    node.SetVisible(false);
    node.SetParentVisibility(false);
    EXPECT_FALSE(node.IsVisible());
    EXPECT_FALSE(node.IsParentVisible());
}

}  // namespace
