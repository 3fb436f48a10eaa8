/*
 * Checks the type objects that describe component classes: their parent chain, the single object
 * made per class, the optional create and deserialize functions, and the registry that finds a
 * type by name. Types are compared by address, so the tests look for identical pointers and use a
 * second type with an equal name to prove that names do not count. Type objects refer to their
 * parent by pointer, and the registry hands out the pointers it was given, so the objects must
 * outlive their use.
 */
#include "qx/componentsold/ComponentType.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/RecordingComponent.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"

namespace {

using namespace qx::componentsold;
using recording::RecordingComponent;
using recording::RecordingSubComponent;

// A part of the game's race hierarchy, in type objects only.
struct RaceTypes {
    // The chain runs eliminator, roadRace, race, Component, with checkpointRace as a second child
    // of race. Children point at members of the same instance, so it must stay in place while they
    // are in use.
    ComponentType race{L"RaceComponent", Component::Type(), nullptr, nullptr};
    ComponentType roadRace{L"RoadRaceComponent", &race, nullptr, nullptr};
    ComponentType eliminator{L"EliminatorComponent", &roadRace, nullptr, nullptr};
    ComponentType checkpointRace{L"CheckpointRaceComponent", &race, nullptr, nullptr};
};

TEST(ComponentTypeTest, IsOfTypeFollowsTheParentChainByIdentity)
{
    const RaceTypes t;
    // Has the name and the parent of roadRace and differs only in its address.
    const ComponentType lookalike(L"RoadRaceComponent", &t.race, nullptr, nullptr);
    struct Case {
        const ComponentType* type;
        const ComponentType* other;
        bool expected;
    };
    // A type counts as its own kind and as that of each ancestor, but not the other way round.
    // Eliminator against checkpointRace is false because its chain meets race without ever passing
    // through checkpointRace. A null type is never matched.
    const Case cases[] = {
        {&t.eliminator, &t.eliminator, true},
        {&t.eliminator, &t.roadRace, true},
        {&t.eliminator, &t.race, true},
        {&t.eliminator, Component::Type(), true},
        {&t.eliminator, &t.checkpointRace, false},
        {&t.eliminator, &lookalike, false},  // an equal name is not the same type
        {&t.race, &t.eliminator, false},
        {Component::Type(), &t.race, false},
        {&t.eliminator, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->IsOfType(c.other), c.expected)
            << c.type->GetName() << " of " << (c.other ? c.other->GetName() : qx::String(L"(null)"));
}

TEST(ComponentTypeTest, DefineComponentTypeMakesOneObjectPerClass)
{
    const ComponentType* type = RecordingSubComponent::Type();
    EXPECT_EQ(type, RecordingSubComponent::Type());
    EXPECT_EQ(type->GetName(), qx::String(L"RecordingSubComponent"));
    EXPECT_EQ(type->GetParent(), RecordingComponent::Type());
    EXPECT_EQ(type->GetParent()->GetParent(), Component::Type());
    EXPECT_NE(RecordingComponent::Type(), RecordingSubComponent::Type());
}

// Serves only as a template argument. DefineComponentType makes one object per class, so a class
// used nowhere else here is needed to race on the first call.
struct Raced {};

TEST(ComponentTypeTest, ConcurrentFirstCallsAgreeOnTheTypeObject)
{
    // A class whose type object nobody has asked for yet.
    auto define = [] { return DefineComponentType<Raced>(L"Raced", Component::Type(), nullptr, nullptr); };
    // Sized before the threads start, so each writes its own element and needs no lock.
    std::vector<const ComponentType*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i, define] { seen[i] = define(); });
    // The results may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (const ComponentType* type : seen)
        EXPECT_EQ(type, seen.front());
    // Eight null pointers would pass the comparison above, so this rules them out.
    EXPECT_NE(seen.front(), nullptr);
}

TEST(ComponentTypeTest, CreateUsesTheCreateFunctionWhenThereIsOne)
{
    const component_ptr<Component> made = RecordingComponent::Type()->Create();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetType(), RecordingComponent::Type());
    EXPECT_TRUE(made.GetActorReference().expired());
    delete made.get();

    // A create function is not inherited: the parent type has one, but this type has none and
    // gives an empty handle.
    EXPECT_FALSE(RecordingSubComponent::Type()->Create());
}

// The deserialize function is passed as a plain function pointer and cannot capture, so it leaves
// what it saw in these globals.
int g_DeserializeCalls = 0;
const Component* g_DeserializedComponent = nullptr;
SceneDeserializer* g_DeserializedWith = nullptr;

void CountingDeserialize(const component_ptr<Component>& component, const qx::serialization::Object&,
                         SceneDeserializer& deserializer)
{
    ++g_DeserializeCalls;
    g_DeserializedComponent = component.get();
    g_DeserializedWith = &deserializer;
}

TEST(ComponentTypeTest, DeserializeCallsTheDeserializeFunctionWhenThereIsOne)
{
    qx::m3g::ObjectCache cache;
    SceneDeserializer deserializer(boost::make_shared<qx::serialization::Database>(), cache);
    RecordingComponent component("x", nullptr);
    // The handle does not own its component, so it may point at one on the stack.
    const component_ptr<Component> handle(&component);
    const qx::serialization::Object record;

    const ComponentType without(L"Without", Component::Type(), nullptr, nullptr);
    // The counter is global and outlasts a test run, so it is reset before it is checked.
    g_DeserializeCalls = 0;
    // Without a deserialize function the call does nothing; in particular it does not fail.
    without.Deserialize(handle, record, deserializer);
    EXPECT_EQ(g_DeserializeCalls, 0);

    const ComponentType with(L"With", Component::Type(), nullptr, &CountingDeserialize);
    with.Deserialize(handle, record, deserializer);
    EXPECT_EQ(g_DeserializeCalls, 1);
    EXPECT_EQ(g_DeserializedComponent, &component);
    EXPECT_EQ(g_DeserializedWith, &deserializer);
}

TEST(ComponentTypeTest, TheRegistryFindsExactNamesAndKeepsTheFirst)
{
    ComponentType::RegisterComponentType(transforms::TransformComponent::Type());
    // Static, because the registry still holds the pointer after this test has ended.
    static const ComponentType first(L"RegistryTestComponent", Component::Type(), nullptr, nullptr);
    static const ComponentType second(L"RegistryTestComponent", Component::Type(), nullptr, nullptr);
    ComponentType::RegisterComponentType(&first);
    // The name is already taken, so this registration has no effect and the lookup below still
    // gives the first type.
    ComponentType::RegisterComponentType(&second);
    // Registering null must be harmless and add no entry, not even under the empty name looked up
    // below.
    ComponentType::RegisterComponentType(nullptr);

    struct Case {
        const wchar_t* name;
        const ComponentType* expected;
    };
    // Names match exactly: a change of case or a trailing space finds nothing, and unknown names
    // give null.
    const Case cases[] = {
        {L"TransformComponent", transforms::TransformComponent::Type()},
        {L"transformcomponent", nullptr},
        {L"TransformComponent ", nullptr},
        {L"RegistryTestComponent", &first},
        {L"NeverRegisteredComponent", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComponentType::GetComponentType(c.name), c.expected) << qx::String(c.name);
}

}  // namespace
