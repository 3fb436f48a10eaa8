/*
 * Feeds scene and prefab files built in memory to the loader and checks the actor trees, the order
 * of loading, path lookups, damaged input and the way prefabs join a parent or scene. The probe
 * components append their hook calls to the global g_Events, and the tests compare that list,
 * whole or filtered by kind, with the expected order. Loading shows itself there as passes:
 * component data by priority, then required components and parent notices, and at the end the
 * entry into the scene. The fixture empties the list and mounts a fresh file system for each test,
 * and it keeps the deserializer so that a test can still query it after loading.
 */
#include "qx/componentsold/SceneDeserializer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"
#include "support/SbObjectBuilder.h"

namespace {

using qx::String;
using qx::componentsold::Actor;
using qx::componentsold::AssetCollection;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;
using qx::componentsold::ComponentType;
using qx::componentsold::ISceneLookup;
using qx::componentsold::Scene;
using qx::componentsold::SceneDeserializer;
using support::ActorRecord;
using support::ComponentRecord;
using support::PrefabRecord;
using support::SbObjectBuilder;
using support::SceneFileBuilder;
using ActorPtr = boost::shared_ptr<Actor>;

// What the probes saw, in order: "load:<tag>", "require:<tag>",
// "parent:<tag>", "scene:<tag>".
std::vector<std::string> g_Events;

// Returns the tags of one kind in the order they were logged: with "load:a", "scene:a", "load:b"
// the kind "load" gives "a", "b".
std::vector<std::string> EventsOf(const std::string& kind)
{
    std::vector<std::string> tags;
    for (const std::string& e : g_Events) {
        // The colon is part of the comparison, so a kind that is merely the beginning of another
        // does not match.
        if (e.compare(0, kind.size() + 1, kind + ":") == 0)
            tags.push_back(e.substr(kind.size() + 1));
    }
    return tags;
}

// A component that records its hooks. Its record may carry "tag" (a text
// naming it in the events), "target" (a component reference record whose
// probe is looked up while loading) and "file"/"object" (a 3D object asked
// of the asset collection).
template <class Self>
class Probe : public Component {
public:
    // Self is the concrete class, so one template serves all probes. Self has to supply Type() and
    // kPriority.
    static component_ptr<Component> Create() { return component_ptr<Component>(new Self()); }
    static void Deserialize(const component_ptr<Component>& component, const qx::serialization::Object& record,
                            SceneDeserializer& deserializer)
    {
        // Arrives as the base type. The cast checks that the record's type led to the matching
        // factory.
        Self* self = dynamic_cast<Self*>(component.get());
        // On failure this leaves only the hook and not the test, and the probe's loaded flag stays
        // false.
        ASSERT_NE(nullptr, self);
        // Compares the deserializer's idea of the current actor with the actor that holds the
        // component. Relative lookups start from that actor, so it must be right before LoadData
        // runs.
        self->ownActorWasCurrent = deserializer.GetCurrentActor().get() == self->GetActorPointer();
        self->LoadData(deserializer, record);
    }

    const ComponentType* GetType() const override { return Self::Type(); }
    // Lower values load first, and negative ones are allowed.
    int32_t GetDeserializePriority() const override { return Self::kPriority; }

    // Defined further down, because the body uses ProbeDefault, which the macro has yet to
    // declare.
    void LoadData(ISceneLookup& lookup, const qx::serialization::Object& record) override;
    // Only logs and adds nothing, so the probes leave the component lists as the file describes
    // them.
    void AddRequiredComponents(Actor*) override { g_Events.push_back("require:" + tag); }
    void OnActorParentChanged() override { g_Events.push_back("parent:" + tag); }
    void OnActorAddedToScene(Scene*) override { g_Events.push_back("scene:" + tag); }

