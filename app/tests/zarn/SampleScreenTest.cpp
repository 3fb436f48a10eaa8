// The sample screens 901 and 902 on the tool's content: every id the screen
// names is in the layout database and its pack; the hosts' screen commands
// show them, find their taps and read their states; BTN_NEXT leads from
// one to the other; and the screens drawn headless, a quarter of a second
// into their transition in (half way, half faded), active, and after a
// finger tapped NEXT.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "LayoutDataLoad.h"
#include "microedition/m3g/Loader.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/GlyphBuffer.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FillRect.h"
#include "qx/ClipPolygon.h"
#include "qx/Platform.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "zarn/ui/LocaleUtilities.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/HeadlessLayerRun.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"
#include "zarn/ui/HostScreenCommands.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/ScreenView.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/List.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/SampleLayoutLayer.h"
#include "zarn/ui/Slider.h"

#include "FramePixels.h"
#include "SampleContentTool.h"
#include "ui/ScreenTestKit.h"

namespace {

using zarn::ui::HostScreenCommands;
using zarn::ui::SampleLayoutLayer;

// The colour the content gives an image of the pack: FNV-1a of its name,
// the lowest three bytes red, green, blue.
uint32_t ImageRGBA(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return (hash & 0xFFu) << 24 | ((hash >> 8) & 0xFFu) << 16 | ((hash >> 16) & 0xFFu) << 8 | 0xFFu;
}

// Each colour channel times the factor.
uint32_t Faded(uint32_t rgba, float factor)
{
    uint32_t out = 0xFFu;
    for (int shift = 8; shift < 32; shift += 8)
        out |= static_cast<uint32_t>(zarntest::Channel(rgba, shift) * factor + 0.5f) << shift;
    return out;
}

// Each colour channel times the tint's.
uint32_t Tinted(uint32_t rgba, uint32_t tint)
{
    uint32_t out = 0xFFu;
    for (int shift = 8; shift < 32; shift += 8)
        out |= static_cast<uint32_t>(zarntest::Channel(rgba, shift) * zarntest::Channel(tint, shift) / 255.0f + 0.5f)
               << shift;
    return out;
}

// `top` at alpha `alpha` over `below`.
uint32_t Over(uint32_t top, float alpha, uint32_t below)
{
    uint32_t out = 0xFFu;
    for (int shift = 8; shift < 32; shift += 8)
        out |= static_cast<uint32_t>(zarntest::Channel(top, shift) * alpha +
                                     zarntest::Channel(below, shift) * (1.0f - alpha) + 0.5f)
               << shift;
    return out;
}

// Every image the layout's tree names.
void CollectImages(const qx::layout::Layout& layout, std::vector<std::string>& images)
{
    for (const boost::shared_ptr<qx::layout::Entity>& entity : layout.GetEntities()) {
        if (const auto* image = dynamic_cast<const qx::layout::ImageRegion*>(entity.get()))
            images.push_back(qx::StringToStdString(image->imageName));
        if (const auto* sub = dynamic_cast<const qx::layout::SubLayout*>(entity.get()))
            if (sub->referencedLayout())
                CollectImages(*sub->referencedLayout(), images);
    }
}

class SampleScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        ASSERT_TRUE(zarntest::LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        // The tablet held landscape: layers of 1024 x 768.
        m_Stack.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 90));
    }
    void TearDown() override
    {
        m_Stack.Clear();
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance())
            factory->ClearTexturePacks();
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    qx::LayerStack m_Stack;
};

// The screen names layouts, sub-layouts, texts and a pack: the content made
// from the tool's manifest has every one, and every image the screens'
// layouts name is in the pack.
TEST_F(SampleScreenTest, EveryIdTheScreenNamesIsInTheContent)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(SampleLayoutLayer::kTexturePackPath, m_Cache);
    ASSERT_TRUE(pack);
    for (const int32_t id : {SampleLayoutLayer::kFirstScreen, SampleLayoutLayer::kSecondScreen}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(SampleLayoutLayer::GetLayoutId(id));
        const boost::shared_ptr<qx::layout::Layout> layout = data->GetLayout(SampleLayoutLayer::GetLayoutId(id));
        ASSERT_TRUE(layout);
        const struct {
            const wchar_t* sub;
            const wchar_t* text;
        } parts[] = {
            {SampleLayoutLayer::kUpperPanel, SampleLayoutLayer::kPanelTitle},
            {SampleLayoutLayer::kLowerPanel, SampleLayoutLayer::kPanelTitle},
            {SampleLayoutLayer::kNextButton, SampleLayoutLayer::kButtonLabel},
        };
        for (const auto& part : parts) {
            const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(part.sub);
            ASSERT_TRUE(sub) << qx::StringToStdString(part.sub);
            ASSERT_TRUE(sub->referencedLayout()) << qx::StringToStdString(part.sub);
            EXPECT_TRUE(sub->referencedLayout()->GetEntityRef<qx::layout::MutableText>(part.text))
                << qx::StringToStdString(part.sub);
        }
        std::vector<std::string> images;
        CollectImages(*layout, images);
        // An icon in each panel and the button's three (NEXT, and the two
        // OK icons the dialogs show); the second screen's back bar has its
        // back icon.
        EXPECT_EQ(id == SampleLayoutLayer::kSecondScreen ? 6u : 5u, images.size())
            << "an icon in each panel and the button's";
        for (const std::string& image : images)
            EXPECT_TRUE(pack->GetImage(qx::StringFromStdString(image), qx::TexturePack::QUIET)) << image;
    }
    EXPECT_FALSE(SampleLayoutLayer::GetLayoutId(900));
    EXPECT_FALSE(SampleLayoutLayer::Create(16)) << "only the sample ids";
}

