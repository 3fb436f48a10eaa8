// The menus run's car select block as make-sample-content writes it, read
// against the generated layouts: the screens it opens and waits for, its
// snapshots in order, every tap on an entity the screen shows, and the hue
// drag from the band's left end to its middle along the hue track; the
// menus save has seen the tips the car select raises.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "SampleMenusScriptTest.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"

namespace {

using qx::HostScriptCommand;

// The layers' size and the upright device's height in points: layer (x, y)
// is device (768 - y, x).
constexpr float kLayerWidth = 1024.0f;
constexpr float kLayerHeight = 768.0f;

class SampleCarSelectRunTest : public zarntest::SampleMenusScriptTest {
protected:
    void SetUp() override
    {
        SampleMenusScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const HostScriptCommand& command : m_Script.GetCommands()) {
            // The block runs from its "screen 26" to the next screen command.
            if (command.kind == HostScriptCommand::kScreen && command.screenId == 26) {
                m_Started = true;
                m_Block.clear();
            } else if (m_Started && command.kind == HostScriptCommand::kScreen) {
                break;
            } else if (m_Started) {
                m_Block.push_back(command);
            }
        }
    }

    bool m_Started = false;
    std::vector<HostScriptCommand> m_Block;
};

TEST_F(SampleCarSelectRunTest, TheBlockOpensTheRacersCarSelectAndSnapshotsItsThreePictures)
{
    ASSERT_TRUE(m_Started) << "the script opens screen 26";
    ASSERT_FALSE(m_Block.empty());
    EXPECT_EQ(HostScriptCommand::kWaitScreen, m_Block.front().kind);
    EXPECT_EQ(26, m_Block.front().screenId);
    EXPECT_EQ(2, m_Block.front().screenState);
    std::vector<std::string> snapshots;
    std::vector<int> waited;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.push_back(command.text);
        if (command.kind == HostScriptCommand::kWaitScreen)
            waited.push_back(command.screenId);
        EXPECT_LT(command.frame, m_Script.GetFrames()) << command.line;
    }
    EXPECT_EQ((std::vector<std::string>{"menu_car_select", "menu_car_next", "menu_car_colour"}), snapshots);
    EXPECT_EQ((std::vector<int>{26, 37, 26}), waited) << "in, the colour picker, back after OK";
}

TEST_F(SampleCarSelectRunTest, EveryTapLandsOnAnEntityOfTheScreenItNames)
{
    const qx::BaseRectangle<float> view(0.0f, 0.0f, kLayerWidth, kLayerHeight);
    int taps = 0;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind != HostScriptCommand::kTap)
            continue;
        const size_t slash = command.text.find('/');
        ASSERT_NE(std::string::npos, slash) << command.text;
        const std::string layoutId = command.text.substr(0, slash);
        const auto layout = Layout(layoutId == "UI_CAR_COLOUR" ? 37 : 26);
        ASSERT_TRUE(layout) << layoutId;
        EXPECT_EQ(qx::StringFromStdString(layoutId), layout->GetId());
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE(zarn::ui::FindEntityCentre(*layout, qx::StringFromStdString(command.text.substr(slash + 1)), view,
                                               x, y))
            << command.text;
        ++taps;
    }
    EXPECT_EQ(4, taps) << "next, previous, the colour button, OK";
}

TEST_F(SampleCarSelectRunTest, TheFingerDragsAlongTheHueTrackFromItsLeftEndToItsMiddle)
{
    const auto layout = Layout(37);
    ASSERT_TRUE(layout);
    const auto panel = layout->GetSubLayout(L"UI_COLOUR_SLIDER");
    ASSERT_TRUE(panel && panel->referencedLayout());
    const qx::BaseRectangle<float> frame =
        layout->GetEntityRect(L"UI_COLOUR_SLIDER", 0.0f, 0.0f, kLayerWidth, kLayerHeight);
    const qx::BaseRectangle<float> track =
        panel->referencedLayout()->GetEntityRect(L"HLP_H", frame.x, frame.y, frame.width, frame.height);
    const qx::BaseRectangle<float> band =
        panel->referencedLayout()->GetEntityRect(L"COLOUR_FILL_H", frame.x, frame.y, frame.width, frame.height);
    std::vector<std::pair<float, float>> path;
    for (const HostScriptCommand& command : m_Block)
        if (command.kind == HostScriptCommand::kPress || command.kind == HostScriptCommand::kMove)
            path.emplace_back(command.y, kLayerHeight - command.x);
    ASSERT_GE(path.size(), 2u);
    for (const auto& point : path) {
        EXPECT_GE(point.second, track.y);
        EXPECT_LE(point.second, track.y + track.height);
    }
    EXPECT_NEAR(band.x, path.front().first, 8.0f) << "the handle at the band's left end";
    EXPECT_FLOAT_EQ(band.x + band.width / 2.0f, path.back().first) << "the band's middle";
}

// The speed label as the screen measures it: English fits both limits,
// French only the tablet's, so the phone shows it in the narrow font.
TEST_F(SampleCarSelectRunTest, TheFrenchSpeedLabelLiesBetweenThePhonesAndTheTabletsLimit)
{
    const auto measure = [](const wchar_t* text) {
        qx::layout::MutableText label;
        label.SetFontDescriptionId(L"FONT_SMALL_ITALIC_WHITE");
        label.SetText(text);
        return label.GetTextBoundingBox().width;
    };
    const float english = measure(L"Speed");
    const float french = measure(L"Vitesse");
    EXPECT_GT(english, 0.0f) << english << " " << french;
    EXPECT_LE(english, 40.0f) << english << " " << french;
    EXPECT_GT(french, 40.0f);
    EXPECT_LE(french, 50.0f);
}

// The racer's car select raises two pop-up tips as it comes in; the menus
// save has seen both, so that no tip screen stands over the block's taps.
TEST_F(SampleCarSelectRunTest, TheMenusSaveHasSeenTheCarSelectTips)
{
    std::ifstream file(m_Dir.Path("content/saves/menus/zarn_save.sb"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    qx::serialization::Database save;
    ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
    const qx::serialization::Object tips = save.GetRoot().Get<qx::serialization::Object>(L"Tips");
    ASSERT_FALSE(tips.IsNull());
    for (const wchar_t* key : {L"TUTORIAL_CAR SELECT_COP", L"TUTORIAL_CAR CUSTOMIZE_RACER"})
        EXPECT_TRUE(tips.Get<bool>(key, false)) << qx::StringToStdString(key);
    // The quick race's tip is still to come in the run.
    EXPECT_FALSE(tips.Get<bool>(L"TUTORIAL_QUICKRACE", false));
}

}  // namespace