    // Empty until LoadData has run. A hook that fires earlier, or a record without "tag", is
    // logged with nothing after the colon.
    std::string tag;
    bool loaded = false;
    bool ownActorWasCurrent = false;
    // The probe that "target" named, if any, and its tag at that moment.
    Component* target = nullptr;
    // Copied during the lookup and not read later, so an empty text beside a tagged target shows
    // that the target had not loaded yet.
    std::string targetTag;
};

// Defines one probe class with its own type name and priority. Name is the text that a file record
// uses as its type. The final semicolon is left to the line that uses the macro.
#define QX_TEST_PROBE(Class, Name, Priority)                                                                      \
    class Class : public Probe<Class> {                                                                           \
    public:                                                                                                       \
        static constexpr int32_t kPriority = Priority;                                                            \
        static const ComponentType* Type()                                                                        \
        {                                                                                                         \
            return qx::componentsold::DefineComponentType<Class>(Name, Component::Type(), &Create, &Deserialize); \
        }                                                                                                         \
    }

// The classes stand here in ascending priority, which is also the order in which their data loads.
// The tests list them differently in the files, so that file order cannot pass for priority order.
QX_TEST_PROBE(ProbeMesh, L"DeserializerProbeMesh", -10);
QX_TEST_PROBE(ProbeTransform, L"DeserializerProbeTransform", -5);
QX_TEST_PROBE(ProbeResettable, L"DeserializerProbeResettable", -2);
// The class that "target" lookups search for. Its priority 0 puts it after the mesh, transform and
// resettable probes, which therefore see it before it has its tag.
QX_TEST_PROBE(ProbeDefault, L"DeserializerProbe", 0);
QX_TEST_PROBE(ProbeNitro, L"DeserializerProbeNitro", 5);
QX_TEST_PROBE(ProbeAnimator, L"DeserializerProbeAnimator", 100);

template <class Self>
void Probe<Self>::LoadData(ISceneLookup& lookup, const qx::serialization::Object& record)
{
    loaded = true;
    tag = qx::StringToStdString(record.Get<String>(L"tag", String()));
    // Logged before the lookup and the asset request, so the event stands even when those find
    // nothing.
    g_Events.push_back("load:" + tag);
    // A record without "target" gives a reference that names nothing, and the lookup must then
    // find no component.
    const qx::serialization::Object reference = record.Get<qx::serialization::Object>(L"target");
    // Asks for ProbeDefault only. A path that leads to an actor with other probes alone leaves
    // target null.
    if (const component_ptr<ProbeDefault> found = lookup.FindComponent<ProbeDefault>(reference)) {
        target = found.get();
        targetTag = found->tag;
    }
    const String file = record.Get<String>(L"file", String());
    // The asset result is not used; the request matters only to a filter that watches the
    // collection.
    if (!file.empty())
        lookup.GetAssetCollection().GetM3GObject(file, record.Get<String>(L"object", String()));
}

// Third-pass chain: the needy component adds a helper, the helper a leaf,
// each only when the actor lacks one.
template <class Self, class Required>
class Requiring : public Component {
public:
    static component_ptr<Component> Create() { return component_ptr<Component>(new Self()); }
    const ComponentType* GetType() const override { return Self::Type(); }
    // Logs the type name in place of a tag, as these components read no record data.
    void AddRequiredComponents(Actor* actor) override
    {
        g_Events.push_back("require:" + qx::StringToStdString(GetType()->GetName()));
        // A null type ends the chain. The check for an existing component matters because the hook
        // can run twice on the same component, and without it the second run would add a
        // duplicate.
        if (Required::Type() && !actor->GetComponent(Required::Type()))
            actor->AddComponent(Required::Create());
    }
    void OnActorParentChanged() override
    {
        g_Events.push_back("parent:" + qx::StringToStdString(GetType()->GetName()));
    }
};

// Marks the end of the requirement chain. Its null type stops the condition in
// AddRequiredComponents, so Create is not reached, but it must exist for the template to compile.
class NoRequirement {
public:
    static const ComponentType* Type() { return nullptr; }
    static component_ptr<Component> Create() { return component_ptr<Component>(); }
};

class Leaf : public Requiring<Leaf, NoRequirement> {
public:
    static const ComponentType* Type()
    {
        // No loader is passed, so this class contributes "require" and "parent" events but no
        // "load" events. The same goes for the helper and the needy type.
        return qx::componentsold::DefineComponentType<Leaf>(L"DeserializerLeaf", Component::Type(), &Create, nullptr);
    }
};
// Asks for a leaf when offered its requirements.
class Helper : public Requiring<Helper, Leaf> {
public:
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<Helper>(L"DeserializerHelper", Component::Type(), &Create,
                                                              nullptr);
    }
};
// The head of the chain and the only one of the three that a test file names; helper and leaf
// follow from it.
class Needy : public Requiring<Needy, Helper> {
public:
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<Needy>(L"DeserializerNeedy", Component::Type(), &Create, nullptr);
    }
};

// Builds a component record with a tag and, if a path is given, a "target" reference. An empty
// path leaves the reference out entirely, which is not the same as a reference with an empty path.
ComponentRecord Tagged(const std::string& type, const std::string& tag, const std::string& targetPath = std::string())
{
    ComponentRecord record{type, {{"tag", tag}}, {}, {}};
    if (!targetPath.empty())
        record.references.push_back({"target", targetPath});
    return record;
}

// Null both for a null actor and for an actor without such a component, so callers can pass a
// lookup result straight in.
template <class T>
T* ProbeOn(const ActorPtr& actor)
{
    return actor ? component_ptr_cast<T>(actor->GetComponent(T::Type())).get() : nullptr;
}