// A button starts with the interface colour of the career side chosen,
// the content's COP_BLUE or RACER_ORANGE, on its icon.
TEST_F(SampleScreenTest, AButtonStartsWithTheColourOfTheCareerSide)
{
    const boost::shared_ptr<qx::layout::Layout> layout =
        qx::layout::LayoutData::GetInstance()->GetLayout(SampleLayoutLayer::kFirstLayout);
    ASSERT_TRUE(layout);
    const struct {
        zarn::gamedata::CareerType::CareerType career;
        qx::Color colour;
    } cases[] = {
        {zarn::gamedata::CareerType::Cop, qx::Color(0x2F, 0x6F, 0xE0, 0xFF)},
        {zarn::gamedata::CareerType::Racer, qx::Color(0xF0, 0x80, 0x20, 0xFF)},
    };
    for (const auto& c : cases) {
        const auto career = c.career;
        zarn::ui::SetCareerSource([career] { return career; });
        const zarn::ui::LayoutButton button(layout, SampleLayoutLayer::kNextButton,
                                            zarn::ui::LayoutButton::TapCallback(), L"", true);
        EXPECT_TRUE(button.IsAnimated());
        EXPECT_EQ(c.colour, button.GetIconColour()) << career;
    }
    zarn::ui::SetCareerSource(zarn::ui::CareerSource());
}

// ShowScreen with no screen up pushes the sample layer; its state is what
// the condition reads; the taps land where the layout puts its entities,
// turned to the device's points; a screen the top screen owns comes in
// place.
TEST_F(SampleScreenTest, TheHostsCommandsShowTheScreenFindItsTapsAndReadItsState)
{    // The screens registered and stacked by earlier tests of the process
    // would answer here: a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        EXPECT_FALSE(HostScreenCommands::IsConditionMet(m_Stack, {901, 0}));
        EXPECT_FALSE(HostScreenCommands::ShowScreen(m_Stack, 16)) << "no screen class for 16, none up";
        EXPECT_TRUE(m_Stack.GetLayers().empty());
        ASSERT_TRUE(HostScreenCommands::ShowScreen(m_Stack, 901));
        const boost::shared_ptr<zarn::ui::LayoutLayer> screen = HostScreenCommands::GetTopScreen(m_Stack);
        ASSERT_TRUE(boost::dynamic_pointer_cast<SampleLayoutLayer>(screen));
        EXPECT_TRUE(HostScreenCommands::IsConditionMet(m_Stack, {901, zarn::ui::kScreenTransitioningIn}));
        EXPECT_FALSE(HostScreenCommands::IsConditionMet(m_Stack, {901, zarn::ui::kScreenActive}));
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive));
        EXPECT_TRUE(HostScreenCommands::IsConditionMet(m_Stack, {901, zarn::ui::kScreenActive}));
        EXPECT_FALSE(HostScreenCommands::IsConditionMet(m_Stack, {902, zarn::ui::kScreenActive}));

        // Layer (x, y) of the landscape screen is the device's (768 - y, x).
        const struct {
            const char* target;
            bool found;
            float x, y;
        } taps[] = {
            {"SAMPLE_SCREEN_1/BTN_NEXT", true, 768.0f - 704.0f, 888.0f},      // (784, 664) to (992, 744)
            {"SAMPLE_SCREEN_1/PANEL_A/ICON", true, 768.0f - 168.0f, 168.0f},  // 96 x 96 at (120, 120)
            {"SAMPLE_SCREEN_1/PANEL_B", true, 768.0f - 504.0f, 512.0f},
            {"512 384", true, 384.0f, 512.0f},
            {"0 0", true, 768.0f, 0.0f},
            {"SAMPLE_SCREEN_2/BTN_NEXT", false, 0, 0},  // not the screen shown
            {"SAMPLE_SCREEN_1/NOTHING", false, 0, 0},
            {"SAMPLE_SCREEN_1/PANEL_A/NOTHING", false, 0, 0},
            {"SAMPLE_SCREEN_1/BACKDROP/ICON", false, 0, 0},  // no sub-layout
            {"SAMPLE_SCREEN_1//BTN_NEXT", false, 0, 0},
            {"512", false, 0, 0},
            {"512 384 1", false, 0, 0},
            {"512 nan", false, 0, 0},
        };
        for (const auto& tap : taps) {
            float x = -1.0f, y = -1.0f;
            EXPECT_EQ(tap.found, HostScreenCommands::FindTapPoint(m_Stack, tap.target, x, y)) << tap.target;
            if (!tap.found)
                continue;
            EXPECT_FLOAT_EQ(tap.x, x) << tap.target;
            EXPECT_FLOAT_EQ(tap.y, y) << tap.target;
        }
        // A hidden entity takes no tap.
        screen->GetCurrentLayout()->SetEntityVisible(SampleLayoutLayer::kNextButton, false);
        float x = 0.0f, y = 0.0f;
        EXPECT_FALSE(HostScreenCommands::FindTapPoint(m_Stack, "SAMPLE_SCREEN_1/BTN_NEXT", x, y));
        screen->GetCurrentLayout()->SetEntityVisible(SampleLayoutLayer::kNextButton, true);

        // The other sample id: in place, on the same layer.
        ASSERT_TRUE(HostScreenCommands::ShowScreen(m_Stack, 902));
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive, 902));
        EXPECT_EQ(screen, HostScreenCommands::GetTopScreen(m_Stack));
        EXPECT_EQ(1u, m_Stack.GetLayers().size());
        EXPECT_TRUE(HostScreenCommands::IsConditionMet(m_Stack, {902, zarn::ui::kScreenActive}));
        EXPECT_TRUE(HostScreenCommands::FindTapPoint(m_Stack, "SAMPLE_SCREEN_2/BTN_NEXT", x, y));
    });
}

