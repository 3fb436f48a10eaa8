// The model cache, with entries made by hand: nothing in the game fills it.

#include <gtest/gtest.h>

#include "general/models/Model.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "support/Captured.h"

namespace {

// Used as the map key in Model::s_CachedModels. The tests put entries under it by hand, and this
// fixture mounts no file there.
const wchar_t kPath[] = L"/cached/fx.m3g";

// m { spinner (a track on controller "AC_spin"), MESH_merged (two submeshes) }
boost::shared_ptr<Model::CacheNodeEntry> Entry(int flags)
{
    midp::ReferenceCountedPointer<m3g::Group> master(new m3g::Group());
    master->SetName(L"m");
    midp::ReferenceCountedPointer<m3g::Group> spinner(new m3g::Group());
    spinner->SetName(L"spinner");
    midp::ReferenceCountedPointer<m3g::AnimationController> controller(new m3g::AnimationController());
    controller->SetName(L"AC_spin");
    midp::ReferenceCountedPointer<m3g::AnimationTrack> track(new m3g::AnimationTrack());
    track->SetController(controller.get());
    spinner->AddAnimationTrack(track.get());
    // Two submeshes let the tests change slot 0 and see separately what happens to slot 1.
    midp::ReferenceCountedPointer<m3g::Mesh> merged(new m3g::Mesh(2, 0));
    merged->SetName(Model::kMergedMeshName);
    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    // Both slots start with the same appearance, so a difference seen later comes from a test's
    // own SetAppearance or from the cache rewriting a slot.
    merged->SetAppearance(0, look.get());
    merged->SetAppearance(1, look.get());
    master->AddChild(spinner.get());
    master->AddChild(merged.get());

    boost::shared_ptr<Model::CacheNodeEntry> entry(new Model::CacheNodeEntry());
    entry->master.reset(new Model::CachedNode());
    entry->master->node = master;
    entry->flags = flags;
    // The names sit on the entry, not on the master node. The tests expect them back from each
    // created instance and from Model::GetNames.
    entry->names = {L"part"};
    return entry;
}

m3g::Mesh* Merged(m3g::Node& node)
{
    // Null when the tree has no node of that name or when the node is not a mesh. Callers
    // dereference the result at once, so use it only on trees built from Entry.
    return dynamic_cast<m3g::Mesh*>(Model::FindLocatorNode(Model::kMergedMeshName, node, false));
}

class ModelCacheTest : public ::testing::Test {
protected:
    // The map is static and outlives each test. Without this, an entry left under kPath would
    // answer the next test's lookup.
    void TearDown() override { Model::s_CachedModels.clear(); }
};

TEST_F(ModelCacheTest, MissesGiveNothing)
{
    // Three kinds of miss follow: an empty map, a map holding only another path, and the right
    // path with a null entry. The last one checks that finding the key alone does not count as a
    // hit.
    EXPECT_FALSE(Model::LoadNodeFromCache(kPath, true));
    Model::s_CachedModels[L"/other.m3g"] = Entry(0);
    EXPECT_FALSE(Model::LoadNodeFromCache(kPath, true));
    Model::s_CachedModels[kPath] = boost::shared_ptr<Model::CacheNodeEntry>();
    EXPECT_FALSE(Model::LoadNodeFromCache(kPath, true));
    Model model;
    EXPECT_FALSE(model.LoadNodeCached(kPath, true));
}

TEST_F(ModelCacheTest, WithoutReserveEveryCallGetsACopyOfTheMaster)
{
    const boost::shared_ptr<Model::CacheNodeEntry> entry = Entry(0);
    Model::s_CachedModels[kPath] = entry;
    // Without reserving, the static lookup hands out the master's own CachedNode. The copy is made
    // one level up, in LoadNodeCached, which is why the next checks go through a Model.
    EXPECT_EQ(entry->master, Model::LoadNodeFromCache(kPath, false));
    Model model;
    midp::ReferenceCountedPointer<m3g::Node> first = model.LoadNodeCached(kPath, false);
    midp::ReferenceCountedPointer<m3g::Node> second = model.LoadNodeCached(kPath, false);
    ASSERT_TRUE(first);
    EXPECT_NE(entry->master->node.get(), first.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(qx::String(L"m"), first->GetName());
    // Copies made this way are not recorded in the entry, so nothing here is marked in use or
    // waits to be freed.
    EXPECT_TRUE(entry->instances.empty());
}

TEST_F(ModelCacheTest, ReservedInstancesAreTakenFreedAndReused)
{
    const boost::shared_ptr<Model::CacheNodeEntry> entry = Entry(0);
    Model::s_CachedModels[kPath] = entry;
    Model first;
    Model second;
    // Load with flags 0 reserves. The first call finds no instance and makes instances[0]; the
    // second finds that one in use and makes instances[1].
    first.Load(kPath, 0);
    second.Load(kPath, 0);
    ASSERT_EQ(2u, entry->instances.size());
    EXPECT_TRUE(entry->instances[0]->inUse);
    EXPECT_TRUE(entry->instances[1]->inUse);
    // The instance's node itself hangs under the model, with its names.
    EXPECT_EQ(entry->instances[0]->node.get(), first.rootGroup->GetChild(0));
    EXPECT_EQ(entry->instances[1]->node.get(), second.rootGroup->GetChild(0));
    EXPECT_EQ(orvostl::vector<qx::String>{L"part"}, first.GetNames());
    EXPECT_EQ(qx::String(kPath), first.GetPath());

    // Each instance drives its own copies of the master's tracks.
    m3g::AnimationController* master =
        Model::FindAnimationController(L"AC_spin", *entry->master->node, false);
    m3g::AnimationController* one = Model::FindAnimationController(L"AC_spin", *first.rootGroup, false);
    m3g::AnimationController* two = Model::FindAnimationController(L"AC_spin", *second.rootGroup, false);
    ASSERT_NE(nullptr, one);
    EXPECT_NE(master, one);
    EXPECT_NE(one, two);

    // Unload only clears inUse; the instance stays in the list. The third load therefore takes
    // index 0 again and the size stays 2 instead of growing to 3.
    first.Unload();
    EXPECT_FALSE(entry->instances[0]->inUse);
    Model third;
    third.Load(kPath, 0);
    EXPECT_EQ(2u, entry->instances.size());
    EXPECT_EQ(entry->instances[0]->node.get(), third.rootGroup->GetChild(0));
    EXPECT_TRUE(entry->instances[0]->inUse);
}

TEST_F(ModelCacheTest, AReusedInstanceGetsTheRecordedMergedAppearanceBack)
{
    const struct {
        const char* name;
        int flags;
        bool restored;
    } cases[] = {
        {"restored", 0, true},
        {"left alone", Model::kCacheKeepAppearances, false},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<Model::CacheNodeEntry> entry = Entry(c.flags);
        midp::ReferenceCountedPointer<m3g::Appearance> recorded(new m3g::Appearance());
        // Set by hand, because neither case has the merging flag and creating an instance would
        // leave mergedAppearance null.
        entry->mergedAppearance = recorded;
        Model::s_CachedModels[kPath] = entry;
        midp::ReferenceCountedPointer<m3g::Appearance> other(new m3g::Appearance());
        {
            // The destructor at the end of this scope frees the instance while its slot 0 still
            // holds the changed appearance, so the next load meets that leftover state.
            Model user;
            user.Load(kPath, 0);
            Merged(*user.rootGroup)->SetAppearance(0, other.get());
        }
        Model next;
        next.Load(kPath, 0);
        ASSERT_EQ(1u, entry->instances.size()) << c.name;
        m3g::Mesh* merged = Merged(*next.rootGroup);
        // When restoring, reuse puts the recorded appearance in both slots, though only slot 0 was
        // changed. With kCacheKeepAppearances the previous user's appearance is still in slot 0.
        EXPECT_EQ(c.restored ? recorded.get() : other.get(), merged->GetAppearance(0)) << c.name;
        EXPECT_EQ(c.restored ? recorded.get() : merged->GetAppearance(1), merged->GetAppearance(1)) << c.name;
    }
}

TEST_F(ModelCacheTest, CreatedInstancesOfMergingEntriesRecordTheMergedAppearance)
{
    const struct {
        const char* name;
        int flags;
        bool recorded;
    } cases[] = {
        {"merging", Model::kCacheMergeSkinnedMeshes, true},
        {"merging, appearances kept", Model::kCacheMergeSkinnedMeshes | Model::kCacheKeepAppearances, false},
        {"not merging", 0, false},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<Model::CacheNodeEntry> entry = Entry(c.flags);
        // Called directly, without a reserving load: creating an instance does not mark it in use.
        const boost::shared_ptr<Model::CachedNode> instance = Model::CacheCreateNode(entry);
        ASSERT_TRUE(instance) << c.name;
        EXPECT_FALSE(instance->inUse) << c.name;
        EXPECT_EQ(entry->names, instance->names) << c.name;
        m3g::AppearanceBase* first = Merged(*instance->node)->GetAppearance(0);
        // What gets recorded is the new instance's own slot 0 appearance, and only when the
        // merging flag is set without kCacheKeepAppearances.
        EXPECT_EQ(c.recorded ? first : nullptr, entry->mergedAppearance.get()) << c.name;
    }
}

TEST_F(ModelCacheTest, AnEntryWithoutAMasterGivesNoInstance)
{
    // The entry exists but its master is left unset, so there is nothing to copy an instance from.
    boost::shared_ptr<Model::CacheNodeEntry> entry(new Model::CacheNodeEntry());
    Model::s_CachedModels[kPath] = entry;
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(Model::LoadNodeFromCache(kPath, true)); });
    // The failure is logged, and no half-made instance stays in the list where a later load could
    // take it.
    EXPECT_NE(std::string::npos, logged.find("Model: ")) << logged;
    EXPECT_TRUE(entry->instances.empty());
    Model model;
    qx::testsupport::CapturedStderr([&] { model.Load(kPath, 0); });
    EXPECT_EQ(0, model.rootGroup->GetChildCount());
}

}  // namespace