// Gives each test registered probe types, an empty event list and an empty file system. Scenes go
// through LoadScene or LoadSceneFile, prefabs through AddPrefabs and the static DeserializePrefab.
class SceneDeserializerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Record types are resolved through this registry. The type "NotRegistered" used in one of
        // the tests is deliberately absent.
        for (const ComponentType* type :
             {ProbeMesh::Type(), ProbeTransform::Type(), ProbeResettable::Type(), ProbeDefault::Type(),
              ProbeNitro::Type(), ProbeAnimator::Type(), Needy::Type(), Helper::Type(), Leaf::Type()})
            ComponentType::RegisterComponentType(type);
        // The list is global and would otherwise carry events over from the previous test.
        g_Events.clear();
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        // Mounted root on root, so the paths used to add files are the paths used to open them.
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Loads a scene file holding the actors; the deserializer is kept so
    // that tests can look at it after loading.
    boost::shared_ptr<Scene> LoadScene(const std::vector<ActorRecord>& actors)
    {
        m_Files->AddFile(L"/scenes/test.scene.sb", SceneFileBuilder::Scene(actors));
        // The unique_ptr takes over the new instance and deletes the one from an earlier load.
        m_Deserializer.reset(SceneDeserializer::NewInstance(L"/scenes/test.scene.sb", m_Cache));
        // An ASSERT cannot be used in a function that returns a value. A null scene is returned
        // instead, and the caller's own check stops the test.
        EXPECT_NE(nullptr, m_Deserializer.get());
        return m_Deserializer ? m_Deserializer->Deserialize() : boost::shared_ptr<Scene>();
    }

    // The root and "Asset" record of a scene assembled by hand; returns its
    // "data" record, and its asset record in *asset when asked.
    static int SceneData(SbObjectBuilder& db, int* asset = nullptr)
    {
        // Lays out root "asset", a record of type "Asset", and its "data" bag. Callers put
        // "actors" into the bag and, for a prefab list, "children" into the asset record.
        const int record = db.Record("Asset");
        db.Ref(SbObjectBuilder::kRoot, "asset", record);
        const int data = db.Bag();
        db.Ref(record, "data", data);
        if (asset)
            *asset = record;
        return data;
    }

    // Loads a scene assembled by hand, as LoadScene does.
    boost::shared_ptr<Scene> LoadSceneFile(const qx::String& path, const SbObjectBuilder& db)
    {
        // Adding a file under a path already used replaces its content for the next load; the test
        // of claimed counts loads two databases this way.
        m_Files->AddFile(path, db.BuildString());
        m_Deserializer.reset(SceneDeserializer::NewInstance(path, m_Cache));
        EXPECT_NE(nullptr, m_Deserializer.get());
        return m_Deserializer ? m_Deserializer->Deserialize() : boost::shared_ptr<Scene>();
    }

    // Writes all prefabs into one file. The asset type can be varied because prefab files, unlike
    // scenes, are accepted whatever it is.
    void AddPrefabs(const std::vector<PrefabRecord>& prefabs, const std::string& assetType = "PrefabAsset")
    {
        m_Files->AddFile(L"/game/test.prefabs.sb", SceneFileBuilder::Prefabs(prefabs, assetType));
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    // Declared after the cache that it was given, so it is destroyed first.
    std::unique_ptr<SceneDeserializer> m_Deserializer;
};

// --- opening --------------------------------------------------------------------

TEST_F(SceneDeserializerTest, OnlyASceneWhoseAssetRecordIsOfTypeAssetIsOpened)
{
    // The match is exact and respects case: neither "asset" nor the longer "Assets" will do.
    const struct {
        const char* type;
        bool opens;
    } cases[] = {{"Asset", true}, {"asset", false}, {"ASSET", false}, {"Assets", false}, {"PrefabAsset", false}};
    for (const auto& c : cases) {
        m_Files->AddFile(L"/scenes/typed.scene.sb", SceneFileBuilder::Scene({ActorRecord{"a", "", {}, {}}}, c.type));
        std::unique_ptr<SceneDeserializer> deserializer(
            SceneDeserializer::NewInstance(L"/scenes/typed.scene.sb", m_Cache));
        EXPECT_EQ(c.opens, deserializer != nullptr) << c.type;
    }

    // No "asset" at all, an unstructured one, a missing file, bytes that are
    // no database.
    SbObjectBuilder noAsset;
    m_Files->AddFile(L"/scenes/none.scene.sb", noAsset.BuildString());
    SbObjectBuilder bagAsset;
    bagAsset.Ref(SbObjectBuilder::kRoot, "asset", bagAsset.Bag());
    m_Files->AddFile(L"/scenes/bag.scene.sb", bagAsset.BuildString());
    m_Files->AddFile(L"/scenes/junk.scene.sb", "not a database");
    for (const wchar_t* path :
         {L"/scenes/none.scene.sb", L"/scenes/bag.scene.sb", L"/scenes/missing.scene.sb", L"/scenes/junk.scene.sb"}) {
        // All four kinds of bad input must give a null instance already on opening, before
        // anything is deserialized.
        std::unique_ptr<SceneDeserializer> deserializer(SceneDeserializer::NewInstance(path, m_Cache));
        EXPECT_EQ(nullptr, deserializer.get()) << qx::StringToStdString(path);
    }
}

// --- building a scene -------------------------------------------------------------

TEST_F(SceneDeserializerTest, ActorsComponentsAndChildrenComeInFileOrder)
{
    // The first actor has an unregistered component between two known ones and a child without a
    // name, so skipping and order are checked together.
    const boost::shared_ptr<Scene> scene = LoadScene({
        ActorRecord{"Car",
                    "CarPrefab",
                    {Tagged("DeserializerProbe", "car"), ComponentRecord{"NotRegistered", {}, {}, {}},
                     Tagged("DeserializerProbeNitro", "nitro")},
                    {ActorRecord{"Wheel_FL", "", {}, {}}, ActorRecord{"", "", {}, {}}}},
        ActorRecord{"road", "", {}, {}},
    });
    ASSERT_NE(nullptr, scene.get());
    ASSERT_EQ(2u, scene->GetRootActors().size());
    const ActorPtr car = scene->GetRootActors()[0];
    // Names are put in lower case while loading: "Car" becomes "car".
    EXPECT_EQ(L"car", car->GetName());
    EXPECT_EQ(L"road", scene->GetRootActors()[1]->GetName());
    EXPECT_EQ(scene.get(), car->GetScene());

    ASSERT_EQ(2u, car->GetChildren().size());
    EXPECT_EQ(L"wheel_fl", car->GetChildren()[0]->GetName());
    // A missing name does not drop the actor; it is built and linked like its sibling.
    EXPECT_EQ(L"", car->GetChildren()[1]->GetName());
    EXPECT_EQ(car.get(), car->GetChildren()[1]->GetParent());
    EXPECT_EQ(scene.get(), car->GetChildren()[1]->GetScene());

    // The unregistered record is skipped; the others keep their order.
    ASSERT_EQ(2u, car->GetComponents().size());
    // Checked by index, since the skipped record must not leave a gap: nitro moves from third
    // place in the file to second here.
    EXPECT_NE(nullptr, dynamic_cast<ProbeDefault*>(car->GetComponents()[0].component.get()));
    EXPECT_NE(nullptr, dynamic_cast<ProbeNitro*>(car->GetComponents()[1].component.get()));
    EXPECT_TRUE(ProbeOn<ProbeDefault>(car)->loaded);
    EXPECT_TRUE(ProbeOn<ProbeNitro>(car)->loaded);

    // The scene returned is the deserializer's own.
    EXPECT_EQ(scene, m_Deserializer->GetScene());
}