// A named tap logs its entity's centre on the 1024 x 768 screen, where a
// driver of the window's input clicks; a point, or a name the screen does
// not show, logs no centre.
TEST_F(SampleScreenTest, ANamedTapLogsItsEntitysCentreOnTheScriptsScreen)
{
    ASSERT_TRUE(HostScreenCommands::ShowScreen(m_Stack, 901));
    const boost::shared_ptr<zarn::ui::LayoutLayer> screen = HostScreenCommands::GetTopScreen(m_Stack);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive));
    const struct {
        const char* target;
        const char* line;  // null: no centre logged
    } taps[] = {
        {"SAMPLE_SCREEN_1/BTN_NEXT", "taps: SAMPLE_SCREEN_1/BTN_NEXT at 888 704 of the 1024 x 768 screen\n"},
        {"SAMPLE_SCREEN_1/PANEL_A/ICON", "taps: SAMPLE_SCREEN_1/PANEL_A/ICON at 168 168 of the 1024 x 768 screen\n"},
        {"512 384", nullptr},
        {"SAMPLE_SCREEN_1/NOTHING", nullptr},
        {"SAMPLE_SCREEN_2/BTN_NEXT", nullptr},
    };
    for (const auto& tap : taps) {
        float x = 0.0f, y = 0.0f;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { HostScreenCommands::FindTapPoint(m_Stack, tap.target, x, y); });
        if (tap.line)
            EXPECT_NE(std::string::npos, log.find(tap.line)) << tap.target << ": " << log;
        else
            EXPECT_EQ(std::string::npos, log.find(" of the 1024 x 768 screen")) << tap.target << ": " << log;
    }
}

// The widget page: its widgets show once it is active and take the
// screen's taps, flicks, drags and frames.
TEST_F(SampleScreenTest, TheWidgetPageWorksItsArrowBoxSliderBoxAndList)
{
    ASSERT_TRUE(HostScreenCommands::ShowScreen(m_Stack, 902));
    const boost::shared_ptr<SampleLayoutLayer> screen =
        boost::dynamic_pointer_cast<SampleLayoutLayer>(HostScreenCommands::GetTopScreen(m_Stack));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->GetArrowBox());
    ASSERT_TRUE(screen->GetSliderBox());
    ASSERT_TRUE(screen->GetList());
    const boost::shared_ptr<qx::layout::Layout> page = screen->GetLayout(902);
    EXPECT_FALSE(page->GetEntity(SampleLayoutLayer::kArrowBox)->visible) << "hidden while the panels move";
    ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive, 902));
    screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_TRUE(page->GetEntity(SampleLayoutLayer::kArrowBox)->visible);
    EXPECT_EQ(20u, screen->GetList()->GetItems().size());
    EXPECT_EQ(qx::String(L"Easy"), screen->GetArrowBox()->GetCurrentItem());
    EXPECT_FLOAT_EQ(0.5f, screen->GetSliderBox()->GetNormalisedSliderPosition());
    // The bar eases to its first value and the list slides in, once shown.
    for (int k = 0; k < 300; ++k)
        screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_FLOAT_EQ(0.5f, screen->GetSliderBox()->GetShownSliderPosition());
    EXPECT_LT(std::fabs(screen->GetList()->GetScrollOffsetY()), 0.5f);

    ASSERT_TRUE(zarntest::TapEntity(*screen, L"ARROW_BOX/BTN_RIGHT"));
    EXPECT_EQ(qx::String(L"Medium"), screen->GetArrowBox()->GetCurrentItem());
    ASSERT_TRUE(zarntest::TapEntity(*screen, L"SLIDER_BOX/BTN_PLUS"));
    EXPECT_FLOAT_EQ(0.55f, screen->GetSliderBox()->GetNormalisedSliderPosition());
    // A flick to the left across the box, through the factory's detector.
    zarntest::Swipe(*screen, 440, 248, 200, 248);
    EXPECT_EQ(qx::String(L"Hard"), screen->GetArrowBox()->GetCurrentItem());

    // The list follows a finger up and glides on.
    zarntest::Swipe(*screen, 500, 600, 500, 520, 8);
    EXPECT_LT(screen->GetList()->GetScrollOffsetY(), -70.0f);
    for (int k = 0; k < 60; ++k)
        screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_LT(screen->GetList()->GetScrollOffsetY(), -80.0f);
    EXPECT_GE(screen->GetList()->GetScrollOffsetY(), screen->GetList()->GetLowerBoundY());

    // And the radial menu of six items, in since the screen came.
    const boost::shared_ptr<zarn::ui::RadialMenu> radial = screen->GetRadialMenu();
    ASSERT_TRUE(radial);
    EXPECT_EQ(SampleLayoutLayer::kRadialItems, radial->GetItemCount());
    EXPECT_EQ(zarn::ui::RadialMenu::kMenuActive, radial->GetMenuState());
    EXPECT_TRUE(radial->HasGeometry());
}

