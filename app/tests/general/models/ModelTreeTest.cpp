// The tree operations of Model, on trees built in code.

#include <gtest/gtest.h>

#include <string>

#include "general/models/Model.h"
#include "general/models/ModelInternal.h"
#include "general/nodetree/M3GVisitor.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "support/Captured.h"

namespace {

using GroupPtr = midp::ReferenceCountedPointer<m3g::Group>;
using SkinPtr = midp::ReferenceCountedPointer<m3g::SkinnedMesh>;
using TrackPtr = midp::ReferenceCountedPointer<m3g::AnimationTrack>;

// Children come in as raw pointers, often from temporaries such as NamedGroup(L"below").get(),
// which live only to the end of the caller's full expression. AddChild therefore has to hold its
// own reference by then, or the group would be left with freed nodes. Nesting the calls this way
// builds a whole tree in one statement.
GroupPtr NamedGroup(const wchar_t* name, std::initializer_list<m3g::Node*> children = {})
{
    GroupPtr group(new m3g::Group());
    group->SetName(name);
    for (m3g::Node* child : children)
        group->AddChild(child);
    return group;
}

// Each wide character becomes one char by plain conversion, so the result reads correctly for
// ASCII names only, which is what the trees here use.
std::string Narrow(const qx::String& s)
{
    return std::string(s.begin(), s.end());
}

// The names of the nodes of a tree, skeletons included, in walk order.
class NameList final : public M3GVisitor {
public:
    int Visit(m3g::Object3D& object) override
    {
        // The separator depends on the text so far: the first name gets none, so the result
        // compares equal to a literal such as "root persp keep".
        m_Names += (m_Names.empty() ? "" : " ") + Narrow(object.GetName());
        return kContinue;
    }
    std::string m_Names;
};

// Walks with skeletons on and appearances off, so bones are listed behind their skinned mesh while
// the name of an appearance never shows up.
std::string NamesOf(m3g::Node& tree)
{
    NameList names;
    M3GVisitor::Apply(names, tree, true, false);
    return names.m_Names;
}

// The vertex count follows from the number of values: six values give two vertices of three
// components, or three vertices of two. The integer division drops values that do not fill a last
// vertex.
midp::ReferenceCountedPointer<m3g::VertexArray> Positions(int components, int type, const std::vector<float>& values)
{
    const int count = static_cast<int>(values.size()) / components;
    midp::ReferenceCountedPointer<m3g::VertexArray> array(new m3g::VertexArray(count, components, type));
    if (type == m3g::VertexArray::kFloat) {
        array->Set(0, count, values.data());
    } else {
        // The array is filled from shorts here, so fractions are cut off and each value must fit
        // in 16 bits. The callers pass small whole numbers.
        std::vector<short> shorts(values.begin(), values.end());
        array->Set(0, count, shorts.data());
    }
    return array;
}

// A skinned mesh of count vertices on float positions, every vertex on
// palette entry 0, one triangle list of the first three vertices per
// submesh, over a skeleton of one bone of that name.
SkinPtr Skin(const wchar_t* name, const std::vector<float>& xyz, int submeshes, const wchar_t* boneName)
{
    // Nine floats give a count of 3. Fewer would leave the triangles below, which use vertices 0,
    // 1 and 2, pointing past the end.
    const int count = static_cast<int>(xyz.size()) / 3;
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    const float zero[3] = {0, 0, 0};
    vertices->SetPositions(Positions(3, m3g::VertexArray::kFloat, xyz).get(), 1.0f, zero);
    // One component per vertex means one influence per vertex, so its weight has to be the full
    // 1.0. Indices and weights both need as many entries as there are positions.
    midp::ReferenceCountedPointer<m3g::VertexArray> indices(new m3g::VertexArray(count, 1, m3g::VertexArray::kByte));
    std::vector<signed char> zeros(static_cast<size_t>(count), 0);
    indices->Set(0, count, zeros.data());
    midp::ReferenceCountedPointer<m3g::VertexArray> weights(new m3g::VertexArray(count, 1, m3g::VertexArray::kFloat));
    std::vector<float> ones(static_cast<size_t>(count), 1.0f);
    weights->Set(0, count, ones.data());
    vertices->SetBoneInfluences(indices.get(), weights.get());

    SkinPtr skin(new m3g::SkinnedMesh());
    skin->SetName(name);
    skin->SetVertexBuffer(vertices.get());
    skin->SetSubmeshCount(submeshes);
    for (int i = 0; i < submeshes; ++i) {
        // The submeshes share the same three indices but each has an IndexBuffer of its own, so a
        // merged mesh can be checked submesh by submesh.
        midp::array<int> triangle(3);
        triangle[0] = 0;
        triangle[1] = 1;
        triangle[2] = 2;
        midp::ReferenceCountedPointer<m3g::IndexBuffer> list(
            new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 1, triangle));
        skin->SetIndexBuffer(i, list.get());
    }
    GroupPtr bone = NamedGroup(boneName);
    // The bone is a child of the skeleton group and not the group itself. Tests reach it with
    // GetSkeleton()->GetChild(0), and in a walk its name follows "skeleton".
    GroupPtr skeleton = NamedGroup(L"skeleton", {bone.get()});
    skin->SetSkeleton(skeleton.get());
    skin->SetBonePaletteSize(1);
    // The palette entry refers to the same node object that hangs in the skeleton. The local
    // pointers end with this function, so afterwards the bone lives on through what the skin
    // holds.
    skin->SetBonePaletteEntry(0, midp::ReferenceCountedPointer<m3g::Node>(bone.get()));
    return skin;
}

