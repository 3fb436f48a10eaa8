/*
 * Checks a node alone and within a tree: its empty defaults, the way a posted event travels up and
 * the way an update travels down. The trees consist of probes that write each call to a shared
 * Journal, so one comparison shows both who was reached and in which order. Where a tree is built
 * first, the journal is cleared before the call under test, which leaves that call's lines alone.
 */
#include "qx/scene2d/Node.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Probes.h"
#include "qx/scene2d/Animation.h"
#include "qx/scene2d/Keyframe.h"

namespace {

using qx::scene2d::NodePtr;
using scene2dtest::Journal;
using scene2dtest::MakeGroup;
using scene2dtest::MakeNode;
using scene2dtest::ProbeEvent;
using scene2dtest::ProbeGroup;
using scene2dtest::ProbeNode;

using Names = std::vector<std::string>;

TEST(Node, ALeafHasNoParentNoAnimationNoChildrenAndIsVisible)
{
    Journal journal;
    const boost::shared_ptr<ProbeNode> leaf = MakeNode("a", &journal);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetAnimation(), nullptr);
    EXPECT_TRUE(leaf->IsVisible());

    // Both callbacks raise the same flag, and the Find predicate accepts whatever it is given, so
    // a leaf that offered itself would show up in the result too.
    bool visited = false;
    leaf->ForEach([&](const NodePtr&) { visited = true; });
    EXPECT_EQ(leaf->Find([&](const NodePtr&) { return visited = true; }), nullptr);
    EXPECT_FALSE(visited);

    // A leaf's SendEvent is its OnEvent.
    EXPECT_FALSE(leaf->SendEvent(ProbeEvent()));
    leaf->consumes = true;
    EXPECT_TRUE(leaf->SendEvent(ProbeEvent()));
    EXPECT_EQ(journal, (Journal{"a event 1001", "a event 1001"}));
}

// r: [s: [a, sibling], other]. Bubbling from a calls OnEvent on a, s and r
// in turn; siblings and children are never visited, and the visible flag
// plays no part.
TEST(Node, PostEventBubblesUpTheParentChainUntilOneConsumes)
{
    struct Case {
        const char* name;
        // Names the probe that consumes the event; empty stands for none.
        std::string consumer;
        bool sInvisible;
        Journal offered;
        bool consumed;
    };
    const Case cases[] = {
        {"nobody consumes", "", false, {"a", "s", "r"}, false},
        {"the node itself consumes", "a", false, {"a"}, true},
        {"the parent consumes", "s", false, {"a", "s"}, true},
        {"the top consumes", "r", false, {"a", "s", "r"}, true},
        {"an invisible parent still hears it", "s", true, {"a", "s"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        const boost::shared_ptr<ProbeGroup> r = MakeGroup("r", &journal);
        const boost::shared_ptr<ProbeGroup> s = MakeGroup("s", &journal);
        const boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
        r->AppendChild(s);
        r->AppendChild(MakeNode("other", &journal));
        s->AppendChild(a);
        s->AppendChild(MakeNode("sibling", &journal));
        s->SetVisible(!c.sInvisible);
        // Lets the table choose a probe by name. A misspelt name makes at() throw instead of
        // passing as a case without a consumer.
        std::map<std::string, std::function<void()>> consume{
            {"a", [&] { a->consumes = true; }}, {"s", [&] { s->consumes = true; }}, {"r", [&] { r->consumes = true; }}};
        if (!c.consumer.empty())
            consume.at(c.consumer)();
        journal.clear();

        EXPECT_EQ(a->PostEvent(ProbeEvent()), c.consumed);
        EXPECT_EQ(scene2dtest::Receivers(journal), c.offered);
    }

    // Without a parent the walk ends after the node itself and reports the event as not consumed.
    Journal journal;
    const boost::shared_ptr<ProbeNode> alone = MakeNode("alone", &journal);
    EXPECT_FALSE(alone->PostEvent(ProbeEvent()));
    EXPECT_EQ(journal, (Journal{"alone event 1001"}));
}

// The animation advances by the step's whole milliseconds times 0.001
// (999 ms is 0.999000072 s so, 0.999000013 s if divided by 1000), before
// the children are updated, first to last, whether visible or not.
TEST(Node, UpdateAdvancesTheAnimationThenEveryChild)
{
    Journal journal;
    const boost::shared_ptr<ProbeGroup> g = MakeGroup("g", &journal);
    const boost::shared_ptr<ProbeGroup> s = MakeGroup("s", &journal);
    g->AppendChild(MakeNode("a", &journal));
    g->AppendChild(s);
    s->AppendChild(MakeNode("c", &journal));
    s->SetVisible(false);

    std::unique_ptr<qx::scene2d::Animation> animation(new qx::scene2d::Animation());
    // The test keeps its own reference to the keyframe, because the animation is moved into the
    // node and the time has to be read afterwards. With no easing and a duration of 2 s, 0.999 s
    // gives the factor 0.4995.
    const boost::shared_ptr<qx::scene2d::Keyframe> keyframe =
        boost::make_shared<qx::scene2d::Keyframe>(qx::scene2d::Keyframe::Easing(), 2.0f);
    keyframe->AppendValue(std::make_unique<scene2dtest::RecordingValue>("v", &journal));
    animation->GetKeyframeList().push_back(keyframe);
    g->SetAnimation(std::move(animation));
    ASSERT_NE(g->GetAnimation(), nullptr);
    journal.clear();

    g->OnUpdate(qx::Timestep(999));
    // EXPECT_EQ compares floats exactly, and the two results named above are neighbouring floats,
    // so a change in the arithmetic is noticed.
    EXPECT_EQ(keyframe->GetCurrentTime(), 0.999000072f);
    // The walk goes depth first: c follows its parent s. The animation's line comes after g's own
    // because the probe notes the call before passing it to its base class.
    EXPECT_EQ(journal, (Journal{"g update 999", "v apply 0.4995", "a update 999", "s update 999",
                                "c update 999"}));
}

}  // namespace
