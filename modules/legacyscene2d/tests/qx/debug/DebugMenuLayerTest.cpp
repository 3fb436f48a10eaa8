// The debug menu's screens over a small menu tree: listing, stepping down
// and back, the close button, the editing panels of number and choice
// entries, the rows' marks, a change of the tree, the opening gesture, and
// what the layer puts on real pixels of a headless GL target.

#include "qx/debug/DebugMenuLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/BackgroundLayer.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuItem.h"
#include "qx/debug/DebugMenuUI.h"
#include "qx/debug/FloatAction.h"
#include "qx/ui/ScrollViewport.h"
#include "qx/ui/Slider.h"
#include "support/GLRendererTarget.h"

namespace {

using qx::debug::DebugMenu;
using qx::debug::DebugMenuItem;
using qx::debug::DebugMenuLayer;
using qx::debug::DebugMenuUI;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string Text(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// The rows of the listed level (or of a choice column), in order.
std::vector<boost::shared_ptr<DebugMenuItem>> Rows(qx::scene2d::Node& column)
{
    std::vector<boost::shared_ptr<DebugMenuItem>> rows;
    column.ForEach([&rows](const qx::scene2d::NodePtr& node) {
        if (const auto row = boost::dynamic_pointer_cast<DebugMenuItem>(node))
            rows.push_back(row);
    });
    return rows;
}

std::vector<std::string> Labels(qx::scene2d::Node& column)
{
    std::vector<std::string> labels;
    for (const auto& row : Rows(column))
        labels.push_back(Text(row->GetLabel()));
    return labels;
}

class DebugMenuLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        DebugMenu::Add(L"Cars/Speed", [this] { return speed; }, [this](float v) { speed = v; }, 0.0f, 10.0f);
        DebugMenu::Add(L"Cheats/God", &god);
        qx::debug::ChoiceActionRef<int> mode = DebugMenu::AddChoice(L"Options/Mode", &modeValue);
        mode.Add(L"Easy", 1).Add(L"Hard", 2);
        DebugMenu::Add(L"Run", boost::function<void()>([this] { ++runs; }));
        DebugMenu::Add(L"Empty/Gone", boost::function<void()>([] {}));
        DebugMenu::Remove(L"Empty/Gone");
        layer = boost::make_shared<DebugMenuLayer>();
        layer->SetOrientation(boost::make_shared<qx::Orientation>(kWidth, kHeight, 0));
    }
    void TearDown() override
    {
        layer.reset();
        qx::debug::ActionList::Shutdown();
    }

    DebugMenuUI& Menu() { return dynamic_cast<DebugMenuUI&>(*layer->GetMenu()); }
    qx::scene2d::Node& Listed() { return *Menu().GetItemPanel(); }
    boost::shared_ptr<DebugMenuItem> Row(const char* label)
    {
        for (const auto& row : Rows(Listed()))
            if (Text(row->GetLabel()) == label)
                return row;
        ADD_FAILURE() << "no row " << label;
        return boost::make_shared<DebugMenuItem>(L"none", L"none");
    }

    boost::shared_ptr<DebugMenuLayer> layer;
    float speed = 4.0f;
    bool god = false;
    int modeValue = 0;
    int runs = 0;
};

TEST_F(DebugMenuLayerTest, HiddenAtStartItOpensAtTheTopAndRegistersItsSettings)
{
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_TRUE(layer->ReceivesEvents());
    EXPECT_FALSE(layer->OnEvent(qx::PointerPressEvent(10, 10, 0))) << "hidden, events pass on";
    layer->SetVisible(true);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ((std::vector<std::string>{"Cars", "Cheats", "Options", "Run", "Empty", "Core"}), Labels(Listed()));
    // The panel's own settings, registered with the first panel.
    Row("Core")->OnClick();
    Row("Debug Menu")->OnClick();
    EXPECT_EQ((std::vector<std::string>{"Padding", "Display Taps", "Block Taps"}), Labels(Listed()));
    EXPECT_EQ("Core/Debug Menu", Text(Menu().GetCurrentPath()));
    EXPECT_EQ(Menu().GetCurrentPath(), Menu().GetItemPanel()->name);
}