// Asked for from any thread, a screen waits for the game thread's next
// RunRequests; the requests run in order.
TEST_F(SampleScreenTest, RequestedScreensShowAtTheNextRunInOrder)
{
    HostScreenCommands commands;
    EXPECT_TRUE(commands.RequestScreen(901));
    EXPECT_TRUE(commands.RequestScreen(16));  // cannot be shown: dropped with its line
    EXPECT_TRUE(m_Stack.GetLayers().empty());
    commands.RunRequests(m_Stack);
    ASSERT_EQ(1u, m_Stack.GetLayers().size());
    const boost::shared_ptr<zarn::ui::LayoutLayer> screen = HostScreenCommands::GetTopScreen(m_Stack);
    ASSERT_TRUE(screen);
    EXPECT_EQ(901, screen->GetCurrentScreen());
    commands.RunRequests(m_Stack);
    EXPECT_EQ(1u, m_Stack.GetLayers().size()) << "each request runs once";
}

// Frames until the screen has posted a transition (at most a second).
void WaitForTransition(zarn::ui::LayoutLayer& screen, const zarntest::RecordingUIListener& events)
{
    for (int frame = 0; frame < 60 && events.TextsOf(zarn::ui::kScreenTransitionEventId).empty(); ++frame)
        screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
}

// BTN_NEXT goes to the other screen and back, each change posted as a
// transition and recorded on the screen stack. A quarter of a second into
// the transition in the upper panel is half way in from the left, the lower
// one half way from half a view to the right, both half faded.
TEST_F(SampleScreenTest, NextLeadsToTheOtherScreenAndThePanelsComeInHalfWayAtAQuarterSecond)
{    // The screens registered and stacked by earlier tests of the process
    // would answer here: a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        zarntest::RecordingUIListener events;
        const boost::shared_ptr<SampleLayoutLayer> screen = SampleLayoutLayer::Create(901);
        ASSERT_TRUE(screen);
        const boost::shared_ptr<qx::layout::Layout> layout = screen->GetCurrentLayout();
        const boost::shared_ptr<qx::layout::SubLayout> upper = layout->GetSubLayout(SampleLayoutLayer::kUpperPanel);
        const boost::shared_ptr<qx::layout::SubLayout> lower = layout->GetSubLayout(SampleLayoutLayer::kLowerPanel);
        ASSERT_TRUE(upper && lower);
        EXPECT_FLOAT_EQ(-1.0f, upper->GetAnchorOffsetX()) << "starts a view to the left";
        EXPECT_FLOAT_EQ(0.5f, lower->GetAnchorOffsetX());
        EXPECT_FLOAT_EQ(0.0f, upper->referencedLayout()->GetAlphaFactor());
        for (int step = 0; step < 10; ++step)
            screen->OnUpdate(qx::Timestep(25));
        EXPECT_NEAR(-0.5f, upper->GetAnchorOffsetX(), 1e-4f);
        EXPECT_NEAR(0.25f, lower->GetAnchorOffsetX(), 1e-4f);
        EXPECT_NEAR(0.0f, lower->GetAnchorOffsetY(), 1e-6f);
        EXPECT_NEAR(0.5f, upper->referencedLayout()->GetAlphaFactor(), 1e-4f);
        EXPECT_NEAR(0.5f, lower->referencedLayout()->GetAlphaFactor(), 1e-4f);
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive));
        EXPECT_FLOAT_EQ(0.0f, upper->GetAnchorOffsetX());
        EXPECT_FLOAT_EQ(1.0f, upper->referencedLayout()->GetAlphaFactor());

        events.Clear();
        ASSERT_TRUE(zarntest::TapEntity(*screen, SampleLayoutLayer::kNextButton));
        // The layout button plays its press before it calls.
        EXPECT_TRUE(events.TextsOf(zarn::ui::kScreenTransitionEventId).empty());
        ASSERT_EQ(4u, screen->GetButtons().size()) << "NEXT on each screen, DIALOG on the first, BACK on the second";
        EXPECT_TRUE(screen->GetButtons()[0]->IsPressed());
        WaitForTransition(*screen, events);
        EXPECT_EQ((std::vector<std::string>{"1095 _ScreenTransitionEvent 901 902"}),
                  events.TextsOf(zarn::ui::kScreenTransitionEventId));
        EXPECT_EQ(zarn::ui::kScreenTransitioningOut, screen->GetCurrentScreenState());
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive, 902));
        EXPECT_EQ(902, zarn::ui::LayoutLayerFactory::GetInstance()->GetCurrentScreenOnStack());
        EXPECT_EQ(901, zarn::ui::LayoutLayerFactory::GetInstance()->GetPreviousScreenOnStack());
        EXPECT_FLOAT_EQ(0.0f, upper->GetAnchorOffsetX()) << "901's panels back in their pose";

        // The second screen's back bar leads back, at once: its button is a
        // plain image.
        ASSERT_TRUE(zarntest::TapEntity(*screen, L"UI_BUTTON_BACK/BTN_BACK"));
        EXPECT_EQ(zarn::ui::kScreenTransitioningOut, screen->GetCurrentScreenState());
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive, 901));
        EXPECT_EQ((std::vector<std::string>{"1095 _ScreenTransitionEvent 901 902",
                                            "1095 _ScreenTransitionEvent 902 901"}),
                  events.TextsOf(zarn::ui::kScreenTransitionEventId));
        // Going back to 901 cuts the screen stack back to it.
        EXPECT_EQ(901, zarn::ui::LayoutLayerFactory::GetInstance()->GetCurrentScreenOnStack());
        EXPECT_EQ(0, zarn::ui::LayoutLayerFactory::GetInstance()->GetPreviousScreenOnStack());

        // A name the screen does not have is no tap.
        EXPECT_FALSE(zarntest::TapEntity(*screen, L"NOTHING"));
        EXPECT_EQ(zarn::ui::kScreenActive, screen->GetCurrentScreenState());
    });
}

