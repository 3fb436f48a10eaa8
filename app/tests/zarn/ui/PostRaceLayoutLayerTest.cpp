/*
 * Runs the race results screens against a simulated clock, with race figures, session data and
 * sounds supplied by fakes. Open builds a screen holding all three layouts, Frame moves the clock
 * and the screen together, and the fakes log what was played and when, so tests can compare times
 * as well as texts. The first half covers the single results page: stars, three counting stages,
 * and taps at different moments. The second half covers the two-player page, which turns into one
 * of the single pages. Sound callbacks lead back into the fixture, so a screen must be destroyed
 * before the sound records are cleared.
 */
#include "zarn/ui/PostRaceLayoutLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/TapToContinue.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;
typedef PostRaceLayoutLayer Results;

// Converts to std::string so that results compare with plain literals and failures print readably.
std::string PR(const qx::String& text)
{
    return qx::StringToStdString(text);
}

const char* const kResultTexts[] = {"TEXT_TITLE",         "TEXT_EVENT",       "TEXT_TAKEDOWNS",
                                    "TAKEDOWNS",          "TEXT_TIME",        "TIME",
                                    "TEXT_BOUNTY_EARNED", "BOUNTY_EARNED",    "TXT_BOUNTY_STARS",
                                    "BOUNTY_STARS",       "TXT_BOUNTY_ACTIONS", "BOUNTY_ACTIONS",
                                    "TXT_BOUNTY_ACHIEVEMENTS", "BOUNTY_ACHIEVEMENTS", "TEXT_RATING"};

// Screens 46 and 47: every text a line of its own, the stars, the
// background's bars and the prompt; each text starts as "layout".
boost::shared_ptr<qx::layout::Layout> ResultLayout(const wchar_t* id)
{
    LayoutBuilder layout(id);
    layout.Sub(L"BG",
               LayoutBuilder(L"RESULTS_TEST_BG")
                   .Fill(L"BAR_TOP_LEFT", At(0, 0), At(100, 10))
                   .Fill(L"BAR_TOP_RIGHT", At(100, 0), At(200, 10))
                   .Fill(L"BAR_BOTTOM_LEFT", At(0, 10), At(100, 20))
                   .Fill(L"BAR_BOTTOM_RIGHT", At(100, 10), At(200, 20))
                   .Build(),
               At(0, 0), At(0, 0, 1, 1));
    // Rows are 30 high and 32 apart: the first runs from 20 to 50, the second from 52 to 82. The
    // fifteenth ends at 498, well above the prompt at 700.
    float y = 20.0f;
    for (const char* name : kResultTexts) {
        const qx::String wide = qx::StringFromCString(name);
        layout.Text(wide.c_str(), At(100, y), At(600, y + 30), L"layout");
        y += 32.0f;
    }
    for (const wchar_t* name : {L"TITLE_BG_1", L"TITLE_BG_2", L"LOGO", L"UI_DISC_BG_HUD", L"LINE_1"})
        layout.Fill(name, At(700, 20), At(800, 60));
    for (int i = 0; i < 3; ++i) {
        const float x = 700.0f + 60.0f * static_cast<float>(i);
        // The empty star and the earned star share one box, with x at 700, 760 and 820, so tests
        // tell them apart by their visible flag and not by place.
        layout.Fill((L"STAR_EMPTY_" + std::to_wstring(i + 1)).c_str(), At(x, 100), At(x + 50, 150));
        layout.Fill((L"STAR_" + std::to_wstring(i + 1)).c_str(), At(x, 100), At(x + 50, 150));
    }
    layout.Fill(L"TAP_TO_CONTINUE", At(300, 700), At(700, 740));
    return layout.Build();
}

// Screen 41: the host's panel in the screen's layout, the client's in its
// sub-layout (with the same names for its counts), both cars outside.
boost::shared_ptr<qx::layout::Layout> TwoPlayerLayout()
{
    LayoutBuilder player2(L"UI_MULTIPLAYER_RESULTS_PLAYER2");
    // Names are looked up per layout, so PLAYER1_WINS and PLAYER1_LOSSES can exist here and in the
    // outer layout at once. A test has to say which one it means.
    for (const wchar_t* name : {L"RANK_PLAYER2", L"PLAYER2_RESULT", L"PLAYER2_RESULT_LOSE", L"PLAYER1_WINS",
                                L"PLAYER1_LOSSES"})
        player2.Text(name, At(0, 0), At(100, 30), L"layout");
    player2.Fill(L"PANEL", At(0, 0), At(10, 10)).Flags(1);
    LayoutBuilder layout(L"UI_MULTIPLAYER_RESULTS_1");
    for (const wchar_t* name : {L"TEXT_TIME", L"RANK_PLAYER1", L"PLAYER1_RESULT", L"PLAYER1_RESULT_LOSE",
                                L"PLAYER1_WINS", L"PLAYER1_LOSSES", L"CAR_PLAYER1", L"CAR_PLAYER2"})
        layout.Text(name, At(0, 0), At(100, 30), L"layout");
    layout.Fill(L"PANEL", At(0, 0), At(10, 10)).Flags(1);
    layout.Sub(L"UI_MULTIPLAYER_RESULTS_PLAYER2", player2.Build(), At(500, 0), At(1000, 400));
    layout.Fill(L"PAGES", At(0, 500), At(100, 600));
    layout.Fill(L"TAP_TO_CONTINUE", At(300, 700), At(700, 740));
    return layout.Build();
}

