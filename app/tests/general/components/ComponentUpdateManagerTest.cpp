/*
 * Runs a ComponentUpdateManager through registration, activation, per-frame and fixed-step walks,
 * and checks which recorded component callbacks happen and in what order. Components built by the
 * helpers write labelled lines into a shared log; the fixture clears that log, runs one walk and
 * reduces it to the labels that were ticked. Adding an actor is not enough to have it ticked: its
 * component must also become active, so most tests add, then activate, then walk. The
 * parameterized cases change the registrations from inside a running walk, and the last tests let
 * components and managers go in different orders.
 */
#include "general/components/ComponentUpdateManager.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <string>
#include <vector>

#include "RecordingUpdateComponent.h"
#include "general/components/UpdateComponent.h"
#include "qx/componentsold/Actor.h"
#include "support/Captured.h"

namespace {

using general::components::ComponentUpdateManager;
using general::components::UpdateComponent;
using general::components::recording::AttachUpdate;
using general::components::recording::CallLog;
using general::components::recording::RecordingUpdateComponent;
using general::components::recording::UpdatedActor;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using ActorPtr = boost::shared_ptr<Actor>;

// A component of no update class, which the manager must pass by.
class PlainComponent : public Component {
public:
    // The parent type is plain Component, so a lookup for update components does not match this
    // type.
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<PlainComponent>(L"UpdateManagerPlain", Component::Type(),
                                                                      nullptr, nullptr);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
};

// An update component that, like the events component, keeps no actor.
class ActorlessUpdate : public RecordingUpdateComponent {
public:
    using RecordingUpdateComponent::RecordingUpdateComponent;
    // Leaving this empty keeps the base from recording the actor, so GetActorPointer stays null
    // even after the component has been attached.
    void OnAddedToActor(Actor*) override {}
};

// Only the Update calls, without the step.
std::vector<std::string> Ticks(const CallLog& log)
{
    // Reduces the log to who was ticked and in what order. "car.Update(33)" has its marker at
    // position 3 and yields "car"; "car.Activated" has no marker and is dropped, so activation
    // lines never disturb the tick comparisons.
    std::vector<std::string> ticks;
    for (const std::string& call : log) {
        const size_t at = call.find(".Update(");
        if (at != std::string::npos)
            ticks.push_back(call.substr(0, at));
    }
    return ticks;
}

// The members are destroyed in reverse order: the actors first, then the manager, and the log
// last. Components therefore normally go while the manager still exists, and the log they point to
// outlives them both.
class ComponentUpdateManagerTest : public ::testing::Test {
protected:
    // Registers the actors, activates, and returns the labels one frame
    // ticked (the log is emptied first).
    std::vector<std::string> Frame()
    {
        // Lines logged before the call are lost here, so a test that wants to check activations
        // has to compare m_Log before it calls this.
        m_Log.clear();
        m_Manager.FrameUpdate(33);
        return Ticks(m_Log);
    }
    // The fixed-step twin of Frame. It uses 16 where Frame uses 33, so a logged step also tells
    // which of the two walks made the call.
    std::vector<std::string> Fixed()
    {
        m_Log.clear();
        m_Manager.FixedUpdate(16);
        return Ticks(m_Log);
    }
    // The actor is also kept in m_Actors, whose indexes follow the adding order. To destroy such
    // an actor a test has to drop both its own pointer and the entry here; resetting just one
    // leaves the component alive.
    ActorPtr Added(const std::string& label, const qx::String& layer = UpdateComponent::kDefaultLayerName)
    {
        ActorPtr actor = UpdatedActor(label, &m_Log, layer);
        m_Manager.AddActor(actor);
        m_Actors.push_back(actor);
        return actor;
    }
    // The returned pointer owns nothing. It stays valid only while the actor, or another handle,
    // keeps the component alive.
    RecordingUpdateComponent* On(const ActorPtr& actor)
    {
        return qx::componentsold::component_ptr_cast<RecordingUpdateComponent>(
                   actor->GetComponent(RecordingUpdateComponent::Type()))
            .get();
    }

