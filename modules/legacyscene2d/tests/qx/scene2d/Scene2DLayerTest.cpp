/*
 * Checks a layer that holds the root of a node tree and hands updates, events, preparation and
 * drawing on to it. A new root is told the layer's size at once, and later orientations reach
 * whichever root is current. Most of the tests read a Journal or a list of sizes filled by probe
 * nodes; the last one draws into a GL target and compares pixels. The tests also cover a layer
 * without a root and a root that is replaced while the tree is still being walked.
 */
#include "qx/scene2d/Scene2DLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Probes.h"
#include "qx/Color.h"
#include "qx/LayerResizeEvent.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/scene2d/Group.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using qx::scene2d::NodePtr;
using qx::scene2d::Scene2DLayer;
using scene2dtest::Journal;
using scene2dtest::MakeGroup;
using scene2dtest::MakeNode;
using scene2dtest::ProbeEvent;
using scene2dtest::ProbeGroup;
using scene2dtest::ProbeNode;

// Notes the size of every resize event that reaches it.
void NoteResizes(ProbeNode& node, std::vector<std::string>* sizes)
{
    // The handler keeps the bare pointer, so the vector has to outlive every event sent to the
    // node. It answers false so that the resize goes on to other nodes.
    node.onEvent = [sizes](const qx::Event& event) {
        if (event.GetEventId() == qx::kLayerResizeEventId) {
            // The cast is valid because the id has just been checked; the event's type is not
            // tested otherwise.
            const auto& resize = static_cast<const qx::LayerResizeEvent&>(event);
            sizes->push_back(std::to_string(resize.GetWidth()) + "x" + std::to_string(resize.GetHeight()));
        }
        return false;
    };
}

TEST(Scene2DLayer, ForwardsUpdatesEventsPreparationAndDrawingToTheRoot)
{
    Journal journal;
    const boost::shared_ptr<ProbeGroup> root = MakeGroup("r", &journal);
    const boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
    root->AppendChild(a);
    // Appending is done before this point, so whatever is in the journal after the next line would
    // come from the layer's constructor.
    journal.clear();
    Scene2DLayer layer(root, "scene");
    EXPECT_TRUE(journal.empty()) << "construction sends nothing";
    EXPECT_EQ(layer.GetRoot(), root);
    EXPECT_STREQ(layer.GetName(), "scene");

    // The update never ends the stack's walk, even when a node consumes
    // every event.
    a->consumes = true;
    EXPECT_FALSE(layer.OnUpdate(qx::Timestep(16)));
    EXPECT_EQ(journal, (Journal{"r update 16", "a update 16"}));

    // Unlike the update, an event returns the tree's answer. The root's line comes first in both
    // rounds: a group is offered the event before its child, and it is the child's answer that
    // decides here.
    for (const bool consumes : {false, true}) {
        a->consumes = consumes;
        journal.clear();
        EXPECT_EQ(layer.OnEvent(ProbeEvent()), consumes);
        EXPECT_EQ(journal, (Journal{"r event 1001", "a event 1001"}));
    }

    journal.clear();
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    layer.OnPrepare(graphics);
    layer.OnDraw(graphics);
    // The whole tree is prepared before the first node draws, since the two are separate walks.
    EXPECT_EQ(journal, (Journal{"r prepare", "a prepare", "r draw", "a draw"}));
}

