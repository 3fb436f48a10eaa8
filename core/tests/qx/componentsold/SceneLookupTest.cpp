/*
 * Checks how a SceneLookup turns a path and a component type into a component handle. The fixture
 * builds three small actor trees in a real Scene and labels their markers, so a test can tell from
 * the label alone which actor the search reached. Absolute paths start at the scene's roots, and
 * relative ones at the current actor, which has to be set before the search. The last test takes
 * its paths from database records that it builds in memory.
 */
#include "qx/componentsold/SceneLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qx/MemoryInputStream.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/serialization/Database.h"
#include "support/SbObjectBuilder.h"

namespace {

using qx::String;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using qx::componentsold::ComponentType;
using qx::componentsold::Scene;
using qx::componentsold::SceneLookup;
using support::SbObjectBuilder;
using ActorPtr = boost::shared_ptr<Actor>;

// Components made in code, named by the actor they are put on.
class Marker : public Component {
public:
    explicit Marker(const char* text) : label(text) {}
    // Type() and GetType() have to agree on one pointer: types are compared by address, as the
    // check on c's component does with Other::Type().
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<Marker>(L"SceneLookupMarker", Component::Type(), nullptr,
                                                              nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
    std::string label;
};

// A sibling of Marker under Component::Type(). A search for either type misses the other, while a
// search for the base type matches both.
class Other : public Component {
public:
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<Other>(L"SceneLookupOther", Component::Type(), nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
};

// The label is separate from the name because names repeat across the trees: two actors answer to
// x, and only "ax" and "bx" tell them apart.
ActorPtr MarkedActor(const wchar_t* name, const char* label)
{
    const ActorPtr actor(new Actor(name));
    actor->AddComponent(component_ptr<Component>(new Marker(label)));
    return actor;
}

// An empty handle and a component of another class both give an empty string, since dynamic_cast
// turns each into null. No marker here has an empty label, so the result is unambiguous.
std::string LabelOf(const component_ptr<Component>& found)
{
    const Marker* marker = dynamic_cast<const Marker*>(found.get());
    return marker ? marker->label : std::string();
}

// Roots A (children x, y with child z) and b (child x), plus an unmarked
// root c with a component of another type.
class SceneLookupTest : public ::testing::Test {
protected:
    // Names mix upper and lower case on purpose (A, Y, X), so that the paths in the tests can
    // differ from them in case. Each tree is complete before its root enters the scene.
    SceneLookupTest() : scene(new Scene())
    {
        a = MarkedActor(L"A", "a");
        ax = MarkedActor(L"x", "ax");
        const ActorPtr y = MarkedActor(L"Y", "ay");
        y->AddChild(MarkedActor(L"z", "ayz"));
        a->AddChild(ax);
        a->AddChild(y);
        b = MarkedActor(L"b", "b");
        b->AddChild(MarkedActor(L"X", "bx"));
        c.reset(new Actor(L"c"));
        c->AddComponent(component_ptr<Component>(new Other()));
        scene->AddRootActor(a);
        scene->AddRootActor(b);
        scene->AddRootActor(c);
    }