// The count-up sounds as the screen sees them: started, keyed off,
// stopped, ended by the test.
struct FakeCountUps {
    struct Sound {
        int startedAt;
        int keyOffs = 0;
        bool stopped = false;
        bool ended = false;
        boost::function<void(int)> onEnded;
    };
    // Keyed by handle. Handles only grow, so walking the map visits the sounds in the order in
    // which they were started.
    std::map<int, Sound> sounds;
    // Starts at 1 for each test, which is why tests can name handles 1, 2 and 3. Restart does not
    // set it back, so later cases of a table get higher handles.
    int next = 1;
    const int* clock = nullptr;

    // Plays the part of the sound system reporting that a sound has run out. A second call for the
    // same handle does nothing, and an unknown handle throws from at().
    void End(int handle)
    {
        Sound& sound = sounds.at(handle);
        if (sound.ended)
            return;
        // Marked before the callback runs, so the record already reads as ended if the callback
        // looks at it or calls End again.
        sound.ended = true;
        if (sound.onEnded)
            sound.onEnded(handle);
    }
    // Sounds that would still be heard: started, neither ended nor stopped.
    int Playing() const
    {
        int count = 0;
        for (const auto& each : sounds)
            count += !each.second.ended && !each.second.stopped ? 1 : 0;
        return count;
    }
    // Times are in milliseconds of the fixture's clock, in starting order, so entry 0 belongs to
    // the first stage that made a sound.
    std::vector<int> StartTimes() const
    {
        std::vector<int> times;
        for (const auto& each : sounds)
            times.push_back(each.second.startedAt);
        return times;
    }
};

class PostRaceLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, zarntest::ResetScreenFactory());
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // The file is added under the mount's own root but loaded through the mount point, hence
        // the longer path in LoadStringTable.
        m_Strings.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                      .Pair("UI_RESULTS", "Results")
                                                      .Pair("UI_ESCAPED", "Escaped")
                                                      .Pair("UI_FAILED", "Failed")
                                                      .Pair("EVENT_X", "Event X")
                                                      .Pair("UI_TIME", "Time")
                                                      .Pair("UI_POSITION", "Position")
                                                      .Pair("UI_BOUNTY_EARNED", "Bounty")
                                                      .Pair("UI_STARS_COLON", "Stars:")
                                                      .Pair("UI_SUCCESS_COLON", "Success:")
                                                      .Pair("UI_RATING", "Rating")
                                                      .Pair("UI_WON", "Won")
                                                      .Pair("UI_LOST", "Lost")
                                                      .Pair("RANK_COP_2", "Sergeant")
                                                      .Pair("RANK_RACER_3", "Ace")
                                                      .Pair("CAR_MODEL_A", "Vesper")
                                                      .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/results_texts/strings.bin");
        // The default race is a win with gold. Its three amounts, 3000, 1200 and 500, add up to
        // the 4700 that many tests expect as the total.
        m_Race.resultType = 0;
        m_Race.rating = event::Rating::Gold;
        m_Race.texts.eventName = L"EVENT_X";
        m_Race.texts.successTitle = L"UI_ESCAPED";
        m_Race.texts.failTitle = L"UI_FAILED";
        m_Race.texts.firstLabel = L"UI_POSITION";
        m_Race.texts.firstValue = L"1st";
        m_Race.texts.secondLabel = L"UI_TIME";
        m_Race.texts.secondValue = L"01:02.50";
        m_Race.ratingBounty = 3000.0f;
        m_Race.actionBounty = 1200.0f;
        m_Race.achievementBounty = 500.0f;
        m_Sounds.clock = &m_Now;
    }
    void TearDown() override
    {
        // The screen goes first, because its end calls back into the sound services while the
        // fixture's records still exist.
        m_Screen.reset();
        m_Strings.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/results_texts/strings.bin");
        // Some tests shorten the transition. The setting is shared, so it is put back to 500 ms
        // for whatever runs next.
        zarn::debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f;
        if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            factory->ClearEventListeners();
    }

    // The services read the fixture's members at the moment of the call, so a test can change the
    // race or session at any point before the screen asks for them.
    Results::Services MakeServices()
    {
        Results::Services services;
        services.m_ReadRace = [this](Results::RaceFigures& race) {
            // Answers false and leaves the figures untouched, which is how a screen without a race
            // is simulated.
            if (!m_HasRace)
                return false;
            race = m_Race;
            return true;
        };
        services.m_ReadSession = [this](multiplayer::ZARNSessionData& session) {
            // The session is copied even when the answer is false, so the return value is what
            // tells the screen whether to use it.
            session = m_Session;
            return m_HasSession;
        };
        services.m_PlaySound = [this](const qx::String& id) { m_Played.push_back({PR(id), m_Now}); };
        // The handle is returned and the callback kept, so a sound lasts until the test calls End.
        // None of them runs out by itself as time passes.
        services.m_StartCountUp = [this](const boost::function<void(int)>& ended) {
            const int handle = m_Sounds.next++;
            FakeCountUps::Sound sound;
            sound.startedAt = m_Now;
            sound.onEnded = ended;
            m_Sounds.sounds[handle] = sound;
            return handle;
        };
        services.m_KeyOffCountUp = [this](int handle) {
            FakeCountUps::Sound& sound = m_Sounds.sounds.at(handle);
            // The screen must forget a sound once its end has been reported; a later key-off for
            // that handle fails the test.
            EXPECT_FALSE(sound.ended) << "a key-off after the sound ended";
            ++sound.keyOffs;
        };
        // Only marks the record. The ended callback is not called, so a test can still deliver it
        // later with End.
        services.m_StopCountUp = [this](int handle) { m_Sounds.sounds.at(handle).stopped = true; };
        return services;
    }

    // As the factory builds the screen: the containers of 46, 47 and 41.
    Results& Open(int screenId, qx::Color colour = qx::Color::WHITE)
    {
        m_Screen = boost::make_shared<Results>(screenId, MakeServices());
        for (int id : {kBustedResultsScreen, kEscapedResultsScreen, kTwoPlayerResultsScreen}) {
            const boost::shared_ptr<qx::layout::Layout> layout =
                id == kTwoPlayerResultsScreen ? TwoPlayerLayout()
                                              : ResultLayout(id == kBustedResultsScreen ? L"UI_RESULTS_BUSTED"
                                                                                        : L"UI_RESULTS_ESCAPED");
            m_Screen->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout,
                                                                        0, 0, 1024, 768, colour));
        }
        // Time is measured from the construction of the screen. m_ActiveAt is not cleared here, so
        // a test that uses it across several screens has to call Restart.
        m_Now = 0;
        m_Screen->OnConstruction();
        return *m_Screen;
    }
    // A case of a table starts afresh: the last screen goes (with its
    // sounds) before the records are cleared.
    void Restart()
    {
        // Destroying the screen may stop sounds by handle, and at() would throw if their records
        // had already been erased.
        m_Screen.reset();
        m_Sounds.sounds.clear();
        m_Played.clear();
        m_ActiveAt = -1;
    }
    // Frames of 17 ms until the time (ms since the screen was built).
    void RunTo(int ms)
    {
        // Takes a time on the fixture's clock, not a duration, and does not go past it.
        // RunTo(2000) ends after 117 frames, at 1989 ms. Relative waits are written as m_Now plus
        // the duration.
        while (m_Now + zarntest::kScreenFrameMilliseconds <= ms)
            Frame();
    }
    void Frame()
    {
        // The clock moves before the update, so a sound started during a frame is stamped with the
        // time at which that frame ends.
        m_Now += zarntest::kScreenFrameMilliseconds;
        m_Screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        // Keeps the first moment the screen was seen active; later activations, such as that of a
        // follow-up page, do not overwrite it.
        if (m_ActiveAt < 0 && m_Screen->GetCurrentScreenState() == kScreenActive)
            m_ActiveAt = m_Now;
    }
    // Runs until the predicate holds, at most the time.
    template <class F>
    bool RunUntil(F done, int maxMs = 10000)
    {
        const int end = m_Now + maxMs;
        // The condition is tested before a frame is run, so one that already holds costs no time.
        // The limit is simulated time, and the last frame may pass it by less than 17 ms.
        while (!done()) {
            if (m_Now >= end)
                return false;
            Frame();
        }
        return true;
    }
    void Tap()
    {
        // Press and release land at the same point, which lies outside the TAP_TO_CONTINUE box, so
        // tests also show that a tap need not hit the prompt.
        m_Screen->OnEvent(qx::PointerPressEvent(500, 400, 0));
        m_Screen->OnEvent(qx::PointerReleaseEvent(500, 400, 0));
    }
    // Reads from the current layout, or from the named sub-layout inside it. An absent text gives
    // a marker that no expected value matches.
    std::string Text(const wchar_t* name, const wchar_t* sub = nullptr) const
    {
        boost::shared_ptr<qx::layout::Layout> layout = m_Screen->GetCurrentLayout();
        if (sub)
            layout = layout->GetSubLayout(sub)->referencedLayout();
        const boost::shared_ptr<qx::layout::AbstractText> text = layout->GetTextEntity(name);
        return text ? PR(text->GetString()) : "(none)";
    }
    // Unlike Text, this requires the entity to exist, since the result of the lookup is used
    // without a check. It reports the entity's own flag.
    bool Visible(const wchar_t* name, const wchar_t* sub = nullptr) const
    {
        boost::shared_ptr<qx::layout::Layout> layout = m_Screen->GetCurrentLayout();
        if (sub)
            layout = layout->GetSubLayout(sub)->referencedLayout();
        return layout->GetEntity(name)->visible;
    }
    // Expected amounts pass through the same formatter as the screen's, so the tests do not depend
    // on how a bounty is written.
    std::string Bounty(int amount) const { return PR(LocaleUtilities::GetBountyString(amount)); }
    std::vector<int> PlayedAt(const std::string& id) const
    {
        std::vector<int> times;
        for (const auto& played : m_Played)
            if (played.first == id)
                times.push_back(played.second);
        return times;
    }

    qx::testsupport::MountedMemoryFileSystem m_Strings{L"/results_texts"};
    Results::RaceFigures m_Race;
    bool m_HasRace = true;
    multiplayer::ZARNSessionData m_Session;
    bool m_HasSession = true;
    int m_Now = 0;
    int m_ActiveAt = -1;
    std::vector<std::pair<std::string, int>> m_Played;
    FakeCountUps m_Sounds;
    // Declared last, so it is destroyed before the records and figures that its services refer to.
    boost::shared_ptr<Results> m_Screen;
};