// The new tree lays itself out at once at the layer's size, 0 by 0 before
// the first orientation; later orientations reach the root the same way,
// through the layer's own resize event.
TEST(Scene2DLayer, SetRootSendsTheNewTreeTheLayersSize)
{
    struct Case {
        const char* name;
        boost::shared_ptr<qx::Orientation> orientation;
        std::string size;
    };
    // A quarter turn swaps the sides: 240 by 320 at 90 reaches the nodes as 320x240.
    const Case cases[] = {
        {"before any orientation", nullptr, "0x0"},
        {"upright", boost::make_shared<qx::Orientation>(240, 320, 0), "240x320"},
        {"turned a quarter", boost::make_shared<qx::Orientation>(240, 320, 90), "320x240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        std::vector<std::string> oldSizes;
        std::vector<std::string> newSizes;
        const boost::shared_ptr<ProbeNode> oldRoot = MakeNode("old", &journal);
        NoteResizes(*oldRoot, &oldSizes);
        Scene2DLayer layer(oldRoot, "scene");
        if (c.orientation)
            layer.SetOrientation(c.orientation);
        // Setting the orientation sent the old root a resize. Once that is dropped, the list must
        // stay empty, which shows that a replaced root hears neither SetRoot nor later
        // orientations.
        oldSizes.clear();

        // A group root hands the event down its tree.
        const boost::shared_ptr<ProbeGroup> newRoot = MakeGroup("new", &journal);
        const boost::shared_ptr<ProbeNode> child = MakeNode("child", &journal);
        NoteResizes(*child, &newSizes);
        newRoot->AppendChild(child);
        layer.SetRoot(newRoot);
        EXPECT_EQ(layer.GetRoot(), newRoot);
        // Comparing the whole list also proves that the size arrives exactly once.
        EXPECT_EQ(newSizes, std::vector<std::string>{c.size});

        layer.SetOrientation(boost::make_shared<qx::Orientation>(100, 50, 0));
        EXPECT_EQ(newSizes, (std::vector<std::string>{c.size, "100x50"}));
        EXPECT_TRUE(oldSizes.empty());
    }
}

TEST(Scene2DLayer, RefusesAnEmptyRootAndManagesWithoutOne)
{
    Journal journal;
    const boost::shared_ptr<ProbeNode> root = MakeNode("r", &journal);
    Scene2DLayer layer(root, "scene");
    // The refusal leaves the old root in place and sends it nothing, so the journal stays empty as
    // well.
    const std::string log = qx::testsupport::CapturedStderr([&] { layer.SetRoot(NodePtr()); });
    EXPECT_NE(log.find("SetRoot: refused, !root: scene"), std::string::npos) << log;
    EXPECT_EQ(layer.GetRoot(), root);
    EXPECT_TRUE(journal.empty());

    // Constructed without a root, the layer does nothing until it gets one.
    Scene2DLayer empty(NodePtr(), "empty");
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    // Both calls answer false as for a tree where nobody consumes, and the two drawing calls
    // simply return.
    EXPECT_FALSE(empty.OnUpdate(qx::Timestep(16)));
    EXPECT_FALSE(empty.OnEvent(ProbeEvent()));
    empty.OnPrepare(graphics);
    empty.OnDraw(graphics);
}

// A root that a node replaces while the tree handles an event or updates
// stays alive until the walk is over (the sanitizer would see it freed).
TEST(Scene2DLayer, ARootReplacedDuringAWalkLivesUntilTheWalkEnds)
{
    Journal journal;
    boost::shared_ptr<ProbeGroup> first = MakeGroup("first", &journal);
    const boost::shared_ptr<ProbeGroup> second = MakeGroup("second", &journal);
    Scene2DLayer layer(first, "scene");
    const boost::shared_ptr<ProbeNode> a = MakeNode("a", &journal);
    first->AppendChild(a);
    first->AppendChild(MakeNode("b", &journal));
    // The handler captures the layer by reference and swaps the root in the middle of the walk,
    // between a and b. The id check keeps it from reacting to other events that reach the node.
    a->onEvent = [&](const qx::Event& event) {
        if (event.GetEventId() == ProbeEvent::kEventId)
            layer.SetRoot(second);
        return false;
    };
    // Gives up the test's own reference, so that the layer is the owner left. SetRoot then drops
    // that one too, and first survives just because the walk holds it.
    first.reset();
    journal.clear();
    EXPECT_FALSE(layer.OnEvent(ProbeEvent()));
    // The third line is the event SetRoot sends to the new root, nested inside the old walk. Then
    // b, still in the old tree, gets its turn; second never sees the probe event itself.
    EXPECT_EQ(journal, (Journal{"first event 1001", "a event 1001", "second event 11", "b event 1001"}));
    EXPECT_EQ(layer.GetRoot(), second);
}

// A node that fills a rectangle in its colour.
class FillNode : public qx::scene2d::Node {
public:
    FillNode(const qx::BaseRectangle<int>& rect, qx::Color color) : m_Rect(rect), m_Color(color) {}
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        // The graphics object is shared by all nodes, so each sets its colour before filling and
        // cannot rely on what an earlier node left behind.
        graphics.SetColor(m_Color);
        graphics.FillRect(m_Rect);
    }

private:
    qx::BaseRectangle<int> m_Rect;
    qx::Color m_Color;
};

// Real pixels: the tree's nodes paint in layer points, later children over
// earlier ones, and an invisible group's children not at all.
TEST(Scene2DLayer, DrawsItsTreeOntoTheScreen)
{
    auto target = support::GLRendererTarget::Create(64, 48);
    // The target is dereferenced below, so the test has to stop here if none could be created.
    ASSERT_TRUE(target) << "no headless GL context";
    const boost::shared_ptr<qx::scene2d::Group> root = boost::make_shared<qx::scene2d::Group>();
    root->AppendChild(boost::make_shared<FillNode>(qx::BaseRectangle<int>(8, 4, 16, 16), qx::Color::RED));
    // The red fill covers x 8 to 23 and y 4 to 19, this one x 16 to 31 and y 12 to 27. They share
    // x 16 to 23 and y 12 to 19, where the later child must win.
    root->AppendChild(boost::make_shared<FillNode>(qx::BaseRectangle<int>(16, 12, 16, 16), qx::Color::BLUE));
    const boost::shared_ptr<qx::scene2d::Group> hidden = boost::make_shared<qx::scene2d::Group>();
    hidden->AppendChild(boost::make_shared<FillNode>(qx::BaseRectangle<int>(40, 4, 16, 16), qx::Color::WHITE));
    hidden->SetVisible(false);
    root->AppendChild(hidden);
    Scene2DLayer layer(root, "scene");

    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) { layer.OnDraw(graphics); });
    // Each sample is x, y and a colour written as red, green, blue, alpha. Two samples lie one
    // pixel outside an edge: x 7 beside the red fill that starts at 8, and y 28 under the blue one
    // whose last row is 27.
    support::ExpectPixels(*target, {
                                       {"the first fill alone", 10, 6, 0xFF0000FF},
                                       {"where the second fill covers the first", 20, 16, 0x0000FFFF},
                                       {"the second fill alone", 30, 26, 0x0000FFFF},
                                       {"left of the first fill", 7, 10, 0x000000FF},
                                       {"below the second fill", 20, 28, 0x000000FF},
                                       {"the invisible group's fill", 48, 12, 0x000000FF},
                                   });
}

}  // namespace
