// What the modes' own HUDs read in the sample content, made by the real
// tool and read by the engine's loaders: the mode's info panel shown, the
// time attack's timer and the two panels hidden on "HUD_MINIMAP" until a
// mode shows them, the icon row
// of six whole icons, the line with its ten ticks, arrow and car, and the
// panels' titles in both languages.

#include <gtest/gtest.h>

#include <string>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"

#include "SampleContentTool.h"
#include "SampleLayoutsTest.h"

namespace samplehudmodestest {
namespace {

class SampleHUDModesTest : public zarntest::SampleLayoutsTest {};

TEST_F(SampleHUDModesTest, TheHUDLayoutHoldsTheModesPiecesHiddenUntilAModeShowsThem)
{
    const auto hud = m_Data.GetLayout(L"HUD_MINIMAP");
    ASSERT_TRUE(hud);
    const auto timer = hud->GetEntityRef<qx::layout::MutableText>(L"TIMER_TIMEATTACK");
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->visible);
    // The mode's panel shows as loaded (with the reset's texts until a
    // mode fills it); the second panel waits for a mode to show it.
    for (const wchar_t* text : {L"TEXT_INFO", L"TEXT_INFO_TITLE"})
        EXPECT_TRUE(hud->GetEntity(text) && hud->GetEntity(text)->visible) << N(text);
    for (const wchar_t* text : {L"TEXT_INFO_2", L"TEXT_INFO_TITLE_2"})
        EXPECT_TRUE(hud->GetEntity(text) && !hud->GetEntity(text)->visible) << N(text);
    // Where the race timer shows, which the time attack hides.
    EXPECT_EQ(hud->GetEntityRect(L"TIMER_GETAWAY", 0, 0, 1024, 768),
              hud->GetEntityRect(L"TIMER_TIMEATTACK", 0, 0, 1024, 768));
    for (const wchar_t* panel : {L"HUD_ELIMINATOR", L"HUD_SPEEDTRAP"}) {
        const auto sub = hud->GetSubLayout(panel);
        ASSERT_TRUE(sub) << N(panel);
        EXPECT_FALSE(sub->visible) << N(panel);
        ASSERT_TRUE(sub->referencedLayout()) << N(panel);
        EXPECT_EQ(qx::String(panel), sub->referencedLayout()->GetId());
    }
    // The row under the timer, the line under the row, clear of each other.
    const auto row = hud->GetEntityRect(L"HUD_ELIMINATOR", 0, 0, 1024, 768);
    const auto line = hud->GetEntityRect(L"HUD_SPEEDTRAP", 0, 0, 1024, 768);
    EXPECT_LE(hud->GetEntityRect(L"TIMER_GETAWAY", 0, 0, 1024, 768).y +
                  hud->GetEntityRect(L"TIMER_GETAWAY", 0, 0, 1024, 768).height,
              row.y);
    EXPECT_LE(row.y + row.height, line.y);
}

TEST_F(SampleHUDModesTest, TheIconRowHasSixIconsAndTheLineItsTicksArrowAndCar)
{
    const auto row = m_Data.GetLayout(L"HUD_ELIMINATOR");
    ASSERT_TRUE(row);
    for (int i = 1; i <= 6; ++i) {
        const std::wstring name = L"HUD_CAR_" + std::to_wstring(i);
        const auto icon = row->GetSubLayout(name.c_str());
        ASSERT_TRUE(icon && icon->referencedLayout()) << N(name.c_str());
        const auto& layout = *icon->referencedLayout();
        EXPECT_TRUE(layout.GetColoredEntity(L"CAR_1"));
        EXPECT_TRUE(layout.GetEntityRef<qx::layout::MutableText>(L"CAR_NUMBER_1"));
        EXPECT_TRUE(layout.GetEntity(L"CAR_ARROW_1"));
    }
    EXPECT_FALSE(row->GetSubLayout(L"HUD_CAR_7"));
    const auto line = m_Data.GetLayout(L"HUD_SPEEDTRAP");
    ASSERT_TRUE(line);
    for (int i = 1; i <= 10; ++i) {
        const std::wstring name = L"CHECKPOINT_" + std::to_wstring(i);
        const auto tick = line->GetEntity(name.c_str());
        ASSERT_TRUE(tick) << N(name.c_str());
        // One corner, which the line map slides along the line; hidden
        // until it marks a checkpoint or a lap.
        EXPECT_EQ(1u, tick->vertices.size());
        EXPECT_FALSE(tick->visible);
    }
    ASSERT_TRUE(line->GetEntity(L"ARROW"));
    EXPECT_EQ(1u, line->GetEntity(L"ARROW")->vertices.size());
    // The car moves by both its corners.
    ASSERT_TRUE(line->GetEntity(L"CAR"));
    EXPECT_EQ(2u, line->GetEntity(L"CAR")->vertices.size());
}

TEST_F(SampleHUDModesTest, ThePanelsTitlesAreInBothLanguages)
{
    zarntest::ExpectTextInBothLanguages({L"RACE_POSITION", L"RACE_LAP", L"RACE_CHECKPOINT_COUNT"});
}

}  // namespace
}  // namespace samplehudmodestest