TEST_F(SceneDeserializerTest, APrefabKeyLoadsLikeNone)
{
    // The two actors differ only in the prefab key and the tags, so any difference in the result
    // would come from the key.
    const boost::shared_ptr<Scene> scene = LoadScene({
        ActorRecord{"a", "SomePrefab", {Tagged("DeserializerProbe", "a")}, {ActorRecord{"x", "", {}, {}}}},
        ActorRecord{"b", "", {Tagged("DeserializerProbe", "b")}, {ActorRecord{"x", "", {}, {}}}},
    });
    ASSERT_NE(nullptr, scene.get());
    const ActorPtr a = scene->GetRootActors()[0];
    const ActorPtr b = scene->GetRootActors()[1];
    // The key neither adds the content of a prefab nor suppresses the children and components
    // listed in the record.
    EXPECT_EQ(b->GetChildren().size(), a->GetChildren().size());
    EXPECT_EQ(b->GetComponents().size(), a->GetComponents().size());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), EventsOf("load"));
}

TEST_F(SceneDeserializerTest, DataLoadsInPriorityOrderWithTiesInFileOrder)
{
    // Deferred in post-order: child components before their parent's.
    LoadScene({
        ActorRecord{"a",
                    "",
                    {Tagged("DeserializerProbeAnimator", "animator-a"), Tagged("DeserializerProbe", "default-a"),
                     Tagged("DeserializerProbeTransform", "transform-a"), Tagged("DeserializerProbeMesh", "mesh-a")},
                    {ActorRecord{"child",
                                 "",
                                 {Tagged("DeserializerProbe", "default-child"),
                                  Tagged("DeserializerProbeResettable", "resettable-child"),
                                  Tagged("DeserializerProbeNitro", "nitro-child")},
                                 {}}}},
        ActorRecord{"b",
                    "",
                    {Tagged("DeserializerProbeTransform", "transform-b"), Tagged("DeserializerProbe", "default-b"),
                     Tagged("DeserializerProbeMesh", "mesh-b")},
                    {}},
    });
    // Among the default probes of priority 0 the child's comes first, then that of its parent a,
    // then that of b, the later root. The transform and mesh ties between a and b follow the same
    // rule.
    const std::vector<std::string> expected = {"mesh-a",           "mesh-b",        "transform-a", "transform-b",
                                               "resettable-child", "default-child", "default-a",   "default-b",
                                               "nitro-child",      "animator-a"};
    EXPECT_EQ(expected, EventsOf("load"));
    ASSERT_FALSE(m_Deserializer->GetDeferredComponents().empty());
    // Sorted entries remain after loading.
    EXPECT_EQ(-10, m_Deserializer->GetDeferredComponents().front().priority);
    // The list remains sorted, so front and back hold the extremes -10 and 100.
    EXPECT_EQ(100, m_Deserializer->GetDeferredComponents().back().priority);
}

TEST_F(SceneDeserializerTest, CompareComponentsOrdersBySignedPriority)
{
    // Only the priorities are set, as the comparison is expected to depend on nothing else.
    SceneDeserializer::DeferredComponent low, high;
    low.priority = -10;
    high.priority = 100;
    // Compared as unsigned numbers, -10 would become a huge value and sort behind 100.
    EXPECT_TRUE(qx::componentsold::CompareComponents(low, high));
    EXPECT_FALSE(qx::componentsold::CompareComponents(high, low));
    // Equal entries must not count as less: a sort needs a strict ordering, and ties keep their
    // file order only if neither side wins.
    EXPECT_FALSE(qx::componentsold::CompareComponents(low, low));
}

TEST_F(SceneDeserializerTest, PassesRunInOrderAndActorsEnterTheSceneLast)
{
    // a, b under a, c under b: the third pass reaches c, then b, then a.
    LoadScene({ActorRecord{"a",
                           "",
                           {Tagged("DeserializerProbe", "a")},
                           {ActorRecord{"b",
                                        "",
                                        {Tagged("DeserializerProbe", "b")},
                                        {ActorRecord{"c", "", {Tagged("DeserializerProbe", "c")}, {}}}}}}});
    const std::vector<std::string> expected = {
        "load:c",    "load:b",   "load:a",                                          // pass 2 (ties in post-order)
        "require:c", "parent:c", "require:b", "parent:b", "require:a", "parent:a",  // pass 3, post-order
        "scene:a",   "scene:b",  "scene:c",                                         // into the scene, parents first
    };
    // Compares the whole list and not one kind, so it also shows that building the tree in the
    // first pass calls none of these hooks.
    EXPECT_EQ(expected, g_Events);
}