    CallLog m_Log;
    ComponentUpdateManager m_Manager;
    std::vector<ActorPtr> m_Actors;
};

using Labels = std::vector<std::string>;

// --- layers -----------------------------------------------------------------------

TEST_F(ComponentUpdateManagerTest, NewManagerHoldsOnlyThePerFrameDefaultLayerAndTicksNothing)
{
    // A failed count stops the test here, before the first element is read below.
    ASSERT_EQ(1u, m_Manager.GetFrameLayers().size());
    EXPECT_TRUE(m_Manager.GetFixedLayers().empty());
    ComponentUpdateManager::ComponentLayer* layer = m_Manager.GetLayer(L"Default");
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(layer, m_Manager.GetFrameLayers()[0]);
    EXPECT_EQ(0, layer->GetOrderNumber());
    // Layer names are compared with their case, so "default" does not find "Default".
    EXPECT_EQ(nullptr, m_Manager.GetLayer(L"default"));
    EXPECT_EQ(Labels{}, Frame());
    EXPECT_EQ(Labels{}, Fixed());
}

TEST_F(ComponentUpdateManagerTest, DefaultLayerComponentIsTickedPerFrameWithTheStepAndNeverPerFixedStep)
{
    Added("car");
    m_Manager.Activate();
    // Drops the line that the activation wrote, so the whole log, step included, can be compared
    // below.
    m_Log.clear();
    m_Manager.FrameUpdate(33);
    m_Manager.FixedUpdate(16);
    EXPECT_EQ(CallLog{"car.Update(33)"}, m_Log);
}

// The two kinds of layer are sorted apart from each other, each by falling order number. Among
// equal numbers the layer added earlier stays in front, whatever order the actors are added in.
TEST_F(ComponentUpdateManagerTest, LayersTickHighestOrderFirstAndSameOrderInAddingOrder)
{
    // The race scene's layers, one more per-frame layer numbered 3 added
    // last, and fixed-step layers around the helicopter's.
    m_Manager.AddLayer(L"AnimationComponent", 5, ComponentUpdateManager::kPerFrame);
    m_Manager.AddLayer(L"RaceRuleChecker", 4, ComponentUpdateManager::kPerFrame);
    m_Manager.AddLayer(L"BrakelightComponent", 3, ComponentUpdateManager::kPerFrame);
    m_Manager.AddLayer(L"ShadowComponent", 2, ComponentUpdateManager::kPerFrame);
    m_Manager.AddLayer(L"ChopperComponent", 1, ComponentUpdateManager::kFixedStep);
    // Shares number 3 with BrakelightComponent and was added after it, so it is expected directly
    // behind it and still ahead of ShadowComponent with 2.
    m_Manager.AddLayer(L"LateThree", 3, ComponentUpdateManager::kPerFrame);
    // Negative numbers are allowed and sort behind the Default layer, which has 0.
    m_Manager.AddLayer(L"Below", -1, ComponentUpdateManager::kPerFrame);
    m_Manager.AddLayer(L"FixedFirst", 9, ComponentUpdateManager::kFixedStep);
    m_Manager.AddLayer(L"FixedLast", -7, ComponentUpdateManager::kFixedStep);
    // Any kind other than 0 is per frame.
    m_Manager.AddLayer(L"KindTwo", 6, static_cast<ComponentUpdateManager::UpdateType>(2));

    // Added in an order unlike the layers'.
    for (const char* layer : {"Below", "Default", "ShadowComponent", "LateThree", "BrakelightComponent",
                              "RaceRuleChecker", "AnimationComponent", "KindTwo", "ChopperComponent", "FixedLast",
                              "FixedFirst"})
        Added(layer, qx::StringFromCString(layer));
    // Activation comes after all layers and actors are in place, so a single call reaches every
    // component added above.
    m_Manager.Activate();

    EXPECT_EQ((Labels{"KindTwo", "AnimationComponent", "RaceRuleChecker", "BrakelightComponent", "LateThree",
                      "ShadowComponent", "Default", "Below"}),
              Frame());
    EXPECT_EQ((Labels{"FixedFirst", "ChopperComponent", "FixedLast"}), Fixed());

    // The labels alone would not show that the list itself is sorted, so the numbers are read as
    // well: seven added per-frame layers plus Default give eight entries, with the two threes side
    // by side.
    std::vector<int32_t> orders;
    for (const ComponentUpdateManager::ComponentLayer* layer : m_Manager.GetFrameLayers())
        orders.push_back(layer->GetOrderNumber());
    EXPECT_EQ((std::vector<int32_t>{6, 5, 4, 3, 3, 2, 0, -1}), orders);
}

// A name is unique across both kinds of layer. The second "Shadow" asks for the fixed step and
// another order number and is refused all the same; the first layer object stays in use.
TEST_F(ComponentUpdateManagerTest, ASecondLayerOfATakenNameIsRefused)
{
    m_Manager.AddLayer(L"Shadow", 2, ComponentUpdateManager::kPerFrame);
    ComponentUpdateManager::ComponentLayer* first = m_Manager.GetLayer(L"Shadow");
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_Manager.AddLayer(L"Shadow", 7, ComponentUpdateManager::kFixedStep);
        m_Manager.AddLayer(L"Default", 1, ComponentUpdateManager::kPerFrame);
    });
    EXPECT_NE(std::string::npos, log.find("Shadow")) << log;
    EXPECT_EQ(first, m_Manager.GetLayer(L"Shadow"));
    // Two layers remain: Default and the first Shadow.
    EXPECT_EQ(2u, m_Manager.GetFrameLayers().size());
    EXPECT_TRUE(m_Manager.GetFixedLayers().empty());
}

