/*
 * Exercises what m3g objects inherit from Object3D: animation, duplication, searching, track and
 * user data handling, serials and reference listing. Animation tests attach tracks from
 * ConstantTrack and call Animate; they then read either a real node's properties or the log that
 * RecordingObject keeps of its hooks. Duplication tests compare a copy with its source and follow
 * how a shared DuplicateContext links several copies made in sequence. Objects are held in counted
 * pointers throughout, because several tests assert exact reference counts and an extra or missing
 * holder would change them.
 */
#include "microedition/m3g/Object3D.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/World.h"
#include "qx/MemoryBuffer.h"

namespace {

using midp::ReferenceCountedPointer;

// A track that yields the same values at every time, scaled by weight.
ReferenceCountedPointer<m3g::AnimationTrack> ConstantTrack(int property, std::initializer_list<float> values,
                                                          float weight)
{
    const int components = static_cast<int>(values.size());
    // A single keyframe leaves nothing to interpolate between, so the sample cannot depend on the
    // time passed to Animate.
    m3g::KeyframeSequence* sequence = new m3g::KeyframeSequence(1, components, m3g::KeyframeSequence::LINEAR);
    sequence->SetKeyframe(0, 0, values.begin());
    m3g::AnimationController* controller = new m3g::AnimationController();
    controller->m_Weight = weight;
    // The track is returned in a counted pointer so that callers can pass .get() of the temporary
    // straight to AddAnimationTrack: the temporary lives to the end of that statement, and by then
    // the object holds its own reference.
    ReferenceCountedPointer<m3g::AnimationTrack> track(new m3g::AnimationTrack(sequence, property));
    track->SetController(controller);
    return track;
}

// Records what Animate hands to the animation hooks.
class RecordingObject : public m3g::Object3D {
public:
    Object3D* NewInstance() const override { return new RecordingObject(); }
    int GetM3GUniqueClassID() const override { return 0; }
    // Both vectors grow together, so index i in each describes the same call. Only the first
    // component is kept, which is enough for the one-value alpha tracks used with this class.
    void UpdateAnimationProperty(int property, const float* values) override
    {
        m_Properties.push_back(property);
        m_FirstValues.push_back(values[0]);
    }
    // Returning time + 1 makes the result recognisable: if Animate(100) gives 101, the value came
    // through this hook. The hook is const, hence the mutable counter.
    int AnimateReferences(int time) const override
    {
        ++m_AnimateReferencesCalls;
        return time + 1;
    }
    void PostAnimate(int) override { ++m_PostAnimateCalls; }

    std::vector<int> m_Properties;
    std::vector<float> m_FirstValues;
    mutable int m_AnimateReferencesCalls = 0;
    int m_PostAnimateCalls = 0;
};

TEST(Object3DTest, ClassIdsAreTheStandardOnes)
{
    struct Case {
        ReferenceCountedPointer<m3g::Object3D> object;
        int id;
    };
    const Case cases[] = {
        {new m3g::AnimationController(), 1}, {new m3g::AnimationTrack(), 2}, {new m3g::Background(), 4},
        {new m3g::Camera(), 5},              {new m3g::Fog(), 7},            {new m3g::Group(), 9},
        {new m3g::KeyframeSequence(), 19},   {new m3g::World(), 22},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, c.object->GetM3GUniqueClassID());
        // NewInstance hands over an object that nobody holds yet, so this pointer's reference is
        // the only one and the count checked below is 1.
        ReferenceCountedPointer<m3g::Object3D> fresh(c.object->NewInstance());
        EXPECT_EQ(c.id, fresh->GetM3GUniqueClassID());
        EXPECT_EQ(1, fresh->GetReferenceCount());
    }
}

TEST(Object3DTest, DisabledAnimationTouchesNothingAndReturnsZero)
{
    ReferenceCountedPointer<RecordingObject> object(new RecordingObject());
    object->AddAnimationTrack(ConstantTrack(m3g::Object3D::ALPHA, {0.25f}, 1.0f).get());
    object->m_AnimationEnabled = false;
    // The hook would have returned 101, so a 0 here comes from Animate itself, before any track or
    // reference is visited.
    EXPECT_EQ(0, object->Animate(100));
    EXPECT_EQ(0, object->m_AnimateReferencesCalls);
    EXPECT_EQ(0, object->m_PostAnimateCalls);
    EXPECT_TRUE(object->m_Properties.empty());

    object->m_AnimationEnabled = true;
    // The same object and track now take the full path: 101 is the hook's 100 + 1, and the log
    // holds exactly one property update.
    EXPECT_EQ(101, object->Animate(100));
    EXPECT_EQ(1, object->m_PostAnimateCalls);
    ASSERT_EQ(1u, object->m_Properties.size());
    EXPECT_EQ(0.25f, object->m_FirstValues[0]);
}

