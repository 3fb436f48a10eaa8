/*
 * Loads models from files built in memory and checks the tree, clip data and player that
 * Model::Load leaves behind. Most tests load one effect file and compare the model's private tree
 * with the tree the object cache holds for the same path, to see what is copied, what is shared
 * and what is changed only in the copy. The rest cover replacing, unloading and destroying models,
 * damaged or missing files, and loading on several threads. The object cache belongs to the
 * fixture, while the clip table cache is static, so both are cut off or cleared after each test.
 */
#include "general/models/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "ModelFileBuilder.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"

namespace {

using modeltest::ClipTable;
using modeltest::ModelFileBuilder;

// fx
//   persp                 (the authoring tool's camera: cleaned away)
//   body                  mesh, one submesh with appearance "paint"
//   spinner               group animated by controller "AC_spin"
//   skin                  skinned mesh on 16-bit positions, scale 0.01,
//                         bias (1, 2, 3); skeleton { hip }
std::string EffectFile()
{
    // Parts come before the records that refer to them. The cut-off tests also depend on this
    // order: "persp" is the first record and the group holding everything is the last.
    ModelFileBuilder file;
    const uint32_t camera = file.Group("persp", {});
    const uint32_t paint = file.Appearance("paint");
    const uint32_t triangle = file.Triangles({0, 1, 2});
    const uint32_t body =
        file.Mesh("body", file.FloatVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}), {file.Submesh(triangle, paint)});
    const uint32_t spin = file.TranslationTrack(file.Controller("AC_spin"), 10.0f);
    const uint32_t spinner = file.Group("spinner", {}, {spin});
    const uint32_t hip = file.Group("hip", {});
    const uint32_t skeleton = file.Group("skeleton", {hip});
    // With scale 0.01 and bias (1, 2, 3) the first vertex decodes to (100 * 0.01 + 1, 200 * 0.01 +
    // 2, 300 * 0.01 + 3) = (2, 4, 6).
    const uint32_t positions = file.ShortPositions({100, 200, 300, -100, 0, 0, 0, 0, 100});
    // Uses the same "paint" record as the body, so a test can see whether sharing inside the file
    // survives the copy.
    const uint32_t skin = file.SkinnedMesh("skin", file.VertexBuffer(positions, 0.01f, {1, 2, 3}),
                                           {file.Submesh(file.Triangles({0, 1, 2}), paint)}, skeleton, {hip}, 3);
    // No other record refers to this group, so it is the root that a load of the whole file
    // returns first.
    file.Group("fx", {camera, body, spinner, skin});
    return file.Build();
}