// --- registering actors -------------------------------------------------------------

TEST_F(ComponentUpdateManagerTest, AnActorsOwnComponentsComeBeforeItsChildrensDepthFirst)
{
    // Builds one root with two update components and a plain one between them, and below it a with
    // its child aa, then b. The tree is complete before it is registered, so one AddActor on the
    // root collects all of it.
    ActorPtr root = boost::make_shared<Actor>(L"root");
    AttachUpdate(root, "r1", &m_Log);
    // Sits between r1 and r2 to show that a component of another type neither takes an entry nor
    // ends the search through the actor's components.
    root->AddComponent(component_ptr<Component>(new PlainComponent()));
    AttachUpdate(root, "r2", &m_Log);
    ActorPtr a = UpdatedActor("a", &m_Log);
    ActorPtr aa = UpdatedActor("aa", &m_Log);
    ActorPtr b = UpdatedActor("b", &m_Log);
    a->AddChild(aa);
    root->AddChild(a);
    root->AddChild(b);

    m_Manager.AddActor(root);
    // The five entries are r1, r2, a, aa and b; the plain component is not counted.
    EXPECT_EQ(5u, m_Manager.GetLayer(L"Default")->GetComponents().size());
    m_Manager.Activate();
    EXPECT_EQ((Labels{"r1", "r2", "a", "aa", "b"}), Frame());

    // A subtree alone.
    m_Manager.RemoveActor(a);
    // Removal covers the subtree just as adding does: aa goes together with a, although only a was
    // named.
    EXPECT_EQ((Labels{"r1", "r2", "b"}), Frame());
}

// Adding does not look for an existing entry. The second AddActor appends another one behind
// "other", while a single removal takes out all entries of the component.
TEST_F(ComponentUpdateManagerTest, AnActorAddedTwiceIsTickedTwiceAndOneRemovalTakesBoth)
{
    ActorPtr car = Added("car");
    Added("other");
    m_Manager.AddActor(car);
    m_Manager.Activate();
    EXPECT_EQ((Labels{"car", "other", "car"}), Frame());

    m_Manager.RemoveActor(car);
    EXPECT_EQ(Labels{"other"}, Frame());
    // Nothing is left to remove, and the call must leave the other entries alone.
    m_Manager.RemoveActor(car);
    EXPECT_EQ(Labels{"other"}, Frame());
}

