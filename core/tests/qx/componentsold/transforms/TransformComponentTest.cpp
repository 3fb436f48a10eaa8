// Placement of actors in space: the local matrix, lazily refreshed world
// matrices along the actor tree, manual mode, world space, loading from
// scene records and the resettable snapshot.

#include "qx/componentsold/transforms/TransformComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Group.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryInputStream.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/math/math.h"
#include "qx/serialization/Database.h"
#include "support/SbBuilder.h"
#include "support/SbObjectBuilder.h"
#include "support/VectormathNear.h"

namespace qx {
namespace componentsold {
namespace transforms {
namespace {

using qx::testsupport::ExpectNear;

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using support::SbBuilder;
using ActorPtr = boost::shared_ptr<Actor>;

const float kTolerance = 1e-5f;
const float kPi = 3.14159265f;
// Converts degrees, the unit of the angles in scene records, to radians: 90 * 0.017453294 gives
// 1.5708.
const float kDegrees = 0.017453294f;




// Builds the expected matrix independently of the component. With column vectors the rightmost
// factor acts first, so a point is scaled, then turned, then moved; swapping factors would change
// the result as soon as the scale is uneven.
Matrix4 Trs(const Vector3& position, const Quat& rotation, const Vector3& scale)
{
    return Matrix4::translation(position) * Matrix4::rotation(rotation) * Matrix4::scale(scale);
}

ActorPtr MakeActor(const wchar_t* name)
{
    return boost::make_shared<Actor>(String(name));
}

// The component goes to the actor, and the raw pointer comes back only for the test to use. It
// must not be used once the component has been removed from the actor.
TransformComponent* AddTransform(const ActorPtr& actor)
{
    TransformComponent* transform = new TransformComponent();
    actor->AddComponent(component_ptr<Component>(transform));
    return transform;
}

// A record in an ".sb" database: object 0, the record, and any number of
// sub-objects, all unstructured objects of single entries.
class RecordImage {
public:
    // One key and value. The kind decides which of f, i and text Write passes on; the factories
    // below fill the others with zero or an empty string.
    struct Entry {
        enum Kind { kFloat, kInt, kText } kind;
        std::string key;
        float f;
        int32_t i;
        std::string text;
    };

    static Entry Float(const std::string& key, float v) { return {Entry::kFloat, key, v, 0, ""}; }
    static Entry Int(const std::string& key, int32_t v) { return {Entry::kInt, key, 0.0f, v, ""}; }
    static Entry Text(const std::string& key, const std::string& v) { return {Entry::kText, key, 0.0f, 0, v}; }

    // Adds an entry to the record itself. Like SetObject it returns *this, so that a whole record
    // can be chained together inside a table row.
    RecordImage& Set(const Entry& entry)
    {
        Write(support::SbObjectBuilder::kRoot, entry);
        return *this;
    }
    // A sub-object referred to from the record under key.
    RecordImage& SetObject(const std::string& key, const std::vector<Entry>& entries)
    {
        // The sub-object gets its number first, since both its entries and the reference from the
        // root are written with that number.
        const int object = m_Builder.Bag();
        for (const Entry& entry : entries)
            Write(object, entry);
        m_Builder.Ref(support::SbObjectBuilder::kRoot, key, object);
        return *this;
    }

    // Builds the image and parses it back through the real reader, so the tests cover the stored
    // format too. The bytes and the stream end with this call, so the database has to take what it
    // needs while it is constructed. Being const, it can run on the const rows of a table.
    boost::shared_ptr<serialization::Database> Load() const
    {
        const SbBuilder::Bytes bytes = m_Builder.Build();
        MemoryInputStream stream(bytes.data(), bytes.size());
        auto database = boost::make_shared<serialization::Database>(stream);
        // This check does not stop the test; the database is returned even when it is invalid.
        EXPECT_TRUE(database->IsValid());
        return database;
    }

private:
    void Write(int object, const Entry& entry)
    {
        switch (entry.kind) {
        case Entry::kFloat:
            m_Builder.Float(object, entry.key, entry.f);
            break;
        case Entry::kInt:
            m_Builder.Int(object, entry.key, entry.i);
            break;
        case Entry::kText:
            m_Builder.String(object, entry.key, entry.text);
            break;
        }
    }

