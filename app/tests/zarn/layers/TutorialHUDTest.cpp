#include "zarn/layers/TutorialHUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HUDWatches.h"

namespace zarn {
namespace layers {
namespace {

// The overlay stepped in frames of the given milliseconds; the frame (1 the
// first) after which the prompt stopped animating, 0 when it still does.
int FramesUntilStill(TutorialHUD& hud, int milliseconds, int limit = 100)
{
    for (int frame = 1; frame <= limit; ++frame) {
        hud.Update(qx::Timestep(milliseconds));
        if (!hud.IsTutorialTextAnimating())
            return frame;
    }
    return 0;
}

struct PromptCase {
    const char* name;
    // Before the measured call, settled: a prompt on screen, one hidden a
    // moment ago (ms before the call), or none.
    bool shownBefore;
    int hiddenMsBefore;
    // The call measured: show (true) or hide.
    bool show;
    // Frames of 100 ms until still.
    int frames;
};

std::ostream& operator<<(std::ostream& out, const PromptCase& c)
{
    return out << c.name;
}

const PromptCase kPromptCases[] = {
    // In alone: 0.5 s.
    {"first_prompt_animates_in", false, -1, true, 5},
    // Out 0.5 s, then in 0.5 s.
    {"new_prompt_waits_for_the_old_to_go_out", true, -1, true, 10},
    {"hide_animates_out", true, -1, false, 5},
    // Hidden 200 ms ago: the new prompt slides straight in, 0.5 s.
    {"prompt_after_a_hide_slides_straight_in", true, 200, true, 5},
    {"nothing_shown_hides_without_animating", false, -1, false, -1},
};

class TutorialHUDPromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(TutorialHUDPromptTest, ThePromptAnimatesOutThenIn)
{
    const PromptCase& c = GetParam();
    TutorialHUD hud;
    if (c.shownBefore) {
        hud.ShowTutorialText(L"TUT_OLD");
        ASSERT_EQ(5, FramesUntilStill(hud, 100));
    }
    if (c.hiddenMsBefore >= 0) {
        hud.HideTutorialText();
        hud.Update(qx::Timestep(c.hiddenMsBefore));
    }
    if (c.show)
        hud.ShowTutorialText(L"TUT_NEW");
    else
        hud.HideTutorialText();
    if (c.frames < 0) {
        EXPECT_FALSE(hud.IsTutorialTextAnimating());
        return;
    }
    EXPECT_TRUE(hud.IsTutorialTextAnimating());
    EXPECT_EQ(c.frames, FramesUntilStill(hud, 100));
    EXPECT_EQ(c.show ? qx::String(L"TUT_NEW") : qx::String(), hud.GetTutorialText());
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialHUDPromptTest, ::testing::ValuesIn(kPromptCases),
                         [](const ::testing::TestParamInfo<PromptCase>& param) { return std::string(param.param.name); });

TEST(TutorialHUDTest, OneLongStepCarriesTheOutAnimationsRestIntoTheIn)
{
    TutorialHUD hud;
    hud.ShowTutorialText(L"TUT_A");
    hud.Update(qx::Timestep(1000));
    hud.ShowTutorialText(L"TUT_B");
    // 0.7 s: 0.5 out, 0.2 of the 0.5 in.
    hud.Update(qx::Timestep(700));
    EXPECT_TRUE(hud.IsTutorialTextAnimating());
    hud.Update(qx::Timestep(299));
    EXPECT_TRUE(hud.IsTutorialTextAnimating());
    hud.Update(qx::Timestep(1));
    EXPECT_FALSE(hud.IsTutorialTextAnimating());
}

TEST(TutorialHUDTest, StepsOfNoTimeOrBackwardsLeaveTheAnimationWhereItIs)
{
    TutorialHUD hud;
    hud.ShowTutorialText(L"TUT_A");
    hud.Update(qx::Timestep(0));
    hud.Update(qx::Timestep(-1000));
    EXPECT_TRUE(hud.IsTutorialTextAnimating());
    EXPECT_EQ(5, FramesUntilStill(hud, 100));
}

TEST(TutorialHUDTest, TheGestureAnimationsReplaceEachOtherAndHideAsAsked)
{
    TutorialHUD hud;
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetAnimation());
    hud.ShowTutorialSteeringAnimation();
    EXPECT_EQ(TutorialHUD::kSteeringAnimation, hud.GetAnimation());
    hud.ShowTutorialBrakeAnimation();
    EXPECT_EQ(TutorialHUD::kBrakeAnimation, hud.GetAnimation());
    EXPECT_FALSE(hud.IsPromptOn(TutorialHUD::kSteeringAnimation));
    hud.HideTutorialHandBrakeAnimation();
    EXPECT_EQ(TutorialHUD::kBrakeAnimation, hud.GetAnimation()) << "the brake prompt stays";
    hud.ShowTutorialSteeringAnimation();
    hud.HideTutorialHandBrakeAnimation();
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetAnimation()) << "steering goes with the hand brake";
    hud.ShowTutorialHandBrakeAnimation();
    hud.HideTutorialHandBrakeAnimation();
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetAnimation());
    hud.ShowTutorialNitroAnimation();
    EXPECT_EQ(TutorialHUD::kNitroAnimation, hud.GetAnimation());
    hud.HideAllTutorialAnimations();
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetAnimation());
}

TEST(TutorialHUDTest, TheTutorialHidesAndRestoresTheHUDsParts)
{
    TutorialHUD hud;
    hud.InitialiseForTutorial();
    EXPECT_FALSE(hud.IsMinimapVisible());
    EXPECT_FALSE(hud.AreGadgetButtonsVisible());
    EXPECT_FALSE(hud.IsBountyVisible());
    EXPECT_FALSE(hud.AreTimersVisible());

    hud.EnableBountyTotalDuringTutorial();
    EXPECT_TRUE(hud.IsMinimapVisible());
    EXPECT_TRUE(hud.IsBountyVisible());
    EXPECT_FALSE(hud.AreGadgetButtonsVisible());
    EXPECT_FALSE(hud.AreTimersVisible());

    hud.ResetAfterTutorial();
    EXPECT_TRUE(hud.IsMinimapVisible());
    EXPECT_TRUE(hud.AreGadgetButtonsVisible());
    EXPECT_TRUE(hud.AreTimersVisible());
}

// The calls reach the screen in order: the prompt with its id, then its
// gesture; hiding forgets the text, the reset after the tutorial turns the
// gesture off.
TEST(TutorialHUDTest, EveryCallShowsInOrderWithThePromptsId)
{
    TutorialHUD hud;
    zarntest::OverlayWatch seen;
    hud.InitialiseForTutorial();
    seen.Look(hud);
    hud.ShowTutorialText(L"TUT_STEER");
    seen.Look(hud);
    hud.ShowTutorialSteeringAnimation();
    seen.Look(hud);
    hud.HideTutorialText();
    seen.Look(hud);
    EXPECT_TRUE(hud.GetTutorialText().empty());
    hud.ResetAfterTutorial();
    seen.Look(hud);
    EXPECT_EQ((std::vector<std::string>{"ShowTutorialText TUT_STEER", "ShowTutorialSteeringAnimation"}), seen.Seen());
    EXPECT_EQ(TutorialHUD::kNoAnimation, hud.GetAnimation());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