TEST_F(ComponentUpdateManagerTest, AComponentWhoseLayerIsMissingIsPassedByWithALogLine)
{
    Added("before");
    // Added still stores the actor in m_Actors, so "lost" can be reached as index 1 later although
    // its component is in no layer.
    std::string log = qx::testsupport::CapturedStderr([&] { Added("lost", L"Nowhere"); });
    EXPECT_NE(std::string::npos, log.find("Nowhere")) << log;
    Added("after");
    m_Manager.Activate();
    EXPECT_EQ((Labels{"before", "after"}), Frame());
    // The manager's Activate goes through the entries of its layers, so a component that entered
    // no layer is not activated either.
    EXPECT_FALSE(On(m_Actors[1])->IsActive());
    // Removing it again finds nothing to remove and says nothing.
    log = qx::testsupport::CapturedStderr([&] { m_Manager.RemoveActor(m_Actors[1]); });
    EXPECT_EQ("", log);
    EXPECT_EQ((Labels{"before", "after"}), Frame());
}

// The component's layer name decides where it is put on adding, but it may change later. Removal
// must therefore not rely on the current name: here the entry sits in Default while the component
// already says Shadow.
TEST_F(ComponentUpdateManagerTest, RemovalFindsAComponentWhoseLayerNameChangedSinceItWasAdded)
{
    m_Manager.AddLayer(L"Shadow", 2, ComponentUpdateManager::kPerFrame);
    ActorPtr moved = Added("moved");
    Added("stays");
    m_Manager.Activate();
    On(moved)->SetLayerName(L"Shadow");
    m_Manager.RemoveActor(moved);
    EXPECT_EQ(Labels{"stays"}, Frame());
    EXPECT_EQ(1u, m_Manager.GetLayer(L"Default")->GetComponents().size());
}

// --- activation --------------------------------------------------------------------

TEST_F(ComponentUpdateManagerTest, NothingIsTickedBeforeActivateUnlessTheComponentWasActivated)
{
    ActorPtr first = Added("first");
    ActorPtr second = Added("second");
    // Both components are registered but not active, and a walk skips inactive entries.
    EXPECT_EQ(Labels{}, Frame());
    EXPECT_FALSE(On(first)->IsActive());

    // The active flag belongs to the component, so activating this one directly is enough for it
    // to be ticked, without the manager's Activate.
    On(second)->Activate();
    EXPECT_EQ(Labels{"second"}, Frame());

    // An enable notification of an actor whose active state changes.
    first->SetEnabled(false);
    // Switching the actor off and on again changes its active state, and the notification for that
    // activates the component.
    first->SetEnabled(true);
    // The order is still that of registration: second became active earlier but is ticked after
    // first.
    EXPECT_EQ((Labels{"first", "second"}), Frame());
}

// The actor of the per-frame layer is added first, yet the fixed-step component is activated
// first. A repeated Activate does not check the active flag, so each component gets its Activated
// call once more.
TEST_F(ComponentUpdateManagerTest, ActivateWalksFixedLayersFirstAndActivatesActiveComponentsAgain)
{
    m_Manager.AddLayer(L"Chopper", 1, ComponentUpdateManager::kFixedStep);
    Added("frame");
    Added("fixed", L"Chopper");
    m_Manager.Activate();
    EXPECT_EQ((CallLog{"fixed.Activated", "frame.Activated"}), m_Log);
    m_Log.clear();
    m_Manager.Activate();
    EXPECT_EQ((CallLog{"fixed.Activated", "frame.Activated"}), m_Log);
}

