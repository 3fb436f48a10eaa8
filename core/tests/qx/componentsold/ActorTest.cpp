/*
 * Builds small actor trees, performs one operation on them and compares the resulting sequence of
 * component hooks with the exact expected one. Recording components append "label.Hook" strings to
 * a log that the test owns and hands over by pointer, so the log is declared before the actors and
 * outlives their "Released" entries. Most tests clear it after setup, which leaves the entries of
 * the step under test. Refused calls are checked through captured stderr together with an
 * unchanged tree. The closing tests cover component lookup and the per-actor cache of transform,
 * node, group and mesh components.
 */
#include "qx/componentsold/Actor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/componentsold/RecordingComponent.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"

namespace {

using namespace qx::componentsold;
using recording::Attach;
using recording::HookLog;
using recording::RecordedActor;
using recording::RecordingComponent;
using recording::RecordingSubComponent;
namespace nodes = qx::componentsold::m3g;
using ActorPtr = boost::shared_ptr<Actor>;

qx::String W(const char* s)
{
    return qx::StringFromCString(s);
}

// Returns a shared actor because walking the tree and attaching components need a shared pointer
// that holds the actor. The tests that want a refusal put an Actor on the stack instead.
ActorPtr MakeActor(const char* name)
{
    return boost::make_shared<Actor>(W(name));
}

// ---------------------------------------------------------------------------
// Names and paths

TEST(ActorTest, ConstructionLowerCasesOnlyAsciiCapitals)
{
    struct Case {
        const wchar_t* given;
        const wchar_t* stored;
    };
    // Each row pairs the given name with the stored one. In the umlaut row the letters RGER become
    // rger while the first letter keeps its form, so a locale-aware lowering would fail here.
    const Case cases[] = {
        {L"Chassis", L"chassis"},
        {L"MESH_Main_Rotor2", L"mesh_main_rotor2"},
        {L"\u00C4RGER", L"\u00C4rger"},  // A with diaeresis is not an ASCII capital
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Actor(c.given).GetName(), qx::String(c.stored)) << qx::String(c.given);

    // A default-constructed actor has an empty name, starts enabled and belongs to no scene and no
    // parent.
    const Actor unnamed;
    EXPECT_TRUE(unnamed.GetName().empty());
    EXPECT_TRUE(unnamed.IsEnabled());
    EXPECT_EQ(unnamed.GetScene(), nullptr);
    EXPECT_EQ(unnamed.GetParent(), nullptr);
}

TEST(ActorTest, FindChildLowerCasesTheNameItIsGiven)
{
    ActorPtr root = MakeActor("root");
    ActorPtr chassis = boost::make_shared<Actor>(L"Chassis");
    ActorPtr umlaut = boost::make_shared<Actor>(L"\u00C4rger");
    ActorPtr unnamed = boost::make_shared<Actor>();
    ActorPtr secondChassis = MakeActor("chassis");
    // The order of insertion matters: chassis goes in before secondChassis, and the results are
    // compared by pointer, so a lookup that returned the later of the two equal names would fail.
    for (const ActorPtr& child : {chassis, umlaut, unnamed, secondChassis})
        root->AddChild(child);

    struct Case {
        const wchar_t* asked;
        ActorPtr expected;
    };
    // Names match as a whole. "chassi" is no prefix match and "chassis " is not trimmed, while the
    // empty string is an ordinary name that finds the unnamed child.
    const Case cases[] = {
        {L"chassis", chassis},  // the first of two equal names
        {L"CHASSIS", chassis},
        {L"cHaSsIs", chassis},
        {L"\u00C4rger", umlaut},
        {L"\u00C4RGER", umlaut},
        {L"\u00E4rger", nullptr},  // non-ASCII capitals are kept, so the small form differs
        {L"", unnamed},
        {L"chassi", nullptr},
        {L"chassis ", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->FindChild(c.asked), c.expected) << qx::String(c.asked);
}

TEST(ActorTest, PathsNameEveryAncestorAndMarkUnnamedActors)
{
    // Mixed case is used for Car and Hub because paths are built from the stored, lower-cased
    // names: "Car" appears as "/car".
    ActorPtr car = MakeActor("Car");
    ActorPtr wheel = MakeActor("wheel");
    car->AddChild(wheel);
    ActorPtr unnamedRoot = boost::make_shared<Actor>();
    ActorPtr unnamedChild = boost::make_shared<Actor>();
    unnamedRoot->AddChild(unnamedChild);
    ActorPtr named = MakeActor("Hub");
    unnamedChild->AddChild(named);

    EXPECT_EQ(car->GetPath(), W("/car"));
    EXPECT_EQ(wheel->GetPath(), W("/car/wheel"));
    EXPECT_EQ(unnamedRoot->GetPath(), W("/(unnamed)"));
    EXPECT_EQ(unnamedChild->GetPath(), W("/(unnamed)/(unnamed)"));
    EXPECT_EQ(named->GetPath(), W("/(unnamed)/(unnamed)/hub"));
}

class ActorTreeTest : public ::testing::Test {
protected:
    // root { a { b }, c, (unnamed) }
    void SetUp() override
    {
        root = MakeActor("root");
        a = MakeActor("A");
        b = MakeActor("b");
        c = MakeActor("c");
        unnamed = boost::make_shared<Actor>();
        root->AddChild(a);
        a->AddChild(b);
        root->AddChild(c);
        root->AddChild(unnamed);
    }

    // The fixture keeps its own strong reference to each actor, so a test may unlink actors in the
    // middle of a walk without destroying them.
    ActorPtr root, a, b, c, unnamed;
};

TEST_F(ActorTreeTest, FindRelativeActorWalksSegments)
{
    struct Case {
        const char* from;
        const wchar_t* path;
        const char* expected;  // null for no actor
    };
    // A path is split at "/" and each segment moves the search one step. "../../a/./b" from b goes
    // up to a, up to root, down to a, stays there and goes down to b. An empty path is one empty
    // segment, which is why it finds the unnamed child of root. A step that leads nowhere makes
    // the whole result null, as "../a" from root shows.
    const Case cases[] = {
        {"root", L"a", "a"},
        {"root", L"a/b", "b"},
        {"root", L"A/B", "b"},
        {"root", L"c", "c"},
        {"root", L"", "unnamed"},
        {"root", L"/a", nullptr},  // a leading "/" asks for an unnamed child first
        {"root", L"x", nullptr},
        {"root", L"a/x", nullptr},
        {"root", L"a/b/", nullptr},  // the empty last segment asks b for an unnamed child
        {"root", L".", "root"},
        {"root", L"..", nullptr},  // a root has no parent
        {"b", L"..", "a"},
        {"b", L"../..", "root"},
        {"a", L"../c", "c"},  // the segments after ".." are followed
        {"a", L"./b", "b"},
        {"b", L"../../a/./b", "b"},
        {"root", L"../a", nullptr},
    };
    std::map<std::string, ActorPtr> byName = {{"root", root}, {"a", a}, {"b", b}, {"c", c}, {"unnamed", unnamed}};
    for (const Case& k : cases) {
        // The null test comes first because a std::string key cannot be built from a null pointer.
        // Using at() makes a misspelt name throw, where operator[] would quietly insert a null
        // actor.
        const ActorPtr expected = k.expected ? byName.at(k.expected) : ActorPtr();
        EXPECT_EQ(byName.at(k.from)->FindRelativeActor(k.path), expected)
            << "from " << k.from << " path " << qx::String(k.path);
    }
}

TEST_F(ActorTreeTest, AVeryLongPathDoesNotExhaustTheStack)
{
    qx::String path;
    // Adds 200000 segments that each stay on the root, so the walk takes 200002 steps to reach b.
    // A lookup that used one stack frame per segment would risk overflowing here.
    for (int i = 0; i < 200000; ++i)
        path += L"./";
    path += L"a/b";
    EXPECT_EQ(root->FindRelativeActor(path), b);
}

// The walk is depth first: b, the child of a, comes before c, the next sibling of a.
TEST_F(ActorTreeTest, ForEachActorVisitsParentsBeforeChildrenInOrder)
{
    std::vector<ActorPtr> visited;
    root->ForEachActor([&visited](const ActorPtr& actor) { visited.push_back(actor); });
    EXPECT_EQ(visited, (std::vector<ActorPtr>{root, a, b, c, unnamed}));
}

TEST_F(ActorTreeTest, ForEachActorSurvivesACallbackThatChangesTheTree)
{
    std::vector<ActorPtr> visited;
    ActorPtr added;
    // When the walk reaches a, root's children have already been fixed as a, c and unnamed.
    // Emptying root's list therefore hides neither c nor unnamed, and the 64 new actors are not
    // visited.
    root->ForEachActor([&](const ActorPtr& actor) {
        visited.push_back(actor);
        if (actor == a) {
            // Retire every child of the root while the walk is inside them,
            // then give it enough new ones to move its list in memory.
            while (!root->GetChildren().empty())
                root->RemoveChild(root->GetChildren().front());
            for (int i = 0; i < 64; ++i)
                root->AddChild(MakeActor("new"));
        }
        if (actor == c) {
            // The late actor is added while the callback for c is running and is still visited,
            // which shows that an actor's children are read after its own callback returns.
            added = MakeActor("late");
            c->AddChild(added);
        }
    });
    // The children of each actor are those it had when the walk reached it.
    EXPECT_EQ(visited, (std::vector<ActorPtr>{root, a, b, c, added, unnamed}));
    EXPECT_EQ(root->GetChildren().size(), 64u);
}

TEST(ActorTest, ForEachActorRaisesOnAnEmptyFunctionAndRefusesAnUnsharedActor)
{
    ActorPtr shared = MakeActor("shared");
    // A default-constructed boost::function holds no target, and calling it throws
    // bad_function_call. The exception reaches the caller instead of being swallowed by the walk.
    EXPECT_THROW(shared->ForEachActor(boost::function<void(const ActorPtr&)>()), boost::bad_function_call);

    // The callback receives shared pointers, and none exists for an actor on the stack. The walk
    // is refused before the first call, and the message names the actor by its path.
    Actor unshared(L"stack");
    int calls = 0;
    const std::string logged = qx::testsupport::CapturedStderr(
        [&] { unshared.ForEachActor([&calls](const ActorPtr&) { ++calls; }); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(logged, "ForEachActor: refused, !self: no shared pointer holds the actor /stack\n");
}

// ---------------------------------------------------------------------------
// Adding and removing children

TEST(ActorTest, AddingAChildIntoASceneTellsTheSubtreeThenTheChild)
{
    HookLog log;
    boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    ActorPtr root = RecordedActor("root", &log);
    scene->AddRootActor(root);
    ActorPtr child = RecordedActor("child", &log);
    ActorPtr grandchild = RecordedActor("grandchild", &log);
    // The grandchild is linked before the child joins the tree, so the later AddChild has to bring
    // a whole subtree into the scene.
    child->AddChild(grandchild);
    log.clear();

    root->AddChild(child);

    // Both levels hear AddedToScene, parent first. ParentChanged goes to the child alone, because
    // the grandchild still has the same parent.
    EXPECT_EQ(log, (HookLog{"child.AddedToScene", "grandchild.AddedToScene", "child.ParentChanged"}));
    EXPECT_EQ(child->GetParent(), root.get());
    EXPECT_EQ(child->GetScene(), scene.get());
    EXPECT_EQ(grandchild->GetScene(), scene.get());
    EXPECT_EQ(root->GetChildren(), (Actor::ChildList{child}));
}

TEST(ActorTest, AddingAChildToAnInactiveParentDisablesItFirst)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    parent->SetEnabled(false);
    ActorPtr child = RecordedActor("child", &log);
    log.clear();

    parent->AddChild(child);

    // The child hears Disabled before ParentChanged. Its own flag stays true and the parent flag
    // turns false; IsEnabled combines the two, so the child becomes active again once its parent
    // does.
    EXPECT_EQ(log, (HookLog{"child.Disabled", "child.ParentChanged"}));
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_TRUE(child->IsSelfEnabled());
    EXPECT_FALSE(child->IsParentEnabled());
}

// Contrast with AddChild: the parent is disabled here, yet the child gets neither Disabled nor
// ParentChanged and still believes that its parent is enabled. What happens is the link and the
// AddedToScene notice.
TEST(ActorTest, InternalAddChildOnlyLinksAndBringsIntoTheScene)
{
    HookLog log;
    boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    ActorPtr root = RecordedActor("root", &log);
    scene->AddRootActor(root);
    root->SetEnabled(false);
    ActorPtr child = RecordedActor("child", &log);
    log.clear();

    root->InternalAddChild(child);

    EXPECT_EQ(log, (HookLog{"child.AddedToScene"}));
    EXPECT_EQ(child->GetParent(), root.get());
    EXPECT_TRUE(child->IsParentEnabled()) << "the enabled flags keep their initial values";
}

TEST(ActorTest, MovingAChildRetiresItFromItsOldParent)
{
    HookLog log;
    ActorPtr oldParent = MakeActor("old");
    ActorPtr newParent = MakeActor("new");
    // The old parent's list is the sole owner of this child. The move has to hold a reference of
    // its own across the removal, or the child would die between the two parents.
    oldParent->AddChild(RecordedActor("child", &log));
    log.clear();

    // The pointer handed in lives in the old parent's list, which the move empties.
    newParent->AddChild(oldParent->GetChildren().front());

    // The first two entries come from leaving the old parent and the third from joining the new
    // one. "Destroyed" here means retired from a tree and not the end of the object: there is no
    // "child.Released" entry.
    EXPECT_EQ(log, (HookLog{"child.ParentChanged", "child.Destroyed", "child.ParentChanged"}));
    EXPECT_TRUE(oldParent->GetChildren().empty());
    ASSERT_EQ(newParent->GetChildren().size(), 1u);
    EXPECT_EQ(newParent->GetChildren().front()->GetParent(), newParent.get());
}

TEST(ActorTest, AnActorCannotBecomeAChildOfItselfOrOfItsDescendant)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    ActorPtr child = RecordedActor("child", &log);
    ActorPtr grandchild = RecordedActor("grandchild", &log);
    parent->AddChild(child);
    child->AddChild(grandchild);
    log.clear();

    // The calls try the actor itself, an ancestor under its grandchild, an ancestor through
    // InternalAddChild, and null. Children are held by shared pointers, so a ring such as parent,
    // child, grandchild, parent would keep itself alive and would give GetPath no root to stop at.
    const std::string logged = qx::testsupport::CapturedStderr([&] {
        parent->AddChild(parent);
        grandchild->AddChild(parent);
        child->InternalAddChild(parent);
        parent->AddChild(ActorPtr());
    });

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parent->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildren(), (Actor::ChildList{child}));
    EXPECT_TRUE(grandchild->GetChildren().empty());
    EXPECT_NE(logged.find("cannot become a child"), std::string::npos) << logged;
    EXPECT_NE(logged.find("null child"), std::string::npos) << logged;
}

TEST(ActorTest, RemovingAChildRetiresItsWholeSubtree)
{
    HookLog log;
    boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    ActorPtr root = RecordedActor("root", &log);
    scene->AddRootActor(root);
    {
        // These locals end with the inner block, which leaves the tree as the sole owner of the
        // two actors. Had they lived on, the removal would retire the subtree without releasing
        // it.
        ActorPtr child = RecordedActor("child", &log);
        ActorPtr grandchild = RecordedActor("grandchild", &log);
        child->AddChild(grandchild);
        root->AddChild(child);
    }
    // Fetched through the tree because the local pointers are gone. The cast holds because a
    // recorded actor carries a RecordingComponent as its first component.
    RecordingComponent* grandchildComponent = static_cast<RecordingComponent*>(
        root->GetChildren().front()->GetChildren().front()->GetComponents().front().component.get());
    Scene* sceneSeen = nullptr;
    // The hook copies the scene pointer into a local, since the component no longer exists by the
    // time the test checks the value.
    grandchildComponent->actions["RemovedFromScene"] = [&] { sceneSeen = grandchildComponent->actorSceneOnRemove; };
    log.clear();

    // Nobody else holds the child: the removal destroys the subtree.
    root->RemoveChild(root->GetChildren().front());

    // The grandchild hears Destroyed twice: once when the removal notifies the whole subtree, and
    // once more when the dying child removes its own children. Hooks that react to Destroyed have
    // to tolerate the repetition.
    const HookLog expected = {
        "child.RemovedFromScene", "grandchild.RemovedFromScene",  // while both still know the scene
        "child.ParentChanged",    "child.Destroyed",
        "grandchild.Destroyed",
        // the child's destructor removes the grandchild in turn
        "grandchild.ParentChanged", "grandchild.Destroyed", "grandchild.Released",
        "child.Released",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(sceneSeen, scene.get());
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(ActorTest, ARemovedChildIsActiveAgainWithoutBeingTold)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    ActorPtr child = RecordedActor("child", &log);
    parent->AddChild(child);
    parent->SetEnabled(false);
    log.clear();

    parent->RemoveChild(child);

    // Losing the disabled parent makes the child active again, but no "child.Enabled" entry
    // appears. A component that tracks its state purely through the Enabled and Disabled hooks
    // would still think it is off.
    EXPECT_EQ(log, (HookLog{"child.ParentChanged", "child.Destroyed"}));
    EXPECT_TRUE(child->IsEnabled());
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(ActorTest, RemovingAnActorThatIsNotAChildDoesNothing)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    ActorPtr first = RecordedActor("first", &log);
    ActorPtr second = RecordedActor("second", &log);
    parent->AddChild(first);
    parent->AddChild(second);
    ActorPtr otherParent = MakeActor("other");
    ActorPtr elsewhere = RecordedActor("elsewhere", &log);
    otherParent->AddChild(elsewhere);
    ActorPtr loose = RecordedActor("loose", &log);
    log.clear();

    // Three kinds of stranger: an actor without a parent, the child of another parent, and null.
    // Each leaves the list, its order and the other parent's link as they were.
    parent->RemoveChild(loose);
    parent->RemoveChild(elsewhere);
    parent->RemoveChild(ActorPtr());

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parent->GetChildren(), (Actor::ChildList{first, second}));
    EXPECT_EQ(elsewhere->GetParent(), otherParent.get());
}

// ---------------------------------------------------------------------------
// Enabled state

TEST(ActorTest, OnlyChangesOfTheActiveStateAreAnnounced)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    ActorPtr child = RecordedActor("child", &log);
    ActorPtr grandchild = RecordedActor("grandchild", &log);
    parent->AddChild(child);
    child->AddChild(grandchild);
    log.clear();

