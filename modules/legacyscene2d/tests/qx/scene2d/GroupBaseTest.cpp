#include "qx/scene2d/GroupBase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/scene2d/NodeEvent.h"
#include "support/Captured.h"
#include "Probes.h"

namespace {

using qx::scene2d::GroupBase;
using qx::scene2d::NodePtr;
using scene2dtest::ChildNames;
using scene2dtest::Journal;
using scene2dtest::MakeGroup;
using scene2dtest::MakeNode;
using scene2dtest::NameOf;
using scene2dtest::ProbeEvent;
using scene2dtest::ProbeGroup;
using scene2dtest::ProbeNode;

using Names = std::vector<std::string>;

// A group "g" inside a root "r" (so that bubbling would show), a second
// group "h", and the leaves a, b, c and x, all noting into one journal.
struct Tree {
    // Only g is put into the tree here. The leaves start without a parent, and h stays outside r,
    // so a case can move nodes between two unrelated groups.
    Tree()
        : r(MakeGroup("r", &journal)), g(MakeGroup("g", &journal)), h(MakeGroup("h", &journal)),
          nodes{{"a", MakeNode("a", &journal)},
                {"b", MakeNode("b", &journal)},
                {"c", MakeNode("c", &journal)},
                {"x", MakeNode("x", &journal)}}
    {
        r->AppendChild(g);
        journal.clear();
    }

    // at() throws on a misspelt name, where operator[] would quietly add an empty pointer that the
    // group then refuses.
    const NodePtr& N(const std::string& name) { return nodes.at(name); }

    // "g", "h" or "-" for the parent of the named node.
    std::string ParentOf(const std::string& name)
    {
        // A parent that is neither g nor h gives "?", which no case expects, so a wrong link fails
        // the comparison instead of passing for a missing one.
        const GroupBase* parent = N(name)->GetParent();
        if (!parent)
            return "-";
        return parent == g.get() ? "g" : parent == h.get() ? "h" : "?";
    }

