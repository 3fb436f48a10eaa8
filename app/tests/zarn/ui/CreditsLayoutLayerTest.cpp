// The credits and congratulations screens over recording services: the
// credits text drawn in a font of known metrics on a headless GL target
// until its upward pass ends, where each end leads, 56 turning into 57 in
// the same layer, taps on 57 before and after it is in, a layout without
// the credits text, and the discs' turning.

#include "zarn/ui/CreditsLayoutLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/FakeFont.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SpriteLayerDrawing.h"
#include "support/StringTableBuilder.h"
#include "zarn/ui/DiscAngle.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/TapToContinue.h"

namespace zarn {
namespace ui {
namespace creditstest {

using qx::layout::AbstractText;
using support::At;
using support::LayoutBuilder;
// Kept in call order and compared whole, so a missing, extra or reordered call fails a test.
typedef std::vector<std::string> Lines;

// SetUp gives this style the fake font and CreditsLayout sets it on the text. Both must use the
// same id, or the text would not be measured by the 12-high lines that the timings rest on.
const wchar_t kStyle[] = L"credits_test";
// The fake font's lines are 12 high: the two strings make two lines, as
// tall as the box.
constexpr float kBoxHeight = 24.0f;

// Stands in for the game behind the screen: the two flags answer its questions and the list keeps
// what it asked for. The services point back at this object, so it has to outlive the layer.
// Assigning a fresh Record resets the values in place and leaves those pointers valid.
struct Record {
    // Read when the layer asks, not when Services() is called, so a test may still set it after
    // building the layer.
    bool careerComplete = false;
    bool newCars = false;
    Lines calls;