    boost::shared_ptr<Scene> scene;
    ActorPtr a, ax, b, c;
};

TEST_F(SceneLookupTest, PathsResolveFromTheRootsOrTheCurrentActor)
{
    // For example, "/a/y/z" goes from root A through Y to z and gives "ayz". ".." from ax reaches
    // its parent A, but from A itself finds nothing, as a root has no parent. A trailing slash
    // matters: "/b" finds a marker and "/b/" does not.
    const struct {
        const wchar_t* path;
        ActorPtr current;
        const char* found;  // label of the marker found, "" for none
    } cases[] = {
        {L"/b/x", nullptr, "bx"},
        {L"/B/X", nullptr, "bx"},
        {L"/a", nullptr, "a"},
        {L"/b", nullptr, "b"},
        {L"/a/y/z", nullptr, "ayz"},
        {L"/d", nullptr, ""},
        {L"/", nullptr, ""},
        {L"/b/", nullptr, ""},
        {L"/b/nothing", nullptr, ""},
        {L"", a, ""},
        {L"x", a, "ax"},
        {L"X", a, "ax"},
        {L"y/z", a, "ayz"},
        {L".", b, "b"},
        {L"..", ax, "a"},
        {L"..", a, ""},
        {L"x", b, "bx"},
        // Relative paths need a current actor; roots are not children.
        {L"x", nullptr, ""},
        {L"b", a, ""},
        // An actor without a marker.
        {L"/c", nullptr, ""},
    };
    // Each case gets a fresh lookup, so a current actor set by one case can't leak into the next
    // and make a relative path resolve there.
    for (const auto& test : cases) {
        SceneLookup lookup(scene.get());
        if (test.current)
            lookup.SetCurrentActor(test.current);
        EXPECT_EQ(std::string(test.found), LabelOf(lookup.FindComponent(test.path, Marker::Type())))
            << qx::StringToStdString(test.path);
    }
}

TEST_F(SceneLookupTest, TheActorsFirstComponentOfTheTypeIsFound)
{
    // The fixture already put "a" on this actor, so the order in which components were added
    // decides the result.
    a->AddComponent(component_ptr<Component>(new Marker("second")));
    SceneLookup lookup(scene.get());
    EXPECT_EQ("a", LabelOf(lookup.FindComponent(L"/a", Marker::Type())));
    // The root type matches any component: c's only one.
    EXPECT_EQ(Other::Type(), lookup.FindComponent(L"/c", Component::Type())->GetType());
    EXPECT_FALSE(lookup.FindComponent(L"/c", Marker::Type()));
    // The handle carries its owner.
    EXPECT_EQ(a, lookup.FindComponent(L"/a", Marker::Type()).GetActorReference().lock());
}

TEST_F(SceneLookupTest, WithoutASceneOnlyRelativePathsResolve)
{
    // The fixture's scene still holds the trees; only the lookup isn't given it. An absolute path
    // then has no roots to start from, while a relative one needs just the current actor and its
    // children.
    SceneLookup lookup(nullptr);
    EXPECT_FALSE(lookup.FindComponent(L"/a", Marker::Type()));
    lookup.SetCurrentActor(a);
    EXPECT_EQ(a, lookup.GetCurrentActor());
    EXPECT_EQ("ax", LabelOf(lookup.FindComponent(L"x", Marker::Type())));
}

TEST_F(SceneLookupTest, ReferenceRecordsNameComponentsOfAClass)
{
    // Root {"first": {"path": "/b/x"}, "second": {"path": "/c"}, "empty": {}}.
    SbObjectBuilder db;
    const int first = db.Bag();
    db.String(first, "path", "/b/x");
    const int second = db.Bag();
    db.String(second, "path", "/c");
    db.Ref(SbObjectBuilder::kRoot, "first", first);
    db.Ref(SbObjectBuilder::kRoot, "second", second);
    db.Ref(SbObjectBuilder::kRoot, "empty", db.Bag());
    const SbObjectBuilder::Bytes bytes = db.Build();
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    qx::serialization::Database database(stream);
    // Everything below reads from the root record, so the test stops here if the bytes don't
    // parse.
    ASSERT_TRUE(database.IsValid());
    const qx::serialization::Object root = database.GetRoot();

    SceneLookup lookup(scene.get());
    // The template argument sets both the type searched for and the type of the handle, which lets
    // the label be read below without a cast.
    const component_ptr<Marker> marker = lookup.FindComponent<Marker>(root.Get<qx::serialization::Object>(L"first"));
    ASSERT_TRUE(marker);
    EXPECT_EQ("bx", marker->label);
    EXPECT_TRUE(lookup.FindComponent<Other>(root.Get<qx::serialization::Object>(L"second")));
    // Of another class, without a path, missing from the record.
    EXPECT_FALSE(lookup.FindComponent<Marker>(root.Get<qx::serialization::Object>(L"second")));
    EXPECT_FALSE(lookup.FindComponent<Marker>(root.Get<qx::serialization::Object>(L"empty")));
    EXPECT_FALSE(lookup.FindComponent<Marker>(root.Get<qx::serialization::Object>(L"absent")));
}

}  // namespace
