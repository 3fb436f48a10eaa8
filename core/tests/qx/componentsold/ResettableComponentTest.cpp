/*
 * Checks that resetting a loaded prefab puts back the transform values captured at load time and
 * then tells every actor of the tree. The fixture writes a small prefab into a file system held in
 * memory, loads it into a scene and only then hangs a probe on each actor. The tests move things
 * about, call Reset and compare the transforms with the placements that went into the file, and
 * the names gathered by the probes with the expected walk. All probes of the fixture append to one
 * shared list, which is what makes the order across actors visible.
 */
#include "qx/componentsold/ResettableComponent.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"

namespace {

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::DefineComponentType;
using qx::componentsold::ResettableComponent;
using qx::componentsold::Scene;
using qx::componentsold::SceneDeserializer;
using qx::componentsold::component_ptr;
using qx::componentsold::transforms::TransformComponent;
using support::SbObjectBuilder;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Absolute tolerance per element. World positions come out of matrix products, so exact equality
// is not asked of them.
constexpr float kTolerance = 1e-5f;

// Hears the reset and notes what its actor's transform held at that moment,
// which tells whether the placement was restored before the tree was told.
class ResetProbe : public Component {
public:
    // The list is borrowed and must outlive the last reset the probe hears. Sharing one list
    // between probes gives the order across the whole tree.
    explicit ResetProbe(std::vector<qx::String>* order) : m_Order(order) {}