TEST(Object3DTest, WeightsCountAsZeroOnlyBelowTwoToTheMinusSixtyThree)
{
    struct Case {
        float weight;
        bool contributes;
        float value;
    };
    // The limit 2^-63 is about 1.08e-19, so 1e-20 is dropped while 1e-18 still scales the sample
    // to 2e-18. The weight -0.5 contributes 2.0 * -0.5 = -1.0 although it is less than the limit
    // as a signed number, so it is the magnitude that counts.
    const Case cases[] = {
        {1.0f, true, 2.0f},     {-0.5f, true, -1.0f}, {1e-20f, false, 0.0f},
        {0.0f, false, 0.0f},    {-0.0f, false, 0.0f}, {1e-18f, true, 2e-18f},
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<RecordingObject> object(new RecordingObject());
        object->AddAnimationTrack(ConstantTrack(m3g::Object3D::ALPHA, {2.0f}, c.weight).get());
        object->Animate(0);
        // This has to be a fatal check: with an empty log, reading m_FirstValues[0] below would be
        // out of range.
        ASSERT_EQ(c.contributes ? 1u : 0u, object->m_Properties.size()) << c.weight;
        if (c.contributes) {
            EXPECT_FLOAT_EQ(c.value, object->m_FirstValues[0]);
        }
    }
}

TEST(Object3DTest, TracksAreAppliedFromTheLastAddedToTheFirst)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    // Translations from several tracks are summed, 1 + 10 = 11, 2 + 20 = 22 and 3 + 30 = 33, which
    // comes out the same in either order. Only the alpha pair below can reveal the order: 0.75 is
    // written first and 0.25 then replaces it.
    node->AddAnimationTrack(ConstantTrack(m3g::Object3D::TRANSLATION, {1, 2, 3}, 1.0f).get());
    node->AddAnimationTrack(ConstantTrack(m3g::Object3D::TRANSLATION, {10, 20, 30}, 1.0f).get());
    node->AddAnimationTrack(ConstantTrack(m3g::Object3D::ALPHA, {0.25f}, 1.0f).get());
    node->AddAnimationTrack(ConstantTrack(m3g::Object3D::ALPHA, {0.75f}, 1.0f).get());
    node->Animate(0);
    float t[3];
    node->GetTranslation(t);
    EXPECT_EQ(11.0f, t[0]);
    EXPECT_EQ(22.0f, t[1]);
    EXPECT_EQ(33.0f, t[2]);
    // Alpha does not add up: the track applied last (the first added) wins.
    EXPECT_EQ(0.25f, node->GetAlphaFactor());
}

TEST(Object3DTest, ShortSamplesNeverOverrunAPropertyHandler)
{
    // A one-value sequence bound to translation (three values): the handler
    // reads zeros past the sample instead of past the buffer.
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->AddAnimationTrack(ConstantTrack(m3g::Object3D::TRANSLATION, {5.0f}, 1.0f).get());
    node->Animate(0);
    float t[3];
    node->GetTranslation(t);
    EXPECT_EQ(5.0f, t[0]);
    EXPECT_EQ(0.0f, t[1]);
    EXPECT_EQ(0.0f, t[2]);
}

TEST(Object3DTest, TracksWithoutControllerOrSequenceOrNullAreSkipped)
{
    ReferenceCountedPointer<RecordingObject> object(new RecordingObject());
    // A null track must be harmless both when it is added and later, when Animate walks the
    // tracks.
    object->AddAnimationTrack(nullptr);
    // This track has a sequence and a valid property, so the missing controller is the only thing
    // that can keep it out of the log.
    ReferenceCountedPointer<m3g::AnimationTrack> noController(new m3g::AnimationTrack(
        new m3g::KeyframeSequence(1, 1, m3g::KeyframeSequence::LINEAR), m3g::Object3D::ALPHA));
    object->AddAnimationTrack(noController.get());
    ReferenceCountedPointer<m3g::AnimationTrack> noSequence(new m3g::AnimationTrack());
    noSequence->SetController(new m3g::AnimationController());
    object->AddAnimationTrack(noSequence.get());
    object->Animate(0);
    EXPECT_TRUE(object->m_Properties.empty());
    // PostAnimate runs even when no track contributed; only disabling animation suppresses it, as
    // the earlier test shows.
    EXPECT_EQ(1, object->m_PostAnimateCalls);
}