// The platform told where the content is, as the program is, so that the
// language change finds the bundle's string folders. The platform is made
// once a process: each test runs in a copy of the program of its own
// (StartInEnglish), where this configuration comes first.
class SampleScreenLanguageTest : public SampleScreenTest {
protected:
    void SetUp() override
    {
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        config.resourcePath = m_Dir.Path("content");
        m_Configured = qx::Platform::Configure(config);
        SampleScreenTest::SetUp();
    }
    void StartInEnglish()
    {
        ASSERT_TRUE(m_Configured) << "the platform was made before the test's content";
        ASSERT_TRUE(zarn::ui::LocaleUtilities::LoadStrings(zarn::ui::LocaleUtilities::kEnglish));
    }
    void TearDown() override
    {
        zarn::ui::LocaleUtilities::SetFormatOptions(zarn::ui::LocaleUtilities::kEnglish);
        SampleScreenTest::TearDown();
    }

    bool m_Configured = false;
    // The text at "ENTITY" or "SUBLAYOUT/ENTITY".
    static std::string Text(const qx::layout::Layout& layout, const std::wstring& path)
    {
        const qx::layout::Layout* in = &layout;
        std::wstring name = path;
        const size_t slash = path.find(L'/');
        if (slash != std::wstring::npos) {
            const boost::shared_ptr<qx::layout::SubLayout> sub = layout.GetSubLayout(path.substr(0, slash).c_str());
            if (!sub || !sub->referencedLayout())
                return "<none>";
            in = sub->referencedLayout().get();
            name = path.substr(slash + 1);
        }
        const boost::shared_ptr<qx::layout::AbstractText> text =
            in->GetEntityRef<qx::layout::AbstractText>(name.c_str());
        return text ? qx::StringToStdString(text->GetString()) : "<none>";
    }
};