    static const ComponentType* Type()
    {
        // Neither a factory nor a loader is given: a probe needs its list, so the tests build it
        // with new and it never comes from a file.
        return DefineComponentType<ResetProbe>(L"ResetProbe", Component::Type(), nullptr, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }

    void OnActorReset() override
    {
        ++m_Resets;
        m_Order->push_back(GetActorPointer()->GetName());
        // For an actor without a transform the stored position is left as it was, so
        // GetPositionAtReset means something only after a reset on an actor that has one.
        if (TransformComponent* transform = GetActorPointer()->GetTransformComponent())
            m_PositionAtReset = transform->GetLocalPosition();
    }

    int GetResets() const { return m_Resets; }
    const Vector3& GetPositionAtReset() const { return m_PositionAtReset; }

private:
    std::vector<qx::String>* m_Order;
    int m_Resets = 0;
    Vector3 m_PositionAtReset;
};

// A transform subclass, which places its actor by its own rules: snapshots
// leave it alone.
class PinnedTransform : public TransformComponent {
public:
    static const ComponentType* Type()
    {
        // With TransformComponent as parent type, a lookup by that type finds this class too,
        // which TransformAt(L"pin") relies on. The inherited loader reads the placement from the
        // file as for a plain transform.
        return DefineComponentType<PinnedTransform>(L"PinnedTransform", TransformComponent::Type(), &Create,
                                                    &TransformComponent::Deserialize);
    }
    const ComponentType* GetType() const override { return Type(); }
    static component_ptr<Component> Create() { return component_ptr<Component>(new PinnedTransform()); }
};

// The records of the prefab file, as the level editor writes them.
struct Placement {
    Vector3 translation;
    // Written as the yaw of LocalRotation, with pitch and roll 0.
    float yawDegrees;
    Vector3 scale;
};

struct ComponentSpec {
    // The record type in the file. WriteActor compares it literally to decide whether a placement
    // is written.
    std::string type;
    Placement placement;  // for the transform kinds only
};

struct ActorSpec {
    std::string name;
    std::vector<ComponentSpec> components;
    std::vector<ActorSpec> children;
};

// Writes three named floats into a new bag and returns its handle for a Ref. The names are
// parameters because rotations use yaw, pitch and roll where the others use x, y and z.
int WriteVector(SbObjectBuilder& db, const char* x, const char* y, const char* z, const Vector3& v)
{
    const int bag = db.Bag();
    db.Float(bag, x, v.getX()).Float(bag, y, v.getY()).Float(bag, z, v.getZ());
    return bag;
}

// Writes the actor and, by recursion, everything below it into the same builder, and returns the
// handle of its record. A child must be written before the array that refers to it, since the
// array takes finished handles.
int WriteActor(SbObjectBuilder& db, const ActorSpec& actor)
{
    const int record = db.Record("Actor");
    db.String(record, "name", actor.name);
    // A leaf actor gets no "children" key at all, while "components" is written even when the list
    // is empty.
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const ActorSpec& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    std::vector<int> components;
    for (const ComponentSpec& component : actor.components) {
        const int c = db.Record(component.type);
        // Every other type is taken for a transform kind. A new kind without a placement has to be
        // excluded here as well.
        if (component.type != "ResettableComponent") {
            const Placement& p = component.placement;
            db.Ref(c, "LocalTranslation", WriteVector(db, "x", "y", "z", p.translation));
            // The vector only carries the three angles: the lid's 90 degrees become yaw 90, pitch
            // 0, roll 0.
            db.Ref(c, "LocalRotation", WriteVector(db, "yaw", "pitch", "roll", Vector3(p.yawDegrees, 0.0f, 0.0f)));
            db.Ref(c, "LocalScale", WriteVector(db, "x", "y", "z", p.scale));
        }
        components.push_back(c);
    }
    db.Ref(record, "components", db.Array(components));
    return record;
}

// Builds the chain that the prefab loader follows: root "asset", its "children" array, the one
// Prefab record, and the top actor under "data". The prefab name is separate from the actor's own
// name; here they are "crate" and "Crate".
std::string PrefabFile(const std::string& name, const ActorSpec& top)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", name);
    db.Ref(prefab, "data", WriteActor(db, top));
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

// All placements are relative to the parent. The offsets of crate, box and handle lie on different
// axes, so a wrong world position shows which of them is missing.
const Placement kCrate = {Vector3(1.0f, 0.0f, 0.0f), 0.0f, Vector3(1.0f, 1.0f, 1.0f)};
// The only rotated placement. A reset that merely cleared rotations would pass for the other
// actors and fail here.
const Placement kLid = {Vector3(0.0f, 2.0f, 0.0f), 90.0f, Vector3(1.0f, 1.0f, 1.0f)};
// The scale of 2 doubles the handle's offset from 1 to 2, so the world position also proves that
// the scale was restored.
const Placement kBox = {Vector3(0.0f, 0.0f, 3.0f), 0.0f, Vector3(2.0f, 2.0f, 2.0f)};
const Placement kHandle = {Vector3(0.0f, 1.0f, 0.0f), 0.0f, Vector3(1.0f, 1.0f, 1.0f)};
const Placement kPin = {Vector3(4.0f, 0.0f, 0.0f), 0.0f, Vector3(1.0f, 1.0f, 1.0f)};

// crate (resettable listed before its own transform), with lid, box (and
// its handle) and a pinned child.
ActorSpec CratePrefab()
{
    // The resettable's empty placement is never written. The names are capitalised here but arrive
    // in lower case, hence paths such as L"box/handle" in the tests.
    return ActorSpec{"Crate",
                     {{"ResettableComponent", {}}, {"TransformComponent", kCrate}},
                     {
                         {"Lid", {{"TransformComponent", kLid}}, {}},
                         {"Box", {{"TransformComponent", kBox}}, {{"Handle", {{"TransformComponent", kHandle}}, {}}}},
                         {"Pin", {{"PinnedTransform", kPin}}, {}},
                     }};
}

// A failure is reported at these lines and not at the caller, so loops over several actors add a
// SCOPED_TRACE naming the actor.
void ExpectVectorNear(const Vector3& expected, const Vector3& actual)
{
    EXPECT_NEAR(expected.getX(), actual.getX(), kTolerance);
    EXPECT_NEAR(expected.getY(), actual.getY(), kTolerance);
    EXPECT_NEAR(expected.getZ(), actual.getZ(), kTolerance);
}

// Compares element by element, so q and -q count as different although they turn alike. That suits
// a reset, which should bring back the very values that were loaded.
void ExpectQuatNear(const Quat& expected, const Quat& actual)
{
    EXPECT_NEAR(expected.getX(), actual.getX(), kTolerance);
    EXPECT_NEAR(expected.getY(), actual.getY(), kTolerance);
    EXPECT_NEAR(expected.getZ(), actual.getZ(), kTolerance);
    EXPECT_NEAR(expected.getW(), actual.getW(), kTolerance);
}

// Stricter than kTolerance: EXPECT_FLOAT_EQ allows 4 units in the last place. It is meant for two
// results of the same computation.
void ExpectMatrixEq(const Matrix4& expected, const Matrix4& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.data()[i], actual.data()[i]) << "element " << i;
}

class ResettableComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before the prefab is loaded, because the records name their
        // component types by text.
        ComponentType::RegisterComponentType(ResettableComponent::Type());
        ComponentType::RegisterComponentType(TransformComponent::Type());
        ComponentType::RegisterComponentType(PinnedTransform::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        // The root of the memory file system appears under /t, so the file added as
        // /crate.prefabs.sb is opened as /t/crate.prefabs.sb.
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
        m_Files->AddFile(L"/crate.prefabs.sb", PrefabFile("crate", CratePrefab()));

        m_Scene = boost::make_shared<Scene>();
        m_Crate = SceneDeserializer::DeserializePrefab(L"/t/crate.prefabs.sb", L"crate", m_Scene, m_Cache,
                                                       qx::componentsold::AssetCollection::AssetFilter());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_Crate
        // and m_Resettable unchecked.
        ASSERT_TRUE(m_Crate);
        m_Resettable = m_Crate->FindComponent<ResettableComponent>().get();
        ASSERT_NE(nullptr, m_Resettable);
        // The probes join after loading, when the snapshot has already been taken. The pinned
        // actor gets one too, although its transform is not captured.
        m_Crate->ForEachActor([this](const boost::shared_ptr<Actor>& actor) { AddProbe(actor); });
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    void AddProbe(const boost::shared_ptr<Actor>& actor)
    {
        actor->AddComponent(component_ptr<Component>(new ResetProbe(&m_ResetOrder)));
    }
    // The cast is sound because the lookup asks for the probe's own type. The result is null when
    // the actor has no probe.
    static ResetProbe* ProbeOf(const boost::shared_ptr<Actor>& actor)
    {
        return static_cast<ResetProbe*>(actor->GetComponent(ResetProbe::Type()).get());
    }
    // An empty path means the crate itself; others are relative to it, such as L"box/handle".
    boost::shared_ptr<Actor> At(const qx::String& path) const
    {
        return path.empty() ? m_Crate : m_Crate->FindRelativeActor(path);
    }
    TransformComponent* TransformAt(const qx::String& path) const
    {
        const boost::shared_ptr<Actor> actor = At(path);
        return actor ? static_cast<TransformComponent*>(actor->GetComponent(TransformComponent::Type()).get())
                     : nullptr;
    }
    // The path must name an actor with a transform, as the pointer is used unchecked. None of the
    // values occurs in a loaded placement, so a field that the reset skipped stands out.
    void Disturb(const qx::String& path) const
    {
        TransformComponent* transform = TransformAt(path);
        transform->SetLocalPosition(Vector3(-9.0f, 8.0f, -7.0f));
        transform->SetLocalRotation(Quat::rotationX(0.5f));
        transform->SetLocalScale(Vector3(0.25f, 0.5f, 0.75f));
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Declared before the scene and the crate, and therefore destroyed after them.
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<Scene> m_Scene;
    boost::shared_ptr<Actor> m_Crate;
    // Borrowed from the crate and valid only as long as the crate keeps the component.
    ResettableComponent* m_Resettable = nullptr;
    std::vector<qx::String> m_ResetOrder;
};

// The actors with a plain TransformComponent. The pin is left out because snapshots pass over it.
const qx::String kSnapshotPaths[] = {L"", L"lid", L"box", L"box/handle"};

TEST_F(ResettableComponentTest, ResetRestoresEveryLoadedPlacementBeforeTellingTheTree)
{
    const struct {
        const wchar_t* path;
        Placement loaded;
    } cases[] = {{L"", kCrate}, {L"lid", kLid}, {L"box", kBox}, {L"box/handle", kHandle}};
    // The file holds angles and the transform a quaternion, so the expected rotations are read
    // from the loaded transforms. This has to happen before Disturb.
    std::vector<Quat> loadedRotations;
    for (const auto& c : cases)
        loadedRotations.push_back(TransformAt(c.path)->GetLocalRotation());
    for (const auto& c : cases)
        Disturb(c.path);

    m_Resettable->Reset();

    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "actor '" << qx::StringToStdString(cases[i].path) << "'");
        const TransformComponent* transform = TransformAt(cases[i].path);
        ExpectVectorNear(cases[i].loaded.translation, transform->GetLocalPosition());
        ExpectQuatNear(loadedRotations[i], transform->GetLocalRotation());
        ExpectVectorNear(cases[i].loaded.scale, transform->GetLocalScale());
        // The probe noted this during its notification. Had the tree been told first, it would
        // hold the disturbed (-9, 8, -7).
        ExpectVectorNear(cases[i].loaded.translation, ProbeOf(At(cases[i].path))->GetPositionAtReset());
    }
    // The world matrices follow the restored values: crate + box + 2 x handle.
    ExpectVectorNear(Vector3(1.0f, 2.0f, 3.0f), TransformAt(L"box/handle")->GetWorldPosition());
    // Parents come before their children and siblings in file order, with the pin included.
    const std::vector<qx::String> preOrder = {L"crate", L"lid", L"box", L"handle", L"pin"};
    EXPECT_EQ(preOrder, m_ResetOrder);
}