TEST_F(PostRaceLayoutLayerTest, EarnedStarsSlamInWithOneSoundEach)
{
    const struct {
        const char* what;
        event::Rating::Rating rating;
        bool quickRace;
        // Expected star sounds in milliseconds: the first at 600, then one every 250, as many as
        // the rating has earned.
        std::vector<int> times;
        std::vector<bool> stars;
    } cases[] = {
        {"gold", event::Rating::Gold, false, {600, 850, 1100}, {true, true, true}},
        {"silver", event::Rating::Silver, false, {600, 850}, {true, true, false}},
        {"bronze", event::Rating::Bronze, false, {600}, {true, false, false}},
        {"none", event::Rating::None, false, {}, {false, false, false}},
        // A quick race shows no rating at all.
        {"quick race", event::Rating::Gold, true, {}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        m_Race.rating = c.rating;
        m_Race.quickRace = c.quickRace;
        Open(kEscapedResultsScreen);
        // Stops well after the last star is due at 1100 ms, so a sound too many would also be
        // noticed.
        RunTo(2000);
        const std::vector<int> played = PlayedAt("ui/unique/results/star");
        ASSERT_EQ(c.times.size(), played.size());
        // The tolerance of 33 ms stays just under two 17 ms frames, far less than the 250 ms
        // between stars.
        for (size_t k = 0; k < played.size(); ++k)
            EXPECT_NEAR(c.times[k], played[k], 33) << k;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.stars[static_cast<size_t>(i)], Visible((L"STAR_" + std::to_wstring(i + 1)).c_str())) << i;
            // The empty stars depend on the kind of race and not on the rating: a race without any
            // rating still shows all three.
            EXPECT_EQ(!c.quickRace, Visible((L"STAR_EMPTY_" + std::to_wstring(i + 1)).c_str())) << i;
        }
        EXPECT_EQ(!c.quickRace, Visible(L"TEXT_RATING"));
    }
}

TEST_F(PostRaceLayoutLayerTest, StagesStartAtTheLaterOfActiveAndHalfASecondThenOneSecondApart)
{
    const struct {
        float transitionMs;
        // Where the first stage is due: when the screen turned active, or at
        // 0.5 s.
        bool atActive;
    } cases[] = {{500.0f, true}, {40.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transitionMs);
        zarn::debug::Tweaks::GetInstance()->m_UITransitionTimeMS = c.transitionMs;
        Restart();
        Open(kEscapedResultsScreen);
        RunTo(6000);
        ASSERT_GE(m_ActiveAt, 0);
        // With a 40 ms transition the screen is active long before 500 ms, so the stages are due
        // at 500, 1500 and 2500 ms. With 500 ms it turns active later than that, and the moment of
        // activation becomes the start.
        const int first = c.atActive ? m_ActiveAt : 500;
        EXPECT_EQ(c.atActive, m_ActiveAt > 500);
        const std::vector<int> starts = m_Sounds.StartTimes();
        ASSERT_EQ(3u, starts.size());
        // Within two frames.
        EXPECT_NEAR(first, starts[0], 34);
        EXPECT_NEAR(first + 1000, starts[1], 34);
        EXPECT_NEAR(first + 2000, starts[2], 34);
        // Every sound was keyed off once its counter was complete.
        for (const auto& sound : m_Sounds.sounds)
            EXPECT_GT(sound.second.keyOffs, 0);
        EXPECT_EQ(Bounty(4700), Text(L"BOUNTY_EARNED"));
        EXPECT_EQ(Bounty(3000), Text(L"BOUNTY_STARS"));
        EXPECT_EQ(Bounty(1200), Text(L"BOUNTY_ACTIONS"));
        EXPECT_EQ(Bounty(500), Text(L"BOUNTY_ACHIEVEMENTS"));
        // Reaching the final amounts does not close the screen; it waits for a tap.
        EXPECT_FALSE(m_Screen->IsFinished());
    }
}

TEST_F(PostRaceLayoutLayerTest, AStageWithNothingToCountIsPassedWithoutSound)
{
    // With no action bounty, the middle stage has nothing to count and the total becomes 3000 +
    // 500.
    m_Race.actionBounty = 0.0f;
    Open(kEscapedResultsScreen);
    RunTo(6000);
    const std::vector<int> starts = m_Sounds.StartTimes();
    ASSERT_EQ(2u, starts.size());
    // The achievements follow the stars' delay at once.
    EXPECT_NEAR(starts[0] + 1000, starts[1], 34);
    EXPECT_EQ(Bounty(3500), Text(L"BOUNTY_EARNED"));
    EXPECT_EQ(Bounty(0), Text(L"BOUNTY_ACTIONS"));
}

