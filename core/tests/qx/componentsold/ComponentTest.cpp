/*
 * Checks the link between a component and its actor: when it is made, what a component can reach
 * through it, and what remains of it after removal or during destruction. Actors own the
 * components added to them, while component_ptr is a handle that carries a weak actor reference
 * and deletes nothing, so tests that create a component without an actor delete it themselves. Two
 * small component classes cover unusual cases: one that never stores its actor and one that
 * searches for a sibling from its destructor. GetDebugID is used throughout to show which actor a
 * component believes it has.
 */
#include "qx/componentsold/Component.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/RecordingComponent.h"
#include "support/Captured.h"

namespace {

using namespace qx::componentsold;
using recording::Attach;
using recording::HookLog;
using recording::RecordingComponent;
using recording::RecordingSubComponent;
using ActorPtr = boost::shared_ptr<Actor>;

// Overrides OnAddedToActor without storing the actor, as some components do.
class ForgetfulComponent : public Component {
public:
    // Has neither a create nor a deserialize function, so tests build instances with new.
    static const ComponentType* Type()
    {
        return DefineComponentType<ForgetfulComponent>(L"ForgetfulComponent", Component::Type(), nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
    // Does not call the base version, so the component's own actor pointer stays null although the
    // actor lists it.
    void OnAddedToActor(Actor*) override {}
};

// Looks for a sibling while it is being destroyed.
class SiblingSeekingComponent : public Component {
public:
    // The flag is written during destruction, so it has to outlive the component and the actor
    // that owns it.
    explicit SiblingSeekingComponent(bool* foundSibling) : m_FoundSibling(foundSibling) {}
    // The lookup still works at this point, because the Component base is destroyed after this
    // body has run.
    ~SiblingSeekingComponent() override { *m_FoundSibling = static_cast<bool>(GetComponent<RecordingComponent>()); }
    static const ComponentType* Type()
    {
        return DefineComponentType<SiblingSeekingComponent>(L"SiblingSeekingComponent", Component::Type(), nullptr,
                                                            nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }

private:
    bool* m_FoundSibling;
};

TEST(ComponentTest, TheRootTypeHasNoParentAndMakesNothing)
{
    const ComponentType* root = Component::Type();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, Component::Type());
    EXPECT_EQ(root->GetName(), qx::String(L"Component"));
    EXPECT_EQ(root->GetParent(), nullptr);
    // The root type yields an empty handle, so Create has to be checked before its result is used.
    EXPECT_FALSE(root->Create());
}

TEST(ComponentTest, ANewComponentHasNoActorAndTheBaseDefaults)
{
    RecordingComponent component("x", nullptr);
    EXPECT_EQ(component.GetActorPointer(), nullptr);
    EXPECT_EQ(component.GetActor(), nullptr);
    // The lookup goes through the actor, so without one it must return an empty handle and not
    // follow the null pointer.
    EXPECT_FALSE(component.GetComponent<RecordingComponent>()) << "no actor is touched";
    EXPECT_EQ(component.GetDeserializePriority(), 0);
}

TEST(ComponentTest, GetDebugIdNamesTheActorPathAndTheType)
{
    ActorPtr car = boost::make_shared<Actor>(L"Car");
    ActorPtr wheel = boost::make_shared<Actor>(L"Wheel");
    car->AddChild(wheel);
    ActorPtr unnamed = boost::make_shared<Actor>();

    struct Case {
        ActorPtr actor;
        const wchar_t* expected;
    };
    // The actors are created as "Car" and "Wheel" but appear in lower case in the path, while the
    // type name keeps its case. A child's path includes its parent: "/car/wheel". Missing actors
    // and missing names each have their own placeholder.
    const Case cases[] = {
        {ActorPtr(), L"<(no actor):RecordingComponent>"},
        {car, L"</car:RecordingComponent>"},
        {wheel, L"</car/wheel:RecordingComponent>"},
        {unnamed, L"</(unnamed):RecordingComponent>"},
    };
    for (const Case& c : cases) {
        RecordingComponent* component = new RecordingComponent("x", nullptr);
        if (c.actor) {
            // From here the actor owns the component and deletes it; the branch without an actor
            // has to do so itself.
            c.actor->InternalAddComponent(component_ptr<Component>(component));
            EXPECT_EQ(component->GetDebugID(), qx::String(c.expected));
        } else {
            EXPECT_EQ(component->GetDebugID(), qx::String(c.expected));
            delete component;
        }
    }

    // The ID shows the object's own type, not that of the base class it derives from.
    RecordingSubComponent sub("sub", nullptr);
    EXPECT_EQ(sub.GetDebugID(), qx::String(L"<(no actor):RecordingSubComponent>"));
}

TEST(ComponentTest, AnAttachedComponentReachesItsActorAndSiblings)
{
    // Declared before the actor, so it is destroyed after the components, which were given a
    // pointer to it.
    HookLog log;
    ActorPtr actor = boost::make_shared<Actor>(L"actor");
    RecordingComponent* first = Attach(actor, "first", &log);
    RecordingSubComponent* sub = Attach<RecordingSubComponent>(actor, "sub", &log);

    EXPECT_EQ(first->GetActor(), actor);
    EXPECT_EQ(first->GetActorPointer(), actor.get());

    const component_ptr<RecordingSubComponent> found = first->GetComponent<RecordingSubComponent>();
    EXPECT_EQ(found.get(), sub);
    EXPECT_EQ(found.GetActorReference().lock(), actor);
    // The asking component belongs to the RecordingComponent family too, but the lookup returns
    // the one attached earlier and not the asker.
    EXPECT_EQ(sub->GetComponent<RecordingComponent>().get(), first) << "the first of the type family";
}

TEST(ComponentTest, DetachingDoesNotForgetTheActor)
{
    HookLog log;
    ActorPtr actor = boost::make_shared<Actor>(L"actor");
    RecordingComponent* component = Attach(actor, "x", &log);
    // A second owner keeps the component alive past its removal.
    const boost::shared_ptr<Component> kept = actor->GetComponents().front().component;

    // The actor gives up its ownership here; without the second owner above, the checks below
    // would read a deleted component.
    ASSERT_TRUE(actor->RemoveComponent(component));

    // Removal does not clear the stored pointer, so a non-null actor does not prove that the
    // component is still attached.
    EXPECT_EQ(component->GetActorPointer(), actor.get());
    EXPECT_EQ(component->GetActor(), actor);
}

TEST(ComponentTest, AComponentThatDoesNotStoreItsActorNeverLearnsIt)
{
    ActorPtr actor = boost::make_shared<Actor>(L"actor");
    ForgetfulComponent* component = new ForgetfulComponent();
    actor->AddComponent(component_ptr<Component>(component));

    // The link is one-sided: the actor finds the component, but the component can reach neither
    // the actor nor, through it, itself.
    EXPECT_EQ(actor->GetComponent(ForgetfulComponent::Type()).get(), component);
    EXPECT_EQ(component->GetActor(), nullptr);
    EXPECT_FALSE(component->GetComponent<ForgetfulComponent>());
    EXPECT_EQ(component->GetDebugID(), qx::String(L"<(no actor):ForgetfulComponent>"));
}

// It never learns its first actor, yet that actor owns it: a second actor's
// entry would delete it a second time.
TEST(ComponentTest, AComponentThatDoesNotStoreItsActorIsStillRefusedByASecondActor)
{
    ActorPtr first = boost::make_shared<Actor>(L"first");
    ActorPtr second = boost::make_shared<Actor>(L"second");
    ForgetfulComponent* component = new ForgetfulComponent();
    first->AddComponent(component_ptr<Component>(component));
    // The component cannot name its owner, as GetActor gives null for this class, so the refusal
    // cannot rest on that pointer. The second actor's list stays empty and the first keeps its
    // single entry.
    second->AddComponent(component_ptr<Component>(component));

    EXPECT_EQ(first->GetComponents().size(), 1u);
    EXPECT_TRUE(second->GetComponents().empty());
}

// A destructor that asks its dying actor for a sibling finds none rather
// than an entry already released.
TEST(ComponentTest, ADyingActorOffersNoComponentsToTheDestructorsOfItsComponents)
{
    HookLog log;
    // Starts as true, so the false checked at the end must have been written by the destructor.
    bool foundSibling = true;
    {
        // The only shared pointer to the actor ends with this scope, which destroys the actor and
        // its components before the check.
        ActorPtr actor = boost::make_shared<Actor>(L"actor");
        // This is the sibling the other destructor looks for; it was added first and would be
        // found if the lookup still offered entries.
        actor->AddComponent(component_ptr<Component>(new RecordingComponent("first", &log)));
        actor->AddComponent(component_ptr<Component>(new SiblingSeekingComponent(&foundSibling)));
    }
    EXPECT_FALSE(foundSibling);
}

TEST(ComponentTest, AnActorNotHeldBySharedPointerCannotBeHandedOut)
{
    Actor unshared(L"stack");
    RecordingComponent component("x", nullptr);
    // As an actor's attachment would, without one that could own it.
    component.OnAddedToActor(&unshared);

    // Starts with another actor, so the null below must come from the refused call and not from
    // the initial value.
    boost::shared_ptr<Actor> handed(new Actor(L"other"));
    const std::string logged = qx::testsupport::CapturedStderr([&] { handed = component.GetActor(); });
    EXPECT_EQ(handed, nullptr);
    // GetActor has to return an owning pointer, which cannot be made for an actor on the stack, so
    // it logs the refusal with the actor's path and gives null.
    EXPECT_EQ(logged, "GetActor: refused, !actor: no shared pointer holds the actor /stack\n");
    // Naming the actor needs no shared pointer.
    EXPECT_EQ(component.GetDebugID(), qx::String(L"</stack:RecordingComponent>"));
}

TEST(ComponentTest, HandlesNarrowByClassAndKeepTheActorReference)
{
    HookLog log;
    ActorPtr actor = boost::make_shared<Actor>(L"actor");
    RecordingComponent* base = Attach(actor, "base", &log);
    const component_ptr<Component> handle = actor->GetComponent(RecordingComponent::Type());

    const component_ptr<RecordingComponent> asBase = component_ptr_cast<RecordingComponent>(handle);
    // The object is a plain RecordingComponent, so narrowing to the derived class gives an empty
    // handle.
    const component_ptr<RecordingSubComponent> asSub = component_ptr_cast<RecordingSubComponent>(handle);
    EXPECT_EQ(asBase.get(), base);
    EXPECT_FALSE(asSub);
    EXPECT_EQ(asSub.GetActorReference().lock(), actor) << "the reference survives a failed narrowing";

    // Widening is implicit and keeps both the object and the actor reference.
    const component_ptr<Component> widened = asBase;
    EXPECT_TRUE(widened == handle);
    EXPECT_EQ(widened.GetActorReference().lock(), actor);

    const component_ptr<Component> made = RecordingComponent::Create();
    EXPECT_TRUE(made.GetActorReference().expired()) << "a created component has no actor yet";
    // No actor took the component over and the handle does not own it, so the test has to delete
    // it.
    delete made.get();
}

}  // namespace
