// The tutorial overlay over its popup layout: the text panel's slides, the
// four gesture loops and the HUD parts the tutorial hides, then the popup
// drawn by the HUD on real pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "../FramePixels.h"
#include "RaceFakes.h"
#include "RecordingHUDLayer.h"
#include "TutorialLayoutFixture.h"
#include "qx/GlyphBuffer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/HeadlessLayerRun.h"
#include "zarn/layers/TutorialHUD.h"
#include "zarn/layers/scene/ZARNScene.h"

namespace zarn {
namespace layers {
namespace {

using tutorialtest::kHiddenOffset;
using tutorialtest::TutorialFixture;
using State = TutorialHUD::TutorialMessageState;

// The tests call the tutorial overlay's show, hide and reset methods, advance it with Update in
// fixed time steps, and then compare its own getters with what it wrote into the layouts. The
// fixture loads those layouts and the helpers look them up by name, so a value that is right in
// the overlay but never reaches the layout still fails. ResetTutorial runs before each layout test
// to give a known hidden start. The last tests put the overlay inside a whole HUD, draw one frame
// without a screen and read its pixels.
boost::shared_ptr<qx::layout::SubLayout> Panel()
{
    return TutorialFixture::Get(L"HUD_TUTORIAL_POPUP")->GetSubLayout(L"HUD_TUTORIAL");
}

qx::String PanelText()
{
    // The text sits in the layout the panel refers to, not in the popup itself, hence the extra
    // step through referencedLayout.
    return Panel()->referencedLayout()->GetEntityRef<qx::layout::MutableText>(L"TXT_TUTORIAL")->text;
}

// Returned as an int so that a failed check prints a number and not a character, and so that
// callers can do arithmetic on it.
int EntityAlpha(const wchar_t* layout, const wchar_t* name)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    TutorialFixture::Get(layout)->GetColoredEntity(name)->GetColor().GetARGB(a, r, g, b);
    return a;
}

class TutorialHUDLayoutTest : public ::testing::Test {
protected:
    // The reset comes after both members are built, when the layouts it writes to are already
    // loaded.
    TutorialHUDLayoutTest() { m_HUD.ResetTutorial(); }

    // Runs the overlay on in 50 ms frames.
    void Run(int milliseconds)
    {
        // Only whole frames are run: 0 runs none, and 120 would run three and so advance 150 ms.
        // Times in the tables are therefore multiples of 50.
        for (int t = 0; t < milliseconds; t += 50)
            m_HUD.Update(qx::Timestep(50));
    }

