/*
 * Checks how a Scene keeps its root actors, tells their trees about entering and leaving, finds
 * actors and components, lists meshes and holds a context. For entry and removal, recording
 * components write "label.Hook" lines into a shared HookLog, which is cleared after the set-up;
 * comparing the whole log then checks both which hooks ran and in what order. The log is declared
 * ahead of the scene and the actors because hooks also write during destruction, and locals are
 * destroyed in reverse order.
 */
#include "qx/componentsold/Scene.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/componentsold/RecordingComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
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
using ScenePtr = boost::shared_ptr<Scene>;

TEST(SceneTest, AddingARootBringsItsWholeTreeIn)
{
    HookLog log;
    ScenePtr scene = boost::make_shared<Scene>();
    ActorPtr root = RecordedActor("root", &log);
    ActorPtr child = RecordedActor("child", &log);
    ActorPtr grandchild = RecordedActor("grandchild", &log);
    ActorPtr sibling = RecordedActor("sibling", &log);
    root->AddChild(child);
    child->AddChild(grandchild);
    root->AddChild(sibling);
    // Building the tree can log hooks of its own, and the comparison below is only about entering
    // the scene.
    log.clear();

    scene->AddRootActor(root);

    // The walk is depth first with the parent ahead of its children: grandchild, below the first
    // child, is told before sibling.
    EXPECT_EQ(log, (HookLog{"root.AddedToScene", "child.AddedToScene", "grandchild.AddedToScene",
                            "sibling.AddedToScene"}));
    for (const ActorPtr& actor : {root, child, grandchild, sibling})
        EXPECT_EQ(actor->GetScene(), scene.get());
    EXPECT_EQ(scene->GetRootActors(), (Scene::ActorList{root}));

    // A null root is reported on stderr and not listed, so the size stays 1.
    const std::string logged = qx::testsupport::CapturedStderr([&] { scene->AddRootActor(ActorPtr()); });
    EXPECT_EQ(scene->GetRootActors().size(), 1u);
    EXPECT_NE(logged.find("null root"), std::string::npos) << logged;
}

TEST(SceneTest, AnActorThatKnowsASceneIsListedWithoutNotice)
{
    HookLog log;
    ScenePtr first = boost::make_shared<Scene>();
    ScenePtr second = boost::make_shared<Scene>();
    ActorPtr actor = RecordedActor("actor", &log);
    first->AddRootActor(actor);
    log.clear();

    // The actor already has a scene, so both calls only append to a root list. Its scene stays the
    // first one, no hook runs, and the first list now holds the actor twice.
    second->AddRootActor(actor);
    first->AddRootActor(actor);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(actor->GetScene(), first.get());
    EXPECT_EQ(second->GetRootActors(), (Scene::ActorList{actor}));
    EXPECT_EQ(first->GetRootActors(), (Scene::ActorList{actor, actor}));

    // Removal goes by the scene the actor knows, not by the list. That is the first scene, so the
    // second one keeps its entry.
    second->RemoveRootActor(actor);
    EXPECT_TRUE(log.empty()) << "the actor's scene is the other one";
    EXPECT_EQ(second->GetRootActors().size(), 1u);
    EXPECT_EQ(actor->GetScene(), first.get());
}

TEST(SceneTest, RemovingARootTellsTheTreeItLeavesBeforeItIsDestroyed)
{
    HookLog log;
    ScenePtr scene = boost::make_shared<Scene>();
    ActorPtr before = boost::make_shared<Actor>(L"before");
    ActorPtr after = boost::make_shared<Actor>(L"after");
    scene->AddRootActor(before);
    {
        // The block ends the test's own shares in root and child, so that the removal below
        // releases the tree and the log shows its destruction too.
        ActorPtr root = RecordedActor("root", &log);
        root->AddChild(RecordedActor("child", &log));
        scene->AddRootActor(root);
    }
    scene->AddRootActor(after);
    log.clear();

    // Index 1 is the recorded root, between the two plain ones. Reading it from the list avoids a
    // named share that would keep the tree alive.
    scene->RemoveRootActor(scene->GetRootActors()[1]);

    // The whole tree hears RemovedFromScene before any of it hears Destroyed. Destroyed is a hook
    // that runs on live objects; Released comes last, for the child before the root.
    const HookLog expected = {
        "root.RemovedFromScene", "child.RemovedFromScene", "root.Destroyed", "child.Destroyed",
        // the scene held the last share: the root's destructor retires the child again
        "child.ParentChanged",   "child.Destroyed",        "child.Released", "root.Released",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(scene->GetRootActors(), (Scene::ActorList{before, after}));
}

// Each call fails a different condition: the child has the right scene but also a parent, the
// loose actor has no scene, and the last argument is null. A refused removal must run no hook and
// leave the tree linked.
TEST(SceneTest, RemoveRootActorIgnoresWhatIsNotOneOfItsRoots)
{
    HookLog log;
    ScenePtr scene = boost::make_shared<Scene>();
    ActorPtr root = RecordedActor("root", &log);
    ActorPtr child = RecordedActor("child", &log);
    root->AddChild(child);
    scene->AddRootActor(root);
    ActorPtr loose = RecordedActor("loose", &log);
    log.clear();

    scene->RemoveRootActor(child);  // in the scene, but below a parent
    scene->RemoveRootActor(loose);  // in no scene
    scene->RemoveRootActor(ActorPtr());

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene->GetRootActors(), (Scene::ActorList{root}));
    EXPECT_EQ(child->GetParent(), root.get());
}

