/*
 * Runs an animator component on actors with a group, with a mesh, with both or with neither, and
 * checks which object it animates and where the result goes. Animate adds its step to a clock and
 * samples the target's tracks at that time; a group's pose is then copied to the actor's
 * transform, while a mesh is animated in place. The track used makes x equal to the time in
 * milliseconds, so a position shows directly which time was sampled. Components have to be
 * attached before the animator is bound, which AddAnimator does last.
 */
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"

namespace {

using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using qx::componentsold::m3g::GroupComponent;
using qx::componentsold::m3g::M3GAnimatorComponent;
using qx::componentsold::m3g::MeshComponent;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr uint8_t kGroupRecord = 9;
constexpr float kTolerance = 1e-4f;

// A track that moves its object along x by one unit per millisecond over a
// second, so that the animated x reads back the world time it was sampled at.
midp::ReferenceCountedPointer<::m3g::AnimationTrack> TranslationTrackFollowingTime()
{
    ::m3g::KeyframeSequence* sequence = new ::m3g::KeyframeSequence(2, 3, ::m3g::KeyframeSequence::LINEAR);
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float end[3] = {1000.0f, 0.0f, 0.0f};
    sequence->SetKeyframe(0, 0, start);
    sequence->SetKeyframe(1, 1000, end);
    sequence->SetDuration(1000);
    midp::ReferenceCountedPointer<::m3g::AnimationTrack> track(
        new ::m3g::AnimationTrack(sequence, ::m3g::Object3D::TRANSLATION));
    // A track without a controller has no effect in M3G. A newly made controller runs at speed 1
    // and full weight, so sequence time equals world time.
    track->SetController(new ::m3g::AnimationController());
    return track;
}

Vector3 TranslationOf(const ::m3g::Transformable& node)
{
    float t[3];
    node.GetTranslation(t);
    return Vector3(t[0], t[1], t[2]);
}

void ExpectVectorNear(const Vector3& expected, const Vector3& actual)
{
    EXPECT_NEAR(expected.getX(), actual.getX(), kTolerance);
    EXPECT_NEAR(expected.getY(), actual.getY(), kTolerance);
    EXPECT_NEAR(expected.getZ(), actual.getZ(), kTolerance);
}

class M3GAnimatorComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
        // A root group holding the group "door" that the group component
        // stands in for.
        M3GBuilder file;
        file.AddHeader();
        // The door is added first because the root refers to it by index. It has no children and
        // no placement of its own, so the poses seen in the tests come from the tests and the
        // track.
        const uint32_t door = file.Add(
            kGroupRecord, M3GRecord().Object3D(0, {}, {M3GRecord::Name("door")}).NoTransform().NodeFields().U32(0));
        file.Add(kGroupRecord, M3GRecord().Object3D().NoTransform().NodeFields().U32(1).Ref(door));
        m_Files->AddFile(L"/models/door.m3g", file.Build());
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // A group component whose group was loaded from the model file.
    GroupComponent* AddLoadedGroup(const boost::shared_ptr<Actor>& actor)
    {
        qx::serialization::Object record = m_Database->CreateObject();
        record.Set(L"GroupName", qx::String(L"door"));
        record.Set(L"FileName", qx::String(L"t/models/door.m3g"));
        GroupComponent* group = new GroupComponent();
        actor->AddComponent(component_ptr<Component>(group));
        // The collection lives only until this function returns, while the tests go on using the
        // group, so the component has to hold on to what it loaded.
        qx::componentsold::AssetCollection assets(m_Cache);
        group->LoadGroup(assets, record);
        return group;
    }

    static MeshComponent* AddMesh(const boost::shared_ptr<Actor>& actor)
    {
        MeshComponent* mesh = new MeshComponent(midp::ReferenceCountedPointer<::m3g::Mesh>(new ::m3g::Mesh()));
        actor->AddComponent(component_ptr<Component>(mesh));
        return mesh;
    }