TEST(Object3DTest, RemoveAnimationTrackDropsTheFirstMatchOnly)
{
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    ReferenceCountedPointer<m3g::AnimationTrack> a(new m3g::AnimationTrack());
    ReferenceCountedPointer<m3g::AnimationTrack> b(new m3g::AnimationTrack());
    fog->AddAnimationTrack(a.get());
    fog->AddAnimationTrack(b.get());
    fog->AddAnimationTrack(a.get());
    // The local pointer holds one reference and the list holds two, since the same track may be
    // added more than once and each entry counts.
    EXPECT_EQ(3, a->GetReferenceCount());
    // The list a, b, a loses its entry 0, so b moves down to index 0 and the second a to index 1.
    // One reference to a goes with the removed entry, taking its count from 3 to 2.
    fog->RemoveAnimationTrack(a.get());
    ASSERT_EQ(2, fog->GetAnimationTrackCount());
    EXPECT_EQ(b.get(), fog->GetAnimationTrack(0));
    EXPECT_EQ(a.get(), fog->GetAnimationTrack(1));
    EXPECT_EQ(2, a->GetReferenceCount());
    ReferenceCountedPointer<m3g::AnimationTrack> absent(new m3g::AnimationTrack());
    // Removing a track that was never added leaves the list and the track's count as they were.
    fog->RemoveAnimationTrack(absent.get());
    EXPECT_EQ(2, fog->GetAnimationTrackCount());
    EXPECT_EQ(1, absent->GetReferenceCount());
    fog->RemoveAnimationTrack(b.get());
    EXPECT_EQ(1, fog->GetAnimationTrackCount());
    EXPECT_EQ(1, b->GetReferenceCount());
    // An index past the end yields null instead of reading outside the list, which has one entry
    // left here.
    EXPECT_EQ(nullptr, fog->GetAnimationTrack(5));
}

TEST(Object3DTest, UserDataKeepsTheFirstBufferAndSharesStorage)
{
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    // Asking for an id that was never set is allowed and gives a buffer without storage.
    EXPECT_FALSE(fog->GetUserData(500).HasStorage());

    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {9};
    qx::MemoryBuffer a(first, sizeof first);
    fog->SetUserData(500, a);
    // The id is already taken, so this call changes nothing: the size read back is 3, from the
    // first buffer, and not 1.
    fog->SetUserData(500, qx::MemoryBuffer(second, sizeof second));
    qx::MemoryBuffer stored = fog->GetUserData(500);
    ASSERT_EQ(3u, stored.GetSize());
    EXPECT_TRUE(stored.SharesStorageWith(a));
    EXPECT_FALSE(fog->GetUserData(501).HasStorage());

    // The copy gets the user data too, but refers to the same storage instead of duplicating the
    // bytes.
    ReferenceCountedPointer<m3g::Object3D> copy(fog->Duplicate());
    EXPECT_TRUE(copy->GetUserData(500).SharesStorageWith(a));
}

TEST(Object3DTest, DuplicateCopiesIdAndNameAndSharesTracks)
{
    ReferenceCountedPointer<m3g::Background> source(new m3g::Background());
    source->SetUserID(42);
    source->SetName(qx::StringFromCString("sky"));
    ReferenceCountedPointer<m3g::AnimationTrack> track(new m3g::AnimationTrack());
    source->AddAnimationTrack(track.get());

    // A raw pointer is used so that the count can be read before anyone holds the copy. Duplicate
    // returns it with a count of 0, and the caller must take the first reference.
    m3g::Object3D* raw = source->Duplicate();
    EXPECT_EQ(0, raw->GetReferenceCount());
    ReferenceCountedPointer<m3g::Object3D> copy(raw);
    EXPECT_NE(source.get(), copy.get());
    EXPECT_EQ(42, copy->GetUserID());
    EXPECT_EQ(qx::StringFromCString("sky"), copy->GetName());
    ASSERT_EQ(1, copy->GetAnimationTrackCount());
    // Tracks are shared: the copy lists the very same track object, so a change to that track
    // affects source and copy alike.
    EXPECT_EQ(track.get(), copy->GetAnimationTrack(0));
}

TEST(Object3DTest, SerialsFollowTheOrderOfMakingAndACopyIsMadeAfterItsSource)
{
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    // The copy is made after the group, so its serial must be the largest of the three. It gets a
    // number of its own and does not take over the one of the fog it came from.
    ReferenceCountedPointer<m3g::Object3D> copy(fog->Duplicate());
    EXPECT_LT(fog->GetSerial(), group->GetSerial());
    EXPECT_LT(group->GetSerial(), copy->GetSerial());
    EXPECT_NE(0u, fog->GetSerial());
}

