/*
 * Checks update components on three levels: a directly made component and its type object, the
 * callbacks that follow activation and enabling, and the layer name that scene data gives a loaded
 * component. The loading tests build a scene file in memory, mount it in the process-wide VFS and
 * read it back through the scene deserializer, so the probe types have to be registered before a
 * scene is read. The last test passes the loaded actors to an update manager and counts ticks,
 * which shows that a component's layer name decides which of the manager's update calls reach it.
 */
#include "general/components/UpdateComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

#include "RecordingUpdateComponent.h"
#include "general/components/ComponentUpdateManager.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"

namespace {

using general::components::ComponentUpdateManager;
using general::components::UpdateComponent;
using general::components::recording::CallLog;
using general::components::recording::RecordingUpdateComponent;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;
using qx::componentsold::ComponentType;
using qx::componentsold::SceneDeserializer;
using support::ActorRecord;
using support::ComponentRecord;
using support::SceneFileBuilder;
using ActorPtr = boost::shared_ptr<Actor>;

TEST(UpdateComponentTest, TypeObjectAndCreate)
{
    const ComponentType* type = UpdateComponent::Type();
    ASSERT_NE(nullptr, type);
    // Asking twice must give the same object, because the checks here compare types by address.
    EXPECT_EQ(type, UpdateComponent::Type());
    EXPECT_EQ(L"UpdateComponent", type->GetName());
    EXPECT_EQ(Component::Type(), type->GetParent());
    EXPECT_TRUE(RecordingUpdateComponent::Type()->IsOfType(type));

    const component_ptr<Component> created = type->Create();
    ASSERT_TRUE(created);
    EXPECT_EQ(type, created->GetType());
    const component_ptr<UpdateComponent> update = component_ptr_cast<UpdateComponent>(created);
    ASSERT_TRUE(update);
    EXPECT_EQ(L"Default", update->GetLayerName());
    EXPECT_FALSE(update->IsActive());
    // The test frees the component by hand, so created and update both dangle from here on and
    // must not be used again.
    delete created.get();

    const UpdateComponent named(L"ShadowComponent");
    EXPECT_EQ(L"ShadowComponent", named.GetLayerName());
    EXPECT_FALSE(named.IsActive());
}

TEST(UpdateComponentTest, ActivateAlwaysNotifiesWhileEnableAndDisableNotifyOnlyAChange)
{
    CallLog log;
    RecordingUpdateComponent component("c", &log);
    // The rows run in order on one component, so a row starts from the state the row before it
    // left. Both "enabled again" and "activated while active" start active: the first expects no
    // callback, the second expects "c.Activated" once more.
    const struct {
        const char* call;
        void (UpdateComponent::*member)();
        bool active;
        CallLog calls;
    } steps[] = {
        {"disabled while inactive", &UpdateComponent::OnActorDisabled, false, {}},
        {"enabled", &UpdateComponent::OnActorEnabled, true, {"c.Activated"}},
        {"enabled again", &UpdateComponent::OnActorEnabled, true, {}},
        {"activated while active", &UpdateComponent::Activate, true, {"c.Activated"}},
        {"disabled", &UpdateComponent::OnActorDisabled, false, {"c.Deactivated"}},
        {"disabled again", &UpdateComponent::OnActorDisabled, false, {}},
        {"activated while inactive", &UpdateComponent::Activate, true, {"c.Activated"}},
    };
    for (const auto& step : steps) {
        // Without the clear, calls from earlier rows would pile up and the comparison would no
        // longer show what this one step did.
        log.clear();
        (component.*step.member)();
        EXPECT_EQ(step.calls, log) << step.call;
        EXPECT_EQ(step.active, component.IsActive()) << step.call;
    }
}

// --- "LayerName" from scene data -------------------------------------------------

// Read from data with the base's Deserialize; its class's own layer is
// "ProbeLayer".
class LayeredProbe : public RecordingUpdateComponent {
public:
    // A null log makes Record do nothing. The layer passed here is the one that has to survive
    // when the data names none.
    LayeredProbe() : RecordingUpdateComponent("", nullptr, L"ProbeLayer") {}

