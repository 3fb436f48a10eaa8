#include "zarn/ui/RadialMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/Timestep.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/LayoutButton.h"
#include "WidgetTestKit.h"

namespace zarn {
namespace ui {
namespace radialtest {

using qx::layout::ImageRegion;
using support::LayoutDatabaseBuilder;

const char kRadialSound[] = "ui/generic/radial";
const char kSelectSound[] = "ui/generic/select";
const qx::Color kMenuColour(0xF0, 0x80, 0x20, 0xFF);

// What the layout database of a test holds besides the points.
struct Parts {
    bool points = true;
    bool stretchingGlow = true;
};

// The sample geometry of the 1024 x 768 screen: axis (1100, 384), centre
// (800, 384), neighbour (852, 553) below it; the fill 200 wide; the spin
// arrows 48 x 48 at (940, 168) and (940, 552), the lines, backdrop and the
// decorative arrows on the right.
std::string MenuDatabase(const Parts& parts = Parts())
{
    LayoutDatabaseBuilder db;
    db.Layout("UI_RADIAL_MENU");
    db.Entity("IMAGE", "RADIAL_BG", {{"image", "radial_bg"}, {"width", 324.0f}, {"height", 768.0f}}).Vertex(700, 0);
    const char* const lines[] = {"RADIAL_LINE1", "RADIAL_LINE2", "RADIAL_LINE3"};
    for (int k = 0; k < 3; ++k)
        db.Entity("IMAGE", lines[k], {{"image", "radial_line"}, {"width", 8.0f}, {"height", 600.0f}})
            .Vertex(660.0f - 20.0f * k, 84);
    db.Entity("IMAGE", "ARROW_UP", {{"image", "radial_arrow_up"}, {"width", 48.0f}, {"height", 48.0f}}).Vertex(940, 168);
    db.Entity("IMAGE", "ARROW_DOWN", {{"image", "radial_arrow_down"}, {"width", 48.0f}, {"height", 48.0f}})
        .Vertex(940, 552);
    db.Entity("IMAGE", "ARROW_GLOW1", {{"image", "radial_arrow_glow"}, {"width", 48.0f}, {"height", 48.0f}})
        .Vertex(940, 168);
    db.Entity("IMAGE", "ARROW_GLOW2", {{"image", "radial_arrow_glow"}, {"width", 48.0f}, {"height", 48.0f}})
        .Vertex(940, 552);
    db.Entity("MUTABLETEXT", "STRING_BTN_RADIAL").Vertex(700, 488).Vertex(900, 520);
    if (parts.points) {
        db.Entity("HELPERPOINT", "POS_BTN_ROT_AXIS").Vertex(1100, 384);
        db.Entity("HELPERPOINT", "POS_BTN_CNTR").Vertex(800, 384);
        db.Entity("HELPERPOINT", "POS_BTN_CNTR_NEXT").Vertex(852, 553);
    }
    db.Layout("UI_RADIAL_BUTTON");
    if (parts.stretchingGlow)
        db.Entity("STRETCH", "BTN_GLOW", {{"image", "radial_glow"}}).Vertex(-16, -16).Vertex(216, 216);
    else
        db.Entity("IMAGE", "BTN_GLOW", {{"image", "radial_glow"}, {"width", 232.0f}, {"height", 232.0f}})
            .Vertex(-16, -16);
    db.Entity("IMAGE", "BTN_RADIAL_FILL", {{"image", "radial_fill"}, {"width", 200.0f}, {"height", 200.0f}})
        .Vertex(0, 0);
    db.Entity("IMAGE", "BTN_RADIAL_RING", {{"image", "radial_ring"}, {"width", 200.0f}, {"height", 200.0f}})
        .Vertex(0, 0);
    return db.Build();
}

class RadialMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f;
        Load(Parts());
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("ITEM_0", "Career")
                                                     .Pair("ITEM_1", "Quick race")
                                                     .Pair("ITEM_5", "Help")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    void TearDown() override
    {
        m_Menu.reset();
        m_Buttons.clear();
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    void Load(const Parts& parts)
    {
        m_Files.Files().AddFile(L"/layouts.sb", MenuDatabase(parts));
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/layouts.sb", L"/fonts"));
    }
    // Items whose icons carry a layout button each, which counts the
    // item's actions.
    std::vector<RadialMenuItem> Items(int count)
    {
        std::vector<RadialMenuItem> items;
        m_Actions.assign(static_cast<size_t>(count), 0);
        for (int k = 0; k < count; ++k) {
            const boost::shared_ptr<ImageRegion> icon = boost::make_shared<ImageRegion>(L"radial_icon");
            icon->SetId(L"ICON");
            icon->width = icon->height = 96.0f;
            icon->vertices.resize(1);
            icon->vertices[0].x = icon->vertices[0].y = 52.0f;
            m_Buttons.push_back(boost::make_shared<LayoutButton>(icon,
                                                                 [this, k] {
                                                                     ++m_Actions[static_cast<size_t>(k)];
                                                                     return true;
                                                                 },
                                                                 qx::String(), true));
            qx::String label = L"ITEM_";
            label += std::to_wstring(k).c_str();
            items.push_back(RadialMenuItem(icon, label, qx::StringFromStdString(kSelectSound)));
        }
        return items;
    }
    RadialMenu& Make(int count = 6, const wchar_t* layout = L"UI_RADIAL_MENU")
    {
        m_Menu = boost::make_shared<RadialMenu>(layout, m_Pack, Items(count), kMenuColour);
        return *m_Menu;
    }
    // Made and brought in.
    RadialMenu& MakeActive(int count = 6)
    {
        RadialMenu& menu = Make(count);
        menu.InitTransitionIn();
        Run(600, 1);
        EXPECT_EQ(RadialMenu::kMenuActive, menu.GetMenuState());
        return menu;
    }
    // Frames of `frame` ms until `total` ms have passed.
    void Run(int total, int frame = 10)
    {
        for (int done = 0; done < total; done += frame)
            m_Menu->Update(qx::Timestep(frame));
    }
    bool Tap(int x, int y)
    {
        m_Menu->OnEvent(zarntest::Press(x, y));
        return m_Menu->OnEvent(zarntest::Release(x, y));
    }
    std::string Label() const
    {
        const boost::shared_ptr<qx::layout::AbstractText> text = m_Menu->GetLayout()->GetTextEntity(L"STRING_BTN_RADIAL");
        return text ? qx::StringToStdString(text->GetString()) : "(none)";
    }

    zarntest::UISoundRig m_Sounds{"generic/radial", "generic/select"};
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<qx::TexturePack> m_Pack;
    std::vector<boost::shared_ptr<LayoutButton>> m_Buttons;
    std::vector<int> m_Actions;
    boost::shared_ptr<RadialMenu> m_Menu;
};

// The geometry of the sample points; the menu's layouts are its own
// duplicates, so what it colours leaves the database's alone.
TEST_F(RadialMenuTest, TheGeometryComesFromTheThreePointsOnOwnCopiesOfTheLayouts)
{
    const RadialMenu& menu = Make();
    ASSERT_TRUE(menu.HasGeometry());
    EXPECT_FLOAT_EQ(300.0f, menu.GetRadius());
    EXPECT_TRUE(menu.IsAxisOnTheRight());
    EXPECT_NEAR(-std::atan2(169.0f, 248.0f), menu.GetItemSpacing(), 1e-4f);
    EXPECT_NEAR(852.0f, menu.GetMirroredNeighbourX(), 0.5f);
    EXPECT_NEAR(215.0f, menu.GetMirroredNeighbourY(), 0.5f);
    EXPECT_FLOAT_EQ(130.0f, menu.GetCentreHitRadius());
    EXPECT_FLOAT_EQ(65.0f, menu.GetNeighbourHitRadius());
    // Slot -1 sits on the neighbour point, slot +1 on its mirror.
    float x = 0.0f, y = 0.0f;
    menu.GetSlotPosition(-menu.GetItemSpacing(), x, y);
    EXPECT_NEAR(852.0f, x, 0.5f);
    EXPECT_NEAR(553.0f, y, 0.5f);
    menu.GetSlotPosition(0.0f, x, y);
    EXPECT_NEAR(800.0f, x, 1e-3f);
    EXPECT_NEAR(384.0f, y, 1e-3f);

    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    EXPECT_NE(data->GetLayout(L"UI_RADIAL_MENU"), menu.GetLayout());
    EXPECT_NE(data->GetLayout(L"UI_RADIAL_BUTTON"), menu.GetButtonLayout());
    EXPECT_EQ(qx::Color::BLACK, menu.GetButtonLayout()->GetImageRegion(L"BTN_RADIAL_FILL")->GetColor());
    EXPECT_EQ(qx::Color::WHITE, data->GetLayout(L"UI_RADIAL_BUTTON")->GetImageRegion(L"BTN_RADIAL_FILL")->GetColor());
    EXPECT_NEAR(0.27f, menu.GetLayout()->GetEntity(L"STRING_BTN_RADIAL")->rotation, 1e-6f);
    // The lines turn about the axis.
    const boost::shared_ptr<qx::layout::Entity> line = menu.GetLayout()->GetEntity(L"RADIAL_LINE1");
    EXPECT_FLOAT_EQ((1100.0f - 660.0f) / 8.0f, line->pivotX);
    EXPECT_FLOAT_EQ((384.0f - 84.0f) / 600.0f, line->pivotY);
}

// With the default 500 ms transition time the longest track runs 13 units
// of 33 ms: the menu takes no event before 429 ms and is active once its
// three keyframes have passed (a frame each); it goes out the same way.
TEST_F(RadialMenuTest, TheMenuIsActiveAfter429MsAndGoneTheSameTimeAfterGoingOut)
{
    RadialMenu& menu = Make();
    Run(1000, 1);
    EXPECT_EQ(RadialMenu::kMenuComingIn, menu.GetMenuState()) << "inert until brought in";
    menu.InitTransitionIn();
    EXPECT_EQ(429, menu.GetTransitionTrack(RadialMenu::kTrackSlotBefore).GetEndTime());
    Run(428, 1);
    EXPECT_EQ(RadialMenu::kMenuComingIn, menu.GetMenuState());
    EXPECT_FALSE(Tap(800, 384)) << "no input while coming in";
    Run(4, 1);
    EXPECT_EQ(RadialMenu::kMenuActive, menu.GetMenuState());
    EXPECT_EQ(255u, menu.GetLayout()->GetColoredEntity(L"RADIAL_BG")->GetColor().GetARGB() >> 24);
    EXPECT_FLOAT_EQ(0.0f, menu.GetLayout()->GetEntity(L"RADIAL_LINE3")->rotation);

    menu.InitTransitionOut();
    EXPECT_EQ(RadialMenu::kMenuGoingOut, menu.GetMenuState());
    EXPECT_FALSE(Tap(800, 384)) << "no input while going out";
    Run(428, 1);
    EXPECT_EQ(RadialMenu::kMenuGoingOut, menu.GetMenuState());
    Run(10, 1);
    EXPECT_EQ(RadialMenu::kMenuGone, menu.GetMenuState());
    // Back at the start values, all together.
    EXPECT_FLOAT_EQ(1.0f, menu.GetTransitionTrack(RadialMenu::kTrackSlotAfter).GetValue());
    EXPECT_FLOAT_EQ(1.8f, menu.GetLayout()->GetEntity(L"RADIAL_LINE1")->rotation);
    EXPECT_EQ(0u, menu.GetLayout()->GetColoredEntity(L"RADIAL_BG")->GetColor().GetARGB() >> 24);
    EXPECT_FALSE(Tap(800, 384));
    EXPECT_EQ(0, m_Sounds.Instances(kSelectSound));
    // And back in.
    menu.InitTransitionIn();
    Run(600, 1);
    EXPECT_EQ(RadialMenu::kMenuActive, menu.GetMenuState());
}

// A centre tap plays the selection (its sound at once) and calls the
// item's action once, through its layout button, 480 ms later; taps during
// the animation are ignored.
TEST_F(RadialMenuTest, ACentreTapCallsTheItemsActionOnce480MsLater)
{
    RadialMenu& menu = MakeActive();
    EXPECT_FALSE(menu.OnEvent(zarntest::Press(800, 384)));
    EXPECT_EQ(RadialMenu::Pressed, menu.GetButtonState());
    EXPECT_EQ(kMenuColour, menu.GetButtonLayout()->GetImageRegion(L"BTN_RADIAL_FILL")->GetColor());
    EXPECT_TRUE(menu.OnEvent(zarntest::Release(805, 390)));
    EXPECT_EQ(RadialMenu::Released, menu.GetButtonState());
    EXPECT_TRUE(menu.IsAnimating());
    EXPECT_EQ(1, m_Sounds.Instances(kSelectSound));
    EXPECT_EQ(0, m_Sounds.Instances(kRadialSound));
    Run(200);
    EXPECT_FALSE(Tap(800, 384)) << "ignored while the selection plays";
    EXPECT_EQ(1, m_Sounds.Instances(kSelectSound));
    Run(RadialMenu::kSelectionMilliseconds - 200);
    EXPECT_EQ(0, m_Actions[0]) << "not before 480 ms";
    Run(60);
    EXPECT_EQ(1, m_Actions[0]);
    EXPECT_FALSE(menu.IsAnimating());
    Run(1000);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0}), m_Actions);

