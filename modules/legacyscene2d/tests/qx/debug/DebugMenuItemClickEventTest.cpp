/*
 * Builds the click event once with an action and once without, and checks that each hands back the
 * name and action it was given.
 */
#include "qx/debug/DebugMenuItemClickEvent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/debug/FunctionAction.h"

namespace {

using qx::debug::DebugMenuItemClickEvent;

TEST(DebugMenuItemClickEvent, CarriesTheRowsNameAndAction)
{
    // An empty function is enough, as the test only compares the pointer; calling an empty
    // boost::function would throw.
    const boost::shared_ptr<qx::debug::IAction> action =
        boost::make_shared<qx::debug::FunctionAction>(boost::function<void()>());
    const DebugMenuItemClickEvent leaf(L"Core/Draw Calls", action);
    EXPECT_EQ(leaf.GetEventId(), 19);
    EXPECT_EQ(leaf.ToString(), qx::String(L"DebugMenuItemClick"));
    EXPECT_EQ(leaf.GetName(), qx::String(L"Core/Draw Calls"));
    // Shared pointers compare by address, so this needs the very same action object, not an equal
    // copy.
    EXPECT_EQ(leaf.GetAction(), action);
    EXPECT_FALSE(leaf.Clone()) << "only pointer events can be copied";

    // A branch row has no action.
    const DebugMenuItemClickEvent branch(L"Core", boost::shared_ptr<qx::debug::IAction>());
    EXPECT_EQ(branch.GetName(), qx::String(L"Core"));
    EXPECT_FALSE(branch.GetAction());
}

}  // namespace