    // One call of SetEnabled and the log it should produce. An empty log means that the flag may
    // have changed while the active state did not.
    struct Step {
        ActorPtr actor;
        bool enabled;
        HookLog expected;
    };
    // The steps run in sequence on one tree, so each row starts from the state the previous one
    // left, and reordering them changes the expected logs. An actor is active when its own flag
    // and those of its ancestors are set. In the tenth row grandchild was already switched off by
    // the ninth, so disabling parent announces two actors and not three.
    const Step steps[] = {
        {parent, true, {}},
        {parent, false, {"parent.Disabled", "child.Disabled", "grandchild.Disabled"}},
        {child, true, {}},  // already self-enabled
        {child, false, {}},  // inactive already, through its parent
        {child, true, {}},
        {child, false, {}},
        {parent, true, {"parent.Enabled"}},  // the disabled child keeps its subtree inactive
        {child, true, {"child.Enabled", "grandchild.Enabled"}},
        {grandchild, false, {"grandchild.Disabled"}},
        {parent, false, {"parent.Disabled", "child.Disabled"}},
        {parent, true, {"parent.Enabled", "child.Enabled"}},
    };
    int index = 0;
    for (const Step& step : steps) {
        log.clear();
        step.actor->SetEnabled(step.enabled);
        EXPECT_EQ(log, step.expected) << "step " << index;
        ++index;
    }
    // After the last step child is active, while grandchild stays off through its own flag from
    // the ninth step: enabling an ancestor does not overwrite it.
    EXPECT_TRUE(child->IsEnabled());
    EXPECT_FALSE(grandchild->IsEnabled());
}