    support::SbObjectBuilder m_Builder;
};

using E = RecordImage;

// The transform reads nothing through its lookup.
class UnusedLookup : public ISceneLookup {
public:
    AssetCollection& GetAssetCollection() override
    {
        ADD_FAILURE() << "the transform asked for the asset collection";
        // The return type is a reference and there is no collection to refer to, so after
        // recording the failure the call can only leave by throwing. FindComponent below can
        // return an empty pointer instead.
        throw std::logic_error("unused lookup");
    }
    component_ptr<Component> FindComponent(const String&, const ComponentType*) override
    {
        ADD_FAILURE() << "the transform looked up a component";
        return component_ptr<Component>();
    }
};

TEST(TransformComponentType, IsTheTransformTypeUnderComponent)
{
    const ComponentType* type = TransformComponent::Type();
    EXPECT_EQ(type->GetName(), String(L"TransformComponent"));
    EXPECT_EQ(type->GetParent(), Component::Type());
    // Asking twice must give the same object, because types are compared by address, as the parent
    // check above and the GetType check below do.
    EXPECT_EQ(type, TransformComponent::Type());

    // The new component belongs to no actor, so the unique_ptr takes it over and deletes it when
    // the test ends.
    const std::unique_ptr<Component> created(type->Create().get());
    ASSERT_NE(dynamic_cast<TransformComponent*>(created.get()), nullptr);
    EXPECT_EQ(created->GetType(), type);
    // Loaded after mesh components (-10), before the ordinary ones.
    EXPECT_EQ(created->GetDeserializePriority(), -5);
}

TEST(TransformComponent, NewTransformIsTheIdentityWithoutParent)
{
    const ActorPtr actor = MakeActor(L"alone");
    TransformComponent* transform = AddTransform(actor);
    // Adding the component is enough for the actor to know it as its transform; no further
    // registration is made here.
    EXPECT_EQ(actor->GetTransformComponent(), transform);
    EXPECT_EQ(transform->GetCachedParent(), nullptr);
    ExpectNear(transform->GetLocalTransform(), Matrix4::identity());
    ExpectNear(transform->GetWorldTransform(), Matrix4::identity());
    ExpectNear(transform->GetWorldPosition(), Vector3(0, 0, 0));
    ExpectNear(transform->GetLocalScale(), Vector3(1, 1, 1));
    ExpectNear(transform->GetLocalRotation(), Quat::identity());
}

// The turn about a skew axis and the uneven scale are chosen so that the order of the factors
// shows: with a uniform scale, rotation times scale and scale times rotation would be equal.
TEST(TransformComponent, LocalMatrixIsTranslationTimesRotationTimesScale)
{
    TransformComponent transform;
    const Vector3 position(1, -2, 3);
    const Quat rotation = Quat::rotation(0.8f, Vectormath::Aos::normalize(Vector3(1, 2, -1)));
    const Vector3 scale(2, 0.5f, 3);
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    transform.SetLocalScale(scale);

    ExpectNear(transform.GetLocalTransform(), Trs(position, rotation, scale));
    ExpectNear(transform.GetWorldTransform(), Trs(position, rotation, scale));
    // A point is transformed with w = 1, so the translation counts; TransformDirection, tested
    // further down, leaves it out.
    ExpectNear(transform.TransformPoint(Vector3(1, 1, 1)),
               (Trs(position, rotation, scale) * Vector4(1, 1, 1, 1)).getXYZ());
}

// root (T) / child (T) / joint (no transform) / leaf (T), every transform
// moved and turned a little.
class TransformTree : public ::testing::Test {
protected:
    TransformTree()
        : root(MakeActor(L"root")), child(MakeActor(L"child")), joint(MakeActor(L"joint")), leaf(MakeActor(L"leaf"))
    {
        // The transforms are added before the actors are linked, so the parent links between them
        // come from the AddChild calls. The joint gets no transform, which makes the leaf look
        // past it to the child.
        rootTransform = AddTransform(root);
        childTransform = AddTransform(child);
        leafTransform = AddTransform(leaf);
        root->AddChild(child);
        child->AddChild(joint);
        joint->AddChild(leaf);
        // With these values the leaf's origin (0, 0, 1) is doubled by the child to (0, 0, 2) and
        // moved to (0, 1, 2). The root's quarter turn about Y takes that to (2, 1, 0) and its
        // position to (12, 1, 0).
        rootTransform->SetLocalPosition(Vector3(10, 0, 0));
        rootTransform->SetLocalRotation(Quat::rotationY(kPi / 2));
        childTransform->SetLocalPosition(Vector3(0, 1, 0));
        childTransform->SetLocalScale(Vector3(2, 2, 2));
        leafTransform->SetLocalPosition(Vector3(0, 0, 1));
        leafTransform->SetLocalRotation(Quat::rotationZ(0.3f));
    }

    // Multiplies the local matrices as they are at the time of the call, so it follows later
    // changes to them. It holds only while the child is parent-relative and all three transforms
    // are linked; the joint adds no factor.
    Matrix4 ExpectedLeafWorld()
    {
        return rootTransform->GetLocalTransform() * childTransform->GetLocalTransform() *
               leafTransform->GetLocalTransform();
    }