TEST_F(ResettableComponentTest, SnapshotsOnlyTransformsOfExactlyTheTransformType)
{
    // Crate, lid, box and handle; the pin would have been the fifth.
    EXPECT_EQ(4u, m_Resettable->GetDataStores().size());
    TransformComponent* pin = TransformAt(L"pin");
    ASSERT_NE(nullptr, pin);
    ExpectVectorNear(kPin.translation, pin->GetLocalPosition());
    // Moved from x = 4 to x = 6. Staying at 6 after the reset shows that the pin was not restored,
    // while its probe still counts one notification.
    pin->SetLocalPosition(Vector3(6.0f, 0.0f, 0.0f));

    m_Resettable->Reset();

    ExpectVectorNear(Vector3(6.0f, 0.0f, 0.0f), pin->GetLocalPosition());
    EXPECT_EQ(1, ProbeOf(At(L"pin"))->GetResets());
}

TEST_F(ResettableComponentTest, ResettableListedBeforeItsTransformStillCapturesTheLoadedValues)
{
    TransformComponent* crate = TransformAt(L"");
    const ResettableComponent::DataStoreMap& stores = m_Resettable->GetDataStores();
    // The stores are keyed by the address of the transform. Capturing while the resettable itself
    // was being created would have missed these values, since its record precedes the transform's.
    const ResettableComponent::DataStoreMap::const_iterator found = stores.find(crate);
    ASSERT_NE(stores.end(), found);
    ExpectVectorNear(kCrate.translation, found->second.localPosition);
    ExpectVectorNear(kCrate.scale, found->second.localScale);
}