// ---------------------------------------------------------------------------
// Tree-wide notifications

TEST(ActorTest, ResetReachesTheWholeTreeWhateverItsEnabledState)
{
    HookLog log;
    ActorPtr parent = RecordedActor("parent", &log);
    ActorPtr first = RecordedActor("first", &log);
    ActorPtr second = RecordedActor("second", &log);
    ActorPtr deep = RecordedActor("deep", &log);
    parent->AddChild(first);
    parent->AddChild(second);
    first->AddChild(deep);
    // The second component on the same actor shows that an actor's components are told in order of
    // attachment before its children hear anything. Among the children, deep comes before second
    // because the walk is depth first.
    Attach(parent, "parent2", &log);
    parent->SetEnabled(false);
    log.clear();

    parent->OnReset();

    EXPECT_EQ(log, (HookLog{"parent.Reset", "parent2.Reset", "first.Reset", "deep.Reset", "second.Reset"}));
}

TEST(ActorTest, TearingDownATreeRepeatsNotificationsBelowTheRoot)
{
    HookLog log;
    {
        ActorPtr root = RecordedActor("root", &log);
        ActorPtr level1 = RecordedActor("level1", &log);
        ActorPtr level2 = RecordedActor("level2", &log);
        root->AddChild(level1);
        level1->AddChild(level2);
        // Clearing inside the block drops the setup entries. The teardown starts at the closing
        // brace, when the last reference to root goes away.
        log.clear();
    }
    std::map<std::string, int> destroyed;
    std::map<std::string, int> parentChanged;
    for (const std::string& entry : log) {
        // Splits an entry such as "level2.Destroyed" at the dot, giving the label "level2" to
        // count under.
        const std::string label = entry.substr(0, entry.find('.'));
        if (entry.find(".Destroyed") != std::string::npos)
            ++destroyed[label];
        if (entry.find(".ParentChanged") != std::string::npos)
            ++parentChanged[label];
    }
    // A component n levels below the root hears of destruction n times.
    EXPECT_EQ(destroyed, (std::map<std::string, int>{{"level1", 1}, {"level2", 2}}));
    // ParentChanged goes to the actor being removed and not to its subtree, so each level counts
    // one.
    EXPECT_EQ(parentChanged, (std::map<std::string, int>{{"level1", 1}, {"level2", 1}}));
    EXPECT_EQ(log.back(), "root.Released");
}