TEST_F(SceneDeserializerTest, ComponentsAddedInTheThirdPassAreOfferedTheirRequirementsToo)
{
    // The file holds the needy component alone. Its offer adds a helper, and offering the helper
    // at once adds a leaf, so the actor's component list grows from 1 to 3 while the third pass is
    // working through it.
    const boost::shared_ptr<Scene> scene =
        LoadScene({ActorRecord{"a", "", {ComponentRecord{"DeserializerNeedy", {}, {}, {}}}, {}}});
    ASSERT_NE(nullptr, scene.get());
    const ActorPtr a = scene->GetRootActors()[0];
    ASSERT_EQ(3u, a->GetComponents().size());
    // Helper and leaf are each offered once by AddComponent and once more by
    // the pass; every one of the three hears of the parent change.
    const std::vector<std::string> expected = {"DeserializerNeedy", "DeserializerHelper", "DeserializerLeaf",
                                               "DeserializerHelper", "DeserializerLeaf"};
    // The first three entries are one nested run started by the needy component. The last two come
    // from the pass reaching the new components, which by then find their requirement met and add
    // nothing.
    EXPECT_EQ(expected, EventsOf("require"));
    EXPECT_EQ((std::vector<std::string>{"DeserializerNeedy", "DeserializerHelper", "DeserializerLeaf"}),
              EventsOf("parent"));
}

// --- paths while loading ---------------------------------------------------------------

TEST_F(SceneDeserializerTest, ComponentsFindEachOtherByActorPath)
{
    // Roots a (children x, y/z) and b (child x); every actor carries a
    // default probe tagged with its name; a's earlier-loading probes look
    // their targets up.
    const struct {
        // A leading slash starts at the roots, anything else at the current actor a, and case is
        // ignored. Thus "x" is a's child and "/b/x" the one under b, while plain "b" finds nothing
        // because b is a sibling. "." is a itself, ".." leads nowhere from a root, and a trailing
        // slash as in "/b/" names no actor.
        const char* path;
        const char* found;  // tag of the probe found, "" for none
    } cases[] = {
        {"/b/x", "bx"}, {"x", "ax"},    {"/B/X", "bx"},    {"/b", "b"},        {"/a", "a"},     {"/c", ""},
        {"y/z", "ayz"}, {"Y/Z", "ayz"}, {"/a/y/z", "ayz"}, {"/b/nothing", ""}, {"nothing", ""}, {".", "a"},
        {"..", ""},     {"b", ""},      {"/", ""},         {"/b/", ""},
    };
    std::vector<ComponentRecord> aComponents = {Tagged("DeserializerProbe", "a")};
    // One probe per case, with the path serving as both tag and target. They end up in a's
    // component list in the order of the table, which lets the checks pair them by index.
    for (const auto& c : cases)
        aComponents.push_back(Tagged("DeserializerProbeTransform", c.path, c.path));
    // Covers a record without any reference; it is the last of the transform probes.
    aComponents.push_back(ComponentRecord{"DeserializerProbeTransform", {{"tag", "no reference"}}, {}, {}});

    const boost::shared_ptr<Scene> scene = LoadScene({
        ActorRecord{"a",
                    "",
                    aComponents,
                    {ActorRecord{"x", "", {Tagged("DeserializerProbe", "ax")}, {}},
                     ActorRecord{"y", "", {}, {ActorRecord{"z", "", {Tagged("DeserializerProbe", "ayz")}, {}}}}}},
        ActorRecord{"b",
                    "",
                    {Tagged("DeserializerProbe", "b")},
                    {ActorRecord{"x", "", {Tagged("DeserializerProbe", "bx")}, {}}}},
    });
    ASSERT_NE(nullptr, scene.get());
    const ActorPtr a = scene->GetRootActors()[0];
    // Filters out a's own default probe, which stands first in the component list.
    std::vector<ProbeTransform*> lookups;
    for (const auto& entry : a->GetComponents()) {
        if (ProbeTransform* probe = dynamic_cast<ProbeTransform*>(entry.component.get()))
            lookups.push_back(probe);
    }
    // One lookup per table row and one more for the probe without a reference.
    ASSERT_EQ(sizeof cases / sizeof cases[0] + 1, lookups.size());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The transform probes load before any default probe has read its
        // tag: the probe found is identified by its record afterwards.
        const ProbeDefault* found = dynamic_cast<ProbeDefault*>(lookups[i]->target);
        // The tags are read now that everything has loaded. A target that was not found gives the
        // empty text used in the table for none.
        EXPECT_EQ(std::string(cases[i].found), found ? found->tag : std::string()) << cases[i].path;
        // Priority -5 ran before priority 0, so each target found was still without its tag at the
        // moment of the lookup.
        EXPECT_TRUE(lookups[i]->targetTag.empty()) << "lower priorities load first";
        EXPECT_TRUE(lookups[i]->ownActorWasCurrent);
    }
    EXPECT_EQ(nullptr, lookups.back()->target);
}

