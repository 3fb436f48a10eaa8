/*
 * Checks the walk of M3GVisitor::Apply and the visitors built on it against one small fixed tree.
 * Apply hands each object to Visit, and the verdict returned decides whether the walk goes on,
 * skips what lies below or stops; two flags add skeletons and appearances. Recorder turns a walk
 * into a string of names, which pins down the order that the later tests rely on when they speak
 * of a first match. Visitors that search, copy or collect keep their results in themselves, so
 * they are read after the walk, and each walk here gets a fresh visitor.
 */
#include "general/nodetree/M3GVisitor.h"

#include <gtest/gtest.h>

#include <string>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexBuffer.h"

namespace {

// Returns a counted pointer, so the object survives until a tree or a test takes its own
// reference. T needs a default constructor and SetName.
template <class T>
midp::ReferenceCountedPointer<T> Named(const wchar_t* name)
{
    midp::ReferenceCountedPointer<T> object(new T());
    object->SetName(name);
    return object;
}

midp::ReferenceCountedPointer<m3g::Appearance> Look(const wchar_t* name)
{
    return Named<m3g::Appearance>(name);
}

// root
//   a
//     a1
//   mesh [look0, (none), look1]
//   skin [skinlook], skeleton: bones { bone }
//   b
struct Tree {
    Tree()
    {
        root = Named<m3g::Group>(L"root");
        a = Named<m3g::Group>(L"a");
        a1 = Named<m3g::Group>(L"a1");
        b = Named<m3g::Group>(L"b");
        // Slots 0 and 2 are filled below and slot 1 stays null, so each walk over appearances has
        // to step across a gap.
        mesh = new m3g::Mesh(3, 0);
        mesh->SetName(L"mesh");
        look0 = Look(L"look0");
        look1 = Look(L"look1");
        mesh->SetAppearance(0, look0.get());
        mesh->SetAppearance(2, look1.get());
        skin = Named<m3g::SkinnedMesh>(L"skin");
        // The single submesh provides the slot 0 that is filled below.
        skin->SetSubmeshCount(1);
        skinLook = Look(L"skinlook");
        skin->SetAppearance(0, skinLook.get());
        bones = Named<m3g::Group>(L"bones");
        // A mesh and not a group, so that a test can give it a vertex buffer and see a visitor
        // take effect inside a skeleton.
        bone = Named<m3g::Mesh>(L"bone");
        bones->AddChild(bone.get());
        skin->SetSkeleton(bones.get());
        a->AddChild(a1.get());
        root->AddChild(a.get());
        root->AddChild(mesh.get());
        root->AddChild(skin.get());
        root->AddChild(b.get());
    }