TEST(ActorTest, DestroyingAnActorReleasesItsComponentsInOrderWithoutNotice)
{
    HookLog log;
    {
        ActorPtr actor = RecordedActor("first", &log);
        Attach(actor, "second", &log);
        log.clear();
    }
    // Neither RemovedFromActor nor Destroyed is sent when an actor without a parent simply dies.
    // Cleanup that must also happen in this case cannot rest on those hooks alone.
    EXPECT_EQ(log, (HookLog{"first.Released", "second.Released"}));
}

// ---------------------------------------------------------------------------
// Components

TEST(ActorTest, AddComponentAttachesThenAsksForRequiredComponents)
{
    HookLog log;
    ActorPtr actor = MakeActor("actor");
    // The raw pointer is kept for the checks below; the actor releases the component when it is
    // destroyed.
    RecordingComponent* component = new RecordingComponent("x", &log);

    actor->AddComponent(component_ptr<Component>(component));

    // AddRequired comes second, so by the time a component asks for others it is already attached
    // and knows its actor.
    EXPECT_EQ(log, (HookLog{"x.AddedToActor", "x.AddRequired"}));
    EXPECT_EQ(component->requiredFor, actor.get());
    EXPECT_EQ(component->GetActor(), actor);
    ASSERT_EQ(actor->GetComponents().size(), 1u);
    EXPECT_EQ(actor->GetComponents().front().component.get(), component);
    // Each entry also carries a weak reference to the owning actor, which has to be locked before
    // use.
    EXPECT_EQ(actor->GetComponents().front().actor.lock(), actor);

    log.clear();
    Attach(actor, "y", &log);
    EXPECT_EQ(log, (HookLog{"y.AddedToActor"})) << "InternalAddComponent asks for nothing more";
}

