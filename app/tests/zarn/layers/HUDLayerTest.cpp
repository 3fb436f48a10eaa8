#include "zarn/layers/HUDLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn {
namespace layers {
namespace {

struct UnitCase {
    const char* name;
    bool metric;
    float speed;
    int32_t mph;  // MphToCurrentUnit
    int32_t ms;   // MetersPerSecToCurrentUnit
};

std::ostream& operator<<(std::ostream& out, const UnitCase& c)
{
    return out << c.name;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const UnitCase kUnitCases[] = {
    {"metric_whole", true, 100.0f, 160, 360},          // 160.9344; 100 m/s = 360 km/h
    {"imperial_whole", false, 100.0f, 100, 223},       // 223.69 mph
    {"metric_metres", true, 10.0f, 16, 36},            // 10 m/s = 36.0 km/h exactly
    {"imperial_metres", false, 10.0f, 10, 22},         // 22.369 mph
    {"cut_toward_zero_below_one", true, 0.6f, 0, 2},   // 0.9656 km/h; 2.16 km/h
    {"negative_cut_toward_zero", true, -10.0f, -16, -36},
    {"negative_small", false, -0.9f, 0, -2},
    {"zero", true, 0.0f, 0, 0},
    {"nan_shows_zero", true, kNaN, 0, 0},
    {"infinity_saturates", true, kInf, INT32_MAX, INT32_MAX},
    {"minus_infinity_saturates", false, -kInf, INT32_MIN, INT32_MIN},
    {"huge_saturates", true, 3.0e9f, INT32_MAX, INT32_MAX},
    {"huge_negative_saturates", false, -3.0e9f, INT32_MIN, INT32_MIN},
};

class HUDLayerUnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(HUDLayerUnitsTest, ConvertsToTheUsersUnitAndCutsTowardZero)
{
    const UnitCase& c = GetParam();
    const HUDLayer hud(c.metric);
    EXPECT_EQ(c.mph, hud.MphToCurrentUnit(c.speed));
    EXPECT_EQ(c.ms, hud.MetersPerSecToCurrentUnit(c.speed));
}

INSTANTIATE_TEST_SUITE_P(Cases, HUDLayerUnitsTest, ::testing::ValuesIn(kUnitCases),
                         [](const ::testing::TestParamInfo<UnitCase>& param) { return std::string(param.param.name); });

TEST(HUDLayerTest, WholeKilometresPerHourComeOutWholeForEveryQuarterMetrePerSecond)
{
    // The product of the two factors lands just below a whole number for
    // no speed a race shows: 0 to 250 m/s in quarters.
    const HUDLayer hud(true);
    for (int quarter = 0; quarter <= 1000; ++quarter) {
        const float speed = 0.25f * static_cast<float>(quarter);
        const int32_t exact = static_cast<int32_t>(std::floor(static_cast<double>(speed) * 3.6 + 1e-9));
        ASSERT_EQ(exact, hud.MetersPerSecToCurrentUnit(speed)) << speed << " m/s";
    }
}

TEST(HUDLayerTest, UnitsFollowTheOptionAndNameTheirStringWithoutATable)
{
    HUDLayer hud(true);
    EXPECT_TRUE(hud.IsMetric());
    EXPECT_EQ(qx::String(L"UI_KPH"), hud.GetCurrentUnitsString());
    hud.SetMetric(false);
    EXPECT_EQ(qx::String(L"UI_MPH"), hud.GetCurrentUnitsString());
    EXPECT_EQ(60, hud.MphToCurrentUnit(60.9f));
}

TEST(HUDLayerTest, MessagesAreKeptInOrderWithEveryOption)
{
    HUDLayer hud;
    hud.PostEventMessage(HUDMessageOptions(L"FIRST", 2, true, 3.5f, 7, false));
    hud.PostEventMessage(HUDMessageOptions(L"SECOND", 0, false, 1.0f, 0, true));
    ASSERT_EQ(2u, hud.GetPostedMessages().size());
    const HUDMessageOptions& first = hud.GetPostedMessages()[0];
    EXPECT_EQ(qx::String(L"FIRST"), first.m_Text);
    EXPECT_EQ(2, first.m_MessageType);
    EXPECT_TRUE(first.m_Flag);
    EXPECT_FLOAT_EQ(3.5f, first.m_DisplaySeconds);
    EXPECT_EQ(7, first.m_Priority);
    EXPECT_FALSE(first.m_Interruptible);
    EXPECT_EQ(qx::String(L"SECOND"), hud.GetPostedMessages()[1].m_Text);

    hud.ClearRecords();
    EXPECT_TRUE(hud.GetPostedMessages().empty());
}

TEST(HUDLayerTest, AWarningOfItsOwnTextIsMarkedUntilHidden)
{
    HUDLayer hud;
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    hud.SetWarningMessageString(L"TURN BACK");
    EXPECT_TRUE(hud.IsWarningMessageOwnText());
    EXPECT_EQ(qx::String(L"TURN BACK"), hud.GetWarningMessage());
    hud.SetWarningMessageVisible(true);
    EXPECT_TRUE(hud.IsWarningMessageVisible());
    EXPECT_TRUE(hud.IsWarningMessageOwnText());

    hud.SetWarningMessageVisible(false);
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_FALSE(hud.IsWarningMessageOwnText()) << "hiding clears the own-text mark";

    // Without a string table the id is the text.
    hud.SetWarningMessageStringID(L"HUD_WRONG_WAY");
    EXPECT_EQ(qx::String(L"HUD_WRONG_WAY"), hud.GetWarningMessage());
    EXPECT_FALSE(hud.IsWarningMessageOwnText());
    EXPECT_EQ((orvostl::vector<qx::String>{L"TURN BACK", L"HUD_WRONG_WAY"}), hud.GetWarningHistory());

    // A text set while hidden loses its mark with the next hide as well.
    hud.SetWarningMessageString(L"AGAIN");
    hud.SetWarningMessageVisible(false);
    EXPECT_FALSE(hud.IsWarningMessageOwnText());
}

TEST(HUDLayerTest, HidingAShownWarningStartsItsFadeAndAnotherHideDoesNotRestartIt)
{
    HUDLayer hud;
    hud.SetWarningMessageVisible(true);
    hud.OnUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.0f, hud.GetWarningFadeSeconds()) << "no fade while shown";

    hud.SetWarningMessageVisible(false);
    EXPECT_FLOAT_EQ(0.0f, hud.GetWarningFadeSeconds());
    for (int frame = 0; frame < 10; ++frame) {
        // As a mode does on every step the warning is not wanted.
        hud.SetWarningMessageVisible(false);
        hud.OnUpdate(qx::Timestep(33));
    }
    EXPECT_NEAR(0.33f, hud.GetWarningFadeSeconds(), 1e-5f);

    hud.OnUpdate(qx::Timestep(-500));
    EXPECT_NEAR(0.33f, hud.GetWarningFadeSeconds(), 1e-5f) << "a step back in time is no fade";

    // Shown and hidden again: a new fade.
    hud.SetWarningMessageVisible(true);
    hud.SetWarningMessageVisible(false);
    EXPECT_FLOAT_EQ(0.0f, hud.GetWarningFadeSeconds());
}

TEST(HUDLayerTest, ResetClearsTheQueueAndTheWarningAndRestoresTheOverlay)
{
    HUDLayer hud;
    hud.PostEventMessage(HUDMessageOptions(L"GO", 0, false, 1.0f, 0, true));
    hud.SetWarningMessageString(L"WARN");
    hud.SetWarningMessageVisible(true);
    hud.GetTutorialHUD().InitialiseForTutorial();
    hud.GetTutorialHUD().ShowTutorialNitroAnimation();

    hud.Reset();
    EXPECT_TRUE(hud.GetPostedMessages().empty());
    EXPECT_FALSE(hud.IsWarningMessageVisible());
    EXPECT_FALSE(hud.IsWarningMessageOwnText());
    EXPECT_TRUE(hud.GetWarningMessage().empty());
    EXPECT_TRUE(hud.GetTutorialHUD().IsMinimapVisible());
    EXPECT_TRUE(hud.GetTutorialHUD().AreGadgetButtonsVisible());
    EXPECT_TRUE(hud.GetTutorialHUD().AreTimersVisible());
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetTutorialHUD().GetAnimation());
}

TEST(HUDLayerTest, WithoutARaceLayerThereIsNoRaceHUD)
{
    EXPECT_EQ(nullptr, HUDLayer::GetRaceHUD());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