TEST_F(ComponentUpdateManagerTest, ActivatePassesByComponentsOfInactiveActorsAndComponentsWithoutActor)
{
    ActorPtr parent = Added("parent");
    ActorPtr child = UpdatedActor("child", &m_Log);
    // The child is attached after the parent was registered, so the manager does not know it yet
    // and it needs an AddActor of its own.
    parent->AddChild(child);
    m_Manager.AddActor(child);
    ActorPtr off = Added("off");
    ActorPtr bare = boost::make_shared<Actor>(L"bare");
    // The bare actor takes ownership through the component_ptr below; the raw pointer is kept just
    // for looking at the component.
    ActorlessUpdate* actorless = new ActorlessUpdate("actorless", &m_Log);
    bare->AddComponent(component_ptr<Component>(actorless));
    m_Manager.AddActor(bare);
    // Guards the setup: if the component had an actor, the checks below would no longer cover the
    // case without one.
    ASSERT_EQ(nullptr, actorless->GetActorPointer());

    // Disabling before activation changes no flag: nothing was active.
    off->SetEnabled(false);
    // The child is not disabled itself, but an inactive parent makes it inactive too, so the
    // manager passes by both.
    parent->SetEnabled(false);
    m_Log.clear();
    m_Manager.Activate();
    EXPECT_EQ(CallLog{}, m_Log);
    EXPECT_EQ(Labels{}, Frame());
    EXPECT_FALSE(actorless->IsActive());

    // No second Activate of the manager is needed: the change of state goes down the actor tree
    // and activates both components. The separate actor "off" stays disabled and silent.
    parent->SetEnabled(true);
    EXPECT_EQ((CallLog{"parent.Activated", "child.Activated"}), m_Log);
    EXPECT_EQ((Labels{"parent", "child"}), Frame());
}

TEST_F(ComponentUpdateManagerTest, TheActiveFlagFollowsTheActorsEnabledState)
{
    ActorPtr root = Added("root");
    ActorPtr child = UpdatedActor("child", &m_Log);
    AttachUpdate(child, "child2", &m_Log);
    root->AddChild(child);
    m_Manager.AddActor(child);
    m_Manager.Activate();

    // The steps build on each other, so their order matters. After the child and then the root are
    // disabled, enabling the child calls nothing, since it is still inactive below the root;
    // enabling the root then activates all three components. Setting a state that already holds
    // calls nothing.
    const struct {
        const char* what;
        ActorPtr actor;
        bool enabled;
        CallLog calls;
        Labels ticked;
    } steps[] = {
        {"disable the child", child, false, {"child.Deactivated", "child2.Deactivated"}, {"root"}},
        {"disable it again", child, false, {}, {"root"}},
        {"disable the root", root, false, {"root.Deactivated"}, {}},
        {"enable the child below the disabled root", child, true, {}, {}},
        {"enable the root", root, true, {"root.Activated", "child.Activated", "child2.Activated"},
         {"root", "child", "child2"}},
        {"enable the root again", root, true, {}, {"root", "child", "child2"}},
    };
    for (const auto& step : steps) {
        // Removes the Update lines that the previous step's frame left behind. The calls are
        // compared before Frame runs, because Frame empties the log again.
        m_Log.clear();
        step.actor->SetEnabled(step.enabled);
        EXPECT_EQ(step.calls, m_Log) << step.what;
        EXPECT_EQ(step.ticked, Frame()) << step.what;
    }
}

// --- changes during a walk ------------------------------------------------------

// Five actors a to e in the default layer; the case's action runs when c
// is ticked the first time. Each case names what that walk ticks and what
// the next walk ticks.
struct WalkChange {
    const char* name;
    // The manager, the log and the actor list come by reference, so a case can register, remove or
    // even free actors while the walk is running.
    std::function<void(ComponentUpdateManager& manager, CallLog& log, std::vector<ActorPtr>& actors)> action;
    Labels thisWalk;
    Labels nextWalk;
};

// Adds the case parameter to the fixture, so its helpers and members stay usable from the
// parameterized test.
class ComponentUpdateManagerWalkTest : public ComponentUpdateManagerTest,
                                       public ::testing::WithParamInterface<WalkChange> {};

