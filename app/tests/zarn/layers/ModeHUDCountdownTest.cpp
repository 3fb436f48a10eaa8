// The start countdown of the modes' HUDs, over a race whose intro
// cinematic runs down: the road race's counter is the player's side's, the
// time attack's always the cop's, chosen once and fed the time left, so the
// countdown shows 3, 2, 1 and GO with their sounds, and ends as the race
// leaves its intro.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RaceFakes.h"
#include "qx/Orientation.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/layers/RoadRaceHUDLayer.h"
#include "zarn/layers/TimeAttackHUDLayer.h"

namespace zarn {
namespace layers {
namespace {

// The two counters, each with its four numbers, its side's disc and the
// two points at the middle of the screen.
std::string CounterDatabase()
{
    support::LayoutDatabaseBuilder db;
    db.Layout("DISC");
    db.Entity("IMAGE", "DISC_BG", {{"image", "disc"}, {"width", 64.0f}, {"height", 64.0f}}).Vertex(0, 0);
    for (const char* counter : {"HUD_COUNTER_COP", "HUD_COUNTER_RACER"}) {
        db.Layout(counter);
        for (const char* number : {"count_go", "count_1", "count_2", "count_3"})
            db.Entity("IMAGE", number, {{"image", "number"}, {"width", 32.0f}, {"height", 32.0f}})
                .Vertex(-16, -16, 0.5f, 0.5f);
        db.Entity("SUBLAYOUT", std::string(counter) == "HUD_COUNTER_COP" ? "DISC_COP" : "DISC_RACER",
                  {{"layout", "DISC"}})
            .Vertex(-32, -32, 0.5f, 0.5f)
            .Vertex(32, 32, 0.5f, 0.5f);
        db.Entity("HELPERPOINT", "tick_offset").Vertex(0, 0, 0.5f, 0.5f);
        db.Entity("HELPERPOINT", "back_pivot").Vertex(0, 0, 0.5f, 0.5f);
    }
    return db.Build();
}

class IntroRace : public layerstest::FakeRaceComponent {
public:
    explicit IntroRace(layerstest::Calls& calls) : FakeRaceComponent(calls) {}
    IRaceUsageSource::PlayerSide GetPlayerSide() const override
    {
        return cop ? IRaceUsageSource::PlayerSide::kCop : IRaceUsageSource::PlayerSide::kRacer;
    }
    bool GetCinematicTimeLeftSeconds(float& seconds) const override
    {
        if (!cinematic)
            return false;
        seconds = left;
        return true;
    }
    bool cop = false;
    bool cinematic = true;
    float left = 0.0f;
};

template <class ModeHUD>
class SoundHUD : public ModeHUD {
public:
    using ModeHUD::ModeHUD;
    std::vector<std::string> sounds;

protected:
    void PlayInterfaceSound(const qx::String& name) override { sounds.push_back(qx::StringToStdString(name)); }
};

typedef SoundHUD<RoadRaceHUDLayer> RoadRaceSoundHUD;
typedef SoundHUD<TimeAttackHUDLayer> TimeAttackSoundHUD;

class ModeHUDCountdownTest : public ::testing::Test {
protected:
    ModeHUDCountdownTest() : m_Race(boost::make_shared<IntroRace>(m_Calls))
    {
        m_Files.Files().AddFile(L"/counters.sb", CounterDatabase());
        qx::layout::LayoutData::GetInstance()->Load(L"/counters.sb", L"/fonts");
        m_Race->inIntro = true;
        m_Race->inRace = false;
        m_HUD = boost::make_shared<RoadRaceSoundHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
        m_HUD->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
    }
    ~ModeHUDCountdownTest() override
    {
        m_HUD.reset();
        m_Files.Files().AddFile(L"/counters.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/counters.sb", L"/fonts");
    }
    // One frame with the cinematic's time left.
    std::string Frame(float left)
    {
        m_Race->left = left;
        m_HUD->OnUpdate(qx::Timestep(33));
        return qx::StringToStdString(m_HUD->GetCountdownShown());
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    layerstest::Calls m_Calls;
    boost::shared_ptr<IntroRace> m_Race;
    boost::shared_ptr<RoadRaceSoundHUD> m_HUD;
};

TEST_F(ModeHUDCountdownTest, TheIntroRunsTheCountdownThroughThreeTwoOneAndGoWithItsSounds)
{
    const struct {
        float left;
        const char* shown;
    } frames[] = {{3.3f, ""}, {3.2f, "3"}, {2.2f, "2"}, {1.2f, "1"}, {0.24f, "GO"}, {0.0f, "GO"}};
    for (const auto& frame : frames)
        EXPECT_EQ(frame.shown, Frame(frame.left)) << frame.left << " s left";
    EXPECT_EQ((std::vector<std::string>{"ui/unique/countdown", "ui/unique/countdown", "ui/unique/countdown",
                                        "ui/unique/go"}),
              m_HUD->sounds);
    // The time left cut toward zero, whole milliseconds: 2.4567 s is
    // 2456 ms, which turns the disc as 2456 would.
    Frame(2.4567f);
    EXPECT_FLOAT_EQ(HUDLayer::GetCountdownAngle(2456),
                    m_HUD->GetCountdownDisc().GetDiscLayout()->GetEntity(L"DISC_BG")->rotation);
    EXPECT_EQ(HUDLayer::kCountdownFull, m_HUD->GetCountdownLayoutType());
    EXPECT_FALSE(m_HUD->IsCountdownEnded());
}

TEST_F(ModeHUDCountdownTest, LeavingTheIntroEndsTheCountdownWhoseGoGoesTwoSecondsLater)
{
    Frame(0.1f);
    ASSERT_EQ("GO", qx::StringToStdString(m_HUD->GetCountdownShown()));
    m_Race->inIntro = false;
    m_Race->inRace = true;
    EXPECT_EQ("GO", Frame(0.0f));
    EXPECT_TRUE(m_HUD->IsCountdownEnded());
    // 2.0 s of GO: the layout goes on the frame that takes it below 0,
    // the 61st of 33 ms.
    for (int frame = 0; frame < 60; ++frame)
        m_HUD->OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(m_HUD->GetCountdownLayout());
    m_HUD->OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(m_HUD->GetCountdownLayout());
    EXPECT_EQ("", qx::StringToStdString(m_HUD->GetCountdownShown()));
    // The race goes on without a countdown.
    EXPECT_EQ("", Frame(0.0f));
    EXPECT_FALSE(m_HUD->GetCountdownLayout());
}

TEST_F(ModeHUDCountdownTest, TheCounterIsTheSidesChosenOnceAndOnlyACinematicFeedsIt)
{
    const struct {
        bool cop;
        const wchar_t* counter;
    } cases[] = {{false, L"HUD_COUNTER_RACER"}, {true, L"HUD_COUNTER_COP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cop ? "a cop" : "a racer");
        m_Race->cop = c.cop;
        m_HUD = boost::make_shared<RoadRaceSoundHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
        m_HUD->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        // An intro state that is no cinematic sets the counter and feeds it
        // nothing.
        m_Race->cinematic = false;
        Frame(2.0f);
        ASSERT_TRUE(m_HUD->GetCountdownLayout());
        EXPECT_EQ(c.counter, m_HUD->GetCountdownLayout()->GetId());
        EXPECT_TRUE(m_HUD->sounds.empty());
        m_Race->cinematic = true;
        EXPECT_EQ("2", Frame(2.0f));
        EXPECT_EQ(c.counter, m_HUD->GetCountdownLayout()->GetId());
    }
    // Without the counter layouts the intro shows no countdown.
    m_Files.Files().AddFile(L"/counters.sb", support::LayoutDatabaseBuilder().Build());
    qx::layout::LayoutData::GetInstance()->Load(L"/counters.sb", L"/fonts");
    m_HUD = boost::make_shared<RoadRaceSoundHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
    EXPECT_EQ("", Frame(2.0f));
    EXPECT_FALSE(m_HUD->GetCountdownLayout());
}

TEST_F(ModeHUDCountdownTest, TheTimeAttackCountsOnTheCopsCounterWhicheverSideThePlayerDrives)
{
    const struct {
        bool cop;
        float left;
        const char* shown;
        int32_t angleMs;
    } cases[] = {
        // 5.0 s of intro, 2.75 s gone: 2250 ms; 0.0005 s cuts to 0 ms.
        {false, 2.25f, "2", 2250},
        {true, 2.25f, "2", 2250},
        {false, 0.0005f, "GO", 0},
        {true, 0.0f, "GO", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        m_Race->cop = c.cop;
        m_Race->inIntro = true;
        const auto hud = boost::make_shared<TimeAttackSoundHUD>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        m_Race->left = c.left;
        hud->OnUpdate(qx::Timestep(33));
        ASSERT_TRUE(hud->GetCountdownLayout());
        EXPECT_EQ(L"HUD_COUNTER_COP", hud->GetCountdownLayout()->GetId());
        EXPECT_EQ(c.shown, qx::StringToStdString(hud->GetCountdownShown()));
        EXPECT_FLOAT_EQ(HUDLayer::GetCountdownAngle(c.angleMs),
                        hud->GetCountdownDisc().GetDiscLayout()->GetEntity(L"DISC_BG")->rotation);
        // Out of the intro, every update ends it.
        m_Race->inIntro = false;
        hud->OnUpdate(qx::Timestep(33));
        EXPECT_TRUE(hud->IsCountdownEnded());
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