TEST_F(DebugMenuLayerTest, BackStepsUpAndHidesAtTheTopAndCloseHidesFromAnyLevel)
{
    struct Case {
        const char* name;
        std::vector<const char*> down;  // rows tapped from the top
        int backs;                      // then Back this many times
        bool close;                     // then the close button
        bool visible;
        const char* path;
    };
    const Case cases[] = {
        {"back at the top", {}, 1, false, false, ""},
        {"back from a branch", {"Cars"}, 1, false, true, ""},
        {"back from an empty branch", {"Empty"}, 1, false, true, ""},
        {"back twice from a branch", {"Cars"}, 2, false, false, ""},
        {"close at the top", {}, 0, true, false, ""},
        {"close two levels down", {"Core", "Debug Menu"}, 0, true, false, "Core/Debug Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->SetVisible(false);
        layer->SetVisible(true);
        while (!Menu().GetCurrentPath().empty())
            Menu().OnBack();
        ASSERT_TRUE(layer->IsVisible());
        for (const char* label : c.down)
            Row(label)->OnClick();
        for (int i = 0; i < c.backs; ++i)
            Menu().GetBackButton()->OnClick();
        if (c.close)
            Menu().GetCloseButton()->OnClick();
        EXPECT_EQ(c.visible, layer->IsVisible());
        EXPECT_EQ(c.path, Text(Menu().GetCurrentPath()));
    }
    // It reopens where it was left. An empty branch lists no rows; the back
    // button shows the path.
    layer->SetVisible(true);
    EXPECT_EQ("Core/Debug Menu", Text(Menu().GetCurrentPath()));
    Menu().OnBack();
    Menu().OnBack();
    Row("Empty")->OnClick();
    EXPECT_TRUE(Rows(Listed()).empty());
    EXPECT_EQ("Empty", Text(Menu().GetBackButton()->label));
}

TEST_F(DebugMenuLayerTest, EntriesOpenTheirPanelsAndShowTheirMarks)
{
    layer->SetVisible(true);
    EXPECT_EQ(qx::String(L"\u25BA"), Row("Cars")->GetAnnotation()) << "a branch";
    EXPECT_EQ(qx::String(), Row("Run")->GetAnnotation()) << "a function";
    Row("Run")->OnClick();
    EXPECT_EQ(1, runs);

    Row("Cheats")->OnClick();
    EXPECT_EQ(qx::String(L"\u2718"), Row("God")->GetAnnotation());
    Row("God")->OnClick();
    EXPECT_TRUE(god);
    EXPECT_EQ(qx::String(L"\u2714"), Row("God")->GetAnnotation()) << "the switch shows its new value";
    Menu().OnBack();

    // A number entry: a slider with the entry's range and value beside the
    // list, which writes through the entry's setter.
    Row("Cars")->OnClick();
    Row("Speed")->OnClick();
    const auto slider = boost::dynamic_pointer_cast<qx::ui::Slider>(Menu().GetActionPanel());
    ASSERT_TRUE(slider);
    EXPECT_EQ(0.0f, slider->GetMinimum());
    EXPECT_EQ(10.0f, slider->GetMaximum());
    EXPECT_EQ(4.0f, slider->GetValue());
    slider->SetValue(7.5f);
    slider->OnValueChange();
    EXPECT_EQ(7.5f, speed);
    // Back takes the slider away with the step up.
    Menu().OnBack();
    EXPECT_FALSE(Menu().GetActionPanel());
    EXPECT_EQ("", Text(Menu().GetCurrentPath()));

    // A choice entry: its choices in a scrolling column, each running its
    // choice and showing nothing at its right; it replaces a slider.
    Row("Cars")->OnClick();
    Row("Speed")->OnClick();
    const boost::shared_ptr<qx::ui::Widget> sliderPanel = Menu().GetActionPanel();
    Menu().OnBack();
    Row("Options")->OnClick();
    Menu().SetActionPanel(sliderPanel);
    Row("Mode")->OnClick();
    const auto viewport = boost::dynamic_pointer_cast<qx::ui::ScrollViewport>(Menu().GetActionPanel());
    ASSERT_TRUE(viewport);
    int children = 0;
    Menu().ForEach([&children](const qx::scene2d::NodePtr&) { ++children; });
    EXPECT_EQ(3, children) << "side panel, list, one editing panel";
    std::vector<boost::shared_ptr<DebugMenuItem>> choices;
    viewport->ForEach([&choices](const qx::scene2d::NodePtr& column) { choices = Rows(*column); });
    ASSERT_EQ(2u, choices.size());
    EXPECT_EQ("Easy", Text(choices[0]->GetLabel()));
    EXPECT_EQ(qx::String(), choices[1]->GetAnnotation());
    choices[1]->OnClick();
    EXPECT_EQ(2, modeValue);
}

TEST_F(DebugMenuLayerTest, AChangedTreeIsListedAgainAtTheNextUpdate)
{
    layer->SetVisible(true);
    Row("Cars")->OnClick();
    EXPECT_EQ((std::vector<std::string>{"Speed"}), Labels(Listed()));
    DebugMenu::Add(L"Cars/Grip", [] { return 1.0f; }, [](float) {}, 0.0f, 2.0f);
    EXPECT_EQ((std::vector<std::string>{"Speed"}), Labels(Listed())) << "not before the update";
    layer->OnUpdate(qx::Timestep(16));
    EXPECT_EQ((std::vector<std::string>{"Speed", "Grip"}), Labels(Listed()));
    DebugMenu::Remove(L"Cars/Speed");
    DebugMenu::Refresh();
    layer->OnUpdate(qx::Timestep(16));
    EXPECT_EQ((std::vector<std::string>{"Grip"}), Labels(Listed()));
    EXPECT_EQ(0, Menu().GetScrollViewport()->GetScrollY());
}

// A finger on a row, as the layer stack delivers it: the row's click lists
// the branch, which frees the row while its own click runs.
TEST_F(DebugMenuLayerTest, ARowTappedByAFingerListsItsBranch)
{
    layer->SetVisible(true);
    layer->OnUpdate(qx::Timestep(16));
    const qx::BaseRectangle<int> cars = Row("Cars")->bounds;
    const int x = cars.x + cars.width / 2;
    const int y = cars.y + cars.height / 2;
    EXPECT_TRUE(layer->OnEvent(qx::PointerPressEvent(x, y, 0)));
    layer->OnUpdate(qx::Timestep(16));
    layer->OnEvent(qx::PointerReleaseEvent(x, y, 0));
    for (int frame = 0; frame < 3; ++frame)
        layer->OnUpdate(qx::Timestep(16));
    EXPECT_EQ("Cars", Text(Menu().GetCurrentPath()));
    EXPECT_EQ((std::vector<std::string>{"Speed"}), Labels(Listed()));
    // A touch the menu does not use goes on to the layers below.
    EXPECT_FALSE(layer->OnEvent(qx::PointerPressEvent(kWidth - 5, kHeight - 5, 1)));
}

TEST_F(DebugMenuLayerTest, ThreeTapsInTheRegionWithinASecondOpenTheMenu)
{
    DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(100, 0, 160, 60));
    int64_t now = 0;
    layer->SetClock([&now] { return now; });
    struct Tap {
        int x, y;
        int64_t at;
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
        bool opens;
    };
    const Case cases[] = {
        {"three quick taps", {{180, 30, 0}, {181, 31, 300}, {182, 32, 600}}, true},
        {"two taps", {{180, 30, 0}, {180, 30, 300}}, false},
        {"one tap outside", {{180, 30, 0}, {50, 30, 200}, {180, 30, 400}}, false},
        {"too slow", {{180, 30, 0}, {180, 30, 600}, {180, 30, 1200}}, false},
        {"slow, then three quick", {{180, 30, 0}, {180, 30, 1500}, {180, 30, 1700}, {180, 30, 1900}}, true},
        {"no region", {}, false},
    };
    struct Gesture {
        Gesture() { DebugMenu::SetGestureEnabled(true); }
        ~Gesture() { DebugMenu::SetGestureEnabled(false); }
    } gesture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->SetVisible(true);
        layer->SetVisible(false);
        now += 10000;
        const int64_t start = now;
        for (const Tap& tap : c.taps) {
            now = start + tap.at;
            EXPECT_FALSE(layer->OnEvent(qx::PointerPressEvent(tap.x, tap.y, 0))) << "taps pass on";
            layer->OnEvent(qx::PointerReleaseEvent(tap.x, tap.y, 0));
        }
        EXPECT_EQ(c.opens, layer->IsVisible());
    }
    // Without a region set no tap opens it.
    DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(-1, -1, -1, -1));
    layer->SetVisible(false);
    for (int i = 0; i < 3; ++i) {
        layer->OnEvent(qx::PointerPressEvent(0, 0, 0));
        layer->OnEvent(qx::PointerReleaseEvent(0, 0, 0));
    }
    EXPECT_FALSE(layer->IsVisible());
    // With the machine's setting off, three quick taps in the region do
    // nothing and pass on.
    DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(100, 0, 160, 60));
    DebugMenu::SetGestureEnabled(false);
    for (int i = 0; i < 3; ++i) {
        now += 100;
        EXPECT_FALSE(layer->OnEvent(qx::PointerPressEvent(180, 30, 0)));
        EXPECT_FALSE(layer->OnEvent(qx::PointerReleaseEvent(180, 30, 0)));
    }
    EXPECT_FALSE(layer->IsVisible());
}

