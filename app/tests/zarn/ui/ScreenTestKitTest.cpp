// The screen test kit's own parts that the screen tests lean on: the
// recording listener keeps the interface events with their payloads and
// consumes only when told, and the draw trace writes only while on.

#include "ScreenTestKit.h"

#include <gtest/gtest.h>

#include "qx/SpriteGraphics.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

TEST(ScreenTestKitTest, TheRecordingListenerKeepsInterfaceEventsAndConsumesOnlyWhenTold)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_TRUE(factory);
    zarntest::RecordingUIListener first(true);
    zarntest::RecordingUIListener second;
    factory->PostEvent(zarn::ui::ScreenTransitionEvent(901, 902));
    factory->PostEvent(zarn::ui::ScreenStateChangedEvent(902, 1));
    factory->PostEvent(zarn::ui::DialogOpenedEvent());
    const std::vector<std::string> expected = {"1095 _ScreenTransitionEvent 901 902", "1096 _ScreenStateEvent 902 1",
                                               "1102 _DialogOpenedEvent"};
    EXPECT_EQ(expected, first.Texts());
    EXPECT_TRUE(second.Texts().empty()) << "the first consumed every one";
    EXPECT_EQ((std::vector<std::string>{"1096 _ScreenStateEvent 902 1"}), first.TextsOf(1096));
}

TEST(ScreenTestKitTest, TheDrawTraceWritesOnlyWhileOn)
{
    zarntest::DrawTrace trace;
    zarntest::TracedScreen<zarn::ui::LayoutLayer> screen(trace, 901);
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    screen.OnDraw(graphics);
    EXPECT_TRUE(trace.lines.empty());
    trace.on = true;
    screen.OnDraw(graphics);
    screen.SetCurrentScreenState(zarn::ui::kScreenActive);
    screen.OnDraw(graphics);
    EXPECT_EQ((std::vector<std::string>{"draw 901 0", "draw 901 2"}), trace.lines);
}

}  // namespace