// The police career's blue on the buttons, the bounty grouped as the
// language does, the bar a quarter then three quarters full, and the
// strings switched to French and back.
TEST_F(SampleScreenLanguageTest, TheButtonsFillTheBarAndSwitchTheLanguage)
{
    qx::testsupport::RunInOwnProcess([&] {
        StartInEnglish();
        if (HasFatalFailure())
            return;
        const boost::shared_ptr<SampleLayoutLayer> screen = SampleLayoutLayer::Create(901, 1);
        ASSERT_TRUE(screen);
        const boost::shared_ptr<qx::layout::Layout> layout = screen->GetCurrentLayout();
        const boost::shared_ptr<qx::layout::SubLayout> next = layout->GetSubLayout(SampleLayoutLayer::kNextButton);
        ASSERT_TRUE(next && next->referencedLayout());
        EXPECT_EQ(0xFF2F6FE0u,
                  next->referencedLayout()->GetEntityRef<qx::layout::FillRect>(L"BTN_WHITE")->color.GetARGB())
            << "COP_BLUE on NEXT's frame";
        const boost::shared_ptr<qx::layout::SubLayout> fill = layout->GetSubLayout(SampleLayoutLayer::kBarButton);
        ASSERT_TRUE(fill && fill->referencedLayout());
        EXPECT_EQ(0xFF2F6FE0u, fill->referencedLayout()->GetEntityRef<qx::layout::FillRect>(L"BACK")->color.GetARGB())
            << "COP_BLUE on BTN_BAR";
        const boost::shared_ptr<qx::layout::SubLayout> bar = layout->GetSubLayout(SampleLayoutLayer::kBar);
        ASSERT_TRUE(bar);
        // The bar: (96, 24) to (496, 72), a slant of 48 x 9/28; the top right
        // corner at the fraction of the length past the slant.
        const auto barEnd = [&bar]() {
            const auto* clip = dynamic_cast<const qx::ClipPolygon*>(bar->clipRegion.get());
            return clip ? clip->GetVertices()[2].getX() : -1.0f;
        };
        const float slant = 48.0f * zarn::ui::LayoutLayer::kBarSkew;
        EXPECT_NEAR(95.0f + slant + 0.25f * (401.0f - slant), barEnd(), 1e-3f);
        EXPECT_EQ("1,234,567", Text(*layout, L"BOUNTY"));
        EXPECT_EQ("Fill", Text(*layout, L"BTN_BAR/LABEL"));
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive));
        // The career's colour reaches the layout buttons' icons too, both ways.
        ASSERT_FALSE(screen->GetButtons().empty());
        for (const int career : {2, 1}) {
            screen->UpdateColourForCareer(career);
            for (const auto& button : screen->GetButtons())
                EXPECT_EQ(career == 1 ? 0xFF2F6FE0u : 0xFFF08020u, button->GetIconColour().GetARGB()) << career;
        }

        ASSERT_TRUE(zarntest::TapEntity(*screen, SampleLayoutLayer::kBarButton));
        EXPECT_FLOAT_EQ(SampleLayoutLayer::kTappedBarFraction, screen->GetBarFraction());
        EXPECT_NEAR(95.0f + slant + 0.75f * (401.0f - slant), barEnd(), 1e-3f);

        ASSERT_TRUE(zarntest::TapEntity(*screen, SampleLayoutLayer::kLanguageButton));
        EXPECT_EQ(zarn::ui::LocaleUtilities::kFrench, screen->GetLanguage());
        EXPECT_EQ("Remplir", Text(*layout, L"BTN_BAR/LABEL"));
        EXPECT_EQ("English", Text(*layout, L"BTN_LANGUAGE/LABEL"));
        EXPECT_EQ("1\u00A0234\u00A0567", Text(*layout, L"BOUNTY"));
        // The other screen's bounty follows too.
        EXPECT_EQ("1\u00A0234\u00A0567", Text(*screen->GetLayout(902), L"BOUNTY"));

        ASSERT_TRUE(zarntest::TapEntity(*screen, SampleLayoutLayer::kLanguageButton));
        EXPECT_EQ(zarn::ui::LocaleUtilities::kEnglish, screen->GetLanguage());
        EXPECT_EQ("Fill", Text(*layout, L"BTN_BAR/LABEL"));
        EXPECT_EQ("1,234,567", Text(*layout, L"BOUNTY"));
    });
}

// Starts the sample screen over a black screen at its first update, as the
// game does at a host's "screen 901".
class SampleScreenStarter : public qx::Layer {
public:
    SampleScreenStarter() : qx::Layer("Starter") {}
    bool OnUpdate(const qx::Timestep&) override
    {
        if (!started && GetLayerStack())
            started = HostScreenCommands::ShowScreen(*GetLayerStack(), SampleLayoutLayer::kFirstScreen);
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0, 0, 0, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
    bool started = false;
};

struct Point {
    const char* what;
    int x, y;
    uint32_t rgba;
};

void ExpectPoints(const char* frameName, const qx::MemoryFrameSink::Frame& frame, const std::vector<Point>& points)
{
    for (const Point& p : points)
        EXPECT_TRUE(zarntest::Near(p.rgba, frame.PixelAt(p.x, p.y), 12))
            << frameName << ": " << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex
            << frame.PixelAt(p.x, p.y) << " for " << p.rgba;
}

// The widget page's radial menu through the screen's events: a tap on the
// item above the centre spins to it, a tap on the centre runs its action
// once the selection has played, and the lower panel names it.
TEST_F(SampleScreenLanguageTest, TheWidgetPagesRadialMenuSpinsAndNamesTheItemChosen)
{
    qx::testsupport::RunInOwnProcess([&] {
        StartInEnglish();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(HostScreenCommands::ShowScreen(m_Stack, 902));
        const boost::shared_ptr<SampleLayoutLayer> screen =
            boost::dynamic_pointer_cast<SampleLayoutLayer>(HostScreenCommands::GetTopScreen(m_Stack));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, zarn::ui::kScreenActive, 902));
        const boost::shared_ptr<zarn::ui::RadialMenu> radial = screen->GetRadialMenu();
        ASSERT_TRUE(radial);
        for (int k = 0; k < 30 && radial->GetMenuState() != zarn::ui::RadialMenu::kMenuActive; ++k)
            screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        ASSERT_EQ(zarn::ui::RadialMenu::kMenuActive, radial->GetMenuState());
        screen->OnEvent(qx::PointerPressEvent(852, 215, 0));
        EXPECT_TRUE(screen->OnEvent(qx::PointerReleaseEvent(852, 215, 0))) << "the menu took the tap";
        for (int k = 0; k < 12; ++k)
            screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        EXPECT_EQ(1, radial->GetCurrentIndex());
        screen->OnEvent(qx::PointerPressEvent(800, 384, 0));
        screen->OnEvent(qx::PointerReleaseEvent(800, 384, 0));
        EXPECT_EQ(-1, screen->GetRadialChoice());
        for (int k = 0; k < 40; ++k)
            screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        EXPECT_EQ(1, screen->GetRadialChoice());
        EXPECT_EQ("Quick race", Text(*screen->GetLayout(902), L"PANEL_B/TITLE"));
        // A tap far from the ring is the screen's.
        screen->OnEvent(qx::PointerPressEvent(300, 700, 0));
        EXPECT_FALSE(screen->OnEvent(qx::PointerReleaseEvent(300, 700, 0)));
    });
}