TEST_F(PostRaceLayoutLayerTest, TheTotalTruncatesTheUnroundedSum)
{
    // Each amount of 0.4 is shown as 0, but the sum of 1.2 is shown as 1. Adding the displayed
    // amounts instead would give a total of 0.
    m_Race.ratingBounty = 0.4f;
    m_Race.actionBounty = 0.4f;
    m_Race.achievementBounty = 0.4f;
    Open(kEscapedResultsScreen);
    RunTo(6000);
    EXPECT_EQ(Bounty(0), Text(L"BOUNTY_STARS"));
    EXPECT_EQ(Bounty(0), Text(L"BOUNTY_ACTIONS"));
    EXPECT_EQ(Bounty(0), Text(L"BOUNTY_ACHIEVEMENTS"));
    EXPECT_EQ(Bounty(1), Text(L"BOUNTY_EARNED"));
}

TEST_F(PostRaceLayoutLayerTest, ATapWhileCountingSkipsToTheFinalAmountsAndTheNextTapLeaves)
{
    Results& screen = Open(kEscapedResultsScreen);
    // The second sound marks the start of the actions stage. One more frame puts the tap in the
    // middle of its count, which the next assertion confirms.
    ASSERT_TRUE(RunUntil([this] { return m_Sounds.sounds.size() == 2; }));
    Frame();
    ASSERT_FALSE(screen.GetActionsCounter().IsComplete());
    Tap();
    EXPECT_EQ(Bounty(4700), Text(L"BOUNTY_EARNED"));
    EXPECT_EQ(Bounty(500), Text(L"BOUNTY_ACHIEVEMENTS"));
    // The skip silences whatever was running, and by the checks that follow it does nothing else:
    // the screen stays active, no closing sound is played and the tap is not recorded.
    EXPECT_EQ(0, m_Sounds.Playing());
    EXPECT_EQ(kScreenActive, screen.GetCurrentScreenState());
    EXPECT_TRUE(PlayedAt("ui/unique/results/hide").empty());
    EXPECT_FALSE(screen.HasTapRecorded());
    // Nothing more is counted.
    RunTo(m_Now + 3000);
    // Three more seconds would have been enough for the achievements stage. Still two sounds means
    // that the skip cancelled it rather than only filling in its amount.
    EXPECT_EQ(2u, m_Sounds.sounds.size());
    // With no counter running, the second tap closes the screen. The closing sound comes at once,
    // but IsFinished has to wait for the transition out.
    Tap();
    EXPECT_EQ(1u, PlayedAt("ui/unique/results/hide").size());
    EXPECT_EQ(kScreenTransitioningOut, screen.GetCurrentScreenState());
    EXPECT_FALSE(screen.IsFinished());
    ASSERT_TRUE(RunUntil([&screen] { return screen.IsFinished(); }, 2000));
    EXPECT_EQ(Bounty(4700), Text(L"BOUNTY_EARNED"));
}