TEST_F(SceneDeserializerTest, LookupsStillWorkAfterLoading)
{
    // The mesh probe on a loads first because of its priority -10. The two default probes follow,
    // the child x before its parent b.
    LoadScene({
        ActorRecord{"a", "", {Tagged("DeserializerProbeMesh", "a")}, {}},
        ActorRecord{"b",
                    "",
                    {Tagged("DeserializerProbe", "b")},
                    {ActorRecord{"x", "", {Tagged("DeserializerProbe", "bx")}, {}}}},
    });
    // Loaded in the order a's mesh probe, bx, b: the current actor stays
    // the last one's.
    ASSERT_NE(nullptr, m_Deserializer->GetCurrentActor().get());
    // Loading ended with b's probe, so relative lookups made from here on start at b.
    EXPECT_EQ(L"b", m_Deserializer->GetCurrentActor()->GetName());
    const component_ptr<Component> found = m_Deserializer->FindComponent(L"/b/x", ProbeDefault::Type());
    ASSERT_TRUE(found);
    EXPECT_EQ("bx", dynamic_cast<ProbeDefault*>(found.get())->tag);
    // Relative to the current actor b, "x" means the same actor as "/b/x".
    EXPECT_EQ("bx", dynamic_cast<ProbeDefault*>(m_Deserializer->FindComponent(L"x", ProbeDefault::Type()).get())->tag);
    // The actor exists but carries only a mesh probe, so a lookup by the default probe's type
    // finds nothing.
    EXPECT_FALSE(m_Deserializer->FindComponent(L"/a", ProbeDefault::Type()));
    // Component::Type() is the parent type of all the probes, so it accepts whichever component
    // the actor has.
    EXPECT_TRUE(m_Deserializer->FindComponent(L"/a", Component::Type()));
    // An empty path finds nothing at all. It is not a short form of ".", which stands for the
    // current actor.
    EXPECT_FALSE(m_Deserializer->FindComponent(L"", Component::Type()));
}

// --- damaged files ------------------------------------------------------------------

TEST_F(SceneDeserializerTest, AnActorRecordThatContainsItselfIsBuiltOnce)
{
    // Assembled by hand, because nested ActorRecord values cannot contain themselves.
    SbObjectBuilder db;
    const int data = SceneData(db);
    const int loop = db.Record("Actor");
    db.String(loop, "name", "loop");
    const int other = db.Record("Actor");
    db.String(other, "name", "other");
    // Two cycles at once: loop lists itself directly and is listed again by its child other.
    db.Ref(loop, "children", db.Array({other, loop}));
    db.Ref(other, "children", db.Array({loop}));
    db.Ref(data, "actors", db.Array({loop}));

    const boost::shared_ptr<Scene> scene = LoadSceneFile(L"/scenes/loop.scene.sb", db);
    ASSERT_NE(nullptr, scene.get());
    ASSERT_EQ(1u, scene->GetRootActors().size());
    const ActorPtr root = scene->GetRootActors()[0];
    // Of loop's two children only other remains. The entry that leads back to loop is dropped, and
    // so is the one inside other, which ends up without children.
    ASSERT_EQ(1u, root->GetChildren().size());
    EXPECT_EQ(L"other", root->GetChildren()[0]->GetName());
    EXPECT_TRUE(root->GetChildren()[0]->GetChildren().empty());
}

TEST_F(SceneDeserializerTest, NestingBeyondTheLimitIsCutOff)
{
    ActorRecord deepest{"level", "", {}, {}};
    // Wrapping adds one level each time, so the file has kMaxActorDepth + 11 levels including the
    // innermost.
    for (int i = 0; i < SceneDeserializer::kMaxActorDepth + 10; ++i)
        deepest = ActorRecord{"level", "", {}, {deepest}};
    const boost::shared_ptr<Scene> scene = LoadScene({deepest});
    ASSERT_NE(nullptr, scene.get());
    int levels = 0;
    // Follows the first child down to a leaf. Each level has at most one child, so this visits
    // every actor built.
    for (ActorPtr actor = scene->GetRootActors()[0]; actor;
         actor = actor->GetChildren().empty() ? ActorPtr() : actor->GetChildren()[0])
        ++levels;
    // The root counts as depth 0, so actors at depths 0 to kMaxActorDepth are kept. The 10
    // innermost levels are dropped, and the rest of the scene still loads.
    EXPECT_EQ(SceneDeserializer::kMaxActorDepth + 1, levels);
}