// On real pixels of the landscape screen: the panels' fills (their colours
// from the layout database) and icons (their colours hashed from their
// names), half faded and half way in at 250 ms, whole once active; the
// button from the start; a finger's tap on NEXT brings 902's panels.
TEST_F(SampleScreenTest, TheScreenIsDrawnHalfWayInAtAQuarterSecondThenWholeThenTheNextScreen)
{
    const auto starter = boost::make_shared<SampleScreenStarter>();
    support::HeadlessLayerRun run;
    // The button's centre (888, 704) on the device: (64, 888).
    run.Run(starter, "frames 200\nat 60 press 1 64 888\nat 60 release 1\n");
    ASSERT_EQ(0, run.result) << run.log;
    ASSERT_TRUE(starter->started) << run.log;
    const auto& frames = run.sink.GetFrames();
    ASSERT_EQ(200u, frames.size());
    // No career chosen: the button's frame and icon and the bar in the
    // racers' orange.
    const uint32_t upper1 = 0x1E3A5AFFu, lower1 = 0x5A1E3AFFu, upper2 = 0x1E5A3AFFu, button = 0xF08020FFu;
    const uint32_t track = 0x303030FFu;
    // Pushed at the first update, first updated at the second: 15 updates,
    // 250 ms, by the 16th frame.
    ExpectPoints("250 ms", frames[15],
                 {
                     {"the upper panel, half way in from the left", 350, 300, Faded(upper1, 0.5f)},
                     {"nothing yet where it will be", 600, 300, 0x000000FFu},
                     {"the lower panel, half way from the right", 700, 560, Faded(lower1, 0.5f)},
                     {"the lower panel's icon, half faded over its half faded panel", 424, 456,
                      Over(ImageRGBA("sample_ui_badge_1b"), 0.5f, Faded(lower1, 0.5f))},
                     {"the button's frame", 786, 742, button},
                     {"the button's fill, black at rest", 970, 730, 0x000000FFu},
                     // The button's own icon, the font's onward arrow in
                     // white, its shaft through the middle.
                     {"the button's arrow, tinted", 824, 704, Tinted(0xFFFFFFFFu, button)},
                 });
    ExpectPoints("active", frames[55],
                 {
                     {"the upper panel", 600, 300, upper1},
                     {"the upper panel's icon", 168, 168, ImageRGBA("sample_ui_badge_1a")},
                     {"the lower panel", 700, 560, lower1},
                     {"the lower panel's icon", 168, 456, ImageRGBA("sample_ui_badge_1b")},
                     {"the backdrop over black", 40, 40, 0x000000FFu},
                     // A quarter of the bar: its slanted end crosses the
                     // middle line near x 199.
                     {"the bar's filled quarter", 150, 48, button},
                     {"the bar's track past it", 300, 48, track},
                     {"the bar's track at its end", 480, 48, track},
                 });
    ExpectPoints("after NEXT", frames[199],
                 {
                     {"902's upper panel", 600, 300, upper2},
                     {"902's upper panel's icon", 168, 168, ImageRGBA("sample_ui_badge_2a")},
                     {"902's lower panel's icon", 168, 456, ImageRGBA("sample_ui_badge_2b")},
                     {"the button's frame", 786, 742, button},
                     // The radial menu, in since 902 came: its first
                     // item's star tinted on the centre's black fill, the
                     // backdrop dimming the panel round the axis.
                     {"the radial's centre icon", 800, 384, button},
                     {"the radial's centre fill, black at rest", 800, 454, 0x000000FFu},
                     {"the radial's backdrop over the upper panel", 900, 300, Over(0x000000FFu, 120.0f / 255.0f, upper2)},
                 });
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
}