TEST(ActorTest, AddingAComponentToAnActorInASceneSendsNoSceneNotice)
{
    HookLog log;
    boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    ActorPtr actor = MakeActor("actor");
    scene->AddRootActor(actor);

    actor->AddComponent(component_ptr<Component>(new RecordingComponent("x", &log)));

    // No AddedToScene follows although the actor is already in a scene. A component attached this
    // late cannot rely on that hook for its setup.
    EXPECT_EQ(log, (HookLog{"x.AddedToActor", "x.AddRequired"}));
}

TEST(ActorTest, AddComponentOnAnUnsharedActorIsRefusedBeforeChangingAnything)
{
    HookLog log;
    Actor unshared(L"stack");
    RecordingComponent* component = new RecordingComponent("x", &log);

    const std::string logged = qx::testsupport::CapturedStderr([&] {
        unshared.AddComponent(component_ptr<Component>(component));
        unshared.InternalAddComponent(component_ptr<Component>(component));
    });

    const std::string line = "InternalAttachComponent: refused, !self: no shared pointer holds the actor /stack\n";
    // Both entry points end in the same attaching step, so the same line is logged twice.
    EXPECT_EQ(logged, line + line);
    EXPECT_TRUE(unshared.GetComponents().empty());
    EXPECT_EQ(component->GetActorPointer(), nullptr);
    EXPECT_TRUE(log.empty());
    // The refusals left the component without an owner, and the two handles built on it do not
    // free it, so the test does. This comes after the check for an empty log because destruction
    // adds a Released entry.
    delete component;
}