TEST_F(SceneDeserializerTest, ArraysOfNoWidthClaimingVastCountsMakeNothing)
{
    // 8-byte array heads claiming 2^31 - 1 elements of no kind or of 0-byte
    // blobs, where the actor, child, component and prefab lists go.
    constexpr uint32_t kClaim = 0x7FFFFFFFu;
    // Elements of width 0 defeat a check of the count against the file size: 2^31 - 1 elements of
    // 0 bytes need no space at all. A loader that believed the count would run through two billion
    // entries.
    const struct {
        const char* what;
        uint16_t kind;
    } kinds[] = {{"no kind", 0}, {"0-byte blobs", 14}};
    for (const auto& k : kinds) {
        // The first database has one genuine actor whose own lists make the false claims; the
        // actor must survive with both lists empty.
        SbObjectBuilder db;
        const int data = SceneData(db);
        const int actor = db.Record("Actor");
        db.String(actor, "name", "real");
        db.Ref(actor, "children", db.ClaimingArray(k.kind, 0, kClaim));
        db.Ref(actor, "components", db.ClaimingArray(k.kind, 0, kClaim));
        db.Ref(data, "actors", db.Array({actor}));
        boost::shared_ptr<Scene> scene = LoadSceneFile(L"/scenes/claims.scene.sb", db);
        ASSERT_NE(nullptr, scene.get()) << k.what;
        ASSERT_EQ(1u, scene->GetRootActors().size()) << k.what;
        const ActorPtr real = scene->GetRootActors()[0];
        EXPECT_EQ(L"real", real->GetName()) << k.what;
        EXPECT_TRUE(real->GetChildren().empty()) << k.what;
        EXPECT_TRUE(real->GetComponents().empty()) << k.what;

        // The second database makes the claim one level higher, in the scene's actor list and in
        // the asset's prefab list.
        SbObjectBuilder onlyClaims;
        int claimingAsset = 0;
        const int claimingData = SceneData(onlyClaims, &claimingAsset);
        onlyClaims.Ref(claimingData, "actors", onlyClaims.ClaimingArray(k.kind, 0, kClaim));
        onlyClaims.Ref(claimingAsset, "children", onlyClaims.ClaimingArray(k.kind, 0, kClaim));
        scene = LoadSceneFile(L"/scenes/claims.scene.sb", onlyClaims);
        ASSERT_NE(nullptr, scene.get()) << k.what;
        EXPECT_TRUE(scene->GetRootActors().empty()) << k.what;
        // Opens the same file as a prefab file, so that the search runs over the asset's claimed
        // "children".
        EXPECT_EQ(nullptr, SceneDeserializer::DeserializePrefab(L"/scenes/claims.scene.sb", L"", m_Cache,
                                                                AssetCollection::AssetFilter())
                               .get())
            << k.what;
    }
}

// --- prefabs -------------------------------------------------------------------------

PrefabRecord WheelPrefab()
{
    // A top actor with one child inside its data, and one nested prefab.
    return PrefabRecord{"wheel",
                        ActorRecord{"Wheel",
                                    "",
                                    {Tagged("DeserializerProbe", "wheel", "/wheel/hub")},
                                    {ActorRecord{"hub", "", {Tagged("DeserializerProbe", "hub")}, {}}}},
                        {PrefabRecord{"tyre", ActorRecord{"tyre", "", {Tagged("DeserializerProbe", "tyre")}, {}}, {}}}};
}

TEST_F(SceneDeserializerTest, APrefabInstanceStandsAlone)
{
    // The wanted prefab stands second, so the loader has to search by name. The made-up asset type
    // shows that prefab files are not held to a fixed one.
    AddPrefabs({PrefabRecord{"other", ActorRecord{"other", "", {}, {}}, {}}, WheelPrefab()}, "AnyTypeAtAll");
    // This overload takes neither parent nor scene, so the instance must come back unattached.
    const ActorPtr wheel = SceneDeserializer::DeserializePrefab(L"/game/test.prefabs.sb", L"wheel", m_Cache,
                                                                AssetCollection::AssetFilter());
    ASSERT_NE(nullptr, wheel.get());
    EXPECT_EQ(L"wheel", wheel->GetName());
    EXPECT_EQ(nullptr, wheel->GetParent());
    EXPECT_EQ(nullptr, wheel->GetScene());
    // Nested prefabs follow the children listed in the data.
    ASSERT_EQ(2u, wheel->GetChildren().size());
    EXPECT_EQ(L"hub", wheel->GetChildren()[0]->GetName());
    // The tyre comes from the nested prefab record and not from the actor's children, yet it
    // becomes an ordinary child.
    EXPECT_EQ(L"tyre", wheel->GetChildren()[1]->GetName());
    // The absolute path inside the prefab names its own top actor.
    const ProbeDefault* hub = ProbeOn<ProbeDefault>(wheel->GetChildren()[0]);
    ASSERT_NE(nullptr, hub);
    EXPECT_EQ("hub", hub->tag);
    // The reference "/wheel/hub" was resolved with the instance as the only root, so it leads to
    // the instance's own hub.
    EXPECT_EQ(hub, ProbeOn<ProbeDefault>(wheel)->target);
    // The instance never entered a scene, so none of its components was told of one.
    EXPECT_TRUE(EventsOf("scene").empty());
}