    // Declared first and so destroyed last: the groups and leaves below are given its address.
    Journal journal;
    boost::shared_ptr<ProbeGroup> r;
    boost::shared_ptr<ProbeGroup> g;
    boost::shared_ptr<ProbeGroup> h;
    std::map<std::string, NodePtr> nodes;
};

// Every announcement goes to the edited group's own OnEvent only: the
// journals of its children and of its parent "r" never show one.
TEST(GroupBase, ChildListEditsKeepParentsAndAnnounceThemselvesToTheGroup)
{
    // children is the list of g alone, even when the edit also touches h, whereas events holds the
    // lines of both groups. Only the nodes named in parents have their parent checked.
    struct Case {
        const char* name;
        Names start;
        std::function<void(Tree&)> edit;
        Names children;
        Journal events;
        std::map<std::string, std::string> parents;
    };
    // The list and the parent link are separate facts, and the cases pin down where they part.
    // Appending to h a node that g still lists leaves it in both lists with h as its parent.
    // Announcements follow the edit, not the number of entries: replacing b in a, b, c, b changes
    // two entries but gives one 18 and one 17. ClearChildren differs, with one 18 for each entry,
    // so a node listed twice is announced twice.
    const Case cases[] = {
        {"append keeps insertion order",
         {},
         [](Tree& t) {
             t.g->AppendChild(t.N("a"));
             t.g->AppendChild(t.N("b"));
         },
         {"a", "b"},
         {"g event 17 a", "g event 17 b"},
         {{"a", "g"}, {"b", "g"}}},
        {"the same node appended twice is listed twice",
         {},
         [](Tree& t) {
             t.g->AppendChild(t.N("a"));
             t.g->AppendChild(t.N("a"));
         },
         {"a", "a"},
         {"g event 17 a", "g event 17 a"},
         {{"a", "g"}}},
        {"append does not consult the previous parent",
         {"a"},
         [](Tree& t) { t.h->AppendChild(t.N("a")); },
         {"a"},
         {"h event 17 a"},
         {{"a", "h"}}},
        {"remove keeps the others in order",
         {"a", "b", "c"},
         [](Tree& t) { t.g->RemoveChild(t.N("b")); },
         {"a", "c"},
         {"g event 18 b"},
         {{"a", "g"}, {"b", "-"}, {"c", "g"}}},
        {"remove takes every entry of the node, with one announcement",
         {"a", "b", "a"},
         [](Tree& t) { t.g->RemoveChild(t.N("a")); },
         {"b"},
         {"g event 18 a"},
         {{"a", "-"}, {"b", "g"}}},
        {"remove of a node that is not a child still clears its parent and announces it",
         {"a"},
         [](Tree& t) {
             // x is listed by h only, yet the removal through g leaves it without a parent while h
             // goes on listing it.
             t.h->AppendChild(t.N("x"));
             t.g->RemoveChild(t.N("x"));
         },
         {"a"},
         {"h event 17 x", "g event 18 x"},
         {{"a", "g"}, {"x", "-"}}},
        {"replace points every entry at the new node, in place",
         {"a", "b", "c", "b"},
         [](Tree& t) { t.g->ReplaceChild(t.N("b"), t.N("x")); },
         {"a", "x", "c", "x"},
         {"g event 18 b", "g event 17 x"},
         {{"b", "-"}, {"x", "g"}}},
        {"replace of a node that is not a child changes only the parents",
         {"a"},
         [](Tree& t) { t.g->ReplaceChild(t.N("b"), t.N("x")); },
         {"a"},
         {"g event 18 b", "g event 17 x"},
         {{"a", "g"}, {"b", "-"}, {"x", "g"}}},
        {"clear announces each child, first to last",
         {"a", "b", "a"},
         [](Tree& t) { t.g->ClearChildren(); },
         {},
         {"g event 18 a", "g event 18 b", "g event 18 a"},
         {{"a", "-"}, {"b", "-"}}},
        {"moving a node: remove it, then append it to the other group",
         {"a", "b"},
         [](Tree& t) {
             // The order matters: RemoveChild clears the parent whoever it is, so removing from g
             // after appending to h would wipe out the link to h.
             t.g->RemoveChild(t.N("a"));
             t.h->AppendChild(t.N("a"));
         },
         {"b"},
         {"g event 18 a", "h event 17 a"},
         {{"a", "h"}, {"b", "g"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        for (const std::string& name : c.start)
            t.g->AppendChild(t.N(name));
        // Drops the announcements made while filling g, leaving only those of the edit.
        t.journal.clear();
        c.edit(t);
        EXPECT_EQ(ChildNames(*t.g), c.children);
        EXPECT_EQ(t.journal, c.events);
        for (const auto& [node, parent] : c.parents)
            EXPECT_EQ(t.ParentOf(node), parent) << node;
    }
}

TEST(GroupBase, AnAnnouncementHoldsItsNodeAliveWhileItIsHandled)
{
    // Once the local pointer is reset, g's list is the only owner of the node. Taking it off the
    // list would then destroy it before or during the announcement, unless RemoveChild holds a
    // reference of its own until the handler returns.
    Journal journal;
    const boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
    boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
    const boost::weak_ptr<ProbeNode> watch = a;
    // Kept for comparing addresses only; it is never dereferenced, since the node is gone by the
    // end of the test.
    const ProbeNode* raw = a.get();
    g->AppendChild(a);
    a.reset();

    bool aliveWhileHandled = false;
    g->onEvent = [&](const qx::Event& event) {
        // The id is tested before the cast because static_cast does no check: the event may be
        // read as a NodeRemoveEvent only when its id says so.
        if (event.GetEventId() == qx::kNodeRemoveEventId)
            aliveWhileHandled = !watch.expired() &&
                                static_cast<const qx::scene2d::NodeRemoveEvent&>(event).GetNode().get() == raw;
        return false;
    };
    // The argument comes straight from the group's own list, and no named copy is held here that
    // would keep the node alive and hide an early release.
    g->RemoveChild(g->GetChildren().front());
    EXPECT_TRUE(aliveWhileHandled);
    EXPECT_TRUE(watch.expired());
}

TEST(GroupBase, ClearChildrenEmptiesTheListAfterTheLastAnnouncement)
{
    Journal journal;
    const boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
    g->AppendChild(MakeNode("a", &journal));
    g->AppendChild(MakeNode("b", &journal));
    // Collects the list's size at each announcement. Taking children off one at a time would give
    // 2, 1 or 1, 0; the expected 2, 2 means that a handler still sees the full list during the
    // last announcement.
    std::vector<std::size_t> listedWhileAnnounced;
    g->onEvent = [&](const qx::Event&) {
        listedWhileAnnounced.push_back(g->GetChildren().size());
        return false;
    };
    g->ClearChildren();
    EXPECT_EQ(listedWhileAnnounced, (std::vector<std::size_t>{2, 2}));
    EXPECT_TRUE(g->GetChildren().empty());
}

// Without events; a child that outlives the group no longer names it as its
// parent (bubbling from it then ends at the child), while a child that has
// moved on keeps its new parent.
TEST(GroupBase, DestroyingAGroupReleasesItsChildrenQuietly)
{
    Journal journal;
    boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
    const boost::shared_ptr<ProbeGroup> h = MakeGroup("h", &journal);
    const boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
    const boost::shared_ptr<ProbeNode> b = MakeNode("b", &journal);
    g->AppendChild(a);
    g->AppendChild(b);
    // Appending b to h without removing it from g leaves it in both lists with h as its parent.
    // The destructor of g therefore has to compare before clearing: it may reset a's link, which
    // still names g, but not b's.
    h->AppendChild(b);
    journal.clear();

    g.reset();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), h.get());
    // The event reaches a itself and then has nowhere to bubble to. A link left pointing at g
    // would lead into a destroyed group here.
    EXPECT_FALSE(a->PostEvent(ProbeEvent()));
    EXPECT_EQ(journal, (Journal{"a event 1001"}));
}

// The walk goes over a copy (inline up to 16 children, on the heap beyond),
// so a function that empties the list and fills it anew still visits
// exactly the children present at the start, each kept alive until then.
TEST(GroupBase, ForEachVisitsTheChildrenPresentAtItsStartWhateverTheFunctionEdits)
{
    // The counts lie on both sides of the inline limit: 3 and 16 fit, 17 is the first to need the
    // heap, and 40 is well beyond it.
    for (const int count : {3, 16, 17, 40}) {
        SCOPED_TRACE(count);
        Journal journal;
        const boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
        Names original;
        for (int i = 0; i < count; ++i) {
            original.push_back("old" + std::to_string(i));
            g->AppendChild(MakeNode(original.back(), &journal));
        }
        Names visited;
        Names added;
        // With three children, old0 is visited first, clears the list and appends new1; old1 then
        // appends new2 and old2 appends new3. The walk visits old0, old1, old2 and leaves new1,
        // new2, new3 listed. After the clear nothing in this test owns the old nodes, so reading
        // their names depends on the references held by the walk.
        g->ForEach([&](const NodePtr& child) {
            visited.push_back(NameOf(child));
            if (visited.size() == 1)
                g->ClearChildren();
            added.push_back("new" + std::to_string(visited.size()));
            g->AppendChild(MakeNode(added.back(), &journal));
        });
        EXPECT_EQ(visited, original);
        EXPECT_EQ(ChildNames(*g), added);
    }
}

TEST(GroupBase, FindSearchesDepthFirstInPreOrderWithoutTestingTheGroupItself)
{
    // g: [a: [a1: [a11], a2], b: [b1], c]
    Journal journal;
    const boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
    const boost::shared_ptr<ProbeGroup> a = MakeGroup("a", &journal);
    const boost::shared_ptr<ProbeGroup> a1 = MakeGroup("a1", &journal);
    const boost::shared_ptr<ProbeGroup> b = MakeGroup("b", &journal);
    g->AppendChild(a);
    a->AppendChild(a1);
    a1->AppendChild(MakeNode("a11", &journal));
    a->AppendChild(MakeNode("a2", &journal));
    g->AppendChild(b);
    b->AppendChild(MakeNode("b1", &journal));
    g->AppendChild(MakeNode("c", &journal));

    // tested lists the nodes shown to the predicate, in order, so a case checks where the search
    // stops as well as what it returns. A found of "-" stands for an empty result.
    struct Case {
        const char* name;
        Names accepted;
        std::string found;
        Names tested;
    };
    // When a11 and b are both accepted, the order a, a1, a11 reaches a11 first, and b is never
    // tested although it lies higher in the tree. When a1 and a11 are both accepted, a1 wins
    // because a group is tested before its children.
    const Case cases[] = {
        {"nothing matches", {"zz"}, "-", {"a", "a1", "a11", "a2", "b", "b1", "c"}},
        {"a match deep in the first child's subtree comes before a later sibling",
         {"a11", "b"},
         "a11",
         {"a", "a1", "a11"}},
        {"a node is tested before its children", {"a1", "a11"}, "a1", {"a", "a1"}},
        {"the last child", {"c"}, "c", {"a", "a1", "a11", "a2", "b", "b1", "c"}},
        {"the group itself is never tested", {"g"}, "-", {"a", "a1", "a11", "a2", "b", "b1", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Names tested;
        const NodePtr found = g->Find([&](const NodePtr& node) {
            tested.push_back(NameOf(node));
            return std::find(c.accepted.begin(), c.accepted.end(), NameOf(node)) != c.accepted.end();
        });
        EXPECT_EQ(NameOf(found), c.found);
        EXPECT_EQ(tested, c.tested);
    }

    bool called = false;
    // The predicate returns the value it assigns, so it would accept whatever it was given. A call
    // would both set the flag and count as a match.
    EXPECT_EQ(MakeGroup("empty", &journal)->Find([&](const NodePtr&) { return called = true; }), nullptr);
    EXPECT_FALSE(called);
}

// r: [a, s: [c, d], b]. A group is offered an event before its children,
// children first to last; the first that consumes ends the walk.
TEST(GroupBase, SendEventOffersTheGroupThenItsChildrenUntilOneConsumes)
{
    // offered names the receivers in order, including the one that consumed the event, and
    // consumed is the value returned by the send.
    struct Case {
        const char* name;
        Names consumers;
        Names invisible;
        bool toChildrenOnly;
        Journal offered;
        bool consumed;
    };
    // With d and b both willing to consume, the walk goes r, a, s, c, d and stops, so b never sees
    // the event. An invisible group is not offered the event even when it would consume it, but a
    // leaf's flag is not looked at, so an invisible a still consumes. SendEventToChildren leaves
    // out both the visible check and the OnEvent of the group it is called on, while the inner
    // group s is still asked before its own children.
    const Case cases[] = {
        {"nobody consumes", {}, {}, false, {"r", "a", "s", "c", "d", "b"}, false},
        {"the group consumes before its children", {"r"}, {}, false, {"r"}, true},
        {"the first child consumes", {"a"}, {}, false, {"r", "a"}, true},
        {"an inner group's own OnEvent hides the event from its children", {"s"}, {}, false, {"r", "a", "s"}, true},
        {"a child of the inner group consumes", {"d", "b"}, {}, false, {"r", "a", "s", "c", "d"}, true},
        {"an invisible inner group is skipped with its children", {"s"}, {"s"}, false, {"r", "a", "b"}, false},
        {"an invisible root consumes nothing", {"r", "a"}, {"r"}, false, {}, false},
        {"a leaf's own visible flag plays no part", {"a"}, {"a"}, false, {"r", "a"}, true},
        {"to the children only: the group's flag and OnEvent are passed over",
         {"r"},
         {"r"},
         true,
         {"a", "s", "c", "d", "b"},
         false},
        {"to the children only: a child consumes", {"c"}, {}, true, {"a", "s", "c"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        // Groups and leaves need separate maps because they are different probe types; the loops
        // below pick the map by whether the name is a leaf.
        std::map<std::string, boost::shared_ptr<ProbeNode>> leaves;
        std::map<std::string, boost::shared_ptr<ProbeGroup>> groups;
        for (const char* name : {"r", "s"})
            groups[name] = MakeGroup(name, &journal);
        for (const char* name : {"a", "b", "c", "d"})
            leaves[name] = MakeNode(name, &journal);
        groups["r"]->AppendChild(leaves["a"]);
        groups["r"]->AppendChild(groups["s"]);
        groups["s"]->AppendChild(leaves["c"]);
        groups["s"]->AppendChild(leaves["d"]);
        groups["r"]->AppendChild(leaves["b"]);
        journal.clear();
        // The names must be among the six created above: one that is not a leaf goes to
        // groups[name], which would insert an empty pointer for an unknown name.
        for (const std::string& name : c.consumers) {
            if (leaves.count(name))
                leaves[name]->consumes = true;
            else
                groups[name]->consumes = true;
        }
        for (const std::string& name : c.invisible) {
            if (leaves.count(name))
                leaves[name]->SetVisible(false);
            else
                groups[name]->SetVisible(false);
        }
        const bool consumed =
            c.toChildrenOnly ? groups["r"]->SendEventToChildren(ProbeEvent()) : groups["r"]->SendEvent(ProbeEvent());
        EXPECT_EQ(consumed, c.consumed);
        // Receivers reduces the journal to names, so these cases compare who was reached and in
        // what order, not the event id.
        EXPECT_EQ(scene2dtest::Receivers(journal), c.offered);
    }
}

// g: [a, b, c], held by g's list alone. When a handles the event it edits
// the list; children no longer listed are not offered the event afterwards,
// and the walk keeps every child alive while it runs (the sanitizer would
// see a freed one).
struct WalkTree {
    WalkTree() : g(MakeGroup("g", &journal)), h(MakeGroup("h", &journal)), x(MakeNode("x", &journal))
    {
        for (const char* name : {"a", "b", "c"})
            g->AppendChild(MakeNode(name, &journal));
        journal.clear();
    }

    // The child of g so named.
    NodePtr Child(const std::string& name) const
    {
        // Returns a new reference, so a caller that stores the result keeps the node alive after
        // its removal. An unknown name gives an empty pointer.
        for (const NodePtr& child : g->GetChildren()) {
            if (NameOf(child) == name)
                return child;
        }
        return NodePtr();
    }

    // Outlives the groups and nodes declared after it, which are given its address.
    Journal journal;
    boost::shared_ptr<ProbeGroup> g;
    boost::shared_ptr<ProbeGroup> h;
    NodePtr x;
};

TEST(GroupBase, AChildRemovedDuringAnEventWalkIsNotOfferedItAfterwards)
{
    // afterA holds the lines that follow a's own: first the announcements made by the edit, which
    // runs inside a's handler, then the offers to the children still due.
    struct Case {
        const char* name;
        std::function<void(WalkTree&)> edit;
        Journal afterA;
    };
    // The walk follows the order of the list at its start and skips a child that is no longer
    // listed when its turn comes. After a removes b and appends it again the list reads a, c, b,
    // yet b is still offered the event before c. The replacement x is listed in time but was not
    // there at the start, so it is not offered the event.
    const Case cases[] = {
        {"a removes a later child", [](WalkTree& t) { t.g->RemoveChild(t.Child("b")); }, {"g event 18 b", "c event 1001"}},
        {"a removes itself",
         [](WalkTree& t) { t.g->RemoveChild(t.Child("a")); },
         {"g event 18 a", "b event 1001", "c event 1001"}},
        {"a clears the group",
         [](WalkTree& t) { t.g->ClearChildren(); },
         {"g event 18 a", "g event 18 b", "g event 18 c"}},
        {"a moves a later child to another group",
         [](WalkTree& t) {
             // The pointer has to be fetched before the removal: Child searches g's list, so
             // afterwards it would find nothing and the append would get an empty node.
             const NodePtr c = t.Child("c");
             t.g->RemoveChild(c);
             t.h->AppendChild(c);
         },
         {"g event 18 c", "h event 17 c", "b event 1001"}},
        {"a replaces a later child; the new one was not there at the start",
         [](WalkTree& t) { t.g->ReplaceChild(t.Child("b"), t.x); },
         {"g event 18 b", "g event 17 x", "c event 1001"}},
        {"a child removed and appended again is listed, so still offered",
         [](WalkTree& t) {
             const NodePtr b = t.Child("b");
             t.g->RemoveChild(b);
             t.g->AppendChild(b);
         },
         {"g event 18 b", "g event 17 b", "b event 1001", "c event 1001"}},
    };
    for (const bool toChildrenOnly : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (toChildrenOnly ? ", to the children only" : ""));
            WalkTree t;
            // The cast holds because the children of g come from MakeNode. The temporary returned
            // by Child ends with this statement, leaving g's list as the only owner again. When a
            // removes itself, the handler being run belongs to the node just taken off the list.
            boost::static_pointer_cast<ProbeNode>(t.Child("a"))->onEvent = [&t, &c](const qx::Event&) {
                c.edit(t);
                return false;
            };
            const bool consumed = toChildrenOnly ? t.g->SendEventToChildren(ProbeEvent()) : t.g->SendEvent(ProbeEvent());
            EXPECT_FALSE(consumed);
            Journal expected;
            // SendEvent offers the event to g before its children; SendEventToChildren does not,
            // and from there on both must behave alike.
            if (!toChildrenOnly)
                expected.push_back("g event 1001");
            expected.push_back("a event 1001");
            expected.insert(expected.end(), c.afterA.begin(), c.afterA.end());
            EXPECT_EQ(t.journal, expected);
        }
    }
}

// r: [a, s: [c], a]: drawing and preparation go first to last (a listed
// twice is drawn twice); an invisible group reaches none of its children,
// yet updates still reach every node.
TEST(GroupBase, VisibleDecidesPreparationAndDrawingButNotUpdates)
{
    // Chooses which of OnDraw, OnPrepare and OnUpdate is called on the root.
    enum Walk { kDraw, kPrepare, kUpdate };
    struct Case {
        const char* name;
        Walk walk;
        Names invisible;
        Journal reached;
    };
    // The visible flag of a group stops the walk below it, not the call to the group itself, so "s
    // draw" still appears for an invisible s while "c draw" does not. For updates the flag is
    // ignored, and a, being listed twice, is updated twice per step.
    const Case cases[] = {
        {"drawing, all visible", kDraw, {}, {"r draw", "a draw", "s draw", "c draw", "a draw"}},
        {"drawing skips an invisible group's children", kDraw, {"s"}, {"r draw", "a draw", "s draw", "a draw"}},
        {"drawing an invisible root", kDraw, {"r"}, {"r draw"}},
        {"a leaf's own flag plays no part in drawing", kDraw, {"c"}, {"r draw", "a draw", "s draw", "c draw", "a draw"}},
        {"preparation skips an invisible group's children",
         kPrepare,
         {"s"},
         {"r prepare", "a prepare", "s prepare", "a prepare"}},
        {"preparing an invisible root", kPrepare, {"r"}, {"r prepare"}},
        {"updates reach invisible groups and their children",
         kUpdate,
         {"r", "s"},
         {"r update 16", "a update 16", "s update 16", "c update 16", "a update 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        std::map<std::string, boost::shared_ptr<ProbeGroup>> groups{{"r", MakeGroup("r", &journal)},
                                                                   {"s", MakeGroup("s", &journal)}};
        const boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
        const boost::shared_ptr<ProbeNode> leafC = MakeNode("c", &journal);
        groups["r"]->AppendChild(a);
        groups["r"]->AppendChild(groups["s"]);
        groups["s"]->AppendChild(leafC);
        groups["r"]->AppendChild(a);
        for (const std::string& name : c.invisible) {
            // Of the leaves only c may be named as invisible; any name other than c, r or s would
            // make groups[name] insert an empty pointer.
            if (name == "c")
                leafC->SetVisible(false);
            else
                groups[name]->SetVisible(false);
        }
        journal.clear();
        qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
        if (c.walk == kDraw)
            groups["r"]->OnDraw(graphics);
        else if (c.walk == kPrepare)
            groups["r"]->OnPrepare(graphics);
        else
            groups["r"]->OnUpdate(qx::Timestep(16));
        EXPECT_EQ(journal, c.reached);
    }
}

TEST(GroupBase, RefusesEmptyNodesInEdits)
{
    // line is the part of the log that names the method and the condition that failed, which also
    // tells the two refusals of ReplaceChild apart.
    struct Case {
        const char* name;
        std::function<void(Tree&)> edit;
        const char* line;
    };
    const Case cases[] = {
        {"append", [](Tree& t) { t.g->AppendChild(NodePtr()); }, "AppendChild: refused, !child"},
        {"remove", [](Tree& t) { t.g->RemoveChild(NodePtr()); }, "RemoveChild: refused, !child"},
        {"replace an empty node", [](Tree& t) { t.g->ReplaceChild(NodePtr(), t.N("x")); },
         "ReplaceChild: refused, !oldChild"},
        {"replace with an empty node", [](Tree& t) { t.g->ReplaceChild(t.N("a"), NodePtr()); },
         "ReplaceChild: refused, !newChild"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        // Gives each refused edit something it could damage: a is the listed child in the case
        // that replaces it with an empty node, and the journal is emptied so that one announcement
        // would show.
        t.g->AppendChild(t.N("a"));
        t.journal.clear();
        const std::string log = qx::testsupport::CapturedStderr([&] { c.edit(t); });
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // A refusal must come before any change. A ReplaceChild that began its work first could
        // detach a, or give x a parent, before noticing the empty node.
        EXPECT_EQ(ChildNames(*t.g), Names{"a"});
        EXPECT_EQ(t.ParentOf("a"), "g");
        EXPECT_EQ(t.ParentOf("x"), "-");
        EXPECT_TRUE(t.journal.empty());
    }
}

}  // namespace