TEST_P(ComponentUpdateManagerWalkTest, ChangesFromInsideAnUpdate)
{
    for (const char* label : {"a", "b", "c", "d", "e"})
        Added(label);
    m_Manager.Activate();
    bool ran = false;
    // The callback stays on the component and would run again in the second frame, so the flag
    // limits the action to the first. It holds a reference to a local variable, so all walks have
    // to take place inside this test body.
    On(m_Actors[2])->onUpdate = [this, &ran] {
        if (ran)
            return;
        ran = true;
        GetParam().action(m_Manager, m_Log, m_Actors);
    };
    EXPECT_EQ(GetParam().thisWalk, Frame());
    EXPECT_EQ(GetParam().nextWalk, Frame());
    // Entries removed during a walk may leave empty places while it runs; once it is over, no
    // per-frame layer may still hold one.
    for (const ComponentUpdateManager::ComponentLayer* layer : m_Manager.GetFrameLayers()) {
        for (const component_ptr<UpdateComponent>& entry : layer->GetComponents())
            EXPECT_TRUE(entry) << "a hole is left after the walk";
    }
}

// With c running at index 2, removing d at index 3 must skip d and still reach e. Removing a at
// index 0 must not move the entries under the walk: if the list closed up at once, d would slide
// to index 2 and the step to index 3 would land on e, missing d. Destroying an actor must behave
// like removing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentUpdateManagerWalkTest,
    ::testing::Values(
        WalkChange{"RemoveItself",
                   [](ComponentUpdateManager& m, CallLog&, std::vector<ActorPtr>& a) { m.RemoveActor(a[2]); },
                   {"a", "b", "c", "d", "e"},
                   {"a", "b", "d", "e"}},
        WalkChange{"RemoveALaterOne",
                   [](ComponentUpdateManager& m, CallLog&, std::vector<ActorPtr>& a) { m.RemoveActor(a[3]); },
                   {"a", "b", "c", "e"},
                   {"a", "b", "c", "e"}},
        WalkChange{"RemoveAnEarlierOne",
                   [](ComponentUpdateManager& m, CallLog&, std::vector<ActorPtr>& a) { m.RemoveActor(a[0]); },
                   {"a", "b", "c", "d", "e"},
                   {"b", "c", "d", "e"}},
        WalkChange{"DestroyALaterOne",
                   [](ComponentUpdateManager&, CallLog&, std::vector<ActorPtr>& a) { a[3].reset(); },
                   {"a", "b", "c", "e"},
                   {"a", "b", "c", "e"}},
        WalkChange{"DestroyAnEarlierOne",
                   [](ComponentUpdateManager&, CallLog&, std::vector<ActorPtr>& a) { a[1].reset(); },
                   {"a", "b", "c", "d", "e"},
                   {"a", "c", "d", "e"}},
        WalkChange{"DetachALaterComponent",
                   [](ComponentUpdateManager&, CallLog&, std::vector<ActorPtr>& a) {
                       // Only the component leaves; the actor itself stays in the list. Detaching
                       // alone must be enough to drop the entry, with no call to the manager.
                       a[4]->RemoveComponent(a[4]->GetComponents()[0].component.get());
                   },
                   {"a", "b", "c", "d"},
                   {"a", "b", "c", "d"}},
        WalkChange{"AddAnActor",
                   [](ComponentUpdateManager& m, CallLog& log, std::vector<ActorPtr>& a) {
                       // Stored in the list first, so that the new actor outlives the action and
                       // is still there for the second walk.
                       a.push_back(UpdatedActor("new", &log));
                       m.AddActor(a.back());
                       // The manager's Activate has already run by now, so without this call the
                       // new entry would be reached but skipped as inactive.
                       a.back()->GetComponents()[0].Handle<UpdateComponent>()->Activate();
                   },
                   {"a", "b", "c", "d", "e", "new"},
                   {"a", "b", "c", "d", "e", "new"}},
        WalkChange{"RemoveALaterOneAndAddItAgain",
                   [](ComponentUpdateManager& m, CallLog&, std::vector<ActorPtr>& a) {
                       // Adding it again appends a new entry instead of restoring the old place,
                       // so d comes after e in both walks and is ticked just once in the first. It
                       // needs no new activation.
                       m.RemoveActor(a[3]);
                       m.AddActor(a[3]);
                   },
                   {"a", "b", "c", "e", "d"},
                   {"a", "b", "c", "e", "d"}}),
    [](const ::testing::TestParamInfo<WalkChange>& param) { return std::string(param.param.name); });

