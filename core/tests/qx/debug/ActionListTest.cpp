/*
 * Checks the tree of debug menu actions, which is kept as a flat list of entries with
 * slash-separated paths. Adding an item appends it and then any missing branches above it; listing
 * a path gives the entries one level below, and removing a path takes its descendants along. The
 * tests compare both views, the raw entry order and the listings. They also cover the changed
 * flag, which TakeChanged reads and clears, the use from several threads under the tree's lock,
 * and the life of the shared tree between Init and Shutdown.
 */
#include "qx/debug/ActionList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MenuFixture.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/FunctionAction.h"
#include "qx/debug/NodeAction.h"

namespace {

using menutest::W;
using Paths = std::vector<std::string>;

class ActionListTest : public menutest::MenuFixture {
protected:
    boost::shared_ptr<qx::debug::IAction> Command()
    {
        // The action captures the fixture and counts its calls in presses, so it must not be run
        // after the test has ended.
        return boost::shared_ptr<qx::debug::IAction>(new qx::debug::FunctionAction([this] { ++presses; }));
    }
    void AddCommand(const char* path) { Tree().Add(W(path), Command()); }
    int presses = 0;
};

TEST_F(ActionListTest, NewItemLandsBeforeTheBranchesItMakes)
{
    AddCommand("A/B/c");
    // The item comes first, then the branches made for it from the deepest up.
    EXPECT_EQ(EntryPaths(), (Paths{"A/B/c", "A/B", "A"}));
    EXPECT_EQ(Listed(""), Paths{"A"});
    EXPECT_EQ(Listed("A"), Paths{"B"});
    EXPECT_EQ(Listed("A/B"), Paths{"c"});

    const qx::debug::ActionList::Listing& top = Tree().GetActions(W(""));
    ASSERT_EQ(top.size(), 1u);
    // A branch is an entry with an action of its own, one that cannot be triggered and is marked
    // by the annotation "...".
    EXPECT_FALSE(top[0].action->Actionable());
    EXPECT_EQ(qx::StringToStdString(top[0].action->GetAnnotation()), "...");

    AddCommand("A/B/d");
    EXPECT_EQ(EntryPaths(), (Paths{"A/B/c", "A/B", "A", "A/B/d"})) << "branches are not made again";
    EXPECT_EQ(Listed("A/B"), (Paths{"c", "d"}));
}

TEST_F(ActionListTest, AddingAPathAgainReplacesItsItemAndMovesItLast)
{
    AddCommand("A/B/c");
    AddCommand("A/B/d");
    boost::shared_ptr<qx::debug::IAction> replacement = Command();
    Tree().Add(W("A/B/c"), replacement);
    // The old A/B/c is taken out and the new one goes to the end, while the branches A/B and A
    // keep their places.
    EXPECT_EQ(EntryPaths(), (Paths{"A/B", "A", "A/B/d", "A/B/c"}));
    EXPECT_EQ(Tree().GetEntries().back().action, replacement);
    EXPECT_EQ(Listed("A/B"), (Paths{"d", "c"}));
}

TEST_F(ActionListTest, AnItemAtABranchReplacesTheWholeBranch)
{
    AddCommand("A/B/c");
    AddCommand("A/B");
    // Adding at A/B first removes that path with everything below it, so A/B/c is gone too; A
    // stays, as it lies above.
    EXPECT_EQ(EntryPaths(), (Paths{"A", "A/B"}));
    EXPECT_TRUE(Tree().GetActions(W("A"))[0].action->Actionable());
}

TEST_F(ActionListTest, AnItemKeepsBeingAnItemWhenPathsGrowBelowIt)
{
    AddCommand("A");
    AddCommand("A/x");
    // A already has an entry, so no branch is made for it and its action can still be triggered.
    EXPECT_EQ(EntryPaths(), (Paths{"A", "A/x"}));
    EXPECT_TRUE(Tree().GetActions(W(""))[0].action->Actionable());
}

TEST_F(ActionListTest, RemoveTakesThePathAndEverythingBelowOnly)
{
    struct Case {
        const char* removed;
        Paths left;
    };
    // A path matches itself and what follows it after a slash: removing A spares AB, and "A/B/"
    // with its trailing slash matches nothing.
    const Case cases[] = {
        {"A", {"AB"}},
        {"A/B/c", {"A/B", "A", "AB"}},
        {"A/B", {"A", "AB"}},
        {"Nothing", {"A/B/c", "A/B", "A", "AB"}},
        {"A/B/", {"A/B/c", "A/B", "A", "AB"}},
    };
    for (const Case& c : cases) {
        qx::debug::ActionList::Init();
        AddCommand("A/B/c");
        AddCommand("AB");
        // Clears the flag set by the additions, so that the check after Remove sees the effect of
        // Remove alone, even where nothing matched.
        Tree().TakeChanged();
        Tree().Remove(W(c.removed));
        EXPECT_EQ(EntryPaths(), c.left) << c.removed;
        EXPECT_TRUE(Tree().TakeChanged()) << "every Remove marks the tree changed";
    }
}

TEST_F(ActionListTest, RemovingTheLastItemLeavesAnEmptyBranch)
{
    AddCommand("A/B/c");
    Tree().Remove(W("A/B/c"));
    // Branches are not pruned when their last item goes; A/B stays listed under A with nothing in
    // it.
    EXPECT_EQ(Listed("A"), Paths{"B"});
    EXPECT_TRUE(Listed("A/B").empty());
}

TEST_F(ActionListTest, ListingMatchesWholeSegmentsOnly)
{
    AddCommand("Multiplayer/Tweaks/Future packet");
    AddCommand("Multi");
    EXPECT_TRUE(Listed("Mu").empty());
    EXPECT_TRUE(Listed("Multiplayer/Tweaks/Future packet").empty()) << "an item has nothing below it";
    EXPECT_EQ(Listed(""), (Paths{"Multiplayer", "Multi"}));
    EXPECT_EQ(Listed("Multiplayer"), Paths{"Tweaks"});
}

TEST_F(ActionListTest, EveryAddMarksTheTreeChanged)
{
    EXPECT_TRUE(Tree().TakeChanged()) << "a new tree starts changed";
    EXPECT_FALSE(Tree().TakeChanged());
    AddCommand("A");
    EXPECT_TRUE(Tree().TakeChanged());
    qx::debug::DebugMenu::Refresh();
    EXPECT_TRUE(Tree().TakeChanged());
}

TEST_F(ActionListTest, EntriesBeyondTheInlineRoomBehaveAlike)
{
    // Six items more than the inline room, with the entry for the Top branch on top of that, so
    // the list has to grow past it.
    constexpr int kItems = qx::debug::ActionList::kInlineEntries + 6;
    for (int i = 0; i < kItems; ++i)
        AddCommand(("Top/item " + std::to_string(i)).c_str());
    const qx::debug::ActionList::Listing& items = Tree().GetActions(W("Top"));
    ASSERT_EQ(static_cast<int>(items.size()), kItems);
    EXPECT_EQ(qx::StringToStdString(items[64].name), "item 64");
    items[64].action->OnAction();
    EXPECT_EQ(presses, 1);
    Tree().Remove(W("Top/item 64"));
    // The listing is fetched again here and the earlier reference is not used after the removal.
    EXPECT_EQ(static_cast<int>(Tree().GetActions(W("Top")).size()), kItems - 1);
}

TEST_F(ActionListTest, SplitPathSplitsAtTheLastSeparator)
{
    struct Case {
        const char* path;
        bool split;
        const char* name;
        const char* parent;
    };
    // Without a slash the result is false, the whole path becomes the name and the parent argument
    // is left untouched. A trailing slash still splits, giving an empty name.
    const Case cases[] = {
        {"A/B/c", true, "c", "A/B"},
        {"A", false, "A", "unchanged"},
        {"A/", true, "", "A"},
    };
    for (const Case& c : cases) {
        qx::String name;
        qx::String parent = W("unchanged");
        EXPECT_EQ(qx::debug::ActionList::SplitPath(W(c.path), name, parent), c.split) << c.path;
        EXPECT_EQ(qx::StringToStdString(name), c.name) << c.path;
        EXPECT_EQ(qx::StringToStdString(parent), c.parent) << c.path;
    }
}

// Registration from several threads while another lists: no entry is lost
// and every entry's parent branch exists.
TEST_F(ActionListTest, RegistrationFromSeveralThreadsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kItemsEach = 50;
    std::atomic<bool> stop(false);
    std::thread lister([&] {
        while (!stop) {
            qx::debug::ActionList* tree = qx::debug::ActionList::GetActionList();
            // GetActions returns a reference into the tree, so the lock is held until the loop
            // over it has finished; a writer could otherwise change the entries meanwhile.
            tree->Lock();
            for (const qx::debug::NamedAction& e : tree->GetActions(W("Threads")))
                e.action->Actionable();
            tree->Unlock();
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t, this] {
            for (int i = 0; i < kItemsEach; ++i) {
                // The thread number in the path keeps the writers from replacing each other's
                // items, while they all share the Threads branch.
                const std::string path = "Threads/" + std::to_string(t) + "/" + std::to_string(i);
                qx::debug::DebugMenu::Add(W(path.c_str()), boost::function<void()>([this] { ++presses; }));
                if (i % 5 == 0)
                    qx::debug::DebugMenu::Remove(W(path.c_str()));
            }
        });
    for (std::thread& w : writers)
        w.join();
    // Set only after the writers have finished, so that listing goes on during the whole
    // registration.
    stop = true;
    lister.join();

    const Paths paths = EntryPaths();
    // One Threads branch, 4 thread branches, and 50 - 10 items left for each thread: 1 + 4 + 4 *
    // 40 = 165.
    EXPECT_EQ(paths.size(), 1u + kThreads + kThreads * (kItemsEach - kItemsEach / 5));
    for (const std::string& p : paths) {
        const std::string::size_type slash = p.rfind('/');
        if (slash != std::string::npos) {
            EXPECT_NE(std::find(paths.begin(), paths.end(), p.substr(0, slash)), paths.end()) << p;
        }
    }
}

TEST(ActionListLifeTest, TheTreeExistsFromInitToShutdown)
{
    qx::debug::ActionList::Init();
    qx::debug::ActionList* first = qx::debug::ActionList::GetActionList();
    ASSERT_NE(first, nullptr);
    qx::debug::DebugMenu::Add(W("Old/item"), boost::function<void()>([] {}));
    // A second Init discards the tree with its item, so first must not be used from here on. The
    // check looks at the entries and not the addresses, as a new tree may reuse the old address.
    qx::debug::ActionList::Init();
    qx::debug::ActionList* second = qx::debug::ActionList::GetActionList();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetEntries().empty()) << "Init replaces the tree";
    qx::debug::ActionList::Shutdown();
    EXPECT_EQ(qx::debug::ActionList::GetActionList(), nullptr);
}

}  // namespace