    ActorPtr root, child, joint, leaf;
    // Plain pointers into the actors above, which hold the components.
    TransformComponent* rootTransform;
    TransformComponent* childTransform;
    TransformComponent* leafTransform;
};

TEST_F(TransformTree, ParentIsTheNearestAncestorTransform)
{
    EXPECT_EQ(rootTransform->GetCachedParent(), nullptr);
    EXPECT_EQ(childTransform->GetCachedParent(), rootTransform);
    EXPECT_EQ(leafTransform->GetCachedParent(), childTransform);
    // Child lists skip actors without a transform just as parent links do: the leaf is listed
    // under the child although its actor hangs below the joint.
    EXPECT_EQ(rootTransform->GetChildTransforms(), orvostl::vector<TransformComponent*>{childTransform});
    EXPECT_EQ(childTransform->GetChildTransforms(), orvostl::vector<TransformComponent*>{leafTransform});
    ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
}

TEST_F(TransformTree, MovingAnAncestorMovesDescendantsOnTheNextRead)
{
    // Reading the leaf refreshes its stale ancestors on the way, which is why the child is no
    // longer stale on the next line although it was not read itself.
    ExpectNear(leafTransform->GetWorldPosition(), Vector3(12, 1, 0));
    EXPECT_FALSE(childTransform->IsWorldTransformStale());

    rootTransform->SetLocalPosition(Vector3(5, 5, 5));
    EXPECT_TRUE(childTransform->IsWorldTransformStale());
    EXPECT_TRUE(leafTransform->IsWorldTransformStale());
    // This second move comes while the descendants are still marked from the first, so the values
    // read below must come from this position and not from (5, 5, 5).
    rootTransform->SetLocalPosition(Vector3(-1, 0, 4));
    // A clean ancestor is read as it is; the stale ones below it are redone.
    ExpectNear(rootTransform->GetWorldPosition(), Vector3(-1, 0, 4));
    // Reading the root refreshes the root alone. Refreshing goes from the transform that is read
    // up to its ancestors, not down to its descendants.
    EXPECT_TRUE(leafTransform->IsWorldTransformStale());

    // The leaf's offset from the root is still (2, 1, 0) after the root's turn, so it lands at
    // (-1, 0, 4) + (2, 1, 0) = (1, 1, 4).
    ExpectNear(leafTransform->GetWorldPosition(), Vector3(1, 1, 4));
    EXPECT_FALSE(childTransform->IsWorldTransformStale());
    ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
}

// An ancestor moved again and again without a read in between skips the
// descendants it marked already: whichever of them is read between two moves
// must still be marked by the second.
TEST_F(TransformTree, EveryMoveAfterARefreshMarksTheRefreshedDescendants)
{
    // A second branch under the root lets one branch be refreshed while the other stays marked,
    // the mix in which skipping marked descendants could miss one.
    const ActorPtr sibling = MakeActor(L"sibling");
    TransformComponent* siblingTransform = AddTransform(sibling);
    root->AddChild(sibling);
    siblingTransform->SetLocalPosition(Vector3(0, 0, 3));
    // Each row names the transform that is read between the two moves. Reading the leaf cleans the
    // child as well but leaves the sibling stale; reading the root cleans neither branch.
    const struct {
        const char* name;
        TransformComponent* read;
    } cases[] = {
        {"nothing read", nullptr},
        {"the child read", childTransform},
        {"the leaf read", leafTransform},
        {"the sibling read", siblingTransform},
        {"the root read", rootTransform},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These two reads clean the whole tree, so that each row starts with nothing marked,
        // whatever the row before it left behind.
        leafTransform->GetWorldTransform();
        siblingTransform->GetWorldTransform();
        // x keeps growing across the rows, so every move sets a position not used before: 1 and 2
        // in the first row, 3 and 4 in the second, up to 10.
        rootTransform->SetLocalPosition(Vector3(x += 1.0f, 0, 0));
        if (c.read)
            c.read->GetWorldTransform();
        rootTransform->SetLocalPosition(Vector3(x += 1.0f, 0, 0));
        EXPECT_TRUE(childTransform->IsWorldTransformStale());
        EXPECT_TRUE(leafTransform->IsWorldTransformStale());
        EXPECT_TRUE(siblingTransform->IsWorldTransformStale());
        ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
        // The root has no parent, so its local matrix is also its world matrix. In the first row x
        // is 2 and the sibling lands at (5, 0, 0).
        ExpectNear(siblingTransform->GetWorldPosition(),
                   (rootTransform->GetLocalTransform() * Vector4(0, 0, 3, 1)).getXYZ());
    }
}

TEST_F(TransformTree, ReparentingFollowsTheNewParent)
{
    const ActorPtr other = MakeActor(L"other");
    TransformComponent* otherTransform = AddTransform(other);
    otherTransform->SetLocalPosition(Vector3(0, 0, -7));
    ExpectNear(childTransform->GetWorldPosition(), Vector3(10, 1, 0));

    // No RemoveChild is needed before this: adding the child to a new parent also takes it out of
    // the old one, as the emptied list of the root shows.
    other->AddChild(child);
    EXPECT_EQ(childTransform->GetCachedParent(), otherTransform);
    EXPECT_TRUE(rootTransform->GetChildTransforms().empty());
    EXPECT_EQ(otherTransform->GetChildTransforms(), orvostl::vector<TransformComponent*>{childTransform});
    ExpectNear(childTransform->GetWorldPosition(), Vector3(0, 1, -7));
    // The leaf comes along with the child's subtree: (0, 0, 2) after the child's scale, plus (0,
    // 1, -7), gives (0, 1, -5).
    ExpectNear(leafTransform->GetWorldPosition(), Vector3(0, 1, -5));

    // Moving the former parent must no longer reach this subtree.
    rootTransform->SetLocalPosition(Vector3(100, 0, 0));
    ExpectNear(leafTransform->GetWorldPosition(), Vector3(0, 1, -5));

    // Leaving every parent: the local matrix is the world matrix.
    other->RemoveChild(child);
    EXPECT_EQ(childTransform->GetCachedParent(), nullptr);
    EXPECT_TRUE(otherTransform->GetChildTransforms().empty());
    ExpectNear(childTransform->GetWorldTransform(), childTransform->GetLocalTransform());
}

TEST_F(TransformTree, EnteringASceneResolvesParentsLinkedWithoutNotice)
{
    const ActorPtr car = MakeActor(L"car");
    const ActorPtr wheel = MakeActor(L"wheel");
    TransformComponent* carTransform = AddTransform(car);
    TransformComponent* wheelTransform = AddTransform(wheel);
    // InternalAddChild links the actors without telling their components, so the wheel keeps a
    // null parent for now. Entering the scene has to resolve it for the actors below the root
    // actor too, not just for the car.
    car->InternalAddChild(wheel);
    EXPECT_EQ(wheelTransform->GetCachedParent(), nullptr);

    const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    scene->AddRootActor(car);
    EXPECT_EQ(wheelTransform->GetCachedParent(), carTransform);
}

TEST_F(TransformTree, DestroyedTransformsLeaveTheTreeConsistent)
{
    ExpectNear(leafTransform->GetWorldPosition(), Vector3(12, 1, 0));

    // The middle transform goes: its parent forgets it, its child stands alone.
    ASSERT_TRUE(child->RemoveComponent(childTransform));
    EXPECT_TRUE(rootTransform->GetChildTransforms().empty());
    // The leaf is not handed on to the root at once; it stays without a parent until it is next
    // told of a parent change.
    EXPECT_EQ(leafTransform->GetCachedParent(), nullptr);
    ExpectNear(leafTransform->GetWorldTransform(), leafTransform->GetLocalTransform());

    // The next parent change finds the root.
    leaf->NotifyComponentsParentChanged();
    // The child actor is still in the tree but no longer has a transform, so the search passes
    // over it, as it does over the joint.
    EXPECT_EQ(leafTransform->GetCachedParent(), rootTransform);
    ExpectNear(leafTransform->GetWorldTransform(),
               rootTransform->GetWorldTransform() * leafTransform->GetLocalTransform());

    ASSERT_TRUE(leaf->RemoveComponent(leafTransform));
    EXPECT_TRUE(rootTransform->GetChildTransforms().empty());
}

TEST_F(TransformTree, ManualMode)
{
    // The values the child holds before manual mode begins. They differ from those in the manual
    // matrix, so each check shows which of the two sources a getter used.
    const Vector3 storedPosition(1, 2, 3);
    const Quat storedRotation = Quat::rotationY(0.5f);
    const Vector3 storedScale(2, 2, 2);
    const Matrix4 manual = Matrix4(Quat::rotationX(0.3f), Vector3(5, 6, 7));
    Matrix4 manualMoved = manual;
    manualMoved.setTranslation(Vector3(9, 8, 7));
    const Matrix4 rebuilt = Trs(storedPosition, storedRotation, storedScale);

    // In manual mode the position is read from the matrix, the scale reads as zero and the
    // rotation still reads as the stored one. The last is the same in every row, so it has no
    // column.
    const struct {
        const char* what;
        std::function<void(TransformComponent&)> change;
        bool manualAfter;
        Matrix4 local;
        Vector3 position;
        Vector3 scale;
    } cases[] = {
        {"rotation is ignored", [](TransformComponent& t) { t.SetLocalRotation(Quat::rotationZ(1.0f)); }, true,
         manual, Vector3(5, 6, 7), Vector3(0, 0, 0)},
        {"scale is ignored", [](TransformComponent& t) { t.SetLocalScale(Vector3(3, 3, 3)); }, true, manual,
         Vector3(5, 6, 7), Vector3(0, 0, 0)},
        {"position moves the manual matrix", [](TransformComponent& t) { t.SetLocalPosition(Vector3(9, 8, 7)); },
         true, manualMoved, Vector3(9, 8, 7), Vector3(0, 0, 0)},
        {"reset rebuilds from the stored values", [](TransformComponent& t) { t.ResetManualTransform(); }, false,
         rebuilt, storedPosition, storedScale},
        {"values set in manual mode are not stored",
         [](TransformComponent& t) {
             // This position goes into the manual matrix only. Resetting drops that matrix and
             // brings back the stored (1, 2, 3), not (9, 8, 7).
             t.SetLocalPosition(Vector3(9, 8, 7));
             t.SetLocalRotation(Quat::rotationZ(1.0f));
             t.SetLocalScale(Vector3(3, 3, 3));
             t.ResetManualTransform();
         },
         false, rebuilt, storedPosition, storedScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset must come before the setters: a row that ends in manual mode would otherwise
        // have them ignored or sent to the manual matrix instead of stored.
        childTransform->ResetManualTransform();
        childTransform->SetLocalPosition(storedPosition);
        childTransform->SetLocalRotation(storedRotation);
        childTransform->SetLocalScale(storedScale);
        // Setting a whole matrix is what switches the transform to manual mode.
        childTransform->SetLocalTransform(manual);
        // This read leaves the leaf fresh, so the check after the change fails if the change does
        // not mark descendants as stale again.
        ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());

        c.change(*childTransform);
        EXPECT_EQ(childTransform->IsManual(), c.manualAfter);
        ExpectNear(childTransform->GetLocalTransform(), c.local);
        ExpectNear(childTransform->GetLocalPosition(), c.position);
        ExpectNear(childTransform->GetLocalScale(), c.scale);
        ExpectNear(childTransform->GetLocalRotation(), storedRotation);
        // Descendants follow, the transform itself too.
        ExpectNear(childTransform->GetWorldTransform(), rootTransform->GetWorldTransform() * c.local);
        ExpectNear(leafTransform->GetWorldTransform(),
                   rootTransform->GetWorldTransform() * c.local * leafTransform->GetLocalTransform());
    }
}

TEST(TransformComponent, ManualMatrixSetAfterAPendingChangeIsKept)
{
    TransformComponent transform;
    const Matrix4 manual = Matrix4(Quat::rotationZ(0.4f), Vector3(1, 2, 3));
    // Setting a position leaves the local matrix to be rebuilt on the next read. The manual matrix
    // has to cancel that rebuild, or the read would replace it with a plain translation by (7, 7,
    // 7).
    transform.SetLocalPosition(Vector3(7, 7, 7));
    transform.SetLocalTransform(manual);
    ExpectNear(transform.GetLocalTransform(), manual);
    ExpectNear(transform.GetWorldTransform(), manual);
}

// Rotations whose matrices take every branch of the matrix-to-quaternion
// conversion, half turns included.
std::vector<Quat> TestRotations()
{
    // A half turn has w = cos(pi / 2), about 0, and a matrix trace of -1, so another component
    // must lead the conversion. About X the diagonal is (1, -1, -1); about (1, 1, 0) it is (0, 0,
    // -1), a tie between x and y.
    return {
        Quat::identity(),
        Quat::rotationY(0.7f),
        Quat::rotationX(kPi),
        Quat::rotationY(kPi),
        Quat::rotationZ(kPi),
        Quat::rotation(kPi, Vectormath::Aos::normalize(Vector3(1, 1, 0))),
        Quat::rotation(kPi, Vectormath::Aos::normalize(Vector3(0, 1, 1))),
        Quat::rotation(2.5f, Vectormath::Aos::normalize(Vector3(1, -2, 3))),
        Quat::rotation(-2.9f, Vectormath::Aos::normalize(Vector3(-3, 1, 0.5f))),
    };
}

TEST_F(TransformTree, SwitchingToWorldSpaceCanKeepTheWorldPose)
{
    // With unit scales the 3x3 block of the world matrix is a pure rotation, so a position and a
    // rotation are enough to carry the whole pose over.
    childTransform->SetLocalScale(Vector3(1, 1, 1));
    childTransform->SetLocalRotation(Quat::rotationZ(0.4f));
    for (const Quat& rotation : TestRotations()) {
        SCOPED_TRACE(testing::Message() << rotation.getX() << " " << rotation.getY() << " " << rotation.getZ());
        childTransform->SetWorldSpace(false, false);
        rootTransform->SetLocalPosition(Vector3(4, 0, -2));
        rootTransform->SetLocalRotation(rotation);
        // Held as a copy, since it has to outlast the switch and the later move of the root.
        const Matrix4 world = childTransform->GetWorldTransform();

        // The first argument selects world space, the second asks for the current world values to
        // be copied into the local ones. In world space the transform also leaves its parent's
        // child list, while its own children stay attached.
        childTransform->SetWorldSpace(true, true);
        EXPECT_TRUE(childTransform->IsWorldSpace());
        EXPECT_EQ(childTransform->GetCachedParent(), nullptr);
        EXPECT_TRUE(rootTransform->GetChildTransforms().empty());
        ExpectNear(childTransform->GetWorldTransform(), world);
        ExpectNear(leafTransform->GetWorldTransform(), world * leafTransform->GetLocalTransform());

        // The child no longer has a parent, so a move of its former one must leave it where it is.
        rootTransform->SetLocalPosition(Vector3(-30, 1, 1));
        ExpectNear(childTransform->GetWorldTransform(), world);

        // Back to parent-relative: the copied values now sit under the root.
        childTransform->SetWorldSpace(false, false);
        // Puts back the parent-relative pose, so that the next rotation starts from the same child
        // and not from the world values copied in this pass.
        childTransform->SetLocalPosition(Vector3(0, 1, 0));
        childTransform->SetLocalRotation(Quat::rotationZ(0.4f));
    }
}

TEST_F(TransformTree, SwitchingSpaceWithoutKeepingThePoseReadsLocalValuesAsWorld)
{
    // Without the copy the local numbers stay and only their meaning changes: the child moves from
    // (10, 1, 0) to (0, 1, 0), and returns when the switch is undone.
    childTransform->SetWorldSpace(true, false);
    ExpectNear(childTransform->GetWorldTransform(), childTransform->GetLocalTransform());
    ExpectNear(childTransform->GetWorldPosition(), Vector3(0, 1, 0));

    childTransform->SetWorldSpace(false, false);
    EXPECT_FALSE(childTransform->IsWorldSpace());
    EXPECT_EQ(childTransform->GetCachedParent(), rootTransform);
    ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
}

TEST_F(TransformTree, LeavingWorldSpaceKeepingThePoseCopiesTheWorldValues)
{
    childTransform->SetLocalScale(Vector3(1, 1, 1));
    childTransform->SetWorldSpace(true, false);
    childTransform->SetLocalPosition(Vector3(3, 4, 5));
    childTransform->SetLocalRotation(Quat::rotationX(0.6f));

    // The world values are copied as they stand, not converted into the root's space. They then
    // count as relative to the root, so the child's world position becomes (10, 0, 0) + (5, 4, -3)
    // = (15, 4, -3).
    childTransform->SetWorldSpace(false, true);
    EXPECT_EQ(childTransform->GetCachedParent(), rootTransform);
    ExpectNear(childTransform->GetLocalPosition(), Vector3(3, 4, 5));
    ExpectNear(childTransform->GetLocalRotation(), Quat::rotationX(0.6f));
    ExpectNear(childTransform->GetWorldTransform(),
               rootTransform->GetWorldTransform() * Trs(Vector3(3, 4, 5), Quat::rotationX(0.6f), Vector3(1, 1, 1)));
}

TEST(TransformComponent, DirectionsTurnWithTheWorldRotation)
{
    for (const Quat& rotation : TestRotations()) {
        SCOPED_TRACE(testing::Message() << rotation.getX() << " " << rotation.getY() << " " << rotation.getZ());
        TransformComponent transform;
        // A position far from the origin would show up in the results if directions were wrongly
        // moved as well as turned.
        transform.SetLocalPosition(Vector3(3, -1, 8));
        transform.SetLocalRotation(rotation);
        const Vector3 v(0.3f, -1.2f, 2.0f);
        ExpectNear(transform.TransformDirection(v), Vectormath::Aos::rotate(rotation, v));
        ExpectNear(transform.InverseTransformDirection(transform.TransformDirection(v)), v);
        // For a unit quaternion the conjugate is the inverse, so this checks the inverse against
        // an independent result and not just as a round trip.
        ExpectNear(transform.InverseTransformDirection(v), Vectormath::Aos::rotate(Vectormath::Aos::conj(rotation), v));
    }
}

TEST(TransformComponent, DirectionsKeepScaleOneWayOnly)
{
    TransformComponent transform;
    transform.SetLocalScale(Vector3(2, 2, 2));
    EXPECT_FLOAT_EQ(Vectormath::Aos::length(transform.TransformDirection(Vector3(1, 0, 0))), 2.0f);
    // The scaled block is converted as if it were a rotation: the result is
    // neither undone nor left alone (|q|^2 = 7/4 for a uniform scale of 2).
    ExpectNear(transform.InverseTransformDirection(Vector3(1, 0, 0)), Vector3(1.75f, 0, 0));
}

TEST(TransformComponent, RelativeTransformUndoesTheWorldMatrix)
{
    TransformComponent transform;
    transform.SetLocalPosition(Vector3(1, 2, 3));
    transform.SetLocalRotation(Quat::rotation(1.1f, Vectormath::Aos::normalize(Vector3(1, 1, 1))));
    transform.SetLocalScale(Vector3(2, 3, 0.5f));
    const Matrix4 offset = Matrix4(Quat::rotationX(0.2f), Vector3(-4, 0, 1));
    // The inverse of the world matrix has to stand on the left: inverse(W) * (W * offset) leaves
    // the offset. The explicit tolerance allows for rounding in the inverse and the two products.
    ExpectNear(transform.CalculateRelativeTransformTo(transform.GetWorldTransform() * offset), offset, 1e-4f);
}

TEST(TransformComponent, OverrideNodeHoldsOneCountedReference)
{
    const midp::ReferenceCountedPointer<::m3g::Node> first(new ::m3g::Group());
    const midp::ReferenceCountedPointer<::m3g::Node> second(new ::m3g::Group());
    {
        TransformComponent transform;
        transform.OverrideNode(first);
        // Setting the same node again must not add a reference: the count stays at 2, one for the
        // local pointer and one for the transform.
        transform.OverrideNode(first);
        EXPECT_EQ(first->GetReferenceCount(), 2);
        transform.OverrideNode(second);
        EXPECT_EQ(transform.GetOverrideNode(), second);
        EXPECT_EQ(first->GetReferenceCount(), 1);
        EXPECT_EQ(second->GetReferenceCount(), 2);
    }
    // The transform has been destroyed with its scope and must have given back its reference,
    // leaving the local pointer's.
    EXPECT_EQ(second->GetReferenceCount(), 1);
}

TEST(TransformComponentLoadData, ReadsTheSceneRecord)
{
    // Yaw in a record is in degrees and turns against the usual sense about +Y, so a yaw of 90 is
    // expected as -1.5708 radians.
    const Quat yaw90 = Quat::rotationY(-90 * kDegrees);
    // A number that is absent or of the wrong kind reads as zero, and so does the scale: a record
    // without LocalScale gives (0, 0, 0), not (1, 1, 1). Integers are accepted as numbers, but the
    // text "4" is not parsed.
    const struct {
        const char* what;
        RecordImage record;
        Vector3 position;
        Quat rotation;
        Vector3 scale;
    } cases[] = {
        {"yaw alone: a quarter turn the negative way about +Y, zero scale",
         RecordImage().SetObject("LocalRotation", {E::Float("yaw", 90)}), Vector3(0, 0, 0), yaw90,
         Vector3(0, 0, 0)},
        {"an integer angle", RecordImage().SetObject("LocalRotation", {E::Int("yaw", 90)}), Vector3(0, 0, 0), yaw90,
         Vector3(0, 0, 0)},
        {"every key",
         RecordImage()
             .SetObject("LocalTranslation", {E::Float("x", 1), E::Float("y", 2.5f), E::Int("z", -3)})
             .SetObject("LocalRotation", {E::Float("yaw", 30), E::Float("pitch", -20), E::Float("roll", 45)})
             .SetObject("LocalScale", {E::Float("x", 2), E::Float("y", 1), E::Float("z", 0.5f)}),
         Vector3(1, 2.5f, -3), qx::math::eulerRotation(30 * kDegrees, -20 * kDegrees, 45 * kDegrees),
         Vector3(2, 1, 0.5f)},
        {"a text where a number belongs",
         RecordImage().SetObject("LocalTranslation", {E::Text("x", "4"), E::Float("y", 2)}), Vector3(0, 2, 0),
         Quat::identity(), Vector3(0, 0, 0)},
        {"a number where an object belongs", RecordImage().Set(E::Float("LocalScale", 5)), Vector3(0, 0, 0),
         Quat::identity(), Vector3(0, 0, 0)},
        {"an empty record", RecordImage(), Vector3(0, 0, 0), Quat::identity(), Vector3(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const boost::shared_ptr<serialization::Database> database = c.record.Load();
        TransformComponent transform;
        UnusedLookup lookup;
        transform.LoadData(lookup, database->GetRoot());
        ExpectNear(transform.GetLocalPosition(), c.position);
        ExpectNear(transform.GetLocalRotation(), c.rotation);
        ExpectNear(transform.GetLocalScale(), c.scale);
        ExpectNear(transform.GetWorldTransform(), Trs(c.position, c.rotation, c.scale));
    }
}

TEST_F(TransformTree, LoadingReturnsAWorldSpaceTransformToItsParent)
{
    // In world space the child is missing from the root's list, so loading has to put it back
    // there as well as restore its parent link.
    childTransform->SetWorldSpace(true, true);
    const boost::shared_ptr<serialization::Database> database =
        RecordImage()
            .SetObject("LocalTranslation", {E::Float("x", 0), E::Float("y", 3), E::Float("z", 0)})
            .SetObject("LocalScale", {E::Float("x", 1), E::Float("y", 1), E::Float("z", 1)})
            .Load();
    UnusedLookup lookup;
    childTransform->LoadData(lookup, database->GetRoot());
    EXPECT_FALSE(childTransform->IsWorldSpace());
    EXPECT_EQ(childTransform->GetCachedParent(), rootTransform);
    EXPECT_EQ(rootTransform->GetChildTransforms(), orvostl::vector<TransformComponent*>{childTransform});
    // The record has no rotation and a unit scale; (0, 3, 0) lies on the root's turning axis, so
    // only the root's position is added.
    ExpectNear(childTransform->GetWorldPosition(), Vector3(10, 3, 0));
    ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
}

TEST(TransformComponentLoadData, InManualModeOnlyTheTranslationMoves)
{
    const Matrix4 manual = Matrix4(Quat::rotationX(0.3f), Vector3(5, 6, 7));
    const boost::shared_ptr<serialization::Database> database =
        RecordImage()
            .SetObject("LocalTranslation", {E::Float("x", 1), E::Float("y", 2), E::Float("z", 3)})
            .SetObject("LocalRotation", {E::Float("yaw", 90)})
            .SetObject("LocalScale", {E::Float("x", 2), E::Float("y", 2), E::Float("z", 2)})
            .Load();
    TransformComponent transform;
    // Manual mode is entered before loading and outlasts it: the loaded values meet the same rules
    // as the setters, so the position moves the matrix while rotation and scale are dropped.
    transform.SetLocalTransform(manual);
    UnusedLookup lookup;
    transform.LoadData(lookup, database->GetRoot());
    Matrix4 expected = manual;
    expected.setTranslation(Vector3(1, 2, 3));
    ExpectNear(transform.GetLocalTransform(), expected);
    // The yaw of 90 was not stored either, so the rotation still has its initial value.
    ExpectNear(transform.GetLocalRotation(), Quat::identity());
}

TEST(TransformComponentLoadData, DeserializeFillsTheTransformFromItsRecord)
{
    const boost::shared_ptr<serialization::Database> database =
        RecordImage().SetObject("LocalTranslation", {E::Float("x", 1), E::Float("y", 2), E::Float("z", 3)}).Load();
    qx::m3g::ObjectCache cache;
    SceneDeserializer deserializer(database, cache);
    const std::unique_ptr<Component> created(TransformComponent::Create().get());
    // The component_ptr made here only refers to the component; the unique_ptr goes on owning it
    // and deletes it at the end.
    TransformComponent::Type()->Deserialize(component_ptr<Component>(created.get()), database->GetRoot(),
                                            deserializer);
    ExpectNear(static_cast<TransformComponent*>(created.get())->GetLocalPosition(), Vector3(1, 2, 3));
}

TEST_F(TransformTree, ResetRestoresLoadedValuesUnderTheParent)
{
    ResettableComponent::TransformComponentDataStore store;
    store.localPosition = Vector3(0, 2, 0);
    store.localRotation = Quat::rotationX(0.25f);
    store.localScale = Vector3(1, 1, 3);
    childTransform->SetLocalPosition(Vector3(50, 50, 50));
    // Switching with the copy overwrites the local values with world ones, so both the values and
    // the space differ from the snapshot before the reset.
    childTransform->SetWorldSpace(true, true);

    childTransform->ResetFromResettableComponent(store);
    EXPECT_FALSE(childTransform->IsWorldSpace());
    EXPECT_EQ(childTransform->GetCachedParent(), rootTransform);
    // Taking the values back is not enough: they are parent-relative, so the reset must also leave
    // world space for them to mean the same place again.
    ExpectNear(childTransform->GetLocalTransform(), Trs(store.localPosition, store.localRotation, store.localScale));
    ExpectNear(leafTransform->GetWorldTransform(), ExpectedLeafWorld());
}

}  // namespace
}  // namespace transforms
}  // namespace componentsold
}  // namespace qx