TEST_F(ResettableComponentTest, WorldSpaceTransformReturnsToParentRelativePlacement)
{
    TransformComponent* lid = TransformAt(L"lid");
    // The lid stands at (1, 0, 0) + (0, 2, 0) = (1, 2, 0) when it is switched to world space.
    // Moving the crate to x = 10 must not carry it along to (10, 2, 0).
    lid->SetWorldSpace(true, true);
    TransformAt(L"")->SetLocalPosition(Vector3(10.0f, 0.0f, 0.0f));
    ExpectVectorNear(Vector3(1.0f, 2.0f, 0.0f), lid->GetWorldPosition());

    m_Resettable->Reset();

    EXPECT_FALSE(lid->IsWorldSpace());
    ExpectVectorNear(kLid.translation, lid->GetLocalPosition());
    // Parent-relative again: it follows the crate from now on.
    ExpectVectorNear(Vector3(1.0f, 2.0f, 0.0f), lid->GetWorldPosition());
    TransformAt(L"")->SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f));
    ExpectVectorNear(Vector3(5.0f, 2.0f, 0.0f), lid->GetWorldPosition());
}

TEST_F(ResettableComponentTest, ActorAttachedAfterLoadingKeepsItsPlacementButHearsTheReset)
{
    const boost::shared_ptr<Actor> tag = boost::make_shared<Actor>(L"tag");
    tag->AddComponent(component_ptr<Component>(new TransformComponent()));
    tag->GetTransformComponent()->SetLocalPosition(Vector3(7.0f, 0.0f, 0.0f));
    AddProbe(tag);
    // Joins the tree after the snapshot was taken, so there is no store for it: its position stays
    // at x = 7, but the walk reaches it.
    At(L"box")->AddChild(tag);

    m_Resettable->Reset();

    ExpectVectorNear(Vector3(7.0f, 0.0f, 0.0f), tag->GetTransformComponent()->GetLocalPosition());
    EXPECT_EQ(1, ProbeOf(tag)->GetResets());
}