TEST(SceneTest, GetActorMatchesTheRootExactlyAndTheRestCaseInsensitively)
{
    ScenePtr scene = boost::make_shared<Scene>();
    ActorPtr road = boost::make_shared<Actor>(L"Road_1");
    ActorPtr lane = boost::make_shared<Actor>(L"Lane");
    // Shares its name with the root, so a result shows whether the path ended at the root or two
    // levels below it.
    ActorPtr marker = boost::make_shared<Actor>(L"Road_1");
    road->AddChild(lane);
    lane->AddChild(marker);
    ActorPtr secondRoad = boost::make_shared<Actor>(L"road_1");
    ActorPtr unnamed = boost::make_shared<Actor>();
    ActorPtr underUnnamed = boost::make_shared<Actor>(L"x");
    unnamed->AddChild(underUnnamed);
    for (const ActorPtr& root : {road, secondRoad, unnamed})
        scene->AddRootActor(root);

    struct Case {
        const wchar_t* path;
        ActorPtr expected;
    };
    // The first segment must be given in lower case: "road_1" finds the root named Road_1, yet
    // "Road_1" finds nothing. For "road_1/LANE/ROAD_1" the root matches as written, then LANE
    // leads to lane and ROAD_1 to marker. Unlike in SceneLookup, a path to a named root has no
    // leading slash.
    const Case cases[] = {
        {L"road_1", road},  // the first root of that name
        {L"ROAD_1", nullptr},
        {L"Road_1", nullptr},
        {L"road_1/lane", lane},
        {L"road_1/LANE/ROAD_1", marker},  // later segments are lower-cased
        {L"road_1/missing", nullptr},
        {L"road_1/lane/..", road},
        {L"", unnamed},
        {L"/x", underUnnamed},  // a leading "/" names an unnamed root
        {L"/missing", nullptr},
        {L"car_locator", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene->GetActor(c.path), c.expected) << qx::String(c.path);
}

TEST(SceneTest, TheMeshListKeepsOrderAndDuplicates)
{
    ScenePtr scene = boost::make_shared<Scene>();
    // The list holds plain addresses, so meshes are told apart by identity and these locals need
    // no owner.
    nodes::MeshComponent first;
    nodes::MeshComponent second;
    nodes::MeshComponent absent;

    scene->AddMeshToScene(&first);
    scene->AddMeshToScene(&second);
    scene->AddMeshToScene(&first);
    EXPECT_EQ(scene->GetMeshes(), (Scene::MeshList{&first, &second, &first}));

    // Only the first match goes: first, second, first becomes second, first. A mesh that isn't
    // listed changes nothing.
    scene->RemoveMeshFromScene(&first);
    EXPECT_EQ(scene->GetMeshes(), (Scene::MeshList{&second, &first}));
    scene->RemoveMeshFromScene(&absent);
    EXPECT_EQ(scene->GetMeshes(), (Scene::MeshList{&second, &first}));
}

TEST(SceneTest, FindComponentPrefersAnEarlierRootsDescendant)
{
    HookLog log;
    ScenePtr scene = boost::make_shared<Scene>();
    ActorPtr firstRoot = RecordedActor("firstRoot", &log);
    ActorPtr deep = boost::make_shared<Actor>(L"deep");
    ActorPtr middle = boost::make_shared<Actor>(L"middle");
    firstRoot->AddChild(middle);
    middle->AddChild(deep);
    ActorPtr secondRoot = boost::make_shared<Actor>(L"secondRoot");
    scene->AddRootActor(firstRoot);
    scene->AddRootActor(secondRoot);

    // firstRoot already carries a recording component, so the empty result shows that the search
    // looks at the type.
    EXPECT_FALSE(scene->FindComponent<RecordingSubComponent>());
    // Attached to the later root first, so that the answer has to change once deep has a component
    // as well. Deep wins although it lies two levels down, because the first root's tree is
    // searched to its end before the second root.
    RecordingSubComponent* onSecond = Attach<RecordingSubComponent>(secondRoot, "onSecond", &log);
    EXPECT_EQ(scene->FindComponent<RecordingSubComponent>().get(), onSecond);
    RecordingSubComponent* onDeep = Attach<RecordingSubComponent>(deep, "onDeep", &log);
    EXPECT_EQ(scene->FindComponent<RecordingSubComponent>().get(), onDeep);
    EXPECT_EQ(scene->FindComponent<RecordingComponent>()->GetLabel(), "firstRoot");
}

TEST(SceneTest, DestroyingASceneRetiresEveryTreeInOrder)
{
    HookLog log;
    ActorPtr keptRoot;
    {
        ScenePtr scene = boost::make_shared<Scene>();
        // The scene gets the only share in this actor, unlike the next one, which keptRoot also
        // holds.
        scene->AddRootActor(RecordedActor("first", &log));
        keptRoot = RecordedActor("second", &log);
        scene->AddRootActor(keptRoot);
        log.clear();
    }
    // Both roots are retired before the scene drops its shares, which is why first.Released
    // follows second.Destroyed. There is no second.Released, as keptRoot still holds that actor.
    EXPECT_EQ(log, (HookLog{"first.RemovedFromScene", "first.Destroyed", "second.RemovedFromScene",
                            "second.Destroyed", "first.Released"}));
    EXPECT_EQ(keptRoot->GetScene(), nullptr) << "a root held elsewhere survives, outside any scene";
}

// What a game hands its scenes, and another kind it does not.
struct RaceContext : ISceneContext {
    // Neither of the fallback values in the last test, -1 and 0, so reading 2 there proves that
    // this object was reached.
    int tier = 2;
};
struct MenuContext : ISceneContext {};

TEST(SceneTest, TheContextIsFoundByTheTypeAComponentExpects)
{
    ScenePtr scene = boost::make_shared<Scene>();
    EXPECT_EQ(scene->GetContext(), nullptr);
    EXPECT_EQ(scene->FindContext<RaceContext>(), nullptr) << "a scene built without a context has none";

    const boost::shared_ptr<RaceContext> race = boost::make_shared<RaceContext>();
    scene->SetContext(race);
    // The context is matched by its dynamic type: its own class and its base both find it, while a
    // sibling class gets null.
    EXPECT_EQ(scene->FindContext<RaceContext>(), race.get());
    EXPECT_EQ(scene->FindContext<ISceneContext>(), race.get());
    EXPECT_EQ(scene->FindContext<MenuContext>(), nullptr) << "a context of another kind is not handed out";

    // An actor deep in a tree reaches it through its scene, from the moment
    // its root is in.
    ActorPtr root = boost::make_shared<Actor>(L"root");
    ActorPtr child = boost::make_shared<Actor>(L"child");
    root->AddChild(child);
    EXPECT_EQ(child->GetScene(), nullptr);
    scene->AddRootActor(root);
    ASSERT_NE(child->GetScene(), nullptr);
    EXPECT_EQ(child->GetScene()->FindContext<RaceContext>(), race.get());

    // An empty pointer takes the context away. The child sees this at once, since it asks its
    // scene each time and keeps no context of its own.
    scene->SetContext(boost::shared_ptr<ISceneContext>());
    EXPECT_EQ(child->GetScene()->FindContext<RaceContext>(), nullptr);
}

TEST(SceneTest, TheContextOutlivesTheTreesTheSceneTearsDown)
{
    HookLog log;
    boost::weak_ptr<RaceContext> watched;
    // Stays -1 if the hook never runs, becomes 0 if it runs without reaching a context, and 2 if
    // it finds the one set below.
    int tierSeen = -1;
    {
        ScenePtr scene = boost::make_shared<Scene>();
        {
            // The local share ends with this block, so from then on only the scene keeps the
            // context alive.
            const boost::shared_ptr<RaceContext> race = boost::make_shared<RaceContext>();
            watched = race;
            scene->SetContext(race);
        }
        EXPECT_FALSE(watched.expired()) << "the scene holds its context";
        ActorPtr root = boost::make_shared<Actor>(L"root");
        RecordingComponent* component = Attach(root, "root", &log);
        // Capturing the shared pointer instead would make a cycle, from actor to component to
        // action and back, and the tree would never be freed.
        Actor* actor = root.get();
        // The actor's pointer by value: the scene, and the call, outlive it.
        component->actions["RemovedFromScene"] = [&tierSeen, actor] {
            const RaceContext* race = actor->GetScene() ? actor->GetScene()->FindContext<RaceContext>() : nullptr;
            tierSeen = race ? race->tier : 0;
        };
        scene->AddRootActor(root);
    }
    // The hook needs two things still in place: the actor's link to its scene and the scene's
    // share in the context. If either went before the trees were torn down, this would read 0.
    EXPECT_EQ(tierSeen, 2) << "a component leaving with the scene still finds its context";
    EXPECT_TRUE(watched.expired()) << "the context goes with the scene";
}

}  // namespace