TEST(ActorTest, AComponentThatAlreadyHasAnActorIsRefused)
{
    HookLog log;
    ActorPtr first = MakeActor("first");
    ActorPtr second = MakeActor("second");
    RecordingComponent* component = Attach(first, "x", &log);
    log.clear();

    const std::string logged = qx::testsupport::CapturedStderr([&] {
        // A component belongs to one actor at a time. Adding it again to the actor that already
        // has it is refused as well, so no duplicate entry can arise.
        second->AddComponent(component_ptr<Component>(component));
        first->AddComponent(component_ptr<Component>(component));
        second->AddComponent(component_ptr<Component>());
    });

    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(second->GetComponents().empty());
    EXPECT_EQ(first->GetComponents().size(), 1u);
    EXPECT_EQ(component->GetActorPointer(), first.get());
    EXPECT_NE(logged.find("already belongs"), std::string::npos) << logged;
    EXPECT_NE(logged.find("null component"), std::string::npos) << logged;
}

TEST(ActorTest, RemoveComponentDetachesAndReleases)
{
    struct Case {
        bool inScene;
        HookLog expected;
    };
    // Being in a scene adds one notice, sent first, so the component can still undo its scene work
    // before it loses its actor.
    const Case cases[] = {
        {false, {"b.RemovedFromActor", "b.Released"}},
        {true, {"b.RemovedFromScene", "b.RemovedFromActor", "b.Released"}},
    };
    for (const Case& c : cases) {
        HookLog log;
        boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
        ActorPtr actor = MakeActor("actor");
        RecordingComponent* a = Attach(actor, "a", &log);
        // The middle one of three is removed, which lets the checks below show that a and c keep
        // their relative order. After the removal b points to a released object and is not used
        // again.
        RecordingComponent* b = Attach(actor, "b", &log);
        RecordingComponent* c3 = Attach(actor, "c", &log);
        if (c.inScene)
            scene->AddRootActor(actor);
        log.clear();

        EXPECT_TRUE(actor->RemoveComponent(b));

        EXPECT_EQ(log, c.expected) << "in scene " << c.inScene;
        ASSERT_EQ(actor->GetComponents().size(), 2u);
        EXPECT_EQ(actor->GetComponents()[0].component.get(), a);
        EXPECT_EQ(actor->GetComponents()[1].component.get(), c3);

        log.clear();
        RecordingComponent stranger("stranger", &log);
        EXPECT_FALSE(actor->RemoveComponent(&stranger));
        EXPECT_FALSE(actor->RemoveComponent(nullptr));
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(actor->GetComponents().size(), 2u);
    }
}

TEST(ActorTest, AComponentMayRemoveItselfFromInsideAHook)
{
    HookLog log;
    ActorPtr actor = MakeActor("actor");
    RecordingComponent* first = Attach(actor, "first", &log);
    Attach(actor, "second", &log);
    // The action is stored inside the component it removes. Releasing the component at once would
    // destroy the function while it is still running.
    first->actions["Disabled"] = [&] { actor->RemoveComponent(first); };
    log.clear();

    actor->SetEnabled(false);

    // "first.Released" comes last: the component is detached at once but kept alive until the
    // notification has finished. The removal also does not make the walk skip second.
    EXPECT_EQ(log, (HookLog{"first.Disabled", "first.RemovedFromActor", "second.Disabled", "first.Released"}) );
    EXPECT_EQ(actor->GetComponents().size(), 1u);
}

