/*
 * Checks, with one template run for the add and the remove event, that a node event reports its id
 * and name, shares ownership of its node for its own lifetime and yields no clone.
 */
#include "qx/scene2d/NodeEvent.h"

#include <gtest/gtest.h>

#include "Probes.h"

namespace {

using scene2dtest::Journal;
using scene2dtest::MakeNode;

template <class E>
void ExpectNodeEvent(int id, const wchar_t* name)
{
    Journal journal;
    const qx::scene2d::NodePtr node = MakeNode("a", &journal);
    // Measured rather than assumed to be 1, so the checks depend just on the reference the event
    // takes and gives back.
    const long held = node.use_count();
    {
        const E event(node);
        EXPECT_EQ(event.GetEventId(), id);
        EXPECT_EQ(E::kEventId, id);
        EXPECT_EQ(event.ToString(), qx::String(name));
        EXPECT_EQ(E::GetName(), qx::String(name));
        EXPECT_EQ(event.GetNode(), node);
        EXPECT_EQ(node.use_count(), held + 1) << "the event holds its node";
        EXPECT_FALSE(event.Clone()) << "only pointer events can be copied";
    }
    EXPECT_EQ(node.use_count(), held);
}

TEST(NodeEvent, IdsNamesAndTheirNode)
{
    ExpectNodeEvent<qx::scene2d::NodeAddEvent>(17, L"NodeAddEvent");
    ExpectNodeEvent<qx::scene2d::NodeRemoveEvent>(18, L"NodeRemoveEvent");
}

}  // namespace