    // Made and bound the way the loader does it: created by its type,
    // attached, then deserialized after the other components.
    M3GAnimatorComponent* AddAnimator(const boost::shared_ptr<Actor>& actor)
    {
        // Call this after adding the group or mesh that the animator is to find.
        const component_ptr<Component> created = M3GAnimatorComponent::Type()->Create();
        actor->AddComponent(created);
        const component_ptr<Component> attached = actor->GetComponent(M3GAnimatorComponent::Type());
        qx::componentsold::SceneDeserializer deserializer(m_Database, m_Cache);
        // The record is empty: the target is found among the actor's components and not named in
        // the data.
        M3GAnimatorComponent::Type()->Deserialize(attached, m_Database->CreateObject(), deserializer);
        return static_cast<M3GAnimatorComponent*>(attached.get());
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<qx::serialization::Database> m_Database = boost::make_shared<qx::serialization::Database>();
};

TEST_F(M3GAnimatorComponentTest, GroupTargetIsAnimatedAndItsPoseMovesTheActor)
{
    const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"door");
    GroupComponent* group = AddLoadedGroup(actor);
    // The actor has a mesh as well, so the check on the target below also shows that a group is
    // preferred to a mesh.
    AddMesh(actor);
    M3GAnimatorComponent* animator = AddAnimator(actor);
    ASSERT_TRUE(group->GetGroup());
    EXPECT_EQ(group->GetGroup().get(), animator->GetTarget().get());
    EXPECT_TRUE(animator->IsCopyingPose());

    // The track is added after the animator was bound, so Animate has to look at the tracks the
    // target has at the time of the call.
    group->GetGroup()->AddAnimationTrack(TranslationTrackFollowingTime().get());
    // Orientation and scale are not animated here: they must still be copied.
    const Quat quarterTurn = Quat::rotationY(1.5707963f);
    // A quarter turn about y, roughly (0, 0.7071, 0, 0.7071). Neither this nor the uneven scale is
    // a default, so a pose that was not copied would show.
    group->GetGroup()->SetOrientationQuat(quarterTurn.getX(), quarterTurn.getY(), quarterTurn.getZ(),
                                          quarterTurn.getW());
    group->GetGroup()->SetScale(2.0f, 3.0f, 4.0f);

    // The clock starts at 0, so this samples the track at 16 ms and x becomes 16.
    animator->Animate(16);

    qx::componentsold::transforms::TransformComponent* transform = actor->GetTransformComponent();
    ExpectVectorNear(Vector3(16.0f, 0.0f, 0.0f), transform->GetLocalPosition());
    ExpectVectorNear(Vector3(2.0f, 3.0f, 4.0f), transform->GetLocalScale());
    const Quat& rotation = transform->GetLocalRotation();
    EXPECT_NEAR(quarterTurn.getX(), rotation.getX(), kTolerance);
    EXPECT_NEAR(quarterTurn.getY(), rotation.getY(), kTolerance);
    EXPECT_NEAR(quarterTurn.getZ(), rotation.getZ(), kTolerance);
    EXPECT_NEAR(quarterTurn.getW(), rotation.getW(), kTolerance);
    // The actor has no parent, so its world position equals the local one just copied.
    ExpectVectorNear(Vector3(16.0f, 0.0f, 0.0f), transform->GetWorldPosition());
}

TEST_F(M3GAnimatorComponentTest, MeshTargetIsAnimatedAndTheTransformLeftAlone)
{
    const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"sign");
    MeshComponent* mesh = AddMesh(actor);
    // Differs from both the origin and the animated 16, so any write to the transform would be
    // noticed.
    actor->GetTransformComponent()->SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f));
    M3GAnimatorComponent* animator = AddAnimator(actor);
    EXPECT_EQ(mesh->GetMesh().get(), animator->GetTarget().get());
    EXPECT_FALSE(animator->IsCopyingPose());

    mesh->GetMesh()->AddAnimationTrack(TranslationTrackFollowingTime().get());
    animator->Animate(16);

    ExpectVectorNear(Vector3(16.0f, 0.0f, 0.0f), TranslationOf(*mesh->GetMesh()));
    ExpectVectorNear(Vector3(5.0f, 0.0f, 0.0f), actor->GetTransformComponent()->GetLocalPosition());
}