// Compares the walk order before and after the call. Which of several equal names counts as the
// first is decided by that order, so the position of each child in the tree is part of the test.
TEST(ModelTreeTest, CleanNodeRemovesTheFirstNodeOfEachGarbageName)
{
    SkinPtr skin = Skin(L"skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"Parent_Joints");
    // Held in a variable of its own, because the group must outlive its removal for its parent to
    // be queried at the end.
    GroupPtr cameras = NamedGroup(L"persp", {NamedGroup(L"below").get()});
    GroupPtr tree = NamedGroup(
        L"root", {cameras.get(), NamedGroup(L"persp").get(), NamedGroup(L"keep", {NamedGroup(L"top").get()}).get(),
                  NamedGroup(L"front").get(), NamedGroup(L"persp3").get(), skin.get(),
                  NamedGroup(L"Parent_Joints", {NamedGroup(L"joint").get()}).get(), NamedGroup(L"side").get()});
    // Pins down the starting order. The skin stands ahead of the group "Parent_Joints", so the
    // bone of that name is met first, although it lies inside a skeleton.
    ASSERT_EQ("root persp below persp keep top front persp3 skin skeleton Parent_Joints Parent_Joints joint side",
              NamesOf(*tree));

    Model::CleanNode(tree.get());
    // The first "persp" goes with what lies below it, a second stays. The
    // first "Parent_Joints" is a bone, held by its skeleton group: it goes,
    // and the later one stays.
    EXPECT_EQ("root persp keep skin skeleton Parent_Joints joint", NamesOf(*tree));
    // Removal has to clear the parent link of the node taken out, not just drop it from the child
    // list.
    EXPECT_EQ(nullptr, cameras->GetParent());

    // A root of a garbage name is the first match of that name: it stays,
    // and so does everything else of the name.
    GroupPtr persp = NamedGroup(L"persp", {NamedGroup(L"persp").get(), NamedGroup(L"top").get()});
    Model::CleanNode(persp.get());
    // Each name is handled separately: "persp" uses up its one match on the root, while "top" is
    // still found and removed.
    EXPECT_EQ("persp persp", NamesOf(*persp));

    // A null tree has to be accepted; the test passes if the call simply returns.
    Model::CleanNode(nullptr);
}

// The bone "hip" is found only when the flag asks for skeletons. The appearance "look" is attached
// to the skin, yet it is not found even with the flag set, so a null result there does not mean
// the object is absent.
TEST(ModelTreeTest, FindLocatorNodeSearchesSkeletonsOnRequestAndNeverAppearances)
{
    SkinPtr skin = Skin(L"skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"hip");
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    look->SetName(L"look");
    skin->SetAppearance(0, look.get());
    GroupPtr tree = NamedGroup(L"root", {skin.get()});
    const struct {
        const wchar_t* name;
        bool skeletons;
        bool found;
    } cases[] = {
        {L"hip", true, true}, {L"hip", false, false}, {L"skin", false, true}, {L"look", true, false},
    };
    for (const auto& c : cases) {
        m3g::Object3D* found = Model::FindLocatorNode(c.name, *tree, c.skeletons);
        // The name and flag are added to the message because all cases share this line, and a
        // failure would not otherwise tell which one broke.
        EXPECT_EQ(c.found, found != nullptr) << Narrow(c.name) << " skeletons " << c.skeletons;
        if (found) {
            EXPECT_EQ(qx::String(c.name), found->GetName());
        }
    }
}

// Controllers are not nodes; they are found through the tracks of the objects walked. One sits on
// a bone and one on an appearance, and the last check finds the latter with the skeleton flag off.
TEST(ModelTreeTest, FindAnimationControllerSearchesSkeletonsOnRequestAndAppearances)
{
    SkinPtr skin = Skin(L"skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"hip");
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    skin->SetAppearance(0, look.get());
    // The controller's local pointer ends with the lambda, so the returned track is what keeps the
    // controller alive.
    auto track = [](const wchar_t* name) {
        TrackPtr t(new m3g::AnimationTrack());
        midp::ReferenceCountedPointer<m3g::AnimationController> c(new m3g::AnimationController());
        c->SetName(name);
        t->SetController(c.get());
        return t;
    };
    TrackPtr bone = track(L"AC_bone");
    TrackPtr uv = track(L"AC_uv");
    skin->GetSkeleton()->GetChild(0)->AddAnimationTrack(bone.get());
    look->AddAnimationTrack(uv.get());
    GroupPtr tree = NamedGroup(L"root", {skin.get()});
    // Pointers are compared, not names: the search must return the very controller the track
    // holds.
    EXPECT_EQ(bone->GetController(), Model::FindAnimationController(L"AC_bone", *tree, true));
    EXPECT_EQ(nullptr, Model::FindAnimationController(L"AC_bone", *tree, false));
    EXPECT_EQ(uv->GetController(), Model::FindAnimationController(L"AC_uv", *tree, false));
}

// The same tracks hang on several holders, and two tracks share one controller. After the call
// each holder must have copies at the same positions, with the sharing between holders and between
// tracks rebuilt among the copies.
TEST(ModelTreeTest, DuplicateAnimationTracksGivesEveryHolderCopiesInPlace)
{
    midp::ReferenceCountedPointer<m3g::AnimationController> shared(new m3g::AnimationController());
    shared->SetName(L"AC_shared");
    TrackPtr first(new m3g::AnimationTrack());
    TrackPtr second(new m3g::AnimationTrack());
    // This track never gets a controller, so the copying has to cope with a null one.
    TrackPtr loose(new m3g::AnimationTrack());
    first->SetController(shared.get());
    second->SetController(shared.get());

    SkinPtr skin = Skin(L"skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"hip");
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    skin->SetAppearance(0, look.get());
    GroupPtr holder = NamedGroup(L"holder");
    GroupPtr tree = NamedGroup(L"root", {holder.get(), skin.get()});
    // Several tracks on one holder, in an order unlike the tracks'
    // addresses, one also held by an appearance and one by a bone.
    holder->AddAnimationTrack(second.get());
    holder->AddAnimationTrack(loose.get());
    holder->AddAnimationTrack(first.get());
    look->AddAnimationTrack(first.get());
    m3g::Node* bone = skin->GetSkeleton()->GetChild(0);
    bone->AddAnimationTrack(second.get());

    // The local pointers still hold the source tracks after this call, so the checks below can
    // compare copies with originals without a freed address being reused.
    Model::DuplicateAnimationTracks(*tree);

    ASSERT_EQ(3, holder->GetAnimationTrackCount());
    // The slots must keep the order in which the tracks were added: second, loose, first.
    m3g::AnimationTrack* secondCopy = holder->GetAnimationTrack(0);
    m3g::AnimationTrack* looseCopy = holder->GetAnimationTrack(1);
    m3g::AnimationTrack* firstCopy = holder->GetAnimationTrack(2);
    EXPECT_NE(second.get(), secondCopy);
    EXPECT_NE(loose.get(), looseCopy);
    EXPECT_NE(first.get(), firstCopy);
    ASSERT_EQ(1, look->GetAnimationTrackCount());
    // Equal pointers prove one copy per source track. A copy per holder would have the right
    // content but fail here.
    EXPECT_EQ(firstCopy, look->GetAnimationTrack(0));
    ASSERT_EQ(1, bone->GetAnimationTrackCount());
    EXPECT_EQ(secondCopy, bone->GetAnimationTrack(0));

    // One copy of the shared controller, shared by both copies as before.
    ASSERT_NE(nullptr, firstCopy->GetController());
    EXPECT_NE(shared.get(), firstCopy->GetController());
    EXPECT_EQ(firstCopy->GetController(), secondCopy->GetController());
    EXPECT_EQ(qx::String(L"AC_shared"), firstCopy->GetController()->GetName());
    EXPECT_EQ(nullptr, looseCopy->GetController());

    // The tree now drives its own controller.
    firstCopy->GetController()->m_Weight = 0.25f;
    // The weight set through the copy must not reach the source controller, and the source track
    // must still point at that controller.
    EXPECT_EQ(1.0f, shared->m_Weight);
    EXPECT_EQ(shared.get(), first->GetController());
}

// Positions are rewritten when they have three components and are not already floats with scale 1
// and zero bias. The neutral 16-bit case is rewritten for its type alone, and two-component
// positions stay as they are despite their scale.
TEST(ModelTreeTest, OptimizeSkinnedMeshRewritesScaledPositionsAsPlainFloats)
{
    const struct {
        const char* name;
        int components;
        int type;
        float scale;
        float bias[3];
        bool rewritten;
    } cases[] = {
        {"plain floats", 3, m3g::VertexArray::kFloat, 1.0f, {0, 0, 0}, false},
        {"16-bit, scaled and biased", 3, m3g::VertexArray::kShort, 0.01f, {1, 2, 3}, true},
        {"floats with a scale", 3, m3g::VertexArray::kFloat, 2.0f, {0, 0, 0}, true},
        {"floats with a bias", 3, m3g::VertexArray::kFloat, 1.0f, {0, 0, -1}, true},
        {"16-bit, neutral", 3, m3g::VertexArray::kShort, 1.0f, {0, 0, 0}, true},
        {"two components", 2, m3g::VertexArray::kShort, 0.5f, {0, 0, 0}, false},
    };
    // Two vertices of three components. With scale 0.01 and bias {1, 2, 3} the first becomes 100 *
    // 0.01 + 1 = 2, -200 * 0.01 + 2 = 0 and 300 * 0.01 + 3 = 6.
    const std::vector<float> values = {100, -200, 300, 0, 50, -50};
    for (const auto& c : cases) {
        SkinPtr skin(new m3g::SkinnedMesh());
        midp::ReferenceCountedPointer<m3g::VertexBuffer> original(new m3g::VertexBuffer());
        midp::ReferenceCountedPointer<m3g::VertexArray> positions = Positions(c.components, c.type, values);
        original->SetPositions(positions.get(), c.scale, c.bias);
        skin->SetVertexBuffer(original.get());

        Model::OptimizeSkinnedMesh(*skin);

        // The buffer of the source is never changed.
        float was[4];
        // GetPositions fills four floats: the scale in element 0, then the three bias values.
        EXPECT_EQ(positions.get(), original->GetPositions(was)) << c.name;
        EXPECT_EQ(c.scale, was[0]) << c.name;
        if (!c.rewritten) {
            EXPECT_EQ(original.get(), skin->GetVertexBuffer()) << c.name;
            continue;
        }
        // An ASSERT, since the checks below would mean nothing if they read the source buffer.
        ASSERT_NE(original.get(), skin->GetVertexBuffer()) << c.name;
        float scaleBias[4];
        m3g::VertexArray* plain = skin->GetVertexBuffer()->GetPositions(scaleBias);
        ASSERT_NE(nullptr, plain) << c.name;
        EXPECT_EQ(m3g::VertexArray::kFloat, plain->GetComponentType()) << c.name;
        EXPECT_EQ(1.0f, scaleBias[0]) << c.name;
        EXPECT_EQ(0.0f, scaleBias[1]);
        EXPECT_EQ(0.0f, scaleBias[2]);
        EXPECT_EQ(0.0f, scaleBias[3]);
        ASSERT_EQ(2, plain->GetVertexCount());
        float xyz[6];
        ASSERT_TRUE(plain->Get(0, 2, xyz));
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(c.bias[i % 3] + c.scale * values[static_cast<size_t>(i)], xyz[i]) << c.name << " " << i;
    }
}

// Both meshes have positions that call for a rewrite, the skinned one through its bias and the
// plain one through type, scale and bias. Only the kind of mesh can therefore explain why one
// changes and the other keeps its buffer.
TEST(ModelTreeTest, OptimizeSkinnedMeshesVisitorReachesSkinnedMeshesOnly)
{
    SkinPtr skin = Skin(L"skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"hip");
    const float bias[3] = {1, 1, 1};
    // Puts the same array back with a bias. The null argument leaves out the scale and bias, which
    // are not needed here.
    skin->GetVertexBuffer()->SetPositions(skin->GetVertexBuffer()->GetPositions(nullptr), 1.0f, bias);
    midp::ReferenceCountedPointer<m3g::Mesh> plain(new m3g::Mesh());
    midp::ReferenceCountedPointer<m3g::VertexBuffer> plainVertices(new m3g::VertexBuffer());
    plainVertices->SetPositions(Positions(3, m3g::VertexArray::kShort, {1, 2, 3}).get(), 0.5f, bias);
    plain->SetVertexBuffer(plainVertices.get());
    GroupPtr tree = NamedGroup(L"root", {plain.get(), NamedGroup(L"inner", {skin.get()}).get()});
    M3GVisitorOptimizeSkinnedMeshes visitor;
    M3GVisitor::Apply(visitor, *tree, true, true);
    float scaleBias[4];
    skin->GetVertexBuffer()->GetPositions(scaleBias);
    // The bias was 1, so a zero shows that the skin was rewritten, although it lies one group
    // further down.
    EXPECT_EQ(0.0f, scaleBias[1]);
    EXPECT_EQ(plainVertices.get(), plain->GetVertexBuffer());
}

// root { parts { holder a { a }, holder b { b }, two { x, y } }, other }
struct MergeTree {
    // The bone name of the second skin decides the outcome: "hip" matches the first skin and
    // allows the merge, another name prevents it.
    explicit MergeTree(const wchar_t* secondBone)
    {
        a = Skin(L"a", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1, L"hip");
        // Four vertices and two submeshes, unlike the first skin's three and one, so that offsets
        // and counts in a merged mesh cannot come out right by chance.
        b = Skin(L"b", {5, 0, 0, 6, 0, 0, 5, 1, 0, 9, 9, 9}, 2, secondBone);
        GroupPtr two = NamedGroup(L"two", {NamedGroup(L"x").get(), NamedGroup(L"y").get()});
        parts = NamedGroup(L"parts", {NamedGroup(L"holder a", {a.get()}).get(),
                                      NamedGroup(L"holder b", {b.get()}).get(), two.get()});
        root = NamedGroup(L"root", {parts.get(), NamedGroup(L"other").get()});
    }
    SkinPtr a, b;
    GroupPtr parts, root;
};

// The returned list has one name per submesh, in order: "a" once and "b" twice. The children of
// "parts", including "two", which holds no skin, give way to the single merged mesh.
TEST(ModelTreeTest, MergeSkinnedMeshesJoinsThePartsOverTheFirstSkeleton)
{
    MergeTree tree(L"hip");
    const orvostl::vector<qx::String> names = Model::MergeSkinnedMeshes(*tree.root);
    const orvostl::vector<qx::String> expected = {L"a", L"b", L"b"};
    EXPECT_EQ(expected, names);

    ASSERT_EQ(1, tree.parts->GetChildCount());
    m3g::SkinnedMesh* merged = dynamic_cast<m3g::SkinnedMesh*>(tree.parts->GetChild(0));
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(qx::String(Model::kMergedMeshName), merged->GetName());
    EXPECT_EQ(qx::String(L"hip"), merged->GetBonePalette()[0].node->GetName());
    ASSERT_NE(nullptr, merged->GetVertexBuffer());
    EXPECT_FALSE(merged->GetVertexBuffer()->IsEditable());
    m3g::VertexArray* positions = merged->GetVertexBuffer()->GetPositions(nullptr);
    // Three vertices of the first skin plus four of the second.
    ASSERT_EQ(7, positions->GetVertexCount());
    float fourth[3];
    ASSERT_TRUE(positions->Get(3, 1, fourth));
    // Vertex 3 is the first one taken from the second skin, whose x is 5.
    EXPECT_EQ(5.0f, fourth[0]);
    ASSERT_EQ(3, merged->GetSubmeshCount());
    int indices[3];
    ASSERT_EQ(3, merged->GetIndexBuffer(0)->GetIndices(indices, 3));
    EXPECT_EQ(0, indices[0]);
    ASSERT_EQ(3, merged->GetIndexBuffer(2)->GetIndices(indices, 3));
    // Indices of the second skin are shifted by the three vertices placed before it, so its
    // triangle 0, 1, 2 becomes 3, 4, 5.
    EXPECT_EQ(3, indices[0]);
    EXPECT_EQ(5, indices[2]);
    // Only the first child group is merged.
    EXPECT_EQ(2, tree.root->GetChildCount());
}

// With differing bones the call logs the reason and leaves the three children in place, but still
// returns the three submesh names. A caller cannot tell from the list whether a merge took place.
TEST(ModelTreeTest, MergeSkinnedMeshesLeavesPartsOverOtherBonesAsTheyAre)
{
    MergeTree tree(L"shoulder");
    orvostl::vector<qx::String> names;
    // The lambda captures by reference, so the names reach the outer variable while the error
    // output of this one call is collected.
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { names = Model::MergeSkinnedMeshes(*tree.root); });
    EXPECT_NE(std::string::npos, logged.find("not merged: parts over different bones")) << logged;
    EXPECT_EQ(3u, names.size());
    EXPECT_EQ(3, tree.parts->GetChildCount());
    EXPECT_EQ(tree.a.get(), Model::FindLocatorNode(L"a", *tree.root, false));
}

}  // namespace