TEST_F(DebugMenuLayerTest, TheLayerDrawsTheMenuOnlyWhenShown)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(kWidth, kHeight);
    ASSERT_TRUE(target) << "no headless GL context";
    const boost::shared_ptr<qx::Orientation> orientation = boost::make_shared<qx::Orientation>(kWidth, kHeight, 0);
    auto draw = [&] {
        target->GetRenderer()->SetOrientation(orientation);
        qx::BackgroundLayer(qx::Color::BLACK).OnDraw(target->GetRenderer());
        layer->OnDraw(target->GetRenderer());
    };
    draw();
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16)
            ASSERT_EQ(0x000000FFu, target->PixelAt(x, y)) << "hidden draws nothing at " << x << ", " << y;

    layer->SetVisible(true);
    layer->OnUpdate(qx::Timestep(16));
    // A debug limit on draw calls does not hold the menu back.
    target->GetRenderer()->SetDrawBudget(3);
    draw();
    EXPECT_EQ(-1, target->GetRenderer()->GetDrawBudget());
    // The close button at the top left, the first row ("Cars") to the right
    // of the side column, both in the idle grey over black.
    const qx::BaseRectangle<int> close = Menu().GetCloseButton()->bounds;
    const qx::BaseRectangle<int> first = Rows(Listed()).front()->bounds;
    ASSERT_GT(close.width, 0);
    ASSERT_GT(first.width, 0);
    EXPECT_EQ(0, close.x);
    EXPECT_EQ(0, close.y);
    EXPECT_GE(first.x, close.width);
    auto grey = [&](int x, int y) {
        const uint32_t pixel = target->PixelAt(x, y);
        const uint32_t r = pixel >> 24, g = (pixel >> 16) & 0xff, b = (pixel >> 8) & 0xff;
        return r == g && g == b && r >= 30 && r <= 60;
    };
    EXPECT_TRUE(grey(close.x + 2, close.y + 2)) << std::hex << target->PixelAt(close.x + 2, close.y + 2);
    EXPECT_TRUE(grey(first.x + first.width - 3, first.y + 2)) << std::hex << target->PixelAt(first.x + 2, first.y + 2);
    // Text is drawn on the rows: some pixel of the first row is light.
    bool light = false;
    for (int x = first.x; x < first.x + first.width && !light; ++x)
        for (int y = first.y; y < first.y + first.height && !light; ++y)
            light = (target->PixelAt(x, y) >> 24) > 150;
    EXPECT_TRUE(light) << "the row's label";
    // A row pressed by a finger turns cyan.
    EXPECT_TRUE(layer->OnEvent(qx::PointerPressEvent(first.x + 5, first.y + 5, 0)));
    layer->OnUpdate(qx::Timestep(16));
    ASSERT_EQ(qx::ui::Button::Pressed, Rows(Listed()).front()->GetState());
    draw();
    support::ExpectPixels(*target, {{"pressed row", first.x + first.width - 3, first.y + 2, 0x32C8C8FFu}});

    // With "Display Taps" on, a hidden menu shows the taps in its region: a
    // finger down fills the region, its bar (one tap of three) white. The
    // machine's setting lets taps reach the region at all.
    struct Gesture {
        Gesture() { DebugMenu::SetGestureEnabled(true); }
        ~Gesture() { DebugMenu::SetGestureEnabled(false); }
    } gesture;
    layer->SetVisible(false);
    DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(100, 0, 160, 60));
    DebugMenuUI::EnableTapDisplay = true;
    EXPECT_FALSE(layer->IsVisible());
    layer->OnEvent(qx::PointerPressEvent(180, 30, 0));
    EXPECT_TRUE(layer->IsVisible()) << "drawn while the bar shows";
    draw();
    support::ExpectPixels(*target, {{"region", 250, 50, 0xFF26C5FFu},
                                    {"bar", 110, 30, 0xFFFFFFFFu},
                                    {"past the bar", 170, 30, 0xFF26C5FFu},
                                    {"outside", 300, 30, 0x000000FFu}});
    DebugMenuUI::EnableTapDisplay = false;
    DebugMenu::SetActivationRegion(qx::BaseRectangle<int>(-1, -1, -1, -1));
}

}  // namespace