    CreditsLayoutLayer::Services Services()
    {
        CreditsLayoutLayer::Services s;
        s.m_IsCareerCompleteRace = [this] { return careerComplete; };
        s.m_HasNewCarUnlocks = [this] { return newCars; };
        s.m_ReturnToShowroom = [this] { calls.push_back("showroom"); };
        // The argument goes into the text, so that "menus 1" checks the target as well as the
        // call.
        s.m_LoadMenus = [this](int target) { calls.push_back("menus " + std::to_string(target)); };
        return s;
    }
};

// Builds the layout of screen 56. Without the text GetCreditsText() has nothing to find, which is
// how the tests reach an end that waits for no scrolling.
boost::shared_ptr<qx::layout::Layout> CreditsLayout(bool withText)
{
    // The common background, which unrolls on other screens, fades here.
    const auto background = LayoutBuilder(L"UI_BACKGROUND").Fill(L"BACK", At(0, 0), At(1024, 768)).Build();
    LayoutBuilder b(L"UI_CREDITS");
    b.Sub(L"BG", background, At(0, 0), At(1024, 768));
    b.Fill(L"QX_LOGO", At(400, 600), At(600, 700));
    if (withText)
        b.Text(L"CREDITS", At(10, 10), At(110, 10 + kBoxHeight), L"");
    const boost::shared_ptr<qx::layout::Layout> layout = b.Build();
    // Null when the text was left out; the style and the alignment are then skipped.
    if (const boost::shared_ptr<AbstractText> text = layout->GetTextEntity(L"CREDITS")) {
        text->SetFontDescriptionId(kStyle);
        text->SetAlignment(qx::TextAlignment::LEFT, qx::TextAlignment::TOP);
    }
    return layout;
}

// A disc of concentric parts: each box, from 0..128 down to 40..88, has its centre at 64, 64. The
// ring's name is the parameter because the two discs differ in it, and the turning test expects a
// different speed for each ring.
boost::shared_ptr<qx::layout::Layout> Disc(const wchar_t* id, const wchar_t* ring)
{
    const auto plate = LayoutBuilder(L"PLATE").Fill(L"PLATE_FILL", At(0, 0), At(128, 128)).Build();
    return LayoutBuilder(id)
        .Sub(L"UI_DISC_BG_HUD", plate, At(0, 0), At(128, 128))
        .Fill(L"DISC_BG", At(8, 8), At(120, 120))
        .Fill(ring, At(16, 16), At(112, 112))
        .Fill(L"DISC_LOGO", At(40, 40), At(88, 88))
        .Build();
}

// SetUp fills the shared string table, font description and layouts; Show then builds a layer for
// one screen, and Frame or OnUpdate drives it. A test may call Show repeatedly, each call
// replacing the layer of the one before.
class CreditsLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // The credits text is expected to be these two strings joined by a line break, "Ab\nCd":
        // two lines of 12, so 24 high.
        m_Files.Files().AddFile(L"/credits_strings.bin", support::StringTableBuilder()
                                                             .Pair("UI_CREDITS_TEXT_1", "Ab")
                                                             .Pair("UI_CREDITS_TEXT_2", "Cd")
                                                             .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/credits_strings.bin");
        qx::layout::LayoutData::GetInstance()->GetFontDescription(kStyle).font = m_Font;
        // Kept by the fixture so that a test can tell the disc it handed in from the one the layer
        // turns.
        m_CopDisc = Disc(L"COP_DISC", L"DISC_STARS_HUD");
    }
    void TearDown() override
    {
        // The layer goes first, while the fonts and the factory it worked with are still in place.
        // What follows is state that outlives the fixture and would otherwise reach the next test.
        m_Screen.reset();
        qx::layout::LayoutData::GetInstance()->GetFontLibrary().Clear();
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    // The layer on the screen, entered from the previous one; the layouts
    // of both screens unless left out.
    CreditsLayoutLayer& Show(int screen, int previous = kCareerResultsScreen, bool creditsText = true,
                             bool congratulations = true)
    {
        // Cleared before the previous screen is recorded, so that it is the only entry when the
        // layer is built. In the other order the layer would have no previous screen to go back
        // to.
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(previous);
        const auto congratulationsLayout =
            LayoutBuilder(L"UI_RESULTS_CONGRATULATIONS")
                .Text(L"TXT_CONGRATULATIONS", At(200, 100), At(824, 160), L"Well done")
                .Fill(L"BG_HEADING", At(0, 40), At(1024, 90))
                .Text(L"HEADING", At(200, 40), At(824, 90), L"Complete")
                .Fill(L"BG_TAP_TO_CONTINUE", At(0, 700), At(1024, 760))
                .Text(L"TAP_TO_CONTINUE", At(300, 700), At(724, 760), L"Tap")
                .Sub(L"DISC_COP_HUD", m_CopDisc, At(200, 300), At(328, 428))
                .Sub(L"DISC_RACER_HUD", Disc(L"RACER_DISC", L"DISC_NUMBERS"), At(696, 300), At(824, 428))
                .Build();
        m_Screen = boost::make_shared<CreditsLayoutLayer>(screen, m_Record.Services());
        // The container has the size the layouts are drawn for, 1024 by 768, so layout coordinates
        // and pointer coordinates agree. The texture pack is null: the tests look at states and
        // angles, not at pictures.
        const auto add = [this](int id, const boost::shared_ptr<qx::layout::Layout>& layout) {
            m_Screen->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout,
                                                                       0, 0, 1024, 768, qx::Color::WHITE));
        };
        // Added whichever screen is shown, since the layer that starts on 56 must also hold 57 to
        // turn into it.
        add(kCreditsScreen, CreditsLayout(creditsText));
        // Takes out only the caption, after the build; its background BG_TAP_TO_CONTINUE stays.
        if (!m_WithPrompt) {
            auto& entities = congratulationsLayout->GetEntities();
            entities.erase(std::remove_if(entities.begin(), entities.end(),
                                          [](const boost::shared_ptr<qx::layout::Entity>& e) {
                                              return e->GetId() == L"TAP_TO_CONTINUE";
                                          }),
                           entities.end());
        }
        if (congratulations)
            add(kCongratulationsScreen, congratulationsLayout);
        // Comes after both layouts are added: tests read the credits text and the prompt from the
        // layer as soon as Show returns.
        m_Screen->OnConstruction();
        return *m_Screen;
    }
    // One frame: the update, then the draw (where a text's pass ends).
    void Frame(int milliseconds)
    {
        m_Screen->OnUpdate(qx::Timestep(milliseconds));
        // Without a target nothing is drawn, so a credits text can't finish its pass and the
        // credits stay until a test ends them. Because the draw follows the update, a pass that
        // ends in one frame is noticed in the next.
        if (m_Target)
            support::DrawSpriteLayer(*m_Target, [this](qx::SpriteGraphics& g) { m_Screen->OnDraw(g); });
    }
    // Looks the entity up in the disc's referenced layout as it is now, which may be the layer's
    // own copy. An entity that isn't animated gives NaN, which fails both EXPECT_NEAR and
    // EXPECT_EQ, so it can't pass for an angle of 0.
    float AngleOf(const wchar_t* disc, const wchar_t* name) const
    {
        const auto inner = m_Screen->GetCurrentLayout()->GetSubLayout(disc)->referencedLayout();
        const auto animated = m_Screen->GetCurrentContainer()->GetAnimatedEntity(inner->GetEntity(name));
        return animated ? animated->GetAngle() : std::nanf("");
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    LayoutLayerFactory* m_Factory = nullptr;
    boost::shared_ptr<qx::testsupport::FakeFont> m_Font{new qx::testsupport::FakeFont()};
    boost::shared_ptr<qx::layout::Layout> m_CopDisc;
    // Null unless a test makes one; Frame draws only when it is set.
    std::unique_ptr<support::GLRendererTarget> m_Target;
    // Declared before m_Screen and so destroyed after it, because the layer's services point in
    // here.
    Record m_Record;
    bool m_WithPrompt = true;
    boost::shared_ptr<CreditsLayoutLayer> m_Screen;
};

TEST_F(CreditsLayoutLayerTest, TheScreensAreRegisteredForBothIds)
{
    CreditsLayoutLayer::Register(*m_Factory, m_Record.Services());
    EXPECT_TRUE(m_Factory->HasLayoutLayerCreator(kCreditsScreen));
    EXPECT_TRUE(m_Factory->HasLayoutLayerCreator(kCongratulationsScreen));
    // The creators were registered with services that point into this fixture, while the factory
    // lives on. Empty creators take their place before m_Record goes.
    m_Factory->RegisterLayoutLayerCreator(kCreditsScreen, LayoutLayerFactory::LayoutLayerCreator());
    m_Factory->RegisterLayoutLayerCreator(kCongratulationsScreen, LayoutLayerFactory::LayoutLayerCreator());
}

TEST_F(CreditsLayoutLayerTest, ATextOneBoxHighEndsTwentySecondsAfterItsRestartAndTheScreenAFrameLater)
{
    m_Target = support::GLRendererTarget::Create(128, 64);
    // A machine without a GL context fails here and doesn't skip: with no draws the loop below
    // would only run into its limit.
    ASSERT_TRUE(m_Target) << "no headless GL context";
    // 100 and 40 divide 20000 evenly and 17 does not, so the end is tried both on a frame boundary
    // and between two.
    for (const int frame : {100, 40, 17}) {
        SCOPED_TRACE(frame);
        m_Record = Record();
        Show(kCreditsScreen, kMainMenuScreen);
        const boost::shared_ptr<AbstractText> text = m_Screen->GetCreditsText();
        ASSERT_TRUE(text);
        EXPECT_EQ("Ab\nCd", qx::StringToStdString(text->GetString()));
        EXPECT_EQ(AbstractText::kScrollUp, text->GetScrollMode());
        // The clock starts with the first frame, the transition in included. textDoneAt stays -1
        // until the first frame that ends the pass, and -1 fails the lower bound below.
        int elapsed = 0, textDoneAt = -1;
        // The limit keeps a text that never ends from hanging the test. With 100 ms frames, a pass
        // done at 20000 makes the loop stop with elapsed at 20100, one frame later.
        while (m_Screen->GetCurrentScreenState() != kScreenTransitioningOut && elapsed < 25000) {
            Frame(frame);
            elapsed += frame;
            if (textDoneAt < 0 && text->GetScrollMode() == AbstractText::kScrollUpDone)
                textDoneAt = elapsed;
        }
        // Two lines of 12 fill the box exactly; the 20 seconds hold for this height.
        EXPECT_FLOAT_EQ(kBoxHeight, text->measuredExtent);
        // The text is gone once its top has risen a whole box above the
        // box: the first draw past 20 s (within the float sum's rounding).
        EXPECT_GE(textDoneAt, 20000 - frame / 2);
        // Only two frame ends fit between the bounds: 20000 or 20100 with 100 ms frames, 19992 or
        // 20009 with 17 ms frames.
        EXPECT_LE(textDoneAt, 20000 + frame);
        // The screen ends in the next frame's update.
        EXPECT_EQ(textDoneAt + frame, elapsed);
        EXPECT_EQ(kMainMenuScreen, m_Screen->GetTargetScreen());
        EXPECT_TRUE(m_Record.calls.empty());
    }
}

TEST_F(CreditsLayoutLayerTest, EachEndLeadsWhereTheCareersAndTheCarsSay)
{
    // On the credits, complete careers come before a waiting car, and the car before the previous
    // screen. On the congratulations completeness no longer counts: the car comes first, then the
    // main menu if the player came from there, then menus 1. Were completeness still asked there,
    // 57 would lead to itself.
    const struct {
        const char* name;
        int screen, previous;
        bool careerComplete, newCars;
        // When the layer removes itself the target stays its own screen, and the service call says
        // where the game goes.
        int pending, target;
        Lines calls;
    } cases[] = {
        {"credits, careers complete, a car waits", kCreditsScreen, kCareerResultsScreen, true, true,
         kTransitionToScreen, kCongratulationsScreen, {}},
        {"credits, a car waits", kCreditsScreen, kCareerResultsScreen, false, true, kTransitionAndRemove,
         kCreditsScreen, {"showroom"}},
        {"credits from the main menu", kCreditsScreen, kMainMenuScreen, false, false, kTransitionToScreen,
         kMainMenuScreen, {}},
        {"credits from the results", kCreditsScreen, kResultsAchievementsScreen, false, false, kTransitionAndRemove,
         kCreditsScreen, {"menus 1"}},
        {"congratulations, careers complete, a car waits", kCongratulationsScreen, kCareerResultsScreen, true, true,
         kTransitionAndRemove, kCongratulationsScreen, {"showroom"}},
        {"congratulations from the results", kCongratulationsScreen, kCareerResultsScreen, true, false,
         kTransitionAndRemove, kCongratulationsScreen, {"menus 1"}},
        {"congratulations from the main menu", kCongratulationsScreen, kMainMenuScreen, false, false,
         kTransitionToScreen, kMainMenuScreen, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.careerComplete = c.careerComplete;
        m_Record.newCars = c.newCars;
        Show(c.screen, c.previous);
        // Nothing is drawn here, so the credits can't end by themselves and are still active when
        // Finished is called by hand.
        ASSERT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive));
        EXPECT_EQ(c.previous, m_Screen->GetPreviousScreen());
        m_Screen->Finished();
        EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
        EXPECT_EQ(c.pending, m_Screen->GetPendingTransition());
        EXPECT_EQ(c.target, m_Screen->GetTargetScreen());
        EXPECT_EQ(c.calls, m_Record.calls);
    }
}

TEST_F(CreditsLayoutLayerTest, TheCareersCompleteTurnTheCreditsIntoTheCongratulationsAndTheCarWaitsForTheTap)
{
    m_Record.careerComplete = true;
    m_Record.newCars = true;
    // No text: the credits end once they are in.
    CreditsLayoutLayer& layer = Show(kCreditsScreen, kCareerResultsScreen, false);
    // The wait names screen 57 because 56 passes through the same states on its way; the state
    // alone would not tell them apart.
    ASSERT_TRUE(zarntest::WaitForScreenState(layer, kScreenActive, kCongratulationsScreen));
    EXPECT_EQ(m_Screen.get(), &layer);
    EXPECT_TRUE(m_Record.calls.empty()) << "no showroom before the tap";
    // The change within the layer counts as a change of screen, so 57 now follows 56 and not the
    // results.
    EXPECT_EQ(kCreditsScreen, layer.GetPreviousScreen());
    layer.OnEvent(qx::PointerPressEvent(512, 384, 0));
    layer.OnEvent(qx::PointerReleaseEvent(512, 384, 0));
    EXPECT_EQ((Lines{"showroom"}), m_Record.calls);
    EXPECT_EQ(kTransitionAndRemove, layer.GetPendingTransition());
    // A second tap while it goes does nothing.
    layer.OnEvent(qx::PointerReleaseEvent(512, 384, 0));
    EXPECT_EQ((Lines{"showroom"}), m_Record.calls);
}

TEST_F(CreditsLayoutLayerTest, OnlyAReleaseOnTheActiveCongratulationsLeavesThem)
{
    const struct {
        const char* name;
        bool withPrompt;
    } cases[] = {{"with the prompt's caption", true}, {"without it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_WithPrompt = c.withPrompt;
        Show(kCongratulationsScreen);
        // The prompt object exists either way; only its entity is missing. A release has to work
        // without the caption too.
        EXPECT_EQ(c.withPrompt, static_cast<bool>(m_Screen->GetTapToContinue()->GetEntity()));
        ASSERT_EQ(kScreenTransitioningIn, m_Screen->GetCurrentScreenState());
        // One frame of 100 ms, after which the screen is still coming in.
        m_Screen->OnUpdate(qx::Timestep(100));
        m_Screen->OnEvent(qx::PointerPressEvent(512, 384, 0));
        m_Screen->OnEvent(qx::PointerReleaseEvent(512, 384, 0));
        EXPECT_EQ(kScreenTransitioningIn, m_Screen->GetCurrentScreenState()) << "a tap during the transition in";
        ASSERT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive));
        m_Screen->OnEvent(qx::PointerPressEvent(512, 384, 0));
        m_Screen->OnEvent(qx::PointerMoveEvent(520, 384, 0));
        EXPECT_EQ(kScreenActive, m_Screen->GetCurrentScreenState()) << "a press and a move";
        // The release lies 8 to the right of the press, and no button is under either. It acts and
        // still returns false, so the result can't be used to tell whether the tap counted.
        EXPECT_FALSE(m_Screen->OnEvent(qx::PointerReleaseEvent(520, 384, 0))) << "never consumed";
        EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
        // The default previous screen is the career results and no flag is set, which leaves menus
        // 1.
        EXPECT_EQ((Lines{"menus 1"}), m_Record.calls);
    }
}