// A valid file whose only root is an image, for the case where parsing succeeds but there is no
// node to hang under the model.
std::string ImageFile()
{
    ModelFileBuilder file;
    file.Image(7);
    return file.Build();
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new cache for each test means that a file is really read the first time, which the
        // open count check needs.
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        Files().AddFile(L"/models/fx.m3g", EffectFile());
    }
    void TearDown() override
    {
        // The loader holds a bare pointer to m_Cache, so it must be taken back before the fixture
        // and its cache are destroyed.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        // Several tests put different clip tables at the same path. Without clearing, a later test
        // would get the clips of an earlier one.
        AnimData3D::ClearCache();
    }

    // The mount appears under "/t": a file added as "/models/fx.m3g" is loaded as
    // "/t/models/fx.m3g".
    qx::testsupport::MemoryFileSystem& Files() { return m_Mount.Files(); }

    // The first root of the file as the object cache holds it.
    m3g::Group* Cached(const qx::String& path)
    {
        // Null both when the path gives no roots and when the first root is not a group.
        const qx::m3g::ObjectCache::ObjectList roots = m_Cache.GetObjects(path);
        return roots.empty() ? nullptr : dynamic_cast<m3g::Group*>(roots[0].get());
    }

    static m3g::Node* Loaded(const Model& model)
    {
        // Null unless there is exactly one child, so a tree left over from an earlier load would
        // show up as a failure too.
        return model.rootGroup->GetChildCount() == 1 ? model.rootGroup->GetChild(0) : nullptr;
    }

    qx::testsupport::MountedMemoryFileSystem m_Mount;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(ModelTest, LoadHangsAPrivateCleanedCopyUnderTheRootGroup)
{
    Model model;
    model.Load(L"/t/models/fx.m3g", 0);
    m3g::Node* tree = Loaded(model);
    ASSERT_NE(nullptr, tree);
    // The same path through the same cache gives the tree the model was copied from, not a second
    // reading of the file.
    m3g::Group* cached = Cached(L"/t/models/fx.m3g");
    ASSERT_NE(nullptr, cached);
    EXPECT_NE(cached, tree);
    EXPECT_EQ(qx::String(L"fx"), tree->GetName());
    EXPECT_EQ(qx::String(L"/t/models/fx.m3g"), model.GetPath());

    // Cleaned in the copy only.
    EXPECT_EQ(nullptr, Model::FindLocatorNode(L"persp", *tree, true));
    // If cleaning touched the cached tree, later models of this file would start from an altered
    // original.
    EXPECT_NE(nullptr, Model::FindLocatorNode(L"persp", *cached, true));
    EXPECT_NE(nullptr, Model::FindLocatorNode(L"hip", *tree, true));

    // The copy's skinned positions are plain floats; the file's stay as read.
    auto* skin = dynamic_cast<m3g::SkinnedMesh*>(Model::FindLocatorNode(L"skin", *tree, false));
    auto* cachedSkin = dynamic_cast<m3g::SkinnedMesh*>(Model::FindLocatorNode(L"skin", *cached, false));
    ASSERT_NE(nullptr, skin);
    ASSERT_NE(nullptr, cachedSkin);
    // GetPositions writes the scale to element 0 and the bias to elements 1 to 3.
    float scaleBias[4];
    m3g::VertexArray* positions = skin->GetVertexBuffer()->GetPositions(scaleBias);
    EXPECT_EQ(m3g::VertexArray::kFloat, positions->GetComponentType());
    EXPECT_EQ(1.0f, scaleBias[0]);
    float first[3];
    // Reads one vertex starting at index 0. Scale and bias are already worked into the floats, so
    // the stored (100, 200, 300) comes out as (2, 4, 6).
    ASSERT_TRUE(positions->Get(0, 1, first));
    EXPECT_FLOAT_EQ(2.0f, first[0]);
    EXPECT_FLOAT_EQ(4.0f, first[1]);
    EXPECT_FLOAT_EQ(6.0f, first[2]);
    EXPECT_EQ(m3g::VertexArray::kShort, cachedSkin->GetVertexBuffer()->GetPositions(nullptr)->GetComponentType());

    // No clip table beside the file.
    EXPECT_FALSE(model.animData);
    EXPECT_FALSE(model.animPlayer);
}

TEST_F(ModelTest, ALaterLoadReplacesTheTree)
{
    ModelFileBuilder other;
    other.Group("other", {});
    Files().AddFile(L"/models/other.m3g", other.Build());
    Model model;
    model.Load(L"/t/models/fx.m3g", 0);
    // Code that holds the root group may keep it across loads: only the children are replaced, not
    // the group.
    m3g::Group* root = model.rootGroup.get();
    model.Load(L"/t/models/other.m3g", 0);
    EXPECT_EQ(root, model.rootGroup.get());
    ASSERT_NE(nullptr, Loaded(model));
    EXPECT_EQ(qx::String(L"other"), Loaded(model)->GetName());
    model.Load(L"/t/models/fx.m3g", 0);
    ASSERT_NE(nullptr, Loaded(model));
    EXPECT_EQ(qx::String(L"fx"), Loaded(model)->GetName());
}