TEST(ActorTest, GetComponentFindsTheFirstOfTheTypeOrItsSubtypes)
{
    HookLog log;
    ActorPtr actor = MakeActor("actor");
    RecordingComponent* base = Attach(actor, "base", &log);
    RecordingSubComponent* sub = Attach<RecordingSubComponent>(actor, "sub", &log);
    Attach(actor, "later", &log);
    // A type that derives from Component but that no attached component has, so looking it up must
    // fail although its base would match.
    const ComponentType unrelated(L"Unrelated", Component::Type(), nullptr, nullptr);

    struct Case {
        const ComponentType* type;
        Component* expected;
    };
    // The first match in order of attachment wins, not the closest type. Asking for Component or
    // RecordingComponent gives base, and asking for the subtype skips base and gives sub.
    const Case cases[] = {
        {Component::Type(), base},
        {RecordingComponent::Type(), base},
        {RecordingSubComponent::Type(), sub},
        {&unrelated, nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const component_ptr<Component> found = actor->GetComponent(c.type);
        EXPECT_EQ(found.get(), c.expected) << (c.type ? c.type->GetName() : qx::String(L"(null)"));
        if (found) {
            EXPECT_EQ(found.GetActorReference().lock(), actor);
        }
    }
}

TEST(ActorTest, FindComponentSearchesDepthFirstFromTheActor)
{
    HookLog log;
    ActorPtr root = RecordedActor("root", &log);
    ActorPtr first = RecordedActor("first", &log);
    ActorPtr deep = MakeActor("deep");
    ActorPtr second = MakeActor("second");
    root->AddChild(first);
    first->AddChild(deep);
    root->AddChild(second);
    // The three components are attached from the last place in search order to the first, so each
    // new one takes over the answer: second, then deep, then root itself.
    RecordingSubComponent* onSecond = Attach<RecordingSubComponent>(second, "onSecond", &log);
    EXPECT_EQ(root->FindComponent<RecordingSubComponent>().get(), onSecond);

    RecordingSubComponent* onDeep = Attach<RecordingSubComponent>(deep, "onDeep", &log);
    const component_ptr<RecordingSubComponent> found = root->FindComponent<RecordingSubComponent>();
    EXPECT_EQ(found.get(), onDeep) << "an earlier child's descendant comes before a later child";
    // The handle refers to the actor that owns the component, not to the one on which the search
    // was called.
    EXPECT_EQ(found.GetActorReference().lock(), deep);

    RecordingSubComponent* onRoot = Attach<RecordingSubComponent>(root, "onRoot", &log);
    EXPECT_EQ(root->FindComponent<RecordingSubComponent>().get(), onRoot);
    // Starting from second limits the search to its own subtree, so the matches on root and deep
    // are out of reach.
    EXPECT_EQ(second->FindComponent<RecordingSubComponent>().get(), onSecond);
    EXPECT_FALSE(deep->FindComponent<transforms::TransformComponent>());
}

TEST(ActorTest, GetComponentsInChildrenSearchesOnlyTheGivenSubtreeAndAppends)
{
    HookLog log;
    ActorPtr caller = RecordedActor("caller", &log);
    ActorPtr top = MakeActor("top");
    ActorPtr left = MakeActor("left");
    ActorPtr right = MakeActor("right");
    top->AddChild(left);
    top->AddChild(right);
    RecordingComponent* topBase = Attach(top, "topBase", &log);
    RecordingSubComponent* topSub = Attach<RecordingSubComponent>(top, "topSub", &log);
    RecordingSubComponent* leftSub = Attach<RecordingSubComponent>(left, "leftSub", &log);
    RecordingComponent* rightBase = Attach(right, "rightBase", &log);

    orvostl::vector<component_ptr<RecordingComponent>> all;
    // The actor on which the method is called contributes nothing: its own RecordingComponent is
    // absent from the result. The search starts at the actor passed in, which is included.
    caller->GetComponentsInChildren<RecordingComponent>(top, all);
    std::vector<Component*> got;
    for (const component_ptr<RecordingComponent>& handle : all)
        got.push_back(handle.get());
    EXPECT_EQ(got, (std::vector<Component*>{topBase, topSub, leftSub, rightBase})) << "subclasses count";
    EXPECT_EQ(all[2].GetActorReference().lock(), left);

    orvostl::vector<component_ptr<RecordingSubComponent>> subs;
    // The same vector is passed three times without being cleared. Two calls append topSub and
    // leftSub each and the null actor adds nothing, which gives four entries.
    caller->GetComponentsInChildren<RecordingSubComponent>(top, subs);
    caller->GetComponentsInChildren<RecordingSubComponent>(top, subs);
    caller->GetComponentsInChildren<RecordingSubComponent>(ActorPtr(), subs);
    got.clear();
    for (const component_ptr<RecordingSubComponent>& handle : subs)
        got.push_back(handle.get());
    EXPECT_EQ(got, (std::vector<Component*>{topSub, leftSub, topSub, leftSub}));
}

// ---------------------------------------------------------------------------
// The cached transform, node, group and mesh components

class TaggedTransform : public transforms::TransformComponent {
public:
    // Registers a separate type with TransformComponent as its base, so the cache tests can tell
    // an exact type match from a subtype match.
    static const ComponentType* Type()
    {
        return DefineComponentType<TaggedTransform>(L"TaggedTransform", transforms::TransformComponent::Type(),
                                                    nullptr, nullptr);
    }
    // Without this override the object would report the type of its base class, and the subtype
    // row of the cache test would no longer test a subtype.
    const ComponentType* GetType() const override { return Type(); }
};

// A group subtype: it is expected in the node cache but not in the group cache.
class TaggedGroup : public nodes::GroupComponent {
public:
    static const ComponentType* Type()
    {
        return DefineComponentType<TaggedGroup>(L"TaggedGroup", nodes::GroupComponent::Type(), nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
};

// A mesh subtype: unlike the transform and group subtypes, it is expected in the cache of its own
// kind.
class TaggedMesh : public nodes::MeshComponent {
public:
    static const ComponentType* Type()
    {
        return DefineComponentType<TaggedMesh>(L"TaggedMesh", nodes::MeshComponent::Type(), nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
};

// Tells for one component which of an actor's four cache slots point to it. Comparing all four at
// once also catches a slot that was filled by mistake.
struct Caches {
    bool transform;
    bool node;
    bool group;
    bool mesh;
    bool operator==(const Caches& o) const
    {
        return transform == o.transform && node == o.node && group == o.group && mesh == o.mesh;
    }
};

// Lets a failed comparison print the four flags by name. It sits in the same namespace as Caches
// so that the test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Caches& c)
{
    return os << "transform " << c.transform << " node " << c.node << " group " << c.group << " mesh " << c.mesh;
}

Caches CachedAs(const Actor& actor, const Component* component)
{
    // Compares by identity and counts an empty slot as false, so a null component would not match
    // a null slot.
    auto is = [component](const Component* cached) { return cached && cached == component; };
    return {is(actor.GetTransformComponent()), is(actor.GetNodeComponent()), is(actor.GetGroupComponent()),
            is(actor.GetMeshComponent())};
}

TEST(ActorTest, ComponentsAreCachedByTheirTypeAndClass)
{
    struct Case {
        const char* what;
        // Each row creates its component when its turn comes, and the actor takes it over, so no
        // instance is shared between rows.
        std::function<Component*()> make;
        Caches expected;
    };
    // The transform and group slots ask for the exact type, while the node and mesh slots also
    // accept subclasses. A plain group therefore fills two slots, node and group, but a
    // TaggedGroup fills just the node slot.
    const Case cases[] = {
        {"transform", [] { return new transforms::TransformComponent(); }, {true, false, false, false}},
        {"transform subtype", [] { return new TaggedTransform(); }, {false, false, false, false}},
        {"node", [] { return new nodes::NodeComponent(); }, {false, true, false, false}},
        {"group", [] { return new nodes::GroupComponent(); }, {false, true, true, false}},
        {"group subtype", [] { return new TaggedGroup(); }, {false, true, false, false}},
        {"mesh", [] { return new nodes::MeshComponent(); }, {false, true, false, true}},
        {"mesh subtype", [] { return new TaggedMesh(); }, {false, true, false, true}},
        {"other", [] { return new RecordingComponent("other", nullptr); }, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        ActorPtr actor = MakeActor("actor");
        Component* component = c.make();
        actor->InternalAddComponent(component_ptr<Component>(component));
        EXPECT_EQ(CachedAs(*actor, component), c.expected) << c.what;

        // Removal releases the component, so a slot that still pointed to it would dangle. All
        // four are checked because one component can fill two of them.
        EXPECT_TRUE(actor->RemoveComponent(component));
        EXPECT_EQ(actor->GetTransformComponent(), nullptr) << c.what;
        EXPECT_EQ(actor->GetNodeComponent(), nullptr) << c.what;
        EXPECT_EQ(actor->GetGroupComponent(), nullptr) << c.what;
        EXPECT_EQ(actor->GetMeshComponent(), nullptr) << c.what;
    }
}

TEST(ActorTest, TheLatestComponentHoldsTheCacheAndRemovalClearsIt)
{
    ActorPtr actor = MakeActor("actor");
    transforms::TransformComponent* first = new transforms::TransformComponent();
    transforms::TransformComponent* second = new transforms::TransformComponent();
    nodes::GroupComponent* group = new nodes::GroupComponent();
    nodes::NodeComponent* node = new nodes::NodeComponent();
    // The order decides who holds each slot. second replaces first as the transform; group fills
    // both the group and node slots, and node then takes the node slot from it.
    for (Component* component : std::vector<Component*>{first, second, group, node})
        actor->InternalAddComponent(component_ptr<Component>(component));

    EXPECT_EQ(actor->GetTransformComponent(), second);
    EXPECT_EQ(actor->GetGroupComponent(), group);
    EXPECT_EQ(actor->GetNodeComponent(), node);

    actor->RemoveComponent(second);
    EXPECT_EQ(actor->GetTransformComponent(), nullptr) << "an earlier transform does not take the cache back";
    // first is still attached and a lookup by type finds it, so an empty cache slot does not prove
    // that the actor has no such component.
    EXPECT_EQ(actor->GetComponent(transforms::TransformComponent::Type()).get(), first);

    // group had held the node slot until node took it over. Removing group therefore clears the
    // group slot and leaves the node slot alone, because a slot is cleared when it points to the
    // component being removed.
    actor->RemoveComponent(group);
    EXPECT_EQ(actor->GetGroupComponent(), nullptr);
    EXPECT_EQ(actor->GetNodeComponent(), node) << "the node cache pointed elsewhere";
}

}  // namespace