    // Declared before m_HUD so that the layouts are there first and outlive the overlay that uses
    // them.
    TutorialFixture m_Fixture;
    TutorialHUD m_HUD;
};

TEST_F(TutorialHUDLayoutTest, TheResetPanelSitsHiddenJustBelowTheScreen)
{
    EXPECT_FLOAT_EQ(kHiddenOffset, m_HUD.GetHiddenOffset());
    EXPECT_FLOAT_EQ(kHiddenOffset, m_HUD.GetPanelOffset());
    EXPECT_EQ(TutorialHUD::kHidden, m_HUD.GetMessageState());
    EXPECT_FALSE(Panel()->visible);
    // Both vertices are checked because the slide has to move them together; moving just one would
    // stretch the panel.
    EXPECT_FLOAT_EQ(kHiddenOffset, Panel()->vertices[0].anchorOffsetY);
    EXPECT_FLOAT_EQ(kHiddenOffset, Panel()->vertices[1].anchorOffsetY);
}

// What the panel shows at a moment after the measured call.
struct Moment {
    // Counted from the call, not from the moment before, so a case's moments have to be in rising
    // order.
    int ms;
    State state;
    float offsetOfHidden;  // the panel's offset as a share of the hidden one
    const wchar_t* text;   // of "TXT_TUTORIAL"
};

struct SlideCase {
    const char* name;
    // Before the call: a prompt up and settled, or ms into its slide-in.
    bool shownBefore;
    // -1 when not used. When shownBefore is set this is ignored, and with both unset the case
    // starts from the reset panel.
    int slidingInMs;
    bool show;  // the call: show "TUT_NEW", or hide
    Moment moments[4];
};

std::ostream& operator<<(std::ostream& out, const SlideCase& c)
{
    return out << c.name;
}

const SlideCase kSlides[] = {
    {"show_slides_in_over_half_a_second",
     false, -1, true,
     {{100, TutorialHUD::kSlidingIn, 0.8f, L"TUT_NEW"},
      {250, TutorialHUD::kSlidingIn, 0.5f, L"TUT_NEW"},
      {450, TutorialHUD::kSlidingIn, 0.1f, L"TUT_NEW"},
      {500, TutorialHUD::kShown, 0.0f, L"TUT_NEW"}}},
    {"hide_slides_out_with_the_old_text_then_clears_it",
     true, -1, false,
     {{100, TutorialHUD::kSlidingOut, 0.2f, L"TUT_OLD"},
      {250, TutorialHUD::kSlidingOut, 0.5f, L"TUT_OLD"},
      {450, TutorialHUD::kSlidingOut, 0.9f, L"TUT_OLD"},
      {500, TutorialHUD::kHidden, 1.0f, L""}}},
    {"a_second_prompt_slides_the_first_out_and_itself_in_in_one_second",
     true, -1, true,
     {{250, TutorialHUD::kSlidingOut, 0.5f, L"TUT_OLD"},
      {500, TutorialHUD::kSlidingIn, 1.0f, L"TUT_NEW"},
      {750, TutorialHUD::kSlidingIn, 0.5f, L"TUT_NEW"},
      {1000, TutorialHUD::kShown, 0.0f, L"TUT_NEW"}}},
    {"a_hide_during_the_slide_in_slides_out_from_in_place",
     false, 250, false,
     {{0, TutorialHUD::kSlidingOut, 0.5f, L"TUT_OLD"},
      {100, TutorialHUD::kSlidingOut, 0.2f, L"TUT_OLD"},
      {400, TutorialHUD::kSlidingOut, 0.8f, L"TUT_OLD"},
      {500, TutorialHUD::kHidden, 1.0f, L""}}},
    {"a_show_during_the_slide_in_restarts_it_from_below",
     false, 250, true,
     {{50, TutorialHUD::kSlidingIn, 0.9f, L"TUT_NEW"},
      {250, TutorialHUD::kSlidingIn, 0.5f, L"TUT_NEW"},
      {450, TutorialHUD::kSlidingIn, 0.1f, L"TUT_NEW"},
      {500, TutorialHUD::kShown, 0.0f, L"TUT_NEW"}}},
};

class TutorialHUDSlideTest : public TutorialHUDLayoutTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(TutorialHUDSlideTest, ThePanelSlidesOverHalfASecondEachWay)
{
    const SlideCase& c = GetParam();
    if (c.shownBefore || c.slidingInMs >= 0) {
        m_HUD.ShowTutorialText(L"TUT_OLD");
        // One second is twice the length of a slide, which leaves the old prompt settled.
        Run(c.shownBefore ? 1000 : c.slidingInMs);
        ASSERT_EQ(c.shownBefore ? TutorialHUD::kShown : TutorialHUD::kSlidingIn, m_HUD.GetMessageState());
    }
    if (c.show)
        m_HUD.ShowTutorialText(L"TUT_NEW");
    else
        m_HUD.HideTutorialText();
    // True for a hide as well, since the panel must stay visible until it has slid out.
    EXPECT_TRUE(Panel()->visible);
    int at = 0;
    for (const Moment& m : c.moments) {
        // Runs only the time since the last moment, as the overlay keeps its progress between
        // them.
        Run(m.ms - at);
        at = m.ms;
        // At 0 ms the panel is still where the last frame left it.
        const float expected = m.ms == 0 ? 0.5f * kHiddenOffset : m.offsetOfHidden * kHiddenOffset;
        EXPECT_EQ(m.state, m_HUD.GetMessageState()) << m.ms << " ms";
        // The animating flag has to agree with the state: on in the two sliding states and off
        // when shown or hidden.
        EXPECT_EQ(m.state == TutorialHUD::kSlidingIn || m.state == TutorialHUD::kSlidingOut,
                  m_HUD.IsTutorialTextAnimating());
        EXPECT_NEAR(expected, m_HUD.GetPanelOffset(), 1e-5f) << m.ms << " ms";
        EXPECT_NEAR(expected, Panel()->vertices[0].anchorOffsetY, 1e-5f) << m.ms << " ms";
        EXPECT_NEAR(expected, Panel()->vertices[1].anchorOffsetY, 1e-5f) << m.ms << " ms";
        EXPECT_EQ(qx::String(m.text), PanelText()) << m.ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialHUDSlideTest, ::testing::ValuesIn(kSlides),
                         [](const ::testing::TestParamInfo<SlideCase>& param) { return std::string(param.param.name); });

struct GestureCase {
    const char* name;
    // A pointer to the overlay's show method, which lets one test body serve all four gestures.
    void (TutorialHUD::*show)();
    TutorialHUD::Animation prompt;
    const wchar_t* entity;  // of the popup, made visible
};

const GestureCase kGestures[] = {
    {"steering", &TutorialHUD::ShowTutorialSteeringAnimation, TutorialHUD::kSteeringAnimation, L"STEERING"},
    {"nitro", &TutorialHUD::ShowTutorialNitroAnimation, TutorialHUD::kNitroAnimation, L"HUD_TUTORIAL_NITRO"},
    {"hand_brake", &TutorialHUD::ShowTutorialHandBrakeAnimation, TutorialHUD::kHandBrakeAnimation,
     L"HUD_TUTORIAL_HAND_BRAKE"},
    {"brake", &TutorialHUD::ShowTutorialBrakeAnimation, TutorialHUD::kBrakeAnimation, L"BTN_BRAKE"},
};

// All four gestures, so that each case can also check the three it did not ask for.
const TutorialHUD::Animation kPrompts[] = {TutorialHUD::kSteeringAnimation, TutorialHUD::kNitroAnimation,
                                           TutorialHUD::kHandBrakeAnimation, TutorialHUD::kBrakeAnimation};

class TutorialHUDGestureTest : public TutorialHUDLayoutTest, public ::testing::WithParamInterface<GestureCase> {};

// Two rounds are run with a reset between them. The second would start at full alpha if the reset
// left anything of the first fade behind.
TEST_P(TutorialHUDGestureTest, EachLoopFadesInAloneAndRestartsOnReset)
{
    const GestureCase& c = GetParam();
    m_HUD.ShowTutorialText(L"TUT");
    // Another prompt first: the new one replaces it.
    if (c.prompt == TutorialHUD::kNitroAnimation)
        m_HUD.ShowTutorialSteeringAnimation();
    else
        m_HUD.ShowTutorialNitroAnimation();
    // Long enough for the earlier prompt to be fully on, so that its disappearance below is a real
    // fade-out.
    Run(1000);
    for (int round = 0; round < 2; ++round) {
        (m_HUD.*c.show)();
        EXPECT_TRUE(TutorialFixture::Get(L"HUD_TUTORIAL_POPUP")->GetEntity(c.entity)->visible) << c.name;
        Run(250);
        // 0.25 s at 2 a second is 0.5, and another 250 ms brings it to 1.
        EXPECT_NEAR(0.5f, m_HUD.GetPromptAlpha(c.prompt), 1e-4f) << "2 a second, round " << round;
        Run(250);
        EXPECT_FLOAT_EQ(1.0f, m_HUD.GetPromptAlpha(c.prompt));
        // Gives the replaced prompt time to reach 0 before the others are checked.
        Run(500);
        for (TutorialHUD::Animation other : kPrompts) {
            EXPECT_EQ(other == c.prompt, m_HUD.IsPromptOn(other)) << c.name << " / " << other;
            if (other != c.prompt) {
                EXPECT_FLOAT_EQ(0.0f, m_HUD.GetPromptAlpha(other)) << c.name << " / " << other;
            }
        }
        EXPECT_EQ(c.prompt, m_HUD.GetAnimation());
        // The reset turns every loop off at once; shown again, it fades in
        // from nothing.
        m_HUD.ResetTutorial();
        EXPECT_EQ(TutorialHUD::kNoAnimation, m_HUD.GetAnimation());
        for (TutorialHUD::Animation any : kPrompts)
            EXPECT_FLOAT_EQ(0.0f, m_HUD.GetPromptAlpha(any));
        EXPECT_EQ(TutorialHUD::kHidden, m_HUD.GetMessageState());
        EXPECT_FALSE(TutorialFixture::Get(L"HUD_TUTORIAL_POPUP")->GetEntity(L"HUD_TUTORIAL")->visible);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialHUDGestureTest, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

TEST_F(TutorialHUDLayoutTest, TheHandBrakePromptKeepsTheBrakeAndItsHideKeepsItToo)
{
    m_HUD.ShowTutorialBrakeAnimation();
    m_HUD.ShowTutorialHandBrakeAnimation();
    // The hand brake is the exception to one prompt replacing another: a brake prompt already on
    // stays on beside it.
    EXPECT_TRUE(m_HUD.IsPromptOn(TutorialHUD::kBrakeAnimation));
    EXPECT_TRUE(m_HUD.IsPromptOn(TutorialHUD::kHandBrakeAnimation));
    m_HUD.ShowTutorialSteeringAnimation();
    m_HUD.ShowTutorialNitroAnimation();
    // Steering and nitro have each replaced what came before, so only the brake is on when the
    // hand brake's hide is called.
    m_HUD.ShowTutorialBrakeAnimation();
    m_HUD.HideTutorialHandBrakeAnimation();
    EXPECT_TRUE(m_HUD.IsPromptOn(TutorialHUD::kBrakeAnimation)) << "the brake pulse runs on";
    m_HUD.ShowTutorialNitroAnimation();
    // Despite its name this hide also takes down the nitro prompt; the brake alone is spared, and
    // here the nitro prompt had already replaced it.
    m_HUD.HideTutorialHandBrakeAnimation();
    for (TutorialHUD::Animation prompt : kPrompts)
        EXPECT_FALSE(m_HUD.IsPromptOn(prompt)) << prompt << ": steering, nitro and hand brake go";
    m_HUD.ShowTutorialBrakeAnimation();
    // Unlike the hand brake's hide, this one takes the brake down too.
    m_HUD.HideAllTutorialAnimations();
    EXPECT_FALSE(m_HUD.IsPromptOn(TutorialHUD::kBrakeAnimation));
    m_HUD.ShowTutorialHandBrakeAnimation();
    m_HUD.ResetAfterTutorial();
    EXPECT_EQ(TutorialHUD::kNoAnimation, m_HUD.GetAnimation());
}

TEST_F(TutorialHUDLayoutTest, TheBrakeButtonPulsesFromNothingToFullOverAQuarterPiSeconds)
{
    m_HUD.ShowTutorialBrakeAnimation();
    // Lets the fade-in finish first, so that the alpha measured below is the pulse alone and not
    // the pulse times a growing factor.
    Run(500);
    int lowest = 255, highest = 0;
    // 10 ms frames over one period (0.785 s): the clock runs at 2 a second.
    for (int t = 0; t < 790; t += 10) {
        m_HUD.Update(qx::Timestep(10));
        const int alpha = EntityAlpha(L"HUD_TUTORIAL_POPUP", L"BTN_BRAKE");
        lowest = std::min(lowest, alpha);
        highest = std::max(highest, alpha);
        // The sine's range of -1 to 1 is mapped to 0 to 255, with 127.5 in the middle. With the
        // clock at 2 a second, 4 times the clock is 8 radians a second, and 2 pi / 8 gives the
        // period of 0.785 s. One unit of slack covers the rounding to a whole alpha.
        const float expected = 127.5f * (std::sin(4.0f * m_HUD.GetGestureClock()) + 1.0f);
        EXPECT_NEAR(expected, static_cast<float>(alpha), 1.0f);
    }
    // The frames need not land exactly on the ends of the wave, so a couple of units are allowed
    // at each.
    EXPECT_LE(lowest, 2);
    EXPECT_GE(highest, 253);
    // The brake prompt does not bring the steering wheel with it, unlike the hand brake's.
    EXPECT_EQ(0, EntityAlpha(L"HUD_TUTORIAL_POPUP", L"STEERING"));
}

TEST_F(TutorialHUDLayoutTest, DuringTheHandBrakeTurnTheWheelTurnsOneWayOnlyAndTheFingerMovesDown)
{
    m_HUD.ShowTutorialHandBrakeAnimation();
    Run(500);
    const boost::shared_ptr<qx::layout::Layout> popup = TutorialFixture::Get(L"HUD_TUTORIAL_POPUP");
    const boost::shared_ptr<qx::layout::Layout> gesture = TutorialFixture::Get(L"HUD_TUTORIAL_HAND_BRAKE");
    // Offsets grow downwards, so the lowest finger on screen is the largest value, which is why it
    // is collected with max.
    float widest = 0.0f, lowestFinger = 0.0f;
    for (int t = 0; t < 3000; t += 20) {
        const float before = m_HUD.GetGestureClock();
        m_HUD.Update(qx::Timestep(20));
        // 20 ms at 2.5 a second is 0.05; at the other prompts' rate of 2 it would be 0.04.
        EXPECT_NEAR(0.05f, m_HUD.GetGestureClock() - before, 1e-4f) << "2.5 a second with the hand brake";
        const float turn = popup->GetEntity(L"STEERING")->rotation;
        EXPECT_GE(turn, 0.0f);
        // The largest turn is half of sin(1), about 0.4207. Together with the lower bound of 0
        // this shows that the wheel never swings to the other side.
        EXPECT_LE(turn, 0.5f * std::sin(1.0f) + 1e-6f);
        widest = std::max(widest, turn);
        const float finger = gesture->GetEntity(L"ICON_HAND_BRAKE")->vertices[0].anchorOffsetY;
        EXPECT_GE(finger, 0.0f);
        EXPECT_LE(finger, 1.0f);
        lowestFinger = std::max(lowestFinger, finger);
    }
    // Compared loosely because a 20 ms frame may fall a little to either side of the peak.
    EXPECT_NEAR(0.4207f, widest, 1e-3f);
    EXPECT_GT(lowestFinger, 0.95f);
    EXPECT_EQ(255, EntityAlpha(L"HUD_TUTORIAL_POPUP", L"STEERING")) << "the wheel shows with the hand brake";
    EXPECT_FLOAT_EQ(1.0f, gesture->GetAlphaFactor());
    EXPECT_FLOAT_EQ(0.0f, TutorialFixture::Get(L"HUD_TUTORIAL_NITRO")->GetAlphaFactor());
}

TEST_F(TutorialHUDLayoutTest, TheNitroSwipeGrowsItsRingThenMovesTheFingerUp)
{
    m_HUD.ShowTutorialNitroAnimation();
    const boost::shared_ptr<qx::layout::Layout> gesture = TutorialFixture::Get(L"HUD_TUTORIAL_NITRO");
    // Up is negative here, so the highest point of the finger is the smallest offset and is
    // collected with min.
    float highest = 0.0f;
    bool ringWhileStill = false;
    for (int t = 0; t < 2000; t += 20) {
        m_HUD.Update(qx::Timestep(20));
        const float finger = gesture->GetEntity(L"BTN_NITRO")->vertices[0].anchorOffsetY;
        EXPECT_LE(finger, 0.0f);
        EXPECT_GE(finger, -1.0f);
        highest = std::min(highest, finger);
        // The exact comparison with 0 is meant: it picks the frames in which the finger has not
        // yet begun to move, and one of them with an enlarged ring is enough to prove the order.
        if (finger == 0.0f && gesture->GetEntity(L"RING")->scaleX > 1.5f)
            ringWhileStill = true;
        // Button and icon are separate entities and have to carry the same offset, or they would
        // drift apart during the swipe.
        EXPECT_FLOAT_EQ(finger, gesture->GetEntity(L"ICON_NITRO")->vertices[0].anchorOffsetY);
    }
    EXPECT_LT(highest, -0.95f);
    EXPECT_TRUE(ringWhileStill) << "the ring grows before the finger moves";
    EXPECT_FLOAT_EQ(1.0f, gesture->GetAlphaFactor());
}

TEST_F(TutorialHUDLayoutTest, TheTutorialHidesTheHUDsPartsAndBringsThemBack)
{
    const boost::shared_ptr<qx::layout::Layout> hud = TutorialFixture::Get(L"HUD_MINIMAP");
    const wchar_t* const hidden[] = {L"HUD_POWERUPS", L"TEXT_BOUNTY", L"TEXT_BOUNTY_TITLE", L"TIMER", L"TIMER_GETAWAY",
                                     L"BTN_BRAKE",    L"PU_1",        L"PU_3",              L"PU_5"};
    m_HUD.InitialiseForTutorial();
    for (const wchar_t* name : hidden)
        EXPECT_FALSE(hud->GetEntity(name)->visible);
    // The popup's own steering wheel is hidden as well, until a prompt asks for it.
    EXPECT_FALSE(TutorialFixture::Get(L"HUD_TUTORIAL_POPUP")->GetEntity(L"STEERING")->visible);
    // Brings back only the two bounty texts in the middle of the tutorial; the timer checked next
    // must stay hidden.
    m_HUD.EnableBountyTotalDuringTutorial();
    EXPECT_TRUE(hud->GetEntity(L"TEXT_BOUNTY")->visible && hud->GetEntity(L"TEXT_BOUNTY_TITLE")->visible);
    EXPECT_FALSE(hud->GetEntity(L"TIMER")->visible);
    m_HUD.ResetAfterTutorial();
    // These come back with the end of the tutorial, but the brake button does not, so a caller
    // cannot count on this reset alone to restore everything.
    for (const wchar_t* name : {L"HUD_POWERUPS", L"TIMER", L"TIMER_GETAWAY"})
        EXPECT_TRUE(hud->GetEntity(name)->visible);
    EXPECT_FALSE(hud->GetEntity(L"BTN_BRAKE")->visible) << "the HUD's own reset brings the brake back";
}

// Keeps the panel's offset as the run's frame drew it: the game thread may
// update the HUD again once the run's last frame is drawn.
class OffsetAtDrawHUD : public RecordingHUDLayer {
public:
    using RecordingHUDLayer::RecordingHUDLayer;
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        // Only the first draw is kept; a later one would record a panel that has moved on from the
        // frame being examined.
        if (!drawn) {
            drawn = true;
            // Read before the base class draws, so it is the offset that very draw uses.
            drawnOffset = GetTutorialHUD().GetPanelOffset();
        }
        RecordingHUDLayer::OnDraw(graphics);
    }
    // Also tells the test that a draw took place at all, since an offset of 0 is a valid result
    // and cannot show it.
    bool drawn = false;
    float drawnOffset = 0.0f;
};

// The popup drawn by the HUD over a race in its intro.
class TutorialHUDDrawTest : public ::testing::Test {
protected:
    // m_Calls is declared before m_Race and so is already built when the race takes it.
    TutorialHUDDrawTest() : m_Race(boost::make_shared<layerstest::HUDRace>(m_Calls)) { m_Race->drawHUD = false; }
    // The sprite graphics are shared by the whole process, so the glyphs are cleared to keep one
    // test's text out of the next.
    void TearDown() override { qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs(); }

    // The orientation is set before Reset, and each call gives a new HUD, so no case inherits a
    // panel that has already slid in.
    boost::shared_ptr<OffsetAtDrawHUD> Make()
    {
        const auto hud = boost::make_shared<OffsetAtDrawHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->Reset();
        return hud;
    }
    qx::MemoryFrameSink::Frame Draw(const boost::shared_ptr<HUDLayer>& hud)
    {
        support::HeadlessLayerRun run;
        run.screenWidthPoints = 1024.0f;
        run.screenHeightPoints = 768.0f;
        run.Run(hud, "frames 1\n");
        EXPECT_EQ(0, run.result) << run.log;
        const auto& drawn = run.sink.GetFrames();
        EXPECT_FALSE(drawn.empty());
        // The check above does not stop the function, so an empty result is handled here: back()
        // on an empty vector is undefined. The caller gets an empty frame and fails on its width.
        return drawn.empty() ? qx::MemoryFrameSink::Frame() : drawn.back();
    }
    static int Red(const qx::MemoryFrameSink::Frame& f, int x, int y) { return zarntest::Channel(f.PixelAt(x, y), 24); }

    TutorialFixture m_Fixture;
    layerstest::Calls m_Calls;
    boost::shared_ptr<layerstest::HUDRace> m_Race;
};

TEST_F(TutorialHUDDrawTest, ThePanelIsDrawnWhereItsSlideHasTakenIt)
{
    const struct {
        const char* name;
        // Run in 50 ms steps: 250 takes five and leaves the panel at half its offset, while 600
        // takes twelve and is past the 500 ms slide.
        int ms;  // after the show; -1 never shown
        bool drawn;
    } cases[] = {
        {"never shown", -1, false},
        {"half way in", 250, true},
        {"in place", 600, true},
    };
    for (const auto& c : cases) {
        const auto hud = Make();
        if (c.ms >= 0) {
            hud->GetTutorialHUD().ShowTutorialText(L"TUT");
            for (int t = 0; t < c.ms; t += 50)
                hud->GetTutorialHUD().Update(qx::Timestep(50));
        }
        const qx::MemoryFrameSink::Frame frame = Draw(hud);
        // An ASSERT, so that a missing frame ends the test before any pixel is read from it.
        ASSERT_EQ(1024, frame.width);
        if (!c.drawn) {
            // Row 760 is close to the bottom of the 768-row screen, which a panel coming up from
            // below would cover first.
            EXPECT_LT(Red(frame, 512, 760), 30) << c.name;
            continue;
        }
        // The run's own frame moved it on a little: its top is 600 plus the
        // offset's share of the screen, as that frame drew it.
        ASSERT_TRUE(hud->drawn) << c.name;
        const float offset = hud->drawnOffset;
        // The panel was at half the hidden offset before the run, so a quarter leaves its frame up
        // to 125 ms. Once in place the offset must be exactly 0, as further updates may not move
        // it.
        if (c.ms < 500)
            EXPECT_GT(offset, 0.25f * tutorialtest::kHiddenOffset) << c.name;
        else
            EXPECT_EQ(0.0f, offset) << c.name;
        // The offset is a share of the screen height, so it is multiplied by 768; at 0 the top is
        // row 600 and rows 603 and 597 are read. The three rows either way keep the samples clear
        // of the edge, where the cut to a whole row could be off by one.
        const int top = static_cast<int>(600.0f + 768.0f * offset);
        EXPECT_GT(Red(frame, 512, top + 3), 200) << c.name << std::hex << frame.PixelAt(512, top + 3);
        EXPECT_LT(Red(frame, 512, top - 3), 30) << c.name << std::hex << frame.PixelAt(512, top - 3);
        // Near the bottom the panel must still be there, so it reaches down the screen and is not
        // just a strip at its top edge.
        EXPECT_GT(Red(frame, 512, 764), 200) << c.name;
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