// High with 8 sorts ahead of the running Default layer with 0, and Lower with -5 behind Low with
// -1. Inserting High moves Default one place back, so a walk that merely counted indexes would
// visit Default twice and miss High. The first frame has to take High next, and the second follows
// the sorted order.
TEST_F(ComponentUpdateManagerTest, ALayerAddedDuringAWalkIsVisitedOnceAndNoLayerTwice)
{
    m_Manager.AddLayer(L"Low", -1, ComponentUpdateManager::kPerFrame);
    ActorPtr adder = Added("adder");
    Added("low", L"Low");
    m_Manager.Activate();
    bool ran = false;
    On(adder)->onUpdate = [&] {
        if (ran)
            return;
        ran = true;
        // One that sorts before the running layer, one after it.
        m_Manager.AddLayer(L"High", 8, ComponentUpdateManager::kPerFrame);
        m_Manager.AddLayer(L"Lower", -5, ComponentUpdateManager::kPerFrame);
        for (const char* layer : {"High", "Lower"}) {
            ActorPtr actor = Added(layer, qx::StringFromCString(layer));
            // These actors arrive after the manager was activated, so each has to be activated on
            // its own to be ticked in the same frame.
            On(actor)->Activate();
        }
    };
    EXPECT_EQ((Labels{"adder", "High", "low", "Lower"}), Frame());
    EXPECT_EQ((Labels{"High", "adder", "low", "Lower"}), Frame());
}

TEST_F(ComponentUpdateManagerTest, AComponentRemovedByAnActivationIsNotActivated)
{
    ActorPtr first = Added("first");
    ActorPtr second = Added("second");
    // Removes the registration while the activation walk is still at the first component. The
    // second actor stays alive in m_Actors, so it is the missing entry, not a freed component,
    // that keeps it from being activated.
    On(first)->onActivated = [&] { m_Manager.RemoveActor(second); };
    m_Log.clear();
    m_Manager.Activate();
    EXPECT_EQ(CallLog{"first.Activated"}, m_Log);
    EXPECT_EQ(Labels{"first"}, Frame());
}

// --- lifetimes ---------------------------------------------------------------------

TEST_F(ComponentUpdateManagerTest, AComponentDestroyedWhileRegisteredLeavesItsLayers)
{
    m_Manager.AddLayer(L"Chopper", 1, ComponentUpdateManager::kFixedStep);
    ActorPtr car = Added("car");
    AttachUpdate(car, "rotor", &m_Log, L"Chopper");
    // Registers the car a second time, now together with the rotor. Default then holds the car's
    // component twice, and road joins it below, while Chopper holds the rotor.
    m_Manager.AddActor(car);
    Added("road");
    m_Manager.Activate();

    // The actor leaves without RemoveActor.
    bool destroyed = false;
    On(car)->destroyed = &destroyed;
    // The local pointer and the one in m_Actors are the two owners; the component is destroyed
    // only when both are gone.
    car.reset();
    m_Actors[0].reset();
    // Without this check a forgotten reference would keep the component alive and the expectations
    // below would test something else.
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(Labels{"road"}, Frame());
    EXPECT_EQ(Labels{}, Fixed());
    // Both entries of the car's component are gone and only road is left.
    EXPECT_EQ(1u, m_Manager.GetLayer(L"Default")->GetComponents().size());
    EXPECT_TRUE(m_Manager.GetLayer(L"Chopper")->GetComponents().empty());
}