// On real pixels: a finger held on the radial menu's centre shows the
// pressed look (the fill in the career's colour, the icon white); let go,
// the selection swells it, the colours held, then it comes back to rest.
TEST_F(SampleScreenTest, TheRadialCentreShowsItsPressedLookUnderAFinger)
{
    const auto starter = boost::make_shared<SampleScreenStarter>();
    support::HeadlessLayerRun run;
    // NEXT as above; the centre (800, 384) on the device: (384, 800).
    run.Run(starter, "frames 260\nat 60 press 1 64 888\nat 60 release 1\nat 200 press 1 384 800\n"
                     "at 210 release 1\n");
    ASSERT_EQ(0, run.result) << run.log;
    const auto& frames = run.sink.GetFrames();
    ASSERT_EQ(260u, frames.size());
    const uint32_t orange = 0xF08020FFu;
    ExpectPoints("resting", frames[199],
                 {{"the icon, tinted", 800, 384, orange}, {"the fill, black", 800, 454, 0x000000FFu}});
    ExpectPoints("pressed", frames[205],
                 {{"the icon, white", 800, 384, 0xFFFFFFFFu}, {"the fill, in the career's colour", 800, 454, orange}});
    // A third of a second into the selection, its blinks over: swollen to
    // 1.1, flashing the same colours.
    ExpectPoints("selected", frames[230],
                 {{"the icon, white", 800, 384, 0xFFFFFFFFu}, {"the fill, in the career's colour", 800, 454, orange}});
    ExpectPoints("after", frames[259],
                 {{"the icon, tinted", 800, 384, orange}, {"the fill, black", 800, 454, 0x000000FFu}});
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
}

// The sample question on real pixels: BTN_DIALOG sends the screen out and
// brings the confirmation dialog in, its panel, badge and buttons drawn
// from the dialogs' pack, the cancel icon in the police blue of the
// dialogs, the green OK in its own colour; a finger on the green OK swells
// its icon to 1.1, confirms once its press has played, and the screen comes
// back.
TEST_F(SampleScreenTest, TheQuestionIsDrawnFromTheDialogPackAndItsOKBringsTheScreenBack)
{
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kDialogPackPath, m_Cache);
    ASSERT_TRUE(pack);
    for (const wchar_t* dialog : {L"UI_NOTIFICATION", L"UI_CONFIRMATION", L"UI_NOTIFICATION_OK",
                                  L"UI_NOTIFICATION_CANCEL"}) {
        const boost::shared_ptr<qx::layout::Layout> layout = data->GetLayout(dialog);
        ASSERT_TRUE(layout) << qx::StringToStdString(dialog);
        EXPECT_TRUE(layout->GetSubLayout(L"BG_TEXT")) << qx::StringToStdString(dialog);
        std::vector<std::string> images;
        CollectImages(*layout, images);
        for (const std::string& image : images)
            EXPECT_TRUE(pack->GetImage(qx::StringFromStdString(image), qx::TexturePack::QUIET)) << image;
    }

    const auto starter = boost::make_shared<SampleScreenStarter>();
    support::HeadlessLayerRun run;
    // BTN_DIALOG's centre (888, 48) on the device: (720, 888); the green
    // OK's (688, 504): (264, 688).
    run.Run(starter, "frames 300\nat 60 press 1 720 888\nat 60 release 1\n"
                     "at 150 press 1 264 688\nat 150 release 1\n");
    ASSERT_EQ(0, run.result) << run.log;
    const auto& frames = run.sink.GetFrames();
    ASSERT_EQ(300u, frames.size());
    const uint32_t upper1 = 0x1E3A5AFFu, cop = 0x2F6FE0FFu;
    // The panel's dark fill at its alpha 240 over the black the screen left.
    const uint32_t panel = Faded(0x141C26FFu, 240.0f / 255.0f);
    // The dialogs' icons are the icon font's signs: the badge's white info
    // sign on its dark disc, the cancel's cross in white (tinted), the green
    // OK's tick in its own green.
    const uint32_t green = 0x3CC85AFFu;
    ExpectPoints("the question", frames[149],
                 {
                     {"the panel, where the upper panel was", 220, 440, panel},
                     {"the panel's badge: its info sign", 240, 264, 0xFFFFFFFFu},
                     {"the badge's letter, cut out of the sign to its dark disc", 248, 268, 0x0F161EFFu},
                     {"the cancel icon's cross, tinted", 288, 504, Tinted(0xFFFFFFFFu, cop)},
                     {"the green OK's tick", 628, 504, green},
                     {"beside the green OK's icon at rest: its fill, black", 599, 504, 0x000000FFu},
                     {"no sample screen", 150, 700, 0x000000FFu},
                 });
    // Its blink over (at 221 ms of 17 ms frames), held at 1.1 to 425 ms:
    // the icon swells over the fill, lit white by the press.
    ExpectPoints("the press", frames[168],
                 {
                     {"the green OK's tick, swollen", 626, 504, green},
                     {"the lit fill past it", 594, 504, 0xFFFFFFFFu},
                     {"the green OK's tick", 628, 504, green},
                 });
    ExpectPoints("back", frames[299],
                 {
                     {"the upper panel again", 600, 300, upper1},
                     {"the upper panel's icon", 168, 168, ImageRGBA("sample_ui_badge_1a")},
                 });
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
}

}  // namespace