    // A tap that began outside the centre selects nothing; nor does an
    // action whose button has gone.
    EXPECT_TRUE(Tap(800, 384));
    m_Buttons[0].reset();
    Run(1000);
    EXPECT_EQ(1, m_Actions[0]);
    EXPECT_FALSE(menu.OnEvent(zarntest::Press(650, 384)));
    EXPECT_FALSE(menu.OnEvent(zarntest::Move(800, 384)));
    EXPECT_TRUE(menu.OnEvent(zarntest::Release(800, 384))) << "on the menu's own area";
    EXPECT_FALSE(menu.IsAnimating());
}

// Taps on the sample geometry, from index 0 of six items.
TEST_F(RadialMenuTest, TapsSpinSelectOrFallThroughByWhereTheyLand)
{
    struct Case {
        const char* name;
        int pressX, pressY, releaseX, releaseY;
        bool consumed;
        int index;  // once a spin would have finished
        int spins;  // radial sounds
        bool selects;
    };
    const Case cases[] = {
        {"the item after, above", 852, 215, 852, 215, true, 1, 1, false},
        {"the item before, below", 852, 553, 852, 553, true, 5, 1, false},
        {"the centre", 800, 384, 800, 384, true, 0, 0, true},
        {"the up arrow", 964, 192, 964, 192, true, 1, 1, false},
        {"the down arrow", 964, 576, 964, 576, true, 5, 1, false},
        {"the menu's own area", 1000, 384, 1000, 384, true, 0, 0, false},
        {"beyond 1.2 radii of the axis", 600, 384, 600, 384, false, 0, 0, false},
        {"released beyond, pressed on the centre", 800, 384, 600, 384, false, 0, 0, false},
        {"a press too far off", 300, 384, 1000, 384, false, 0, 0, false},
        {"pressed on the arrow, released off it", 964, 192, 1000, 384, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadialMenu& menu = MakeActive();
        const int before = m_Sounds.Instances(kRadialSound);
        EXPECT_FALSE(menu.OnEvent(zarntest::Press(c.pressX, c.pressY)));
        EXPECT_EQ(c.consumed, menu.OnEvent(zarntest::Release(c.releaseX, c.releaseY)));
        EXPECT_EQ(c.spins, m_Sounds.Instances(kRadialSound) - before);
        EXPECT_EQ(c.selects, menu.IsAnimating());
        Run(200);
        EXPECT_EQ(c.index, menu.GetCurrentIndex());
    }
}

// A drag along the rim turns the ring once; dragging back turns it once
// more the other way, unless the first spin still runs; a drag that leaves
// the rim steeply does nothing.
TEST_F(RadialMenuTest, ADragAlongTheRimTurnsTheRingOncePerDirection)
{
    struct Case {
        const char* name;
        int moveX, moveY;  // from the centre
        int backAfterMs;   // then back past the press point; -1: not
        bool consumed;
        int index;
        int spins;
    };
    const Case cases[] = {
        {"up, along the tangent with the axis on the right", 800, 300, -1, true, 1, 1},
        {"down", 800, 470, -1, true, 5, 1},
        {"up and straight back: the reverse spin is ignored", 800, 300, 50, true, 1, 1},
        {"up and back once the spin has run", 800, 300, 200, true, 0, 2},
        {"steeper than 45.6 degrees", 860, 330, -1, false, 0, 0},
        {"diagonal within it", 840, 300, -1, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadialMenu& menu = MakeActive();
        const int before = m_Sounds.Instances(kRadialSound);
        menu.OnEvent(zarntest::Press(800, 384));
        EXPECT_EQ(c.consumed, menu.OnEvent(zarntest::Move(c.moveX, c.moveY)));
        if (c.backAfterMs >= 0) {
            Run(c.backAfterMs);
            EXPECT_TRUE(menu.OnEvent(zarntest::Move(800, 2 * 384 - c.moveY)));
        }
        EXPECT_TRUE(menu.OnEvent(zarntest::Release(800, 384))) << "a drag's release, or a centre tap";
        EXPECT_EQ(c.consumed ? RadialMenu::kDragNone : RadialMenu::kDragArmed, menu.GetDragGesture());
        EXPECT_EQ(!c.consumed, menu.IsAnimating()) << "only an undragged press selects";
        Run(600);
        EXPECT_EQ(c.index, menu.GetCurrentIndex());
        EXPECT_EQ(c.spins, m_Sounds.Instances(kRadialSound) - before);
    }
}

// The spin: a 0.15 s smoothstep glide of one item spacing, the label hidden
// while it runs and the new item's label after; a second spin meanwhile is
// ignored; one item keeps index 0 but still spins and sounds.
TEST_F(RadialMenuTest, ASpinGlidesOneItemInAHundredAndFiftyMsWithTheLabelHiddenMeanwhile)
{
    RadialMenu& menu = MakeActive();
    menu.DrawActiveItemText(menu.GetSpinOffset());
    EXPECT_EQ("Career", Label());
    menu.StartTransition(kTransitionNext);
    EXPECT_EQ(1, m_Sounds.Instances(kRadialSound));
    Run(75, 5);
    EXPECT_TRUE(menu.IsSpinning());
    EXPECT_NEAR(-0.5f * menu.GetItemSpacing(), menu.GetSpinOffset(), 1e-3f) << "half way at half time";
    menu.DrawActiveItemText(menu.GetSpinOffset());
    EXPECT_FALSE(menu.GetLayout()->GetEntity(L"STRING_BTN_RADIAL")->visible);
    menu.StartTransition(kTransitionPrevious);
    EXPECT_EQ(1, m_Sounds.Instances(kRadialSound)) << "a second spin within 0.15 s is ignored";
    EXPECT_EQ(kTransitionNext, menu.GetSpinDirection());
    Run(80, 5);
    EXPECT_FALSE(menu.IsSpinning());
    EXPECT_EQ(1, menu.GetCurrentIndex());
    EXPECT_FLOAT_EQ(0.0f, menu.GetSpinOffset());
    menu.DrawActiveItemText(menu.GetSpinOffset());
    EXPECT_TRUE(menu.GetLayout()->GetEntity(L"STRING_BTN_RADIAL")->visible);
    EXPECT_EQ("Quick race", Label());
    // Back past 0, wrapping round.
    for (int k = 0; k < 2; ++k) {
        menu.StartTransition(kTransitionPrevious);
        Run(200);
    }
    EXPECT_EQ(5, menu.GetCurrentIndex());
    menu.DrawActiveItemText(menu.GetSpinOffset());
    EXPECT_EQ("Help", Label());
    // Another language's strings show at the next draw.
    m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Pair("ITEM_5", "Aide").Build());
    qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    menu.DrawActiveItemText(menu.GetSpinOffset());
    EXPECT_EQ("Aide", Label());

    RadialMenu& single = MakeActive(1);
    single.StartTransition(kTransitionNext);
    EXPECT_EQ(4, m_Sounds.Instances(kRadialSound));
    EXPECT_TRUE(single.IsSpinning());
    Run(200);
    EXPECT_EQ(0, single.GetCurrentIndex());

    // No items: a centre tap plays no sound and calls nothing.
    RadialMenu& empty = MakeActive(0);
    EXPECT_TRUE(Tap(800, 384));
    Run(1000);
    EXPECT_EQ(0, empty.GetCurrentIndex());
    EXPECT_EQ(0, m_Sounds.Instances(kSelectSound));
}

// Only the finger that pressed counts; the others' moves and releases are
// taken and ignored while it is down, and left to the screen otherwise; a
// cancel lets the press go.
TEST_F(RadialMenuTest, OnlyThePressingFingerCountsAndACancelLetsItGo)
{
    RadialMenu& menu = MakeActive();
    EXPECT_FALSE(menu.OnEvent(zarntest::Release(852, 215, 1))) << "nothing pressed: the screen's";
    EXPECT_FALSE(menu.OnEvent(zarntest::Move(852, 215, 1)));
    EXPECT_FALSE(menu.OnEvent(zarntest::Press(800, 384, 0)));
    EXPECT_TRUE(menu.OnEvent(zarntest::Move(800, 300, 1)));
    EXPECT_TRUE(menu.OnEvent(zarntest::Release(852, 215, 1)));
    EXPECT_EQ(0, m_Sounds.Instances(kRadialSound));
    EXPECT_EQ(RadialMenu::Pressed, menu.GetButtonState());
    EXPECT_FALSE(menu.OnEvent(zarntest::Cancel(800, 384, 0)));
    EXPECT_EQ(RadialMenu::Cancelled, menu.GetButtonState());
    EXPECT_EQ(qx::Color::BLACK, menu.GetButtonLayout()->GetImageRegion(L"BTN_RADIAL_FILL")->GetColor());
    EXPECT_FALSE(menu.OnEvent(zarntest::Release(800, 384, 0))) << "the cancelled press is gone";
    EXPECT_FALSE(menu.IsAnimating());
}

// A layout without a named piece makes a menu without it, with one log
// line for the piece; without the points it takes no event.
TEST_F(RadialMenuTest, MissingPiecesAreLoggedOnceAndLeftOut)
{
    Load(Parts{true, false});
    std::string logged = qx::testsupport::CapturedStderr([&] { Make(); });
    ASSERT_NE(std::string::npos, logged.find("BTN_GLOW")) << logged;
    EXPECT_EQ(logged.find("BTN_GLOW"), logged.rfind("BTN_GLOW")) << logged;
    m_Menu->InitTransitionIn();
    logged = qx::testsupport::CapturedStderr([&] {
        Run(600);
        EXPECT_TRUE(Tap(852, 215));
        Run(200);
        EXPECT_TRUE(Tap(800, 384));
        Run(600);
    });
    EXPECT_EQ("", logged);
    EXPECT_EQ(1, m_Actions[1]) << "the glow left out, the rest works";

    Load(Parts{false, true});
    logged = qx::testsupport::CapturedStderr([&] { Make(); });
    for (const char* point : {"POS_BTN_ROT_AXIS", "POS_BTN_CNTR", "POS_BTN_CNTR_NEXT"})
        EXPECT_NE(std::string::npos, logged.find(point)) << point;
    EXPECT_FALSE(m_Menu->HasGeometry());
    m_Menu->InitTransitionIn();
    Run(600);
    EXPECT_FALSE(Tap(800, 384));
    EXPECT_FALSE(m_Menu->IsAnimating());

    logged = qx::testsupport::CapturedStderr([&] { Make(6, L"NO_SUCH_MENU"); });
    EXPECT_NE(std::string::npos, logged.find("NO_SUCH_MENU")) << logged;
    EXPECT_FALSE(m_Menu->GetLayout());
    m_Menu->InitTransitionIn();
    Run(600);
    EXPECT_FALSE(Tap(800, 384));
    m_Menu->InitTransitionOut();
    Run(600);
    EXPECT_EQ(RadialMenu::kMenuGone, m_Menu->GetMenuState());
}

}  // namespace radialtest
}  // namespace ui
}  // namespace zarn