TEST_F(M3GAnimatorComponentTest, ClockAdvancesOnlyWhileTheActorIsActive)
{
    const boost::shared_ptr<Actor> parent = boost::make_shared<Actor>(L"track");
    const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"sign");
    parent->AddChild(actor);
    MeshComponent* mesh = AddMesh(actor);
    M3GAnimatorComponent* animator = AddAnimator(actor);
    mesh->GetMesh()->AddAnimationTrack(TranslationTrackFollowingTime().get());

    // The clock adds up the steps it is given: 16, then 16 + 17 = 33, then 33 + 17 = 50.
    const struct {
        int step;
        int time;
    } active[] = {{16, 16}, {17, 33}, {17, 50}};
    for (const auto& frame : active) {
        animator->Animate(frame.step);
        EXPECT_EQ(frame.time, animator->GetTime());
        EXPECT_NEAR(static_cast<float>(frame.time), TranslationOf(*mesh->GetMesh()).getX(), kTolerance);
    }

    // Inactive through its own switch or through its parent's: frozen, and
    // the target is not even touched (a pose set meanwhile survives).
    const struct {
        const char* how;
        Actor* switched;
    } inactive[] = {{"actor disabled", actor.get()}, {"parent disabled", parent.get()}};
    for (const auto& c : inactive) {
        SCOPED_TRACE(c.how);
        c.switched->SetEnabled(false);
        // The track yields x from 0 to 1000, so -1 can survive only if the frozen animator leaves
        // the mesh untouched.
        mesh->GetMesh()->SetTranslation(-1.0f, 0.0f, 0.0f);
        // These steps add up to 50 ms, which would bring the clock to 100 if they counted.
        for (int step : {16, 17, 17})
            animator->Animate(step);
        EXPECT_EQ(50, animator->GetTime());
        EXPECT_FLOAT_EQ(-1.0f, TranslationOf(*mesh->GetMesh()).getX());
        // Switched on again so that the next case tests the parent's switch alone, and so that the
        // animator can resume after the loop.
        c.switched->SetEnabled(true);
    }

    // Resumes where it stopped.
    animator->Animate(16);
    // The time is 50 + 16 = 66: steps given while inactive are dropped and not made up for later.
    EXPECT_EQ(66, animator->GetTime());
    EXPECT_NEAR(66.0f, TranslationOf(*mesh->GetMesh()).getX(), kTolerance);
}

TEST_F(M3GAnimatorComponentTest, WithoutTargetTheClockStillRuns)
{
    const struct {
        const char* actor;
        bool withUnloadedGroup;
        bool copiesPose;
    } cases[] = {
        {"neither group nor mesh", false, false},
        {"group that did not load", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actor);
        const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"empty");
        // Added by hand because the first case has no other component that would bring a transform
        // with it.
        actor->AddComponent(component_ptr<Component>(new qx::componentsold::transforms::TransformComponent()));
        // Created but never loaded, so its GetGroup is empty. The animator still reports that it
        // copies the pose: that depends on the group component being there, not on its group.
        if (c.withUnloadedGroup)
            actor->AddComponent(GroupComponent::Create());
        actor->GetTransformComponent()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
        M3GAnimatorComponent* animator = AddAnimator(actor);
        EXPECT_FALSE(animator->GetTarget());
        EXPECT_EQ(c.copiesPose, animator->IsCopyingPose());

        animator->Animate(16);
        animator->Animate(17);
        EXPECT_EQ(33, animator->GetTime());
        // Even in the pose-copying case the transform keeps its position, as there is no group to
        // copy from.
        ExpectVectorNear(Vector3(1.0f, 2.0f, 3.0f), actor->GetTransformComponent()->GetLocalPosition());
    }
}

TEST_F(M3GAnimatorComponentTest, AnimatorOnNoActorDoesNothing)
{
    const component_ptr<Component> created = M3GAnimatorComponent::Create();
    M3GAnimatorComponent* animator = static_cast<M3GAnimatorComponent*>(created.get());
    animator->Animate(16);
    // Without an actor the clock stands still too, unlike on an actor that merely has no target,
    // where it runs.
    EXPECT_EQ(0, animator->GetTime());
    // No actor has taken the component over, so the test has to free it.
    delete animator;
}

}  // namespace