TEST_F(ModelTest, TwoModelsOfOneFileShareItsDataButNotTheirTrees)
{
    Model first;
    Model second;
    first.Load(L"/t/models/fx.m3g", 0);
    second.Load(L"/t/models/fx.m3g", 0);
    ASSERT_NE(nullptr, Loaded(first));
    ASSERT_NE(nullptr, Loaded(second));
    EXPECT_NE(Loaded(first), Loaded(second));
    // Read once.
    EXPECT_EQ(1, Files().GetOpenCount(L"/models/fx.m3g"));

    auto body = [](const Model& model) {
        return dynamic_cast<m3g::Mesh*>(Model::FindLocatorNode(L"body", *Loaded(model), false));
    };
    ASSERT_NE(nullptr, body(first));
    EXPECT_NE(body(first), body(second));
    // Geometry is shared between the copies, so changing this vertex buffer through one model
    // would change the other as well.
    EXPECT_EQ(body(first)->GetVertexBuffer(), body(second)->GetVertexBuffer());
    // A submesh's copy comes with a copy of its appearance.
    EXPECT_NE(body(first)->GetAppearance(0), body(second)->GetAppearance(0));

    // Each drives its own controller: one model's weights and clock never
    // reach the other.
    m3g::AnimationController* mine = Model::FindAnimationController(L"AC_spin", *Loaded(first), true);
    m3g::AnimationController* theirs = Model::FindAnimationController(L"AC_spin", *Loaded(second), true);
    ASSERT_NE(nullptr, mine);
    ASSERT_NE(nullptr, theirs);
    EXPECT_NE(mine, theirs);
    // Written straight into one controller. If the trees shared it, the other model's weight would
    // drop to 0 as well and its spinner would not move.
    mine->m_Weight = 0.0f;
    EXPECT_EQ(1.0f, theirs->m_Weight);

    // The sequence runs from 0 to 10 in 1000 ms, so at 500 ms it gives 5, times weight 0 is 0. At
    // 250 ms it gives 2.5, times weight 1 is 2.5.
    Loaded(first)->Animate(500);
    Loaded(second)->Animate(250);
    auto x = [](const Model& model) {
        float xyz[3] = {};
        static_cast<m3g::Node*>(Model::FindLocatorNode(L"spinner", *Loaded(model), false))->GetTranslation(xyz);
        return xyz[0];
    };
    // Weight 0: the first stays put; the second moves a quarter of the way.
    EXPECT_FLOAT_EQ(0.0f, x(first));
    EXPECT_FLOAT_EQ(2.5f, x(second));

    first.SetAlphaFactor(0.5f);
    // The body's own factor is halved in the first tree only, which would fail if the mesh nodes
    // were shared.
    EXPECT_EQ(m3g::Node::kAlphaOne / 2, body(first)->GetAlphaFactorFixed());
    EXPECT_EQ(m3g::Node::kAlphaOne, body(second)->GetAlphaFactorFixed());
}

TEST_F(ModelTest, AnimatedAppearancesAreMadePrivateWithTheirTracks)
{
    ModelFileBuilder file;
    // Here the track hangs on the appearance and not on a node, so copying the nodes alone would
    // leave both models driving one controller.
    const uint32_t uv = file.TranslationTrack(file.Controller("AC_uv"), 1.0f);
    const uint32_t look = file.Appearance("look", {uv});
    file.Group("fx", {file.Mesh("body", file.FloatVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}),
                                {file.Submesh(file.Triangles({0, 1, 2}), look)})});
    Files().AddFile(L"/models/uv.m3g", file.Build());
    Model first;
    Model second;
    first.Load(L"/t/models/uv.m3g", 0);
    second.Load(L"/t/models/uv.m3g", 0);
    m3g::Group* cached = Cached(L"/t/models/uv.m3g");
    auto appearance = [](m3g::Node& tree) {
        return dynamic_cast<m3g::Mesh*>(Model::FindLocatorNode(L"body", tree, false))->GetAppearance(0);
    };
    // Three separate appearances are expected: the file's and one for each model.
    EXPECT_NE(appearance(*cached), appearance(*Loaded(first)));
    EXPECT_NE(appearance(*Loaded(first)), appearance(*Loaded(second)));
    // The file's appearance keeps its own track.
    m3g::AnimationController* own = Model::FindAnimationController(L"AC_uv", *Loaded(first), false);
    m3g::AnimationController* file0 = Model::FindAnimationController(L"AC_uv", *cached, false);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(file0, own);
    EXPECT_EQ(file0, Model::FindAnimationController(L"AC_uv", *cached, false));
}

