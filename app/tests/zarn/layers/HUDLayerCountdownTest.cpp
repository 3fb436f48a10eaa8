/*
 * Drives the HUD's start countdown and race timer by handing it times, without drawing a frame. A
 * small layout is built in code and given to SetCountdownLayout; from then on
 * SetCountdownTimeLeftMillis picks the visible numbers, their turn, the sounds and the start of
 * the fade-in from the time left. EndCountdown switches to GO, which the updates run down until
 * the HUD drops the layout. The HUD writes into the entities of the layout it was given, so the
 * tests read the results through their own pointer. Sounds and beeps depend on the reading before,
 * which makes the order of calls part of each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RecordingHUDLayer.h"
#include "qx/Orientation.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace zarn {
namespace layers {
namespace {

using qx::layout::Entity;
using qx::layout::Layout;

const float kPi = 3.1415927f;

// Puts all corners on one anchor point. With more than one corner the second is moved by 64 in
// both directions, which gives the entity an area, while a single corner stays a mere point.
// Returns the entity so that calls can be nested in a list.
boost::shared_ptr<Entity> Placed(const boost::shared_ptr<Entity>& entity, const wchar_t* id, float anchorX,
                                 float anchorY, int corners)
{
    entity->SetId(id);
    entity->vertices.resize(corners);
    for (qx::layout::Vertex& v : entity->vertices) {
        v.anchorX = anchorX;
        v.anchorY = anchorY;
    }
    // Helper points have one corner only, so there is no second one to move.
    if (corners > 1) {
        entity->vertices[1].x = 64.0f;
        entity->vertices[1].y = 64.0f;
    }
    return entity;
}

// The anchor equals that of tick_offset, so an anchor offset of 0 means that a number stands
// exactly at the tick.
boost::shared_ptr<Entity> Image(const wchar_t* id)
{
    return Placed(boost::make_shared<qx::layout::ImageRegion>(qx::String(L"count")), id, 0.5f, 0.3f, 2);
}

boost::shared_ptr<Layout> MakeLayout(const wchar_t* id, std::initializer_list<boost::shared_ptr<Entity>> entities)
{
    auto layout = boost::make_shared<Layout>();
    layout->SetId(id);
    for (const auto& e : entities)
        layout->GetEntities().push_back(e);
    return layout;
}

// A counter layout as the modes' HUDs choose: the four numbers at the tick
// (half across, 0.3 down), the turning point 0.2 of the screen below it,
// both discs and the vignette.
boost::shared_ptr<Layout> Countdown()
{
    // One disc layout serves both DISC_RACER and DISC_COP, so a turn or slide written to its
    // images applies to both.
    auto disc = MakeLayout(L"DISC", {Image(L"DISC_BG"), Image(L"DISC_NUMBERS"), Image(L"DISC_LOGO")});
    auto vignette = MakeLayout(L"VIGNETTE", {Image(L"VIGNETTE_IMAGE")});
    return MakeLayout(
        L"HUD_COUNTER_RACER",
        {Image(L"count_go"), Image(L"count_1"), Image(L"count_2"), Image(L"count_3"),
         Placed(boost::make_shared<qx::layout::SubLayout>(disc), L"DISC_RACER", 0.0f, 0.0f, 2),
         Placed(boost::make_shared<qx::layout::SubLayout>(disc), L"DISC_COP", 0.0f, 0.0f, 2),
         Placed(boost::make_shared<qx::layout::HelperPoint>(), L"tick_offset", 0.5f, 0.3f, 1),
         Placed(boost::make_shared<qx::layout::HelperPoint>(), L"back_pivot", 0.5f, 0.5f, 1),
         Placed(boost::make_shared<qx::layout::SubLayout>(vignette), L"HUD_VIGNETTE", 0.0f, 0.0f, 2)});
}

class HUDLayerCountdownTest : public ::testing::Test {
protected:
    // The layout is built but not given to the HUD, because one test needs the HUD without it.
    HUDLayerCountdownTest() : m_Layout(Countdown())
    {
        m_HUD.SetOrientation(boost::make_shared<qx::Orientation>(1000, 500, 0));
    }

    // The name has to be one of the entities in Countdown, as the pointer is used at once.
    bool Visible(const wchar_t* name) const { return m_Layout->GetEntity(name)->visible; }
    const Entity& Get(const wchar_t* name) const { return *m_Layout->GetEntity(name); }

    RecordingHUDLayer m_HUD;
    boost::shared_ptr<Layout> m_Layout;
};

// The three countdown calls must be harmless before a layout is set: no sound, no GO and no
// fade-in.
TEST_F(HUDLayerCountdownTest, NothingHappensWithoutALayout)
{
    m_HUD.SetCountdownTimeLeftMillis(3200, HUDLayer::kCountdownFull);
    m_HUD.EndCountdown();
    m_HUD.OnUpdateCountdown(qx::Timestep(100));
    EXPECT_TRUE(m_HUD.GetSounds().empty());
    EXPECT_FALSE(m_HUD.IsCountdownEnded());
    EXPECT_FLOAT_EQ(0.0f, m_HUD.GetFadeIn());
}

// One layout is handed over, and the HUD finds the vignette and the disc behind its sublayouts by
// itself.
TEST_F(HUDLayerCountdownTest, TheLayoutBringsItsVignetteAndDisc)
{
    m_HUD.SetCountdownLayout(m_Layout);
    EXPECT_EQ(m_Layout, m_HUD.GetCountdownLayout());
    ASSERT_TRUE(m_HUD.GetVignetteLayout());
    EXPECT_EQ(qx::String(L"VIGNETTE"), m_HUD.GetVignetteLayout()->GetId());
    ASSERT_TRUE(m_HUD.GetCountdownDisc().GetDiscLayout());
}

// A sound plays when a reading reaches a mark that the reading before had not: 3251 is silent,
// 3250 plays, and 3250 again is silent. A jump from 4000 to 100 passes several marks, yet one call
// plays just one sound, that of the first mark.
TEST_F(HUDLayerCountdownTest, SoundsPlayAsTheMarksArePassedOneACall)
{
    struct Step {
        int32_t ms;
        const wchar_t* sound;  // null: none
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"every_mark",
         {{3300, nullptr},
          {3200, L"ui/unique/countdown"},
          {2200, L"ui/unique/countdown"},
          {1200, L"ui/unique/countdown"},
          {240, L"ui/unique/go"},
          {100, nullptr}}},
        {"one_jump_plays_the_first_only", {{4000, nullptr}, {100, L"ui/unique/countdown"}}},
        {"exactly_on_the_mark", {{3251, nullptr}, {3250, L"ui/unique/countdown"}, {3250, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new HUD per case, since the marks already passed are remembered in it.
        RecordingHUDLayer hud;
        hud.SetCountdownLayout(Countdown());
        for (const Step& step : c.steps) {
            // Cleared before each call, so that the size below counts the sounds of this call
            // alone.
            hud.ClearSounds();
            hud.SetCountdownTimeLeftMillis(step.ms, HUDLayer::kCountdownFull);
            SCOPED_TRACE(step.ms);
            if (step.sound) {
                ASSERT_EQ(1u, hud.GetSounds().size());
                EXPECT_EQ(qx::String(step.sound), hud.GetSounds()[0]);
            } else {
                EXPECT_TRUE(hud.GetSounds().empty());
            }
        }
    }
}

// The turn to the next number takes the quarter second before a full second. 2100 lies between
// 2250 and 2000, so 3 is leaving while 2 arrives and both show; at 2000 the turn is finished and 2
// stands alone. At 0 the 1 is still visible next to GO, and it is EndCountdown that hides it.
TEST_F(HUDLayerCountdownTest, NeighbouringNumbersOverlapWhileTheNextSwingsIn)
{
    struct Case {
        int32_t ms;
        bool go, one, two, three, discs;
    };
    const Case cases[] = {
        {3300, false, false, false, false, false}, {3249, false, false, false, true, true},
        {2100, false, false, true, true, true},    {2000, false, false, true, false, true},
        {1100, false, true, true, false, true},    {1000, false, true, false, false, true},
        {249, true, true, false, false, true},     {0, true, true, false, false, true},
    };
    m_HUD.SetCountdownLayout(m_Layout);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        m_HUD.SetCountdownTimeLeftMillis(c.ms, HUDLayer::kCountdownFull);
        EXPECT_EQ(c.go, Visible(L"count_go"));
        EXPECT_EQ(c.one, Visible(L"count_1"));
        EXPECT_EQ(c.two, Visible(L"count_2"));
        EXPECT_EQ(c.three, Visible(L"count_3"));
        EXPECT_EQ(c.discs, Visible(L"DISC_COP"));
        EXPECT_EQ(c.discs, Visible(L"DISC_RACER"));
    }
}

// The angle rests on a multiple of a quarter turn q and moves only in the last 250 ms before a
// full second. From 1999 to 1250 it is 2q. At 1125 half of the move is left, and 0.5 cubed is
// 0.125, which gives q + 0.125q. At 1000 it has reached q.
TEST(HUDLayerCountdownAngleTest, RestsAQuarterTurnAheadThenEasesBack)
{
    struct Case {
        int32_t ms;
        float angle;
    };
    const float q = 1.5707964f;
    const Case cases[] = {
        {1999, kPi}, {1250, kPi}, {1125, q + 0.125f * q}, {1000, q}, {3000, 3.0f * q}, {0, 0.0f}, {250, q},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.angle, HUDLayer::GetCountdownAngle(c.ms), 1e-5f) << c.ms;
}

TEST_F(HUDLayerCountdownTest, TheNumbersTurnAboutThePivotWithTheCurrentOneAtTheTick)
{
    m_HUD.SetCountdownLayout(m_Layout);
    // 1999 ms: a half turn; the tick sits 0.2 of the screen above the
    // pivot, so the number opposite it (GO) moves 0.4 down and "2" stays.
    m_HUD.SetCountdownTimeLeftMillis(1999, HUDLayer::kCountdownFull);
    struct Case {
        const wchar_t* name;
        float x, y, rotation;
    };
    // The radius is 0.2, the distance from the tick at 0.3 to the pivot at 0.5. GO goes to the far
    // side, 0.7 down, which is 0.4 from where it was. The sideways and downward offsets are equal
    // fractions although the screen is 1000 by 500. The rotation is the angle plus the number's
    // own share in quarter turns: none for GO, three for 1, two for 2 and one for 3. That leaves 2
    // upright after a full turn.
    const Case cases[] = {
        {L"count_go", 0.0f, 0.4f, kPi},
        {L"count_1", -0.2f, 0.2f, kPi + 4.712389f},
        {L"count_2", 0.0f, 0.0f, 2.0f * kPi},
        {L"count_3", 0.2f, 0.2f, kPi + 1.5707964f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.name));
        EXPECT_NEAR(c.x, Get(c.name).GetAnchorOffsetX(), 1e-5f);
        EXPECT_NEAR(c.y, Get(c.name).GetAnchorOffsetY(), 1e-5f);
        EXPECT_NEAR(c.rotation, Get(c.name).rotation, 1e-5f);
    }
    // The disc turns by the plain angle, with no share added.
    EXPECT_NEAR(kPi, m_HUD.GetCountdownDisc().GetDiscLayout()->GetEntity(L"DISC_BG")->rotation, 1e-5f);
}

TEST_F(HUDLayerCountdownTest, TheLastQuarterSecondBeginsTheHUDsFadeIn)
{
    struct Case {
        int32_t ms;
        float fadeIn;
    };
    const Case cases[] = {{300, 0.0f}, {0, 0.25f}, {-100, 0.35f}, {-2000, 1.0f}};
    for (const Case& c : cases) {
        // A new HUD for each row, so that no fade-in is carried over.
        RecordingHUDLayer hud;
        hud.SetCountdownLayout(Countdown());
        hud.SetCountdownTimeLeftMillis(c.ms, HUDLayer::kCountdownFull);
        EXPECT_NEAR(c.fadeIn, hud.GetFadeIn(), 1e-6f) << c.ms;
    }
}

// The updates add up to the two seconds of GO: 1400, 350 and 250 ms. After the first, 0.6 s are
// left and nothing moves. After the second, 0.25 s are left, halfway through the slide, and GO and
// the disc are both 0.2 of the screen higher.
TEST_F(HUDLayerCountdownTest, GoShowsForTwoSecondsSlidesUpThenTheLayoutGoes)
{
    m_HUD.SetCountdownLayout(m_Layout);
    m_HUD.SetCountdownTimeLeftMillis(100, HUDLayer::kCountdownFull);
    m_HUD.EndCountdown();
    EXPECT_TRUE(m_HUD.IsCountdownEnded());
    EXPECT_FLOAT_EQ(2.0f, m_HUD.GetGoTimeLeft());
    EXPECT_TRUE(Visible(L"count_go"));
    EXPECT_FALSE(Visible(L"count_1"));
    EXPECT_TRUE(Visible(L"DISC_RACER"));
    // EndCountdown takes back the turn that the reading of 100 ms had left, so GO stands upright
    // at the tick.
    EXPECT_FLOAT_EQ(0.0f, Get(L"count_go").rotation);
    EXPECT_FLOAT_EQ(0.0f, Get(L"count_go").GetAnchorOffsetY());

    m_HUD.EndCountdown();
    EXPECT_FLOAT_EQ(2.0f, m_HUD.GetGoTimeLeft()) << "once";

    m_HUD.OnUpdateCountdown(qx::Timestep(1400));
    EXPECT_FLOAT_EQ(0.0f, Get(L"count_go").GetAnchorOffsetY()) << "no slide before the last half second";
    m_HUD.OnUpdateCountdown(qx::Timestep(350));
    EXPECT_NEAR(0.25f, m_HUD.GetGoTimeLeft(), 1e-6f);
    EXPECT_NEAR(-0.2f, Get(L"count_go").GetAnchorOffsetY(), 1e-6f);
    EXPECT_NEAR(-0.2f, m_HUD.GetCountdownDisc().GetDiscLayout()->GetEntity(L"DISC_BG")->GetAnchorOffsetY(), 1e-6f);

    // This time the HUD's general update is called, which shows that it runs the countdown too.
    m_HUD.OnUpdate(qx::Timestep(250));
    EXPECT_FALSE(m_HUD.GetCountdownLayout()) << "the countdown is over";
    EXPECT_FALSE(m_HUD.GetCountdownDisc().GetDiscLayout());
    EXPECT_FLOAT_EQ(0.0f, m_HUD.GetGoTimeLeft());
}

// At 1100 the full countdown would show 1 and 2. Hidden, it shows and plays nothing, and
// EndCountdown does not start GO. With no GO time to run out, even a 5 s update leaves the layout
// in place.
TEST_F(HUDLayerCountdownTest, AHiddenCountdownHidesEverythingAndKeepsItsLayoutToTheEnd)
{
    m_HUD.SetCountdownLayout(m_Layout);
    m_HUD.SetCountdownTimeLeftMillis(1100, HUDLayer::kCountdownHidden);
    EXPECT_EQ(HUDLayer::kCountdownHidden, m_HUD.GetCountdownLayoutType());
    for (const wchar_t* name : {L"count_go", L"count_1", L"count_2", L"count_3", L"DISC_COP", L"DISC_RACER"})
        EXPECT_FALSE(Visible(name)) << qx::StringToStdString(name);
    EXPECT_TRUE(m_HUD.GetSounds().empty());

    m_HUD.EndCountdown();
    EXPECT_FALSE(m_HUD.IsCountdownEnded());
    m_HUD.OnUpdate(qx::Timestep(5000));
    EXPECT_EQ(m_Layout, m_HUD.GetCountdownLayout()) << "the vignette still draws";
    EXPECT_TRUE(m_HUD.GetVignetteLayout());
    EXPECT_FALSE(Visible(L"count_go"));
}

// The limit is strict: at 500 ms the prompt stays, at 499 it goes.
TEST_F(HUDLayerCountdownTest, TheTutorialPromptGivesWayInTheLastHalfSecond)
{
    m_HUD.SetCountdownLayout(m_Layout);
    m_HUD.GetTutorialHUD().ShowTutorialText(L"TUTORIAL_GO");
    // Lets the prompt finish its own animation first, so that its removal below is due to the
    // countdown alone.
    m_HUD.GetTutorialHUD().Update(qx::Timestep(1000));
    ASSERT_FALSE(m_HUD.GetTutorialHUD().IsTutorialTextAnimating());
    m_HUD.SetCountdownTimeLeftMillis(500, HUDLayer::kCountdownFull);
    EXPECT_FALSE(m_HUD.GetTutorialHUD().GetTutorialText().empty());
    m_HUD.SetCountdownTimeLeftMillis(499, HUDLayer::kCountdownFull);
    EXPECT_TRUE(m_HUD.GetTutorialHUD().GetTutorialText().empty());
}

TEST(HUDLayerRaceTimerTest, BeepsEachSecondFromTenToZeroOnce)
{
    struct Case {
        const char* name;
        // Times left in seconds, fed in order. An empty list asks for the generated run from
        // twelve.
        std::vector<float> readings;
        size_t beeps;
    };
    // The first reading only sets the starting point, so 5.0 alone is silent. Unlike the
    // countdown, one call may beep several times: from 10.5 to 7.5 it passes 10, 9 and 8. The NaN
    // must not replace the reading before it, or the 3 between 3.5 and 2.5 would be lost.
    const Case cases[] = {
        {"first_reading_below_ten_after_construction", {5.0f}, 0},
        {"frame_by_frame_from_twelve", {}, 11},
        {"one_frame_across_three_marks", {10.5f, 7.5f}, 3},  // 10, 9, 8
        {"down_to_zero_and_below", {0.5f, 0.0f, -0.4f, -1.0f}, 1},
        {"nan_is_skipped", {3.5f, std::nanf(""), 2.5f}, 1},
        {"counting_up_beeps_nothing", {1.0f, 2.0f, 3.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHUDLayer hud;
        std::vector<float> readings = c.readings;
        if (readings.empty()) {
            // 361 readings at 30 a second, from 12 down to 0. The marks 10 to 0 give eleven beeps,
            // while 12 and 11 give none.
            for (int frame = 0; frame <= 12 * 30; ++frame)
                readings.push_back(12.0f - static_cast<float>(frame) / 30.0f);
        }
        for (float t : readings)
            hud.UpdateRaceTimerSound(t);
        EXPECT_EQ(c.beeps, hud.GetSounds().size());
        for (const qx::String& sound : hud.GetSounds())
            EXPECT_EQ(qx::String(L"ui/unique/racetimer_beep"), sound);
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