TEST_F(SceneDeserializerTest, APrefabJoinsItsParentOrSceneOnlyAfterLoading)
{
    // The looker has three probes: one aims at an actor outside the prefab, one at the prefab
    // itself, and the default probe is what the second should find.
    AddPrefabs({WheelPrefab(), PrefabRecord{"looker",
                                            ActorRecord{"looker",
                                                        "",
                                                        {Tagged("DeserializerProbeTransform", "looker", "/car"),
                                                         Tagged("DeserializerProbeMesh", "self", "/looker"),
                                                         Tagged("DeserializerProbe", "me")},
                                                        {}},
                                            {}}});
    const boost::shared_ptr<Scene> scene(new Scene());
    const ActorPtr car(new Actor(L"car"));
    // Gives "/car" something to find, so that a null target later proves the outside world was out
    // of reach and not merely empty.
    car->InternalAddComponent(ProbeDefault::Create());
    scene->AddRootActor(car);
    // Drops whatever was logged while the car joined the scene; from here on the list holds only
    // the looker's events.
    g_Events.clear();

    const ActorPtr looker = SceneDeserializer::DeserializePrefab(L"/game/test.prefabs.sb", L"looker", car, m_Cache,
                                                                 AssetCollection::AssetFilter());
    ASSERT_NE(nullptr, looker.get());
    EXPECT_EQ(car.get(), looker->GetParent());
    // The parent already belongs to the scene, so joining the parent also brings the looker into
    // it.
    EXPECT_EQ(scene.get(), looker->GetScene());
    // While loading, the instance was the only root: "/car" named nothing,
    // "/looker" the instance itself.
    EXPECT_EQ(nullptr, ProbeOn<ProbeTransform>(looker)->target);
    EXPECT_EQ(ProbeOn<ProbeDefault>(looker), ProbeOn<ProbeMesh>(looker)->target);
    // Loaded, required and notified before it joined the parent (and with
    // it the scene); joining announces the parent change once more.
    const std::vector<std::string> expected = {"load:self",     "load:looker",  "load:me",       "require:looker",
                                               "require:self",  "require:me",   "parent:looker", "parent:self",
                                               "parent:me",     "scene:looker", "scene:self",    "scene:me",
                                               "parent:looker", "parent:self",  "parent:me"};
    // The load events follow priority (-10, -5, 0), hence self before looker. The other hooks
    // follow the component order in the file, hence looker before self.
    EXPECT_EQ(expected, g_Events);

    g_Events.clear();
    // The overload that takes a scene makes the instance a new root behind the car and leaves it
    // without a parent.
    const ActorPtr wheel = SceneDeserializer::DeserializePrefab(L"/game/test.prefabs.sb", L"wheel", scene, m_Cache,
                                                                AssetCollection::AssetFilter());
    ASSERT_NE(nullptr, wheel.get());
    ASSERT_EQ(2u, scene->GetRootActors().size());
    EXPECT_EQ(wheel, scene->GetRootActors()[1]);
    EXPECT_EQ(nullptr, wheel->GetParent());
    // Parents enter before children, and the nested tyre comes after the listed hub.
    EXPECT_EQ((std::vector<std::string>{"wheel", "hub", "tyre"}), EventsOf("scene"));
}

TEST_F(SceneDeserializerTest, APrefabThatIsNotThereGivesNullAndAttachesNothing)
{
    // The last field set to true makes a prefab record without data; it is used at the end of this
    // test.
    AddPrefabs({WheelPrefab(), PrefabRecord{"Bare", ActorRecord{}, {}, true}});
    const ActorPtr parent(new Actor(L"parent"));
    const boost::shared_ptr<Scene> scene(new Scene());
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"/game/test.prefabs.sb", L"Wheel"},  // names are matched exactly
        {L"/game/test.prefabs.sb", L"tyre"},   // nested prefabs are not candidates
        {L"/game/test.prefabs.sb", L"missing"},
        {L"/game/missing.prefabs.sb", L"wheel"},
    };
    // Runs each case through all three overloads, so the ones that take a parent or a scene also
    // prove that nothing gets attached on failure. L"Wheel" is in fact the name of the top actor
    // in the data, so the row also shows that the search goes by the prefab's own name.
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr,
                  SceneDeserializer::DeserializePrefab(c.path, c.name, m_Cache, AssetCollection::AssetFilter()).get());
        EXPECT_EQ(nullptr,
                  SceneDeserializer::DeserializePrefab(c.path, c.name, parent, m_Cache, AssetCollection::AssetFilter())
                      .get());
        EXPECT_EQ(
            nullptr,
            SceneDeserializer::DeserializePrefab(c.path, c.name, scene, m_Cache, AssetCollection::AssetFilter()).get());
    }
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_TRUE(scene->GetRootActors().empty());
    // No hook has run either, so a failed search does not build a part of the prefab first.
    EXPECT_TRUE(g_Events.empty());

    // A prefab without data is an actor without name, children or components.
    const ActorPtr bare = SceneDeserializer::DeserializePrefab(L"/game/test.prefabs.sb", L"Bare", m_Cache,
                                                               AssetCollection::AssetFilter());
    // Missing data is not a failure: the prefab was found, so an empty actor is returned and not
    // null.
    ASSERT_NE(nullptr, bare.get());
    EXPECT_EQ(L"", bare->GetName());
    EXPECT_TRUE(bare->GetChildren().empty());
    EXPECT_TRUE(bare->GetComponents().empty());
}

TEST_F(SceneDeserializerTest, APrefabsFilterSeesItsAssetRequests)
{
    // The probe turns its "file" and "object" fields into one request to the asset collection
    // while its data loads.
    AddPrefabs({PrefabRecord{
        "model",
        ActorRecord{"model",
                    "",
                    {ComponentRecord{"DeserializerProbe", {{"file", "/models/a.m3g"}, {"object", "body"}}, {}, {}}},
                    {}},
        {}}});
    std::vector<std::pair<String, String>> requests;
    // Captures the list by reference, so requests has to outlive the filter. The two strings
    // passed by writable reference are left untouched, as the filter only listens.
    const AssetCollection::AssetFilter filter = [&requests](AssetCollection*, const String& file, const String& path,
                                                            String&, String&) {
        requests.push_back({file, path});
    };
    ASSERT_NE(nullptr, SceneDeserializer::DeserializePrefab(L"/game/test.prefabs.sb", L"model", m_Cache, filter).get());
    // Exactly one call, carrying the file and the object name as the record gave them.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(L"/models/a.m3g", requests[0].first);
    EXPECT_EQ(L"body", requests[0].second);
}

}  // namespace