TEST_F(ModelTest, AClipTableBesideTheFileBringsDataAndABoundPlayer)
{
    // The table is found beside the model by swapping the extension for ".bin". Only "spin" has a
    // matching controller, "AC_spin", in the effect file; "rest" has none.
    Files().AddFile(L"/models/fx.bin", ClipTable({"spin", "rest"}, true));
    const struct {
        const char* name;
        int flags;
        bool bound;
    } cases[] = {{"bound", 0, true}, {"unbound", Model::kUnboundPlayer, false}};
    for (const auto& c : cases) {
        Model model;
        model.Load(L"/t/models/fx.m3g", c.flags);
        ASSERT_TRUE(model.animData) << c.name;
        ASSERT_TRUE(model.animPlayer) << c.name;
        EXPECT_TRUE(model.animData->IsBlended()) << c.name;
        // With kUnboundPlayer the data and the player are still created, but the player has no
        // node until somebody gives it one.
        EXPECT_EQ(c.bound ? Loaded(model) : nullptr, model.animPlayer->GetNode().get()) << c.name;
        if (c.bound) {
            // The player blends the model's own controllers.
            ASSERT_EQ(1u, model.animPlayer->GetChannels().count(L"spin"));
            // The lookup goes through the loaded tree, so a player bound to the cached file's
            // controllers would fail here.
            EXPECT_EQ(Model::FindAnimationController(L"AC_spin", *Loaded(model), true),
                      model.animPlayer->GetChannels().at(L"spin")->controller.get());
        }
        // Unload drops the tree, the clip data and the player but keeps the path, so GetPath does
        // not tell whether anything is loaded.
        model.Unload();
        EXPECT_FALSE(model.animData) << c.name;
        EXPECT_FALSE(model.animPlayer) << c.name;
        EXPECT_EQ(0, model.rootGroup->GetChildCount()) << c.name;
        EXPECT_EQ(qx::String(L"/t/models/fx.m3g"), model.GetPath()) << c.name;
    }
}

TEST_F(ModelTest, ModelsRootGoesInFrontOfTheModelAndClipTablePaths)
{
    Files().AddFile(L"/models/fx.bin", ClipTable({"spin"}, false));
    // The root is static and applies to every model, so it is set only around this one load; left
    // in place it would also go in front of other tests' paths.
    Model::s_ModelsRoot = L"/t/models/";
    Model model;
    model.Load(L"fx.m3g", 0);
    Model::s_ModelsRoot = L"";
    EXPECT_NE(nullptr, Loaded(model));
    EXPECT_TRUE(model.animPlayer);
    // The path is kept as the caller gave it, without the root that was put in front for reading.
    EXPECT_EQ(qx::String(L"fx.m3g"), model.GetPath());
}

TEST_F(ModelTest, AppearancesAreTheModelsOwnAndSharedAsInTheFile)
{
    // Asked before any model is loaded: the cache reads the file itself on a first request, and
    // both loads below copy from this tree.
    m3g::Group* cached = Cached(L"/t/models/fx.m3g");
    auto appearance = [](m3g::Node& tree, const wchar_t* name) {
        return dynamic_cast<m3g::Mesh*>(Model::FindLocatorNode(name, tree, false))->GetAppearance(0);
    };
    // The expectations are the same with and without kOwnAppearances: the copy gets its own
    // appearances either way.
    for (int flags : {0, static_cast<int>(Model::kOwnAppearances)}) {
        Model model;
        model.Load(L"/t/models/fx.m3g", flags);
        m3g::AppearanceBase* body = appearance(*Loaded(model), L"body");
        EXPECT_NE(appearance(*cached, L"body"), body) << flags;
        // The body and the skin share one appearance in the file, and one
        // copy of it in the model.
        EXPECT_EQ(body, appearance(*Loaded(model), L"skin")) << flags;
        EXPECT_EQ(qx::String(L"paint"), body->GetName()) << flags;
    }
}

