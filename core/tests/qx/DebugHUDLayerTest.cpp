/*
 * Checks that the debug layer keeps the behaviour of a sprite layer while showing nothing, both
 * when it is drawn and when log lines are sent to it.
 */
#include "qx/debug/DebugHUDLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/Orientation.h"
#include "support/Captured.h"
#include "support/RecordingRenderer.h"

namespace {

TEST(DebugHUDLayer, IsASpriteLayerThatDrawsNothing)
{
    qx::debug::DebugHUDLayer layer;
    EXPECT_STREQ(layer.GetName(), "SpriteGraphicsLayer");
    EXPECT_FALSE(layer.IsOpaque());
    layer.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 0));
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    layer.OnDraw(renderer);
    // Drawing still sets the camera, and that is the only call the renderer records: no geometry
    // follows it.
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"camera"}));
}

// As a channel's listener it swallows the lines: nothing reaches the
// console.
TEST(DebugHUDLayer, DropsTheLinesHandedToIt)
{
    qx::debug::DebugHUDLayer layer;
    qx::log::LogBuffer channel("hud/test", &layer, true, false);
    // The capture surrounds the write itself, so a line passed on to the error stream would be
    // caught here.
    const std::string console = qx::testsupport::CapturedStderr([&] { QX_LOG(channel) << "frame 12\n"; });
    EXPECT_EQ(console, "");
}

}  // namespace