TEST_F(PostRaceLayoutLayerTest, ATapWhileNoCounterRunsLeavesWithTheAmountsReached)
{
    const struct {
        const char* when;
        // Short transitions make the screen active before the first stage.
        float transitionMs;
        // Number of sounds started when the tap comes: 0 places it before the stars' stage, 1 in
        // the pause between the stars and the actions.
        size_t soundsBefore;
        int total;
    } cases[] = {
        {"before the first stage", 40.0f, 0, 0},
        // In the rest after the stars.
        {"between stages", 500.0f, 1, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        zarn::debug::Tweaks::GetInstance()->m_UITransitionTimeMS = c.transitionMs;
        Restart();
        Results& screen = Open(kEscapedResultsScreen);
        ASSERT_TRUE(RunUntil([&screen] { return screen.GetCurrentScreenState() == kScreenActive; }));
        if (c.soundsBefore > 0) {
            ASSERT_TRUE(RunUntil([this, &c] { return m_Sounds.sounds.size() == c.soundsBefore; }));
            // A completed stars counter with still only one sound means that the next stage has
            // not begun.
            ASSERT_TRUE(RunUntil([&screen] { return screen.GetStarsCounter().IsComplete(); }));
            Frame();
        }
        ASSERT_EQ(c.soundsBefore, m_Sounds.sounds.size());
        Tap();
        EXPECT_EQ(1u, PlayedAt("ui/unique/results/hide").size());
        EXPECT_EQ(kScreenTransitioningOut, screen.GetCurrentScreenState());
        ASSERT_TRUE(RunUntil([&screen] { return screen.IsFinished(); }, 2000));
        // Leaving does not fill in what was not yet counted: the total stays at 0 in the first
        // case and at the stars' 3000 in the second.
        EXPECT_EQ(Bounty(c.total), Text(L"BOUNTY_EARNED"));
        EXPECT_EQ(c.soundsBefore, m_Sounds.sounds.size());
    }
}

TEST_F(PostRaceLayoutLayerTest, ATapDuringTheTransitionInShowsTheFinalAmountsAndFinishesOnceItEnds)
{
    for (const int screenId : {kBustedResultsScreen, kEscapedResultsScreen}) {
        SCOPED_TRACE(screenId);
        Restart();
        Results& screen = Open(screenId);
        // A single frame keeps the screen in its transition in, where a tap is handled differently
        // from one on an active screen.
        Frame();
        ASSERT_EQ(kScreenTransitioningIn, screen.GetCurrentScreenState());
        Tap();
        EXPECT_EQ(Bounty(4700), Text(L"BOUNTY_EARNED"));
        // The tap is remembered instead of acted on: the amounts jump to their final values, but
        // the screen finishes only when the transition in is over.
        EXPECT_TRUE(screen.HasTapRecorded());
        EXPECT_FALSE(screen.IsFinished());
        ASSERT_TRUE(RunUntil([&screen] { return screen.IsFinished(); }, 3000));
        // It finishes while active, so there is no transition out and no closing sound, and the
        // stages never start a count-up.
        EXPECT_EQ(kScreenActive, screen.GetCurrentScreenState());
        EXPECT_TRUE(PlayedAt("ui/unique/results/hide").empty());
        EXPECT_TRUE(m_Sounds.sounds.empty());
    }
}

TEST_F(PostRaceLayoutLayerTest, EachCountUpSoundIsTrackedKeyedOffAndStoppedOnItsOwn)
{
    Results& screen = Open(kEscapedResultsScreen);
    ASSERT_TRUE(RunUntil([this] { return m_Sounds.sounds.size() == 2; }));
    // The stars' sound ends while the actions count: the actions' sound is
    // still tracked.
    m_Sounds.End(1);
    ASSERT_EQ(1u, screen.GetCountUpSounds().size());
    // Handle 1 was dropped when its end was reported. The entry left must be that of the newer
    // sound, not merely any single entry.
    EXPECT_EQ(2, screen.GetCountUpSounds()[0].handle);
    ASSERT_TRUE(RunUntil([&screen] { return screen.GetActionsCounter().IsComplete(); }));
    Frame();
    EXPECT_GT(m_Sounds.sounds.at(2).keyOffs, 0);
    // The achievements' sound starts while the actions' one is still heard;
    // a skip stops both.
    ASSERT_TRUE(RunUntil([this] { return m_Sounds.sounds.size() == 3; }));
    Frame();
    // The third counter is still running, so its sound has not been keyed off. This shows that the
    // key-off of sound 2 did not spread to it.
    EXPECT_EQ(0, m_Sounds.sounds.at(3).keyOffs);
    Tap();
    EXPECT_TRUE(m_Sounds.sounds.at(2).stopped);
    EXPECT_TRUE(m_Sounds.sounds.at(3).stopped);
    EXPECT_EQ(0, m_Sounds.Playing());
}

TEST_F(PostRaceLayoutLayerTest, TheScreensEndStopsItsSoundsAndALaterEndReachesNothing)
{
    Open(kEscapedResultsScreen);
    ASSERT_TRUE(RunUntil([this] { return m_Sounds.sounds.size() == 1; }));
    Frame();
    // Drops the last reference, so the stop expected below has to come from the screen's
    // destruction.
    m_Screen.reset();
    EXPECT_TRUE(m_Sounds.sounds.at(1).stopped);
    // The sound fades out after the screen has gone.
    m_Sounds.End(1);
    EXPECT_EQ(0, m_Sounds.Playing());
}

TEST_F(PostRaceLayoutLayerTest, TheTextsFollowTheRace)
{
    const struct {
        const char* what;
        int resultType;
        bool tutorial;
        bool quickRace;
        std::vector<std::string> texts;  // title, event, first label, first value, stars label
        // Whether the stars line is visible. A tutorial hides it, yet its label and amount are
        // still set, which is why texts and visibility are checked separately.
        bool starsLine;
    } cases[] = {
        {"won", 0, false, false, {"Escaped", "Event X", "Position", "1st", "Stars:"}, true},
        {"failed", 1, false, false, {"Failed", "Event X", "Position", "1st", "Stars:"}, true},
        {"tutorial", 0, true, false, {"Results", "", "", "", "Stars:"}, false},
        {"quick race", 0, false, true, {"Escaped", "Event X", "Position", "1st", "Success:"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Race.resultType = c.resultType;
        m_Race.tutorial = c.tutorial;
        m_Race.quickRace = c.quickRace;
        // Set in every case, but only the quick race may show it; the others must still arrive at
        // the 3000 of the rating.
        m_Race.quickRaceBounty = 5000.0f;
        Open(kEscapedResultsScreen);
        // TEXT_TAKEDOWNS and TAKEDOWNS carry the race's first label and value, here the position,
        // whatever their names suggest.
        EXPECT_EQ(c.texts, (std::vector<std::string>{Text(L"TEXT_TITLE"), Text(L"TEXT_EVENT"),
                                                      Text(L"TEXT_TAKEDOWNS"), Text(L"TAKEDOWNS"),
                                                      Text(L"TXT_BOUNTY_STARS")}));
        EXPECT_EQ(c.starsLine, Visible(L"BOUNTY_STARS"));
        EXPECT_EQ(c.starsLine, Visible(L"TXT_BOUNTY_STARS"));
        // No frame has run yet, so the total must already read as zero at construction, before the
        // counting starts.
        EXPECT_EQ(Bounty(0), Text(L"BOUNTY_EARNED"));
        RunTo(6000);
        EXPECT_EQ(Bounty(c.quickRace ? 5000 : 3000), Text(L"BOUNTY_STARS"));
    }
}

TEST_F(PostRaceLayoutLayerTest, TheBarsTakeTheScreensColourInTheirOwnCopy)
{
    const qx::Color colour(20, 120, 220, 255);
    Results& screen = Open(kBustedResultsScreen, colour);
    const boost::shared_ptr<qx::layout::SubLayout> background = screen.GetCurrentLayout()->GetSubLayout(L"BG");
    ASSERT_TRUE(background);
    // The colour's red, green and blue (the background fades in).
    for (const wchar_t* bar : {L"BAR_TOP_LEFT", L"BAR_TOP_RIGHT", L"BAR_BOTTOM_LEFT", L"BAR_BOTTOM_RIGHT"})
        EXPECT_EQ(colour.GetARGB() & 0xFFFFFFu,
                  background->referencedLayout()->GetColoredEntity(bar)->GetColor().GetARGB() & 0xFFFFFFu)
            << PR(bar);
    // The other results screen's background is its own.
    const boost::shared_ptr<qx::layout::Layout> other = screen.GetLayout(kEscapedResultsScreen);
    EXPECT_NE(background->referencedLayout(), other->GetSubLayout(L"BG")->referencedLayout());
}

TEST_F(PostRaceLayoutLayerTest, WithoutARaceTheLayoutKeepsItsTextsAndATapStillLeaves)
{
    // The race service now answers false. The layout's own text staying in place shows that the
    // screen writes nothing over it.
    m_HasRace = false;
    Results& screen = Open(kBustedResultsScreen);
    EXPECT_EQ("layout", Text(L"TEXT_TITLE"));
    RunTo(3000);
    EXPECT_EQ("layout", Text(L"BOUNTY_EARNED"));
    ASSERT_EQ(kScreenActive, screen.GetCurrentScreenState());
    // No stage amount is known, so none is skipped: they count with sound.
    EXPECT_FALSE(m_Sounds.sounds.empty());
    // Waits for the last stage to have a target of 1 and to be complete. A tap before that would
    // skip the count instead of leaving.
    ASSERT_TRUE(RunUntil([&screen] {
        return screen.GetAchievementsCounter().IsComplete() && screen.GetAchievementsCounter().target == 1.0f;
    }));
    Tap();
    ASSERT_TRUE(RunUntil([&screen] { return screen.IsFinished(); }, 2000));
}

// Two-player page -----------------------------------------------------------

class PostRaceTwoPlayerTest : public PostRaceLayoutLayerTest {
protected:
    // Builds on the single-player setup and then makes the local player the host and the cop. The
    // expected panels follow from these values: host 2 wins and 1 loss, client 1 win and 2 losses.
    void SetUp() override
    {
        PostRaceLayoutLayerTest::SetUp();
        m_Car.m_Model = L"CAR_MODEL_A";
        m_Race.twoPlayer = true;
        m_Race.playingTime = 75.5f;
        m_Session.m_IsHost = true;
        m_Session.m_LocalPlayer.m_IsCop = true;
        m_Session.m_LocalPlayer.m_CopRank = L"RANK_COP_2";
        m_Session.m_LocalPlayer.m_Wins = 2;
        m_Session.m_LocalPlayer.m_Losses = 1;
        m_Session.m_LocalPlayer.m_LastResult = multiplayer::Opponent::kWon;
        // The session refers to the fixture's m_Car, so the screen and session must not use it
        // after the fixture has gone. The client below is given no car.
        m_Session.m_LocalPlayer.m_CarDescription =
            qx::componentsold::component_ptr<car::CarDescriptionComponent>(&m_Car);
        multiplayer::Opponent client;
        client.m_IsCop = false;
        client.m_RacerRank = L"RANK_RACER_3";
        client.m_Wins = 1;
        client.m_Losses = 2;
        client.m_LastResult = multiplayer::Opponent::kLost;
        m_Session.m_RemotePlayers.push_back(client);
    }
    // Rank, result, wins, losses and car, in that order. The result has two text boxes, one for
    // winning and one for losing, and the visible one is read.
    std::vector<std::string> Panel1() const
    {
        return {Text(L"RANK_PLAYER1"), Visible(L"PLAYER1_RESULT") ? Text(L"PLAYER1_RESULT")
                                                                  : Text(L"PLAYER1_RESULT_LOSE"),
                Text(L"PLAYER1_WINS"), Text(L"PLAYER1_LOSSES"), Text(L"CAR_PLAYER1")};
    }
    // Same order as Panel1, but the first four come from the sub-layout. The car text lies in the
    // outer layout, so it is read without the sub-layout's name.
    std::vector<std::string> Panel2() const
    {
        const wchar_t* sub = L"UI_MULTIPLAYER_RESULTS_PLAYER2";
        return {Text(L"RANK_PLAYER2", sub),
                Visible(L"PLAYER2_RESULT", sub) ? Text(L"PLAYER2_RESULT", sub) : Text(L"PLAYER2_RESULT_LOSE", sub),
                Text(L"PLAYER1_WINS", sub), Text(L"PLAYER1_LOSSES", sub), Text(L"CAR_PLAYER2")};
    }
    // PANEL exists in both layouts; the flag selects the one inside the second player's
    // sub-layout.
    qx::Color PanelColour(bool second) const
    {
        boost::shared_ptr<qx::layout::Layout> layout = m_Screen->GetCurrentLayout();
        if (second)
            layout = layout->GetSubLayout(L"UI_MULTIPLAYER_RESULTS_PLAYER2")->referencedLayout();
        return layout->GetColoredEntity(L"PANEL")->GetColor();
    }

    car::CarDescriptionComponent m_Car;
};

TEST_F(PostRaceTwoPlayerTest, ThePanelsShowTheHostAsPlayerOneAndTheClientAsPlayerTwo)
{
    const LayoutLayerFactory& factory = *LayoutLayerFactory::GetInstance();
    for (const bool localIsHost : {true, false}) {
        SCOPED_TRACE(localIsHost);
        multiplayer::ZARNSessionData session = m_Session;
        if (!localIsHost) {
            // The same two players seen from the client's device.
            session.m_IsHost = false;
            // Local and remote player change places, as they would on the other device. The
            // expectations stay the same, since the panels go by host and client and not by local
            // and remote.
            std::swap(session.m_LocalPlayer, session.m_RemotePlayers[0]);
        }
        m_Session = session;
        Open(kTwoPlayerResultsScreen);
        EXPECT_EQ((std::vector<std::string>{"Sergeant", "Won", "2", "1", "Vesper"}), Panel1());
        // The client has no car: its car text is left empty.
        EXPECT_EQ((std::vector<std::string>{"Ace", "Lost", "1", "2", ""}), Panel2());
        EXPECT_EQ("Time " + PR(LocaleUtilities::GetTimeString(75.5f)), Text(L"TEXT_TIME"));
        // The panel colour follows the player's side: the host is a cop here and the client a
        // racer.
        EXPECT_EQ(factory.GetCopUIEntityColour().GetARGB(), PanelColour(false).GetARGB());
        EXPECT_EQ(factory.GetRacerUIEntityColour().GetARGB(), PanelColour(true).GetARGB());
        // Undoes the exchange, leaving the host as the local player as SetUp had it.
        if (!localIsHost)
            std::swap(m_Session.m_LocalPlayer, m_Session.m_RemotePlayers[0]), m_Session.m_IsHost = true;
    }
}

TEST_F(PostRaceTwoPlayerTest, WithoutASessionOnlyTheTitleIsSet)
{
    m_HasSession = false;
    Open(kTwoPlayerResultsScreen);
    EXPECT_EQ("layout", Text(L"RANK_PLAYER1"));
    // The race and its playing time are available, yet the time stays unset too when the session
    // is missing.
    EXPECT_EQ("layout", Text(L"TEXT_TIME"));
    EXPECT_EQ("layout", Text(L"PLAYER2_RESULT", L"UI_MULTIPLAYER_RESULTS_PLAYER2"));
}

TEST_F(PostRaceTwoPlayerTest, ATapWhileActiveTurnsThePageIntoTheLocalPlayersResults)
{
    const struct {
        bool localCop;
        int followUp;
    } cases[] = {{true, kBustedResultsScreen}, {false, kEscapedResultsScreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.followUp);
        // Set before Open, because the follow-up screen is already fixed when the page has been
        // built: a local cop goes on to the busted page, a local racer to the escaped one.
        m_Race.localCop = c.localCop;
        Restart();
        Results& screen = Open(kTwoPlayerResultsScreen);
        EXPECT_EQ(c.followUp, screen.GetFollowUpScreen());
        ASSERT_TRUE(RunUntil([&screen] { return screen.GetCurrentScreenState() == kScreenActive; }));
        // No count-up on the page itself.
        RunTo(m_Now + 1500);
        EXPECT_TRUE(m_Sounds.sounds.empty());
        Tap();
        // On an active page the tap is used up by turning the page. If it were recorded, it could
        // end the follow-up as well.
        EXPECT_FALSE(screen.HasTapRecorded());
        // The same screen object changes its current layout, so both the screen id and the active
        // state have to be awaited.
        ASSERT_TRUE(RunUntil([&screen, &c] {
            return screen.GetCurrentScreen() == c.followUp && screen.GetCurrentScreenState() == kScreenActive;
        }));
        EXPECT_FALSE(screen.IsFinished());
        EXPECT_EQ("Escaped", Text(L"TEXT_TITLE"));
        RunTo(m_Now + 4000);
        // The two-player win bounty under the success label.
        EXPECT_EQ("Success:", Text(L"TXT_BOUNTY_STARS"));
        // The stages run on the follow-up page, in contrast to the silent 1500 ms on the page
        // before.
        EXPECT_FALSE(m_Sounds.sounds.empty());
    }
}

TEST_F(PostRaceTwoPlayerTest, ATapDuringThePagesTransitionInEndsTheWholeResults)
{
    Results& screen = Open(kTwoPlayerResultsScreen);
    // One frame leaves the page in its transition in, where a tap is recorded instead of turning
    // the page.
    Frame();
    ASSERT_EQ(kScreenTransitioningIn, screen.GetCurrentScreenState());
    Tap();
    EXPECT_TRUE(screen.HasTapRecorded());
    ASSERT_TRUE(RunUntil([&screen] { return screen.IsFinished(); }, 3000));
    // The id is still that of the two-player page, so the screen finished without showing the
    // follow-up.
    EXPECT_EQ(kTwoPlayerResultsScreen, screen.GetCurrentScreen());
}

}  // namespace
}  // namespace ui
}  // namespace zarn