TEST_F(ModelTest, HiddenAndAlphaFactor)
{
    Model model;
    model.Load(L"/t/models/fx.m3g", 0);
    EXPECT_FALSE(model.IsHidden());
    model.SetHidden(true);
    EXPECT_TRUE(model.IsHidden());
    EXPECT_FALSE(model.rootGroup->IsRenderingEnabled());
    model.SetHidden(false);
    EXPECT_TRUE(model.rootGroup->IsRenderingEnabled());

    auto alpha = [&](const wchar_t* name) {
        return static_cast<m3g::Node*>(Model::FindLocatorNode(name, *Loaded(model), true))->GetAlphaFactorFixed();
    };
    // The factor goes to the meshes, the skinned one included, and not to groups such as the
    // spinner, which stays at full alpha.
    model.SetAlphaFactor(0.25f);
    EXPECT_EQ(m3g::Node::kAlphaOne / 4, alpha(L"body"));
    EXPECT_EQ(m3g::Node::kAlphaOne / 4, alpha(L"skin"));
    EXPECT_EQ(m3g::Node::kAlphaOne, alpha(L"spinner"));
    // A value that is not finite is refused with a log line, and the factor set before it stays in
    // place.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        const std::string logged = qx::testsupport::CapturedStderr([&] { model.SetAlphaFactor(bad); });
        EXPECT_NE(std::string::npos, logged.find("SetAlphaFactor: refused")) << logged;
        EXPECT_EQ(m3g::Node::kAlphaOne / 4, alpha(L"body"));
    }
}

TEST_F(ModelTest, DestructionEmptiesTheRootGroup)
{
    // This reference keeps the group alive after the model is gone. The destructor has to detach
    // the tree itself, or a scene still holding the group would go on drawing it.
    midp::ReferenceCountedPointer<m3g::Group> root;
    {
        Model model;
        model.Load(L"/t/models/fx.m3g", 0);
        root = model.rootGroup;
        EXPECT_EQ(1, root->GetChildCount());
    }
    EXPECT_EQ(0, root->GetChildCount());
}

TEST_F(ModelTest, BadFilesLeaveTheModelEmptyWithALogLine)
{
    const std::string good = EffectFile();
    const struct {
        const char* name;
        const wchar_t* path;
        std::string bytes;
    } cases[] = {
        {"missing", L"/models/missing.m3g", ""},
        {"empty", L"/models/empty.m3g", std::string()},
        {"not a model file", L"/models/text.m3g", "just some text, not a model"},
        {"cut in its identifier", L"/models/cut.m3g", good.substr(0, 7)},
        {"first root not a node", L"/models/image.m3g", ImageFile()},
    };
    // Each case starts from a model that already holds the good tree, so the failed load must also
    // remove what was there. The cut file stops at 7 of the 12 identifier bytes.
    for (const auto& c : cases) {
        // The missing and the empty case have the same bytes; they differ only in whether a file
        // is added at all.
        if (std::string(c.name) != "missing")
            Files().AddFile(c.path, c.bytes);
        const qx::String path = qx::String(L"/t") + c.path;
        Model model;
        model.Load(L"/t/models/fx.m3g", 0);
        std::string out;
        // Both streams are captured: the reason must appear on standard error while standard
        // output stays empty.
        const std::string logged = qx::testsupport::CapturedStderr([&] {
            ::testing::internal::CaptureStdout();
            model.Load(path, 0);
            out = ::testing::internal::GetCapturedStdout();
        });
        EXPECT_EQ(0, model.rootGroup->GetChildCount()) << c.name;
        // The path of the last load that gave a node stays.
        EXPECT_EQ(qx::String(L"/t/models/fx.m3g"), model.GetPath()) << c.name;
        EXPECT_NE(std::string::npos, logged.find("Model: ")) << c.name << ": " << logged;
        EXPECT_EQ("", out) << c.name;
    }
}

