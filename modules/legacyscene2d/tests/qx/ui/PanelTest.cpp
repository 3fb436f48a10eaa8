/*
 * Checks that a panel leaves sizing and placing to its layout object, and what happens when it has
 * none. One resize event sent to the panel sets off both steps; a recording layout notes the calls
 * without arranging anything, and the second test reads the refusals from stderr.
 */
#include "qx/ui/Panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/LayerResizeEvent.h"
#include "support/Captured.h"

namespace {

using qx::BaseRectangle;
using qx::ui::Widget;
using widgettest::Rect;

class RecordingLayout : public qx::ui::ILayoutAlgorithm {
public:
    void UpdateSizeConstraints(Widget& widget) override { sized.push_back(&widget); }
    void Repack(Widget& widget, const BaseRectangle<int>& r) override
    {
        packed.push_back(&widget);
        packedInto.push_back(r);
        // Copied during the call, because only then can the test tell whether the panel already
        // had its new rectangle.
        boundsWhenPacked.push_back(widget.bounds);
    }
    std::vector<Widget*> sized;
    std::vector<Widget*> packed;
    std::vector<BaseRectangle<int>> packedInto;
    std::vector<BaseRectangle<int>> boundsWhenPacked;
};

TEST(Panel, HandsSizingAndPlacementToItsLayout)
{
    auto layout = boost::make_shared<RecordingLayout>();
    auto panel = boost::make_shared<qx::ui::Panel>(layout, L"menu");
    EXPECT_EQ(panel->name, qx::String(L"menu"));
    EXPECT_EQ(panel->GetLayout(), layout);

    EXPECT_TRUE(panel->SendEvent(qx::LayerResizeEvent(320, 240)));
    // Exactly one call for each step is required, and the [0] accesses below rely on it.
    ASSERT_EQ(layout->sized, std::vector<Widget*>{panel.get()});
    ASSERT_EQ(layout->packed, std::vector<Widget*>{panel.get()});
    EXPECT_EQ(layout->packedInto[0], Rect(0, 0, 320, 240));
    EXPECT_EQ(layout->boundsWhenPacked[0], Rect(0, 0, 0, 0)) << "placed before the panel takes its bounds";
    EXPECT_EQ(panel->bounds, Rect(0, 0, 320, 240));
}

TEST(Panel, WithoutALayoutItRefusesToSizeOrPlace)
{
    auto panel = boost::make_shared<qx::ui::Panel>(boost::shared_ptr<qx::ui::ILayoutAlgorithm>(), L"empty");
    auto child = widgettest::Leaf(qx::ui::Constraint(10, 1), qx::ui::Constraint(10, 1));
    panel->AppendChild(child);
    // One resize brings out both refusals. The panel still takes the 50 by 60 bounds, while the
    // child keeps its empty rectangle.
    const std::string log = qx::testsupport::CapturedStderr([&] { panel->SendEvent(qx::LayerResizeEvent(50, 60)); });
    EXPECT_NE(log.find("UpdateSizeConstraints: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("OnRepack: refused"), std::string::npos) << log;
    EXPECT_EQ(panel->bounds, Rect(0, 0, 50, 60));
    EXPECT_EQ(child->bounds, Rect(0, 0, 0, 0));
}

}  // namespace