    static const ComponentType* Type()
    {
        // The parent is UpdateComponent's type, not the recording class's. Create runs this
        // class's constructor, so "ProbeLayer" is what remains when the base's Deserialize finds
        // no name to put in its place.
        return qx::componentsold::DefineComponentType<LayeredProbe>(L"UpdateLayeredProbe", UpdateComponent::Type(),
                                                                    &Create, &UpdateComponent::Deserialize);
    }
    const ComponentType* GetType() const override { return Type(); }
    static component_ptr<Component> Create() { return component_ptr<Component>(new LayeredProbe()); }
    // Replaces the recording Update, so neither the log nor onUpdate takes part in these ticks.
    void Update(const qx::Timestep&) override { ++ticks; }

    int ticks = 0;
};

// A plain update component named by its type, whose own layer is "Default".
class PlainProbe : public UpdateComponent {
public:
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<PlainProbe>(L"UpdatePlainProbe", UpdateComponent::Type(),
                                                                  &Create, &UpdateComponent::Deserialize);
    }
    const ComponentType* GetType() const override { return Type(); }
    static component_ptr<Component> Create() { return component_ptr<Component>(new PlainProbe()); }
    void Update(const qx::Timestep&) override { ++ticks; }

    int ticks = 0;
};

// The files, the cache and the deserializer are members, so they outlive the scene that a test
// body holds in a local.
class UpdateComponentLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The component records refer to these types by name, so both must be registered before a
        // scene is loaded. SetUp runs once per test, which means the same type objects are
        // registered again for the next one.
        ComponentType::RegisterComponentType(LayeredProbe::Type());
        ComponentType::RegisterComponentType(PlainProbe::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        // The VFS is shared by the whole process, so mounts left by earlier tests are dropped
        // before this one is added.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    boost::shared_ptr<qx::componentsold::Scene> LoadScene(const std::vector<ActorRecord>& actors)
    {
        // The table test calls this once per row with the same path, so the new content has to
        // take the place of the old, or a row would be checked against its predecessor's data.
        m_Files->AddFile(L"/scenes/layers.scene.sb", SceneFileBuilder::Scene(actors));
        // NewInstance runs before reset destroys the previous deserializer, so for a moment two of
        // them made with m_Cache exist.
        m_Deserializer.reset(SceneDeserializer::NewInstance(L"/scenes/layers.scene.sb", m_Cache));
        // ASSERT macros need a void function, so a failure is only noted here; the null scene
        // returned below then stops the caller at its own ASSERT.
        EXPECT_NE(nullptr, m_Deserializer.get());
        return m_Deserializer ? m_Deserializer->Deserialize() : boost::shared_ptr<qx::componentsold::Scene>();
    }

    template <class T>
    static T* On(const ActorPtr& actor)
    {
        // Gives null both for a null actor and for an actor without the component, so callers can
        // test one value before they use it.
        return actor ? component_ptr_cast<T>(actor->GetComponent(T::Type())).get() : nullptr;
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<SceneDeserializer> m_Deserializer;
};

TEST_F(UpdateComponentLoadingTest, LayerNameFromDataOrTheClasssOwnLayer)
{
    // A name is taken as it stands, even if no such layer exists: "Nowhere" is stored for both
    // probes, since loading has no manager to ask. The key must match in full: "Layer" changes
    // nothing.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> strings;
        const wchar_t* layered;
        const wchar_t* plain;
    } cases[] = {
        {"no key", {}, L"ProbeLayer", L"Default"},
        {"a layer", {{"LayerName", "AnimationComponent"}}, L"AnimationComponent", L"AnimationComponent"},
        {"an empty name", {{"LayerName", ""}}, L"ProbeLayer", L"Default"},
        {"a name of no layer", {{"LayerName", "Nowhere"}}, L"Nowhere", L"Nowhere"},
        {"another key only", {{"Layer", "AnimationComponent"}}, L"ProbeLayer", L"Default"},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<qx::componentsold::Scene> scene =
            LoadScene({ActorRecord{"probe",
                                   "",
                                   {ComponentRecord{"UpdateLayeredProbe", c.strings, {}, {}},
                                    ComponentRecord{"UpdatePlainProbe", c.strings, {}, {}}},
                                   {}}});
        ASSERT_NE(nullptr, scene.get()) << c.name;
        ASSERT_EQ(1u, scene->GetRootActors().size()) << c.name;
        const ActorPtr actor = scene->GetRootActors()[0];
        // The layer checks below dereference both lookups, so a missing component has to end the
        // test here.
        ASSERT_NE(nullptr, On<LayeredProbe>(actor)) << c.name;
        ASSERT_NE(nullptr, On<PlainProbe>(actor)) << c.name;
        EXPECT_EQ(c.layered, On<LayeredProbe>(actor)->GetLayerName()) << c.name;
        EXPECT_EQ(c.plain, On<PlainProbe>(actor)->GetLayerName()) << c.name;
    }
}