    // Each object is held here as well as by the tree, so tests can still compare against the
    // originals after a visitor has replaced them.
    midp::ReferenceCountedPointer<m3g::Group> root, a, a1, b, bones;
    midp::ReferenceCountedPointer<m3g::Mesh> mesh, bone;
    midp::ReferenceCountedPointer<m3g::SkinnedMesh> skin;
    midp::ReferenceCountedPointer<m3g::Appearance> look0, look1, skinLook;
};

// Records the names met and answers a chosen verdict at one name.
class Recorder final : public M3GVisitor {
public:
    // With the default verdict both outcomes of Visit are kContinue, so a plain Recorder lists the
    // whole walk.
    Recorder(const wchar_t* at = L"", int verdict = kContinue) : m_At(at), m_Verdict(verdict) {}
    int Visit(m3g::Object3D& object) override
    {
        if (!m_Order.empty())
            m_Order += " ";
        m_Order += std::string(object.GetName().begin(), object.GetName().end());
        // The name is recorded before the verdict is given, so an object that stops the walk or is
        // skipped still appears in the order.
        return object.GetName() == m_At ? m_Verdict : kContinue;
    }
    const std::string& Order() const { return m_Order; }

private:
    qx::String m_At;
    int m_Verdict;
    std::string m_Order;
};

// Each node comes before its children. The appearances of a mesh follow it directly and its
// skeleton comes after them, as in "skin skinlook bones bone"; the empty slot of the mesh leaves
// no trace.
TEST(M3GVisitorTest, WalksInPreOrderWithAppearancesThenSkeletons)
{
    const struct {
        const char* name;
        bool skeletons;
        bool appearances;
        const char* order;
    } cases[] = {
        {"nodes only", false, false, "root a a1 mesh skin b"},
        {"appearances", false, true, "root a a1 mesh look0 look1 skin skinlook b"},
        {"skeletons", true, false, "root a a1 mesh skin bones bone b"},
        {"both", true, true, "root a a1 mesh look0 look1 skin skinlook bones bone b"},
    };
    Tree tree;
    for (const auto& c : cases) {
        Recorder recorder;
        EXPECT_EQ(M3GVisitor::kContinue, M3GVisitor::Apply(recorder, *tree.root, c.skeletons, c.appearances))
            << c.name;
        EXPECT_EQ(c.order, recorder.Order()) << c.name;
    }
}

// A stop is passed up from any depth, including an appearance or a bone, and becomes the result. A
// skip below the root affects only its own branch, so the walk still ends with kContinue.
TEST(M3GVisitorTest, VerdictsStopTheWalkOrSkipWhatLiesBelow)
{
    const struct {
        const char* at;
        int verdict;
        int result;
        const char* order;
    } cases[] = {
        {"a1", M3GVisitor::kStop, M3GVisitor::kStop, "root a a1"},
        {"look1", M3GVisitor::kStop, M3GVisitor::kStop, "root a a1 mesh look0 look1"},
        {"bone", M3GVisitor::kStop, M3GVisitor::kStop, "root a a1 mesh look0 look1 skin skinlook bones bone"},
        {"a", M3GVisitor::kSkipChildren, M3GVisitor::kContinue,
         "root a mesh look0 look1 skin skinlook bones bone b"},
        // A skipped skinned mesh loses its appearances and its skeleton.
        {"skin", M3GVisitor::kSkipChildren, M3GVisitor::kContinue, "root a a1 mesh look0 look1 skin b"},
        // Any verdict other than go-on and stop skips; the root's own is
        // the walk's result.
        {"root", 7, 7, "root"},
        {"root", M3GVisitor::kSkipChildren, M3GVisitor::kSkipChildren, "root"},
    };
    Tree tree;
    for (const auto& c : cases) {
        // Widens the ASCII name one character at a time, because Recorder takes a wide string. The
        // string must outlive the c_str() pointer handed on below.
        const qx::String at(c.at, c.at + std::char_traits<char>::length(c.at));
        Recorder recorder(at.c_str(), c.verdict);
        EXPECT_EQ(c.result, M3GVisitor::Apply(recorder, *tree.root, true, true)) << c.at;
        EXPECT_EQ(c.order, recorder.Order()) << c.at;
    }
}

// The mesh and the bone share one empty vertex buffer: its presence is enough for a mesh to be
// changed. The bone is reached only because the walk includes skeletons.
TEST(M3GVisitorTest, AlphaFactorReachesMeshesWithVerticesOnly)
{
    Tree tree;
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    tree.mesh->SetVertexBuffer(vertices.get());
    tree.bone->SetVertexBuffer(vertices.get());
    M3GVisitorAlphaFactor visitor(0.5f);
    EXPECT_EQ(M3GVisitor::kContinue, M3GVisitor::Apply(visitor, *tree.root, true, true));
    // A factor of 0.5 is stored in fixed point as half of kAlphaOne.
    EXPECT_EQ(m3g::Node::kAlphaOne / 2, tree.mesh->GetAlphaFactorFixed());
    EXPECT_EQ(m3g::Node::kAlphaOne / 2, tree.bone->GetAlphaFactorFixed());
    // No vertex buffer, and groups: left alone.
    EXPECT_EQ(m3g::Node::kAlphaOne, tree.skin->GetAlphaFactorFixed());
    EXPECT_EQ(m3g::Node::kAlphaOne, tree.a->GetAlphaFactorFixed());
}

// The child count and one appearance pointer stand in for the whole tree: a visitor that removed
// nodes or replaced appearances would show up there.
TEST(M3GVisitorTest, CommitWalksEverythingAndChangesNothing)
{
    Tree tree;
    M3GVisitorCommit commit;
    EXPECT_EQ(M3GVisitor::kContinue, M3GVisitor::Apply(commit, *tree.root, true, true));
    EXPECT_EQ(4, tree.root->GetChildCount());
    EXPECT_EQ(tree.look0.get(), tree.mesh->GetAppearance(0));
}

// The root itself can match, and so can appearances and bones when the walk covers them. Case
// counts: "A1" finds nothing although "a1" exists twice.
TEST(M3GVisitorTest, FindNodeKeepsTheFirstMatchInWalkOrder)
{
    Tree tree;
    tree.b->SetName(L"a1");  // a second "a1", after the first
    const struct {
        const wchar_t* name;
        m3g::Object3D* found;
    } cases[] = {
        {L"a1", tree.a1.get()},
        {L"look1", tree.look1.get()},
        {L"bone", tree.bone.get()},
        {L"root", tree.root.get()},
        {L"A1", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        M3GVisitorFindNode visitor(c.name);
        const int result = M3GVisitor::Apply(visitor, *tree.root, true, true);
        EXPECT_EQ(c.found, visitor.GetFound()) << std::string(c.name, c.name + wcslen(c.name));
        // A hit must stop the walk. If it went on, the later "a1" would still be visited and could
        // replace the first.
        EXPECT_EQ(c.found ? M3GVisitor::kStop : M3GVisitor::kContinue, result);
    }
}

// The search compares the names of the controllers on each object's tracks. An object with
// animation disabled hides what lies below it, which the last part confirms by switching the skin
// back on.
TEST(M3GVisitorTest, FindAnimationControllerLooksThroughTracksNotBelowDisabledObjects)
{
    Tree tree;
    // A null name gives a track without a controller.
    auto track = [](const wchar_t* controllerName) {
        midp::ReferenceCountedPointer<m3g::AnimationTrack> t(new m3g::AnimationTrack());
        if (controllerName) {
            midp::ReferenceCountedPointer<m3g::AnimationController> c(new m3g::AnimationController());
            c->SetName(controllerName);
            t->SetController(c.get());
        }
        return t;
    };
    auto noController = track(nullptr);
    auto walk = track(L"AC_walk");
    auto run = track(L"AC_run");
    auto hidden = track(L"AC_hidden");
    // Added ahead of the "AC_walk" track on the same object, so the search has to pass a track
    // with no controller and go on to the next.
    tree.a1->AddAnimationTrack(noController.get());
    tree.a1->AddAnimationTrack(walk.get());
    tree.look1->AddAnimationTrack(run.get());
    tree.bone->AddAnimationTrack(hidden.get());
    // The flag is cleared on the skin, not on the bone that holds the track, so the bone is hidden
    // by its position alone.
    tree.skin->m_AnimationEnabled = false;

    const struct {
        const wchar_t* name;
        m3g::AnimationController* found;
    } cases[] = {
        {L"AC_walk", walk->GetController()},
        {L"AC_run", run->GetController()},
        // Below a disabled object (the skeleton of the skinned mesh).
        {L"AC_hidden", nullptr},
        {L"AC_none", nullptr},
    };
    for (const auto& c : cases) {
        M3GVisitorFindAnimationController visitor(c.name);
        M3GVisitor::Apply(visitor, *tree.root, true, true);
        EXPECT_EQ(c.found, visitor.GetFound()) << std::string(c.name, c.name + wcslen(c.name));
    }
    tree.skin->m_AnimationEnabled = true;
    M3GVisitorFindAnimationController visitor(L"AC_hidden");
    M3GVisitor::Apply(visitor, *tree.root, true, true);
    // The same tree and name now give a result, so the earlier null came from the flag and not
    // from a missing track.
    EXPECT_EQ(hidden->GetController(), visitor.GetFound());
}

TEST(M3GVisitorTest, DuplicateAppearancesCopiesEachAppearanceOnceAndSharesCopiesAsBefore)
{
    Tree tree;
    // The skinned mesh shares the mesh's first appearance.
    tree.skin->SetAppearance(0, tree.look0.get());
    // A single visitor serves the whole walk, since it has to remember which copy belongs to which
    // source. Two separate visitors would give the mesh and the skin different copies of "look0".
    M3GVisitorDuplicateAppearances visitor;
    M3GVisitor::Apply(visitor, *tree.root, true, true);

    m3g::AppearanceBase* copy0 = tree.mesh->GetAppearance(0);
    ASSERT_NE(nullptr, copy0);
    EXPECT_NE(tree.look0.get(), copy0);
    EXPECT_EQ(qx::String(L"look0"), copy0->GetName());
    // Equal pointers show that the sharing between the two meshes survives, now on the copy.
    EXPECT_EQ(copy0, tree.skin->GetAppearance(0));
    // An empty slot stays empty, and the copies on either side keep their slots.
    EXPECT_EQ(nullptr, tree.mesh->GetAppearance(1));
    EXPECT_NE(tree.look1.get(), tree.mesh->GetAppearance(2));
    EXPECT_NE(copy0, tree.mesh->GetAppearance(2));
}

// The result maps each track to the objects that hold it, in walk order. Group "a" holds the
// shared track twice but is listed once, and the null track added to "a1" produces no entry.
TEST(M3GVisitorTest, CollectNamesEveryHolderOfATrackOnce)
{
    Tree tree;
    midp::ReferenceCountedPointer<m3g::AnimationTrack> shared(new m3g::AnimationTrack());
    midp::ReferenceCountedPointer<m3g::AnimationTrack> own(new m3g::AnimationTrack());
    tree.a->AddAnimationTrack(shared.get());
    tree.a->AddAnimationTrack(shared.get());
    tree.look0->AddAnimationTrack(shared.get());
    tree.bone->AddAnimationTrack(own.get());
    tree.a1->AddAnimationTrack(nullptr);

    M3GVisitorCollectAnimationTrackReferences collect;
    M3GVisitor::Apply(collect, *tree.root, true, true);
    // A reference into the visitor, so it is valid only as long as the visitor exists.
    const auto& holders = collect.GetHolders();
    ASSERT_EQ(2u, holders.size());
    // The appearance is met both through its mesh and as an object itself.
    const orvostl::vector<m3g::Object3D*> sharedHolders = {tree.a.get(), tree.look0.get()};
    EXPECT_EQ(sharedHolders, holders.at(shared.get()));
    const orvostl::vector<m3g::Object3D*> ownHolders = {tree.bone.get()};
    EXPECT_EQ(ownHolders, holders.at(own.get()));
}

// Both flags are off, so the walk never visits an appearance by itself. The holder is still found,
// because the visitor looks at the appearances of each mesh it meets.
TEST(M3GVisitorTest, CollectReachesAppearancesThroughTheirMeshWithoutTheAppearanceWalk)
{
    Tree tree;
    midp::ReferenceCountedPointer<m3g::AnimationTrack> track(new m3g::AnimationTrack());
    tree.look1->AddAnimationTrack(track.get());
    M3GVisitorCollectAnimationTrackReferences collect;
    M3GVisitor::Apply(collect, *tree.root, false, false);
    ASSERT_EQ(1u, collect.GetHolders().size());
    const orvostl::vector<m3g::Object3D*> holders = {tree.look1.get()};
    EXPECT_EQ(holders, collect.GetHolders().at(track.get()));
}

}  // namespace