TEST_F(ComponentUpdateManagerTest, AComponentDetachedFromItsActorLeavesItsLayers)
{
    ActorPtr car = Added("car");
    AttachUpdate(car, "lights", &m_Log);
    m_Manager.AddActor(car);
    m_Manager.Activate();
    // The second AddActor appended the car's component again before lights, which makes three
    // entries from two components.
    EXPECT_EQ((Labels{"car", "car", "lights"}), Frame());
    // Index 0 is the component labelled "car". Detaching it takes out both of its entries and
    // leaves lights in place.
    ASSERT_TRUE(car->RemoveComponent(car->GetComponents()[0].component.get()));
    EXPECT_EQ(Labels{"lights"}, Frame());
}

// The log is declared before the actor, so it is still there when the component is destroyed. The
// actor is registered twice, so the manager's end has to cope with two entries of one component.
TEST_F(ComponentUpdateManagerTest, DestroyingTheManagerDeactivatesNothingAndFreesTheComponentsOfIt)
{
    CallLog log;
    ActorPtr car = UpdatedActor("car", &log);
    RecordingUpdateComponent* component = On(car);
    {
        ComponentUpdateManager manager;
        manager.AddActor(car);
        manager.AddActor(car);
        manager.Activate();
        log.clear();
    }
    EXPECT_EQ(CallLog{}, log);
    // The car still owns the component, so the pointer is valid here, and the flag shows that the
    // manager's end did not deactivate it.
    EXPECT_TRUE(component->IsActive());
    // The component goes after the manager without reaching back into it.
    car.reset();
    EXPECT_EQ(CallLog{}, log);
}

TEST_F(ComponentUpdateManagerTest, OneComponentInTwoManagersLeavesBoth)
{
    ComponentUpdateManager other;
    ActorPtr car = Added("car");
    other.AddActor(car);
    // Activating through one manager is enough for both, since the flag is kept in the component
    // and not in the manager; the other one ticks the car without an Activate of its own.
    m_Manager.Activate();
    m_Log.clear();
    other.FrameUpdate(20);
    EXPECT_EQ(CallLog{"car.Update(20)"}, m_Log);

    car.reset();
    // Drops the last reference to the car, which destroys the component while both managers still
    // exist.
    m_Actors.clear();
    m_Log.clear();
    other.FrameUpdate(20);
    EXPECT_EQ(Labels{}, Frame());
    EXPECT_EQ(CallLog{}, m_Log);
    EXPECT_TRUE(other.GetLayer(L"Default")->GetComponents().empty());
}

// Works on the layer directly. An entry counts as the same only when both the component and the
// actor reference match, and one call removes every match.
TEST(ComponentLayerTest, RemoveComponentTakesOnlyEntriesOfTheSameComponentAndActor)
{
    CallLog log;
    ComponentUpdateManager manager;
    ActorPtr car = UpdatedActor("car", &log);
    ActorPtr road = UpdatedActor("road", &log);
    manager.AddActor(car);
    manager.AddActor(road);
    manager.AddActor(car);
    ComponentUpdateManager::ComponentLayer* layer = manager.GetLayer(L"Default");
    const component_ptr<UpdateComponent> carHandle = car->GetComponents()[0].Handle<UpdateComponent>();

    // The same component under another actor reference is another entry.
    const component_ptr<UpdateComponent> unowned(carHandle.get());
    layer->RemoveComponent(unowned);
    layer->RemoveComponent(component_ptr<UpdateComponent>());
    // Neither the handle without an actor nor the empty one matched, so car, road and car are all
    // still there.
    EXPECT_EQ(3u, layer->GetComponents().size());

    layer->RemoveComponent(carHandle);
    // One call removed both car entries. Stopping on a wrong count also protects the index access
    // below.
    ASSERT_EQ(1u, layer->GetComponents().size());
    EXPECT_EQ(road->GetComponents()[0].component.get(), layer->GetComponents()[0].get());
}

}  // namespace