TEST_F(ModelTest, AClipTableBesideAMissingModelStillGivesAPlayerWithoutATree)
{
    // The clip table is read even though the model file is not there, so callers may find a player
    // without a tree.
    Files().AddFile(L"/models/gone.bin", ClipTable({"spin"}, true));
    Model model;
    qx::testsupport::CapturedStderr([&] { model.Load(L"/t/models/gone.m3g", 0); });
    EXPECT_EQ(0, model.rootGroup->GetChildCount());
    ASSERT_TRUE(model.animPlayer);
    EXPECT_FALSE(model.animPlayer->GetNode());
    // Without a node there is nothing to animate, but the clip still starts and its clock runs: 0
    // plus 40 ms gives 40.
    model.animPlayer->SetAnim(L"spin", 0);
    model.animPlayer->UpdateAnim(40.0f);
    EXPECT_EQ(40, model.animPlayer->GetAnimTime());
}

TEST_F(ModelTest, ALoadWritesNothingToStandardOutput)
{
    Files().AddFile(L"/models/fx.bin", ClipTable({"spin", "rest"}, true));
    ::testing::internal::CaptureStdout();
    {
        Model model;
        model.Load(L"/t/models/fx.m3g", 0);
        // "rest" has no controller in this tree, so the check also covers a clip whose animation
        // target is not found.
        model.animPlayer->SetAnim(L"rest", 0);
        model.animPlayer->UpdateAnim(100.0f);
    }
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

TEST_F(ModelTest, ModelsOfOneFileLoadOnSeveralThreadsAtOnce)
{
    Files().AddFile(L"/models/fx.bin", ClipTable({"spin", "rest"}, true));
    constexpr int kThreads = 4;
    constexpr int kLoads = 25;
    // One counter per thread: each thread writes only its own element, so no lock is needed. The
    // vector must not be resized while they run.
    std::vector<int> loaded(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &loaded] {
            for (int i = 0; i < kLoads; ++i) {
                // The model lives for one round only, so loads on one thread overlap with
                // destructors on others, all using the same object cache and clip table cache.
                Model model;
                model.Load(L"/t/models/fx.m3g", 0);
                // A load counts only when the tree, the player and the binding between them are
                // all there, so a half-finished result lowers the number.
                if (Loaded(model) && model.animPlayer && model.animPlayer->GetNode().get() == Loaded(model))
                    ++loaded[static_cast<size_t>(t)];
            }
        });
    }
    // All threads must end before the counters are read, and before the fixture takes its cache
    // away from the loader.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(kLoads, loaded[static_cast<size_t>(t)]) << t;
}

TEST_F(ModelTest, EveryTruncationLoadsConsistently)
{
    const std::string good = EffectFile();
    // Covers each length from nothing to one byte short of the whole file, so cuts fall both
    // between records and inside them.
    for (size_t size = 0; size < good.size(); ++size) {
        // The path is the same in each round. Without the reset the cache could answer with the
        // tree of an earlier, shorter file.
        m_Cache.Reset();
        Files().AddFile(L"/models/cut.m3g", good.substr(0, size));
        Model model;
        qx::testsupport::CapturedStderr([&] { model.Load(L"/t/models/cut.m3g", 0); });
        // The group of the tree is the file's last record: without it the
        // first root is some part of it, a node or not.
        ASSERT_LE(model.rootGroup->GetChildCount(), 1) << size;
        if (m3g::Node* tree = Loaded(model)) {
            // Walks whatever tree came out, to show that a partial one can still be used after the
            // load.
            model.SetAlphaFactor(0.5f);
            // A root of that name is the one "persp" that stays.
            m3g::Object3D* camera = Model::FindLocatorNode(L"persp", *tree, true);
            // When the cut drops the final group, nothing refers to "persp" and it can become the
            // first root itself. Cleaning removes it below the root only, so finding it as the
            // root is correct.
            EXPECT_TRUE(camera == nullptr || camera == tree) << size;
        }
    }
}

}  // namespace
