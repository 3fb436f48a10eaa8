#include "qx/ui/UILayer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/scene2d/Group.h"
#include "qx/ui/Button.h"
#include "qx/ui/VBox.h"
#include "qx/ui/plain/PlainPanel.h"
#include "qx/ui/plain/PlainSkin.h"

#include "WidgetTestKit.h"

namespace {

using qx::BaseRectangle;
using qx::ui::UILayer;

boost::shared_ptr<qx::Orientation> Turned(int32_t angle)
{
    // The device upright: 768 x 1024 points.
    return boost::make_shared<qx::Orientation>(768, 1024, angle);
}

TEST(UILayerTest, TheRootIsAnUnnamedVerticalBoxPanelOfTheLayersSkin)
{
    UILayer layer("UI");
    const boost::shared_ptr<qx::ui::plain::PlainPanel> root =
        boost::dynamic_pointer_cast<qx::ui::plain::PlainPanel>(layer.GetRootWidget());
    ASSERT_TRUE(root);
    EXPECT_EQ(root, layer.GetRoot());
    EXPECT_EQ(root->GetLayout(), qx::ui::Vbox());
    EXPECT_TRUE(root->name.empty());
    ASSERT_TRUE(layer.GetSkin());
    // Laid out at once, at the size of a layer that no stack has oriented.
    EXPECT_EQ(root->bounds, BaseRectangle<int>(0, 0, 0, 0));
}

// Pushed onto a stack, the layer takes the screen's orientation, and every
// later turn of the screen lays the tree out again: the root takes the
// whole layer, and a child that stretches across takes the whole width.
TEST(UILayerTest, TheRootTakesTheWholeLayerAfterEveryResize)
{
    const boost::shared_ptr<UILayer> layer = boost::make_shared<UILayer>("UI");
    const boost::shared_ptr<qx::ui::Widget> root = layer->GetRootWidget();
    ASSERT_TRUE(root);
    const boost::shared_ptr<qx::ui::Button> button = layer->GetSkin()->Button(L"Go");
    button->widthConstraint.stretch = 1;
    root->AppendChild(button);

    qx::LayerStack stack;
    stack.SetOrientation(Turned(90));
    stack.Push(layer);
    struct Case {
        int32_t angle;  // applied after the push, in this order
        int32_t width, height;
    };
    const Case cases[] = {{90, 1024, 768}, {0, 768, 1024}, {-90, 1024, 768}, {180, 768, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        if (c.angle != 90)
            stack.SetOrientation(Turned(c.angle));
        ASSERT_EQ(layer->GetWidth(), c.width);
        EXPECT_EQ(root->bounds, BaseRectangle<int>(0, 0, c.width, c.height));
        EXPECT_EQ(button->bounds.x, 0);
        EXPECT_EQ(button->bounds.y, 0);
        EXPECT_EQ(button->bounds.width, c.width);
        EXPECT_GT(button->bounds.height, 32) << "the label's height and the label space";
    }
}

TEST(UILayerTest, ARootThatIsNoWidgetGivesNoRootWidget)
{
    UILayer layer("UI");
    layer.SetRoot(boost::make_shared<qx::scene2d::Group>());
    EXPECT_FALSE(layer.GetRootWidget());
    const boost::shared_ptr<qx::ui::Panel> own = layer.GetSkin()->Panel(qx::ui::Vbox(), L"Own");
    layer.SetRoot(own);
    EXPECT_EQ(layer.GetRootWidget(), own);
}

// A tap the stack hands down reaches a button added to the root panel and
// clicks it over the next two updates.
TEST(UILayerTest, ATapThroughTheStackClicksAButtonInTheRootPanel)
{
    const boost::shared_ptr<UILayer> layer = boost::make_shared<UILayer>("UI");
    qx::LayerStack stack;
    stack.SetOrientation(Turned(90));
    stack.Push(layer);
    const boost::shared_ptr<qx::ui::Button> button = layer->GetSkin()->Button(L"Go");
    int clicks = 0;
    button->SetClickHandler([&] { ++clicks; });
    button->leftMargin = qx::ui::Constraint(100, 0);
    button->topMargin = qx::ui::Constraint(50, 0);
    layer->GetRootWidget()->AppendChild(button);
    layer->GetRootWidget()->Repack();
    ASSERT_EQ(button->bounds.x, 100);
    ASSERT_EQ(button->bounds.y, 50);

    const int x = button->bounds.x + 5;
    const int y = button->bounds.y + 5;
    EXPECT_FALSE(stack.OnEvent(qx::PointerPressEvent(x - 10, y, 0))) << "left of the button";
    EXPECT_TRUE(stack.OnEvent(qx::PointerPressEvent(x, y, 0)));
    EXPECT_TRUE(stack.OnEvent(qx::PointerReleaseEvent(x, y, 0)));
    stack.OnUpdate(qx::Timestep(16));
    EXPECT_EQ(clicks, 0) << "Pressed shows for one frame first";
    stack.OnUpdate(qx::Timestep(16));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->GetState(), qx::ui::Button::Released);
}

}  // namespace