TEST_F(ResettableComponentTest, ResetTwiceLeavesTheStateOfResetOnce)
{
    for (const qx::String& path : kSnapshotPaths)
        Disturb(path);
    // The first reset starts from disturbed values and a world-space lid, the second from a tree
    // already restored. Both must end in the same state.
    TransformAt(L"lid")->SetWorldSpace(true, false);
    m_Resettable->Reset();
    std::vector<Matrix4> once;
    // Pushes a local and a world matrix per path, 8 in all. The loop after the second reset reads
    // them back in the same order through i.
    for (const qx::String& path : kSnapshotPaths) {
        once.push_back(TransformAt(path)->GetLocalTransform());
        once.push_back(TransformAt(path)->GetWorldTransform());
    }

    m_Resettable->Reset();

    size_t i = 0;
    for (const qx::String& path : kSnapshotPaths) {
        SCOPED_TRACE(testing::Message() << "actor '" << qx::StringToStdString(path) << "'");
        ExpectMatrixEq(once[i++], TransformAt(path)->GetLocalTransform());
        ExpectMatrixEq(once[i++], TransformAt(path)->GetWorldTransform());
    }
    EXPECT_EQ(2, ProbeOf(m_Crate)->GetResets());
}

TEST_F(ResettableComponentTest, ComponentMadeInCodeOnlyResetsTheTree)
{
    std::vector<qx::String> order;
    const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"barrier");
    actor->AddComponent(component_ptr<Component>(new TransformComponent()));
    actor->GetTransformComponent()->SetLocalPosition(Vector3(3.0f, 0.0f, 0.0f));
    // Made by the factory and never loaded from a file, so no snapshot is taken and the store map
    // stays empty.
    actor->AddComponent(ResettableComponent::Create());
    actor->AddComponent(component_ptr<Component>(new ResetProbe(&order)));
    ResettableComponent* resettable = actor->FindComponent<ResettableComponent>().get();
    EXPECT_TRUE(resettable->GetDataStores().empty());

    resettable->Reset();

    // No stored value overwrites x = 3, yet the actor's probe is told once.
    ExpectVectorNear(Vector3(3.0f, 0.0f, 0.0f), actor->GetTransformComponent()->GetLocalPosition());
    EXPECT_EQ(1u, order.size());

    // Without an actor there is nothing to reset.
    const component_ptr<Component> loose = ResettableComponent::Create();
    static_cast<ResettableComponent*>(loose.get())->Reset();
    // No actor took this component over, so the test deletes it itself.
    delete loose.get();
}

}  // namespace