TEST(Object3DTest, ContextCopiesEachObjectOnce)
{
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    m3g::Object3D::DuplicateContext context;
    ReferenceCountedPointer<m3g::Object3D> first(fog->Duplicate(&context));
    // The context remembers which copy belongs to which source, so a second request returns the
    // existing object. That keeps something reachable by two paths from being copied twice.
    EXPECT_EQ(first.get(), fog->Duplicate(&context));
    // Without a context nothing is remembered between calls, and each call makes a new object.
    ReferenceCountedPointer<m3g::Object3D> fresh(fog->Duplicate());
    EXPECT_NE(first.get(), fresh.get());
}

TEST(Object3DTest, FixupsRedirectOnlyIfRegisteredBeforeTheTargetIsCopied)
{
    ReferenceCountedPointer<m3g::Fog> early(new m3g::Fog());
    ReferenceCountedPointer<m3g::Fog> late(new m3g::Fog());
    // Both slots start out pointing at the sources. AddFixup receives their addresses, so the
    // slots must still exist when a later Duplicate call writes to them.
    m3g::Object3D* beforeSlot = early.get();
    m3g::Object3D* afterSlot = late.get();

    m3g::Object3D::DuplicateContext context;
    // This copy is made before any fixup is registered. Adding afterSlot later does not look back
    // at finished copies, so that slot keeps pointing at the source.
    ReferenceCountedPointer<m3g::Object3D> lateCopy(late->Duplicate(&context));
    context.AddFixup(&beforeSlot);
    context.AddFixup(&afterSlot);
    // Copying early now redirects beforeSlot, which was registered in time, to the new object.
    ReferenceCountedPointer<m3g::Object3D> earlyCopy(early->Duplicate(&context));

    EXPECT_EQ(earlyCopy.get(), beforeSlot);
    EXPECT_EQ(late.get(), afterSlot);
}

TEST(Object3DTest, FindChecksItselfFirstThenReferencesDepthFirst)
{
    ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    root->SetUserID(7);
    ReferenceCountedPointer<m3g::Group> a(new m3g::Group());
    a->SetUserID(7);
    a->SetName(qx::StringFromCString("a"));
    ReferenceCountedPointer<m3g::Group> b(new m3g::Group());
    b->SetUserID(3);
    ReferenceCountedPointer<m3g::Group> deep(new m3g::Group());
    deep->SetUserID(5);
    deep->SetName(qx::StringFromCString("deep"));
    // The tree is root (7) with children a (7) and b (3), and deep (5) below a. Root and a share
    // an id on purpose, so that the first case shows which one is found first.
    root->AddChild(a.get());
    root->AddChild(b.get());
    a->AddChild(deep.get());

    struct Case {
        int id;
        m3g::Object3D* expected;
    };
    const Case cases[] = {
        {7, root.get()},  // own id beats a child with the same id
        {3, b.get()},
        {5, deep.get()},
        {99, nullptr},
        // -1 means "match by name" and the finder's name is empty: the first
        // unnamed reference (children are searched from the last) is b.
        {-1, b.get()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, root->Find(c.id)) << c.id;
    }
    EXPECT_EQ(deep.get(), root->Find(qx::StringFromCString("deep")));
    // Names are compared whole, so a mere prefix of "deep" finds nothing.
    EXPECT_EQ(nullptr, root->Find(qx::StringFromCString("dee")));
    EXPECT_EQ(root.get(), root->Find(qx::String()));
}

TEST(Object3DTest, GetReferencesCountsThenFills)
{
    ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    ReferenceCountedPointer<m3g::AnimationTrack> track(new m3g::AnimationTrack());
    ReferenceCountedPointer<m3g::Group> child(new m3g::Group());
    group->AddAnimationTrack(track.get());
    group->AddChild(child.get());

    midp::array<m3g::Object3D*> none;
    // An empty array is the way to ask for the number of references alone: one track plus one
    // child makes 2. The caller then allocates that many slots and calls again.
    const int count = group->GetReferences(none);
    ASSERT_EQ(2, count);
    midp::array<m3g::Object3D*> refs(count);
    EXPECT_EQ(2, group->GetReferences(refs));
    EXPECT_EQ(track.get(), refs[0]);
    EXPECT_EQ(child.get(), refs[1]);

    // A short array gets what fits and nothing past it.
    midp::array<m3g::Object3D*> one(1);
    // The result is the full number of references and not how many were written, so a caller can
    // tell from 2 against a length of 1 that the array was too short.
    EXPECT_EQ(2, group->GetReferences(one));
    EXPECT_EQ(track.get(), one[0]);
}

}  // namespace