TEST_F(CreditsLayoutLayerTest, WithoutTheCreditsTextTheScreenEndsOnItsFirstActiveFrame)
{
    Show(kCreditsScreen, kMainMenuScreen, false);
    EXPECT_FALSE(m_Screen->GetCreditsText());
    int frames = 0;
    // Stops at the first state other than the transition in. A frame that ended in the active
    // state would stop it as well and fail the check after it.
    while (m_Screen->GetCurrentScreenState() == kScreenTransitioningIn && frames < 100) {
        m_Screen->OnUpdate(qx::Timestep(100));
        ++frames;
    }
    // Straight from the transition in to the way out, in the same frame.
    EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
    EXPECT_EQ(kMainMenuScreen, m_Screen->GetTargetScreen());
    // Six frames of 100 ms: the way in may take at most 600 ms.
    EXPECT_LE(frames, 6);
}

TEST_F(CreditsLayoutLayerTest, TheDiscsTurnWithoutEndTheStarsFiveAndTheNumbersThreeTimesAsFast)
{
    Show(kCongratulationsScreen);
    // Steps of 100 ms, so that the turn has advanced by exactly one known step when the wait ends.
    ASSERT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive, 0, 600, 100));
    // The first active frame started the turn and advanced it by its step.
    ASSERT_EQ(100, m_Screen->GetDiscAngle().elapsed);
    EXPECT_EQ(kDiscTurnMilliseconds, m_Screen->GetDiscAngle().duration);
    // The turn must not show in the disc that was handed in, which other layouts could refer to.
    EXPECT_NE(m_CopDisc, m_Screen->GetCurrentLayout()->GetSubLayout(L"DISC_COP_HUD")->referencedLayout())
        << "the police disc turns on a copy of its own";
    // The frames add up from sample to sample, on top of the 100 ms already run: 100 + 149 * 100 =
    // 15000 is half of the 30000 ms turn, 150 more frames end it, and one more is 100 ms into the
    // next. The full turn is reported as -2 pi and not as 0; the wrap shows a frame later.
    const struct {
        int frames;
        float angle;
    } samples[] = {{149, -3.14159298f}, {150, -6.28318596f}, {1, -6.28318596f * 100.0f / 30000.0f}};
    for (const auto& s : samples) {
        for (int k = 0; k < s.frames; ++k)
            m_Screen->OnUpdate(qx::Timestep(100));
        SCOPED_TRACE(s.angle);
        EXPECT_NEAR(s.angle, m_Screen->GetDiscAngle().GetValue(), 1e-5f);
        // The angle isn't brought back into one turn: at half a turn the stars stand at about
        // -15.708. The tolerance is wider than for the plain angle because the factor multiplies
        // its error.
        EXPECT_NEAR(5.0f * s.angle, AngleOf(L"DISC_COP_HUD", L"DISC_STARS_HUD"), 1e-4f);
        EXPECT_NEAR(s.angle, AngleOf(L"DISC_COP_HUD", L"DISC_BG"), 1e-5f);
        EXPECT_NEAR(3.0f * s.angle, AngleOf(L"DISC_RACER_HUD", L"DISC_NUMBERS"), 1e-4f);
        EXPECT_NEAR(s.angle, AngleOf(L"DISC_RACER_HUD", L"DISC_BG"), 1e-5f);
        // Exactly 0, and not NaN: the logo is an animated entity that is left unturned.
        EXPECT_EQ(0.0f, AngleOf(L"DISC_COP_HUD", L"DISC_LOGO"));
    }
    // The samples alone ran 300 frames of 100 ms, which is 30 seconds.
    EXPECT_GT(m_Screen->GetTapToContinue()->GetTime(), 30.0f) << "the prompt blinks while the screen is active";
}

}  // namespace creditstest
}  // namespace ui
}  // namespace zarn
