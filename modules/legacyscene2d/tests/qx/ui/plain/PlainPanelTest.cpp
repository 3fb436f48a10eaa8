/*
 * Checks how the plain skin builds a panel and how that panel draws. One test reads back the type,
 * layout and name of a panel the skin made; the other draws a panel on the fixture's headless
 * target, shown and then hidden, and samples single pixels.
 */
#include "qx/ui/plain/PlainPanel.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/ui/HBox.h"
#include "qx/ui/VBox.h"

#include "PlainSkinFixture.h"

namespace {

using qx::BaseRectangle;
using qx::ui::plain::PlainPanel;
using namespace plaintest;

class PlainPanelTest : public PlainSkinFixture {};

TEST_F(PlainPanelTest, TheSkinMakesItWithTheLayoutAndName)
{
    const boost::shared_ptr<PlainPanel> panel = boost::dynamic_pointer_cast<PlainPanel>(skin.Panel(qx::ui::Hbox(), L"Row"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetLayout(), qx::ui::Hbox());
    EXPECT_EQ(panel->name, qx::String(L"Row"));
}

// The background under the children; hiding the panel hides the children
// but not the background, which does not ask the flag.
TEST_F(PlainPanelTest, BackgroundAlwaysChildrenOnlyWhileVisible)
{
    struct Case {
        const char* what;
        bool visible;
        uint32_t child;
    };
    const Case cases[] = {
        {"visible", true, kRed},
        {"hidden", false, kLightGray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const boost::shared_ptr<qx::ui::Panel> panel = skin.Panel(qx::ui::Vbox(), L"");
        panel->bounds = BaseRectangle<int>(4, 4, 40, 30);
        const auto child = boost::make_shared<widgettest::RecordingWidget>();
        // Bounds are in layer points, not relative to the panel: the child covers 10 to 17 on both
        // axes, so the sample at (13, 13) hits it.
        child->bounds = BaseRectangle<int>(10, 10, 8, 8);
        child->fill = true;
        child->fillColor = qx::Color::RED;
        panel->AppendChild(child);
        panel->SetVisible(c.visible);
        Draw(*panel);
        // The panel spans x 4 to 43 and y 4 to 33, so the samples at x 3 and y 34 lie one pixel
        // outside and stay black.
        support::ExpectPixels(Target(), {
                                            {"background's top-left corner", 4, 4, kLightGray},
                                            {"background's bottom-right corner", 43, 33, kLightGray},
                                            {"child", 13, 13, c.child},
                                            {"left of the panel", 3, 20, kBlack},
                                            {"below the panel", 20, 34, kBlack},
                                        });
    }
}

}  // namespace