TEST_F(UpdateComponentLoadingTest, LoadedComponentsAreTickedInTheirLayers)
{
    const boost::shared_ptr<qx::componentsold::Scene> scene = LoadScene({
        ActorRecord{"keyless", "", {ComponentRecord{"UpdatePlainProbe", {}, {}, {}}}, {}},
        ActorRecord{"animated",
                    "",
                    {ComponentRecord{"UpdatePlainProbe", {{"LayerName", "AnimationComponent"}}, {}, {}}},
                    {ActorRecord{"wheel", "", {ComponentRecord{"UpdateLayeredProbe", {}, {}, {}}}, {}}}},
        ActorRecord{"lost", "", {ComponentRecord{"UpdatePlainProbe", {{"LayerName", "Nowhere"}}, {}, {}}}, {}},
        ActorRecord{"chopper", "", {ComponentRecord{"UpdatePlainProbe", {{"LayerName", "Chopper"}}, {}, {}}}, {}},
    });
    ASSERT_NE(nullptr, scene.get());
    ASSERT_EQ(4u, scene->GetRootActors().size());

    // No "Default" layer is added, yet the keyless actor expects ticks, so the manager has to
    // bring that layer itself. "Nowhere" is not added either, which is why the actor "lost"
    // expects none.
    ComponentUpdateManager manager;
    manager.AddLayer(L"AnimationComponent", 5, ComponentUpdateManager::kPerFrame);
    manager.AddLayer(L"ProbeLayer", 1, ComponentUpdateManager::kPerFrame);
    manager.AddLayer(L"Chopper", 1, ComponentUpdateManager::kFixedStep);
    // Just the roots are handed over. The wheel is a child of "animated", so its ticks show that
    // adding an actor takes in its children.
    for (const ActorPtr& root : scene->GetRootActors())
        manager.AddActor(root);
    manager.Activate();
    // Two frame updates and one fixed update give the two kinds of layer different counts: 2 for
    // per-frame layers, 1 for "Chopper". A layer run by both kinds of update would show 3.
    manager.FrameUpdate(33);
    manager.FrameUpdate(33);
    manager.FixedUpdate(16);

    const ActorPtr keyless = scene->GetRootActors()[0];
    const ActorPtr animated = scene->GetRootActors()[1];
    const ActorPtr wheel = animated->FindChild(L"wheel");
    EXPECT_EQ(2, On<PlainProbe>(keyless)->ticks);
    EXPECT_EQ(2, On<PlainProbe>(animated)->ticks);
    EXPECT_EQ(2, On<LayeredProbe>(wheel)->ticks);
    EXPECT_EQ(0, On<PlainProbe>(scene->GetRootActors()[2])->ticks);
    EXPECT_EQ(1, On<PlainProbe>(scene->GetRootActors()[3])->ticks);
    EXPECT_EQ(1u, manager.GetLayer(L"Default")->GetComponents().size());
    EXPECT_EQ(1u, manager.GetLayer(L"AnimationComponent")->GetComponents().size());
    EXPECT_EQ(1u, manager.GetLayer(L"ProbeLayer")->GetComponents().size());

    // Removing a root must take its children out as well, or the wheel would stay behind in
    // "ProbeLayer".
    for (const ActorPtr& root : scene->GetRootActors())
        manager.RemoveActor(root);
    for (const ComponentUpdateManager::ComponentLayer* layer : manager.GetFrameLayers())
        EXPECT_TRUE(layer->GetComponents().empty());
}

}  // namespace
