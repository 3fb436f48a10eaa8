// The loading screen over a stub loader task, with every service it takes
// from the game recorded: layouts made in code, a scripted random draw, the
// options and progression over a save database of the test's own. The task
// is started by the real insertion on a layer stack; its progress is set by
// the test once the worker has returned, so nothing races.

#include "zarn/layers/LoadingScreenLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <ostream>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "LayerTestKit.h"
#include "platform/posix/qx/IThread.h"
#include "qx/EngineEvents.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutBuilder.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/ui/TapToContinue.h"
#include "zarn/layers/scene/LayerLoaderTask.h"

namespace {

using zarn::event::description::RaceDescriptionComponent;
using zarn::layers::LayerLoaderTask;
using zarn::layers::LoadingScreenLayer;
using Gadgets = RaceDescriptionComponent::Gadgets;
using Strings = std::vector<std::string>;

std::string N(const qx::String& text) { return qx::StringToStdString(text); }

// A layer that only stands somewhere on the stack.
class PlainLayer : public qx::Layer {
public:
    explicit PlainLayer(const char* name) : qx::Layer(name) {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}
};

// Builds nothing; the test publishes the layer and the progress.
class StubLoaderTask : public LayerLoaderTask {
public:
    ~StubLoaderTask() override { Join(); }
    void Run() override { ++m_Runs; }
    boost::shared_ptr<qx::Layer> GetGameLayer() const override { return m_Layer; }
    bool HasFailed() const override { return m_Failed; }

    // Waits for the worker, then ends without a layer, failed.
    void Fail()
    {
        Join();
        m_Failed = true;
        SetProgress(1.0f);
    }

    // Waits for the worker, then publishes the built layer.
    void Finish()
    {
        Join();
        m_Layer.reset(new PlainLayer("Game"));
        SetProgress(1.0f);
    }

    int m_Runs = 0;
    bool m_Failed = false;
    boost::shared_ptr<qx::Layer> m_Layer;
};

// The general tips: 1 to 44 without 34 and 37, then the nitro tip.
Strings GeneralTips()
{
    Strings tips;
    char id[32];
    for (int n = 1; n <= 44; ++n) {
        if (n == 34 || n == 37)
            continue;
        std::snprintf(id, sizeof(id), "GEN_LOADING_TIP_%.2d", n);
        tips.push_back(id);
    }
    tips.push_back("GEN_LOADING_TIP_NITRO");
    return tips;
}

Strings TipIds(std::initializer_list<int> numbers)
{
    Strings tips;
    char id[32];
    for (int n : numbers) {
        std::snprintf(id, sizeof(id), "SPEC_LOADING_TIP_%.2d", n);
        tips.push_back(id);
    }
    return tips;
}

Strings Join(std::initializer_list<Strings> parts)
{
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::string kRacerMarker = "RacerPowerupTutorialID";
const std::string kCopMarker = "CopPowerupTutorialID";

// Gadget numbers the progression records.
constexpr int kOverdrive = 0, kOilSlick = 1, kJammer = 2, kRoadBlock = 4, kSpikeStrip = 5, kEMP = 6;

Gadgets NoGadgets()
{
    Gadgets gadgets;
    gadgets.m_Overdrive = gadgets.m_OilSlick = gadgets.m_Jammer = false;
    gadgets.m_RoadBlock = gadgets.m_SpikeStrip = gadgets.m_EMP = false;
    return gadgets;
}

class LoadingScreenFixture : public ::testing::Test {
protected:
    LoadingScreenFixture()
        : m_Save(new qx::serialization::Database),
          m_Options(new zarn::gamedata::Options([this] { return m_Save.get(); },
                                                zarn::gamedata::DeviceLocale{{"en_US"}, "en_US.UTF-8"})),
          m_Progression(new zarn::gamedata::ProgressionManager(nullptr, m_Save.get())),
          m_Task(new StubLoaderTask)
    {
        m_Layouts[L"UI_LOADING"] = support::LayoutBuilder(L"UI_LOADING")
                                       .Text(L"LOADING", support::At(0, 0), support::At(100, 20), L"")
                                       .Image(L"LOADING_CARS", L"cars", support::At(0, 30), 16, 16)
                                       .Fill(L"DOT", support::At(0, 50), support::At(4, 54))
                                       .Fill(L"STRING_TAP_TO_CONTINUE", support::At(0, 60), support::At(50, 70))
                                       .Build();
        m_Layouts[L"UI_LOADING_FAILED"] = support::LayoutBuilder(L"UI_LOADING_FAILED")
                                              .Text(L"LOAD_FAILED", support::At(0, 0), support::At(100, 20), L"")
                                              .Build();
        m_Layouts[L"UI_LOADING_INTRO"] = support::LayoutBuilder(L"UI_LOADING_INTRO")
                                             .Image(L"LOADING_CARS", L"cars", support::At(0, 30), 16, 16)
                                             .Build();
        m_Options->m_AutoAccelerate.SetValue(false);
        // A race whose gadgets need no page, so the list is the tips alone.
        m_Source.m_Race = Race(L"roadrace", false, NoGadgets());
        m_Source.m_Career = 2;
    }

    // Handles own nothing: the fixture keeps the descriptions.
    LoadingScreenLayer::RacePointer Race(const wchar_t* raceType, bool cop, const Gadgets& gadgets)
    {
        m_Races.emplace_back(new RaceDescriptionComponent);
        LoadingScreenLayer::RacePointer race(m_Races.back().get());
        race->SetRaceType(raceType);
        race->SetIsCopEvent(cop);
        race->SetGadgets(gadgets);
        return race;
    }

    LoadingScreenLayer::Services MakeServices()
    {
        LoadingScreenLayer::Services services;
        services.m_Options = m_Options.get();
        services.m_Progression = m_Progression.get();
        services.m_FindRace = [this] { return m_Source; };
        services.m_RandomInt = [this](int32_t low, int32_t high) {
            m_Draws.push_back(std::make_pair(low, high));
            int32_t value = low;
            if (!m_Script.empty()) {
                value = m_Script.front();
                m_Script.pop_front();
            }
            return value;
        };
        services.m_ClearGameLayers = [this] { m_Calls.push_back("ClearGameLayers"); };
        services.m_ClearM3GCache = [this] { m_Calls.push_back("ClearM3GCache"); };
        services.m_GetLayout = [this](const qx::String& id) {
            const auto found = m_Layouts.find(id);
            return found == m_Layouts.end() ? boost::shared_ptr<qx::layout::Layout>() : found->second;
        };
        services.m_GetText = [](const qx::String& id) { return qx::String(L"text of ") + id; };
        services.m_GetTexturePack = [this](const qx::String& path) {
            m_Calls.push_back("GetTexturePack " + N(path));
            return boost::shared_ptr<qx::TexturePack>();
        };
        services.m_StartMusic = [this](const qx::String& id) { m_Calls.push_back("StartMusic " + N(id)); };
        services.m_PlayTapSound = [this] { m_Calls.push_back("PlayTapSound"); };
        services.m_LoadMainMenu = [this](int screen) { m_Calls.push_back("LoadMainMenu " + std::to_string(screen)); };
        services.m_MakeFade = [this] {
            m_Fade.reset(new PlainLayer("Fade"));
            return m_Fade;
        };
        services.m_StartFade = [this](const boost::shared_ptr<qx::Layer>& fade, qx::SpriteGraphicsLayer* replaced,
                                      const boost::shared_ptr<qx::Layer>& next) {
            m_FadeStart = {fade, replaced, next};
            // The fade is already on the stack when it starts.
            EXPECT_TRUE(m_Stack.Contains(fade));
        };
        return services;
    }

    boost::shared_ptr<LoadingScreenLayer> Make(bool frontEnd)
    {
        return boost::shared_ptr<LoadingScreenLayer>(new LoadingScreenLayer(m_Task, frontEnd, MakeServices()));
    }

    static Strings Tips(const LoadingScreenLayer& screen)
    {
        Strings tips;
        for (const qx::String& tip : screen.GetTips())
            tips.push_back(N(tip));
        return tips;
    }

    std::string ShownText() const
    {
        const auto text = m_Layouts.at(L"UI_LOADING")->GetEntity<qx::layout::MutableText>(L"LOADING");
        return text ? N(text->GetString()) : "(none)";
    }

    int Alpha(const wchar_t* entity) const
    {
        const auto colored = m_Layouts.at(L"UI_LOADING")->GetEntity<qx::layout::AbstractColoredEntity>(entity);
        return colored ? static_cast<int>(colored->GetColor().GetARGB() >> 24) : -1;
    }

    bool PromptShown() const
    {
        return m_Layouts.at(L"UI_LOADING")->GetEntity<qx::layout::Entity>(L"STRING_TAP_TO_CONTINUE")->visible;
    }

    void SetPlayed(const std::vector<int>& powerUps)
    {
        for (int powerUp : powerUps)
            m_Progression->SetPowerupEventPlayed(powerUp, true);
    }

    struct FadeStart {
        boost::shared_ptr<qx::Layer> fade;
        qx::Layer* replaced = nullptr;
        boost::shared_ptr<qx::Layer> next;
    };

    std::unique_ptr<qx::serialization::Database> m_Save;
    std::unique_ptr<zarn::gamedata::Options> m_Options;
    std::unique_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    boost::shared_ptr<StubLoaderTask> m_Task;
    std::vector<std::unique_ptr<RaceDescriptionComponent>> m_Races;
    LoadingScreenLayer::RaceSource m_Source;
    std::map<qx::String, boost::shared_ptr<qx::layout::Layout>> m_Layouts;
    std::deque<int32_t> m_Script;
    std::vector<std::pair<int32_t, int32_t>> m_Draws;
    std::vector<std::string> m_Calls;
    qx::LayerStack m_Stack;
    boost::shared_ptr<qx::Layer> m_Fade;
    FadeStart m_FadeStart;
};

// --- The tip list ----------------------------------------------------------

struct TipCase {
    const char* name;
    const wchar_t* raceType;  // null: no race found
    bool cop;
    int career;
    Gadgets gadgets;
    std::vector<int> played;
    bool autoAccelerate;
    bool tutorial;
    bool twoPlayer;
    Strings expected;
    std::vector<int> playedAfter;
};

std::ostream& operator<<(std::ostream& out, const TipCase& c) { return out << c.name; }

Gadgets RacerGadgetsOnly()
{
    Gadgets gadgets = NoGadgets();
    gadgets.m_Jammer = gadgets.m_OilSlick = gadgets.m_Overdrive = true;
    return gadgets;
}

const TipCase kTipCases[] = {
    {"RoadRaceWithKnownGadgets", L"roadrace", false, 2, RacerGadgetsOnly(), {kJammer, kOilSlick, kOverdrive}, true,
     false, false,
     Join({GeneralTips(), TipIds({15, 29, 30, 31, 32}), TipIds({29, 30, 31, 32}), TipIds({1}), {kRacerMarker}}),
     {kJammer, kOilSlick, kOverdrive}},
    {"RoadRaceMeetingTheOilSlick", L"roadrace", false, 2, RacerGadgetsOnly(), {kJammer, kOverdrive}, true, false,
     false, {kRacerMarker}, {kJammer, kOilSlick, kOverdrive}},
    {"PoliceEventWithoutGadgets", L"apb", true, 1, NoGadgets(), {}, false, false, false,
     Join({GeneralTips(), TipIds({8, 25, 26, 27, 28}), TipIds({2})}), {}},
    {"PoliceInterceptorWithEverything", L"interceptor", true, 1, Gadgets(), {kEMP, kRoadBlock, kSpikeStrip}, false,
     false, false,
     Join({GeneralTips(), TipIds({4, 25, 26, 27, 28, 39, 33}), TipIds({26, 37, 38, 27, 28, 25}), TipIds({2}),
           {kCopMarker}}),
     {kEMP, kRoadBlock, kSpikeStrip}},
    {"TutorialRace", L"roadrace", false, 2, Gadgets(), {}, true, true, false,
     Join({{"FIRST_PLAY_LOADING_TIP"}, TipIds({1})}), {}},
    {"TwoPlayerInterceptorOnTheRacerSide", L"interceptor", false, 2, Gadgets(), {kJammer, kOilSlick, kOverdrive},
     false, false, true,
     Join({{"LOADING_TIP_MP_01", "LOADING_TIP_MP_02"}, TipIds({5}), GeneralTips(), TipIds({29, 30, 31, 32, 34, 40}),
           TipIds({29, 30, 31, 32}), TipIds({2}), {kRacerMarker}}),
     {kJammer, kOilSlick, kOverdrive}},
    {"SirenRunWithoutTheEMP",
     L"sirenrun",
     false,
     2,
     [] {
         Gadgets g = RacerGadgetsOnly();
         g.m_RoadBlock = true;
         return g;
     }(),
     {kJammer, kOilSlick, kOverdrive},
     false,
     false,
     false,
     Join({GeneralTips(), TipIds({12, 40}), TipIds({29, 30, 31, 32}), TipIds({2}), {kRacerMarker}}),
     {kJammer, kOilSlick, kOverdrive}},
    {"UnknownRaceTypeKeepsGadgetTips", L"freedrive", false, 2, Gadgets(), {kJammer, kOilSlick, kOverdrive}, false,
     false, false, Join({GeneralTips(), TipIds({29, 30, 31, 32}), TipIds({2}), {kRacerMarker}}),
     {kJammer, kOilSlick, kOverdrive}},
    // No race from any source: the general tips, and nobody's gadgets recorded.
    {"NoRaceDescription", nullptr, false, 2, Gadgets(), {}, false, false, false, Join({GeneralTips(), TipIds({2})}),
     {}},
};

class LoadingScreenTipTest : public LoadingScreenFixture, public ::testing::WithParamInterface<TipCase> {};

TEST_P(LoadingScreenTipTest, TheListFollowsTheEventSideAndGadgets)
{
    const TipCase& c = GetParam();
    m_Source.m_Race = c.raceType ? Race(c.raceType, c.cop, c.gadgets) : LoadingScreenLayer::RacePointer();
    m_Source.m_Career = c.career;
    m_Source.m_TwoPlayer = c.twoPlayer;
    SetPlayed(c.played);
    m_Options->m_AutoAccelerate.SetValue(c.autoAccelerate);
    m_Options->m_RunTutorial = c.tutorial;

    boost::shared_ptr<LoadingScreenLayer> screen;
    const std::string log = qx::testsupport::CapturedStderr([&] { screen = Make(false); });

    EXPECT_EQ(Tips(*screen), c.expected);
    // A race load without a race says so; a described one writes nothing.
    EXPECT_EQ(log.find("no race description") != std::string::npos, c.raceType == nullptr) << log;
    for (int powerUp : {kOverdrive, kOilSlick, kJammer, kRoadBlock, kSpikeStrip, kEMP}) {
        const bool expected = std::find(c.playedAfter.begin(), c.playedAfter.end(), powerUp) != c.playedAfter.end();
        EXPECT_EQ(m_Progression->GetPowerupEventPlayed(powerUp), expected) << "power-up " << powerUp;
    }
    // One draw over the whole list at construction.
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0], std::make_pair(0, static_cast<int32_t>(c.expected.size()) - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingScreenTipTest, ::testing::ValuesIn(kTipCases),
                         [](const ::testing::TestParamInfo<TipCase>& param) { return std::string(param.param.name); });

TEST(LoadingScreenEventTypeTest, RaceTypeWordsAndSides)
{
    const struct {
        const wchar_t* word;
        int career;
        int type;
    } cases[] = {{L"apb", 1, 1},         {L"crackdown", 2, 2},   {L"eliminator", 2, 3}, {L"interceptor", 1, 4},
                 {L"interceptor", 2, 5}, {L"interceptor", 3, 5}, {L"roadrace", 1, 6},   {L"speedtrap", 2, 7},
                 {L"timeattack", 2, 8},  {L"sirenrun", 1, 9},    {L"", 2, 0},           {L"RoadRace", 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LoadingScreenLayer::GetEventType(c.word, c.career), c.type) << N(c.word) << " " << c.career;
}

// --- Showing the tip -------------------------------------------------------

class LoadingScreenLayerTest : public LoadingScreenFixture {};

TEST_F(LoadingScreenLayerTest, TheDrawnTipIsShownAndTheMarkerShowsNoText)
{
    m_Source.m_Race = Race(L"roadrace", false, Gadgets());
    SetPlayed({kJammer, kOilSlick, kOverdrive});
    m_Script = {3};
    const auto screen = Make(false);
    EXPECT_EQ(screen->GetTipIndex(), 3);
    EXPECT_EQ(ShownText(), "text of GEN_LOADING_TIP_04");

    // The marker is last in the list.
    m_Script = {static_cast<int32_t>(screen->GetTips().size()) - 1};
    screen->OnUpdate(qx::Timestep(6000));
    EXPECT_EQ(N(screen->GetTips()[screen->GetTipIndex()]), kRacerMarker);
    EXPECT_EQ(ShownText(), "");
}

TEST_F(LoadingScreenLayerTest, AnIndexOutsideTheListShowsNothingNew)
{
    m_Script = {0};
    const auto screen = Make(false);
    ASSERT_EQ(ShownText(), "text of GEN_LOADING_TIP_01");
    // A generator that answers out of range is not trusted with the list.
    m_Script = {1000};
    screen->OnUpdate(qx::Timestep(6000));
    EXPECT_EQ(ShownText(), "text of GEN_LOADING_TIP_01");
}

TEST_F(LoadingScreenLayerTest, TheTipChangesEverySixSecondsOnlyWhileLoading)
{
    m_Script = {0, 1, 2};
    const auto screen = Make(false);
    screen->OnUpdate(qx::Timestep(3000));
    screen->OnUpdate(qx::Timestep(2999));
    EXPECT_EQ(m_Draws.size(), 1u);
    screen->OnUpdate(qx::Timestep(1));
    EXPECT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(ShownText(), "text of GEN_LOADING_TIP_02");

    m_Stack.Push(screen);
    m_Task->Finish();
    screen->OnUpdate(qx::Timestep(6000));
    screen->OnUpdate(qx::Timestep(6000));
    EXPECT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(ShownText(), "text of GEN_LOADING_TIP_02");
}

// --- The two kinds of load -------------------------------------------------

TEST_F(LoadingScreenLayerTest, ARaceLoadClearsTheCacheAndStartsTheTaskOnInsertion)
{
    const auto screen = Make(false);
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_EQ(m_Calls, (Strings{"GetTexturePack /published/texturepacks_ui/loading.m3g"}));
    ASSERT_TRUE(screen->GetTapPrompt());
    EXPECT_EQ(Alpha(L"DOT"), 255);
    EXPECT_EQ(Alpha(L"LOADING_CARS"), 255);

    m_Calls.clear();
    m_Stack.Push(screen);
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateTaskStarted);
    EXPECT_EQ(m_Calls, (Strings{"ClearM3GCache"}));
    // A second insertion notice starts nothing more.
    qx::LayerInsertEvent insert;
    EXPECT_TRUE(screen->OnEvent(insert));
    m_Task->Join();
    EXPECT_EQ(m_Task->m_Runs, 1);
    EXPECT_EQ(m_Calls, (Strings{"ClearM3GCache"}));
}

int RefuseToCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

TEST_F(LoadingScreenLayerTest, ATaskWhoseThreadCannotStartIsNeverHandedOver)
{
    const auto screen = Make(false);
    const qx::IThread::CreateFunction saved = qx::IThread::s_Create;
    qx::IThread::s_Create = &RefuseToCreate;
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Stack.Push(screen); });
    qx::IThread::s_Create = saved;
    EXPECT_NE(log.find("could not start"), std::string::npos) << log;
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_EQ(m_Task->m_Runs, 0);

    // Even a progress that claims the end hands over nothing never built.
    m_Task->SetProgress(1.0f);
    screen->OnUpdate(qx::Timestep(33));
    screen->OnEvent(qx::PointerReleaseEvent(10, 10, 0));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_FALSE(m_Fade);
}

TEST_F(LoadingScreenLayerTest, AFrontEndLoadClearsTheGameLayersPlaysTheMenuMusicAndHasNoTipsNorPrompt)
{
    const auto screen = Make(true);
    EXPECT_EQ(m_Calls,
              (Strings{"GetTexturePack /published/texturepacks_ui/loading.m3g", "StartMusic music/music/main_menu"}));
    EXPECT_TRUE(screen->GetTips().empty());
    EXPECT_FALSE(screen->GetTapPrompt());

    m_Calls.clear();
    m_Stack.Push(screen);
    EXPECT_EQ(m_Calls, (Strings{"ClearGameLayers", "ClearM3GCache"}));

    // With no tips there is nothing to draw from: index 0, no random draw.
    screen->OnUpdate(qx::Timestep(6000));
    EXPECT_EQ(screen->GetTipIndex(), 0);
    EXPECT_TRUE(m_Draws.empty());
}

TEST_F(LoadingScreenLayerTest, AFrontEndLoadHandsOverByItselfOnTheFirstUpdateThatSeesItLoaded)
{
    const auto screen = Make(true);
    m_Stack.Push(screen);
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateTaskStarted);
    m_Task->Finish();
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    ASSERT_TRUE(m_Fade);
    EXPECT_EQ(m_FadeStart.fade, m_Fade);
    EXPECT_EQ(m_FadeStart.replaced, screen.get());
    EXPECT_EQ(m_FadeStart.next, m_Task->m_Layer);
    EXPECT_EQ(m_Stack.GetLayers().back(), m_Fade);
    EXPECT_EQ(std::count(m_Calls.begin(), m_Calls.end(), "PlayTapSound"), 0);
}

TEST_F(LoadingScreenLayerTest, ARaceLoadConsumesTouchesWhileLoadingAndStartsOnTheFirstTapOnceLoaded)
{
    const auto screen = Make(false);
    m_Stack.Push(screen);
    const qx::PointerReleaseEvent release(10, 10, 0);
    const qx::PointerPressEvent press(10, 10, 0);

    EXPECT_TRUE(screen->OnEvent(press));
    EXPECT_TRUE(screen->OnEvent(release));
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(PromptShown());
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateTaskStarted);

    m_Task->Finish();
    // Loaded but not yet tapped: the race waits, the prompt shows.
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateTaskStarted);
    EXPECT_TRUE(PromptShown());
    // The caption pulses by alpha: (sin(6 t) + 1) * 127.5 at 66 ms, then
    // near the top at 266 ms.
    EXPECT_NEAR(177, Alpha(L"STRING_TAP_TO_CONTINUE"), 2);
    screen->OnUpdate(qx::Timestep(200));
    EXPECT_NEAR(254, Alpha(L"STRING_TAP_TO_CONTINUE"), 2);
    EXPECT_FALSE(screen->OnEvent(press));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateTaskStarted);

    m_Calls.clear();
    EXPECT_FALSE(screen->OnEvent(release));
    EXPECT_EQ(m_Calls, (Strings{"PlayTapSound"}));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    EXPECT_EQ(m_FadeStart.replaced, screen.get());
    EXPECT_EQ(m_FadeStart.next, m_Task->m_Layer);

    // Later taps change nothing.
    const boost::shared_ptr<qx::Layer> fade = m_Fade;
    EXPECT_FALSE(screen->OnEvent(release));
    EXPECT_EQ(m_Calls, (Strings{"PlayTapSound"}));
    EXPECT_EQ(m_Fade, fade);
}

// The log says once when a race's load is done and the screen waits for the
// tap: a driver of the window's input taps on that line.
TEST_F(LoadingScreenLayerTest, ALoadedRaceLogsOnceThatATapContinues)
{
    const auto screen = Make(false);
    m_Stack.Push(screen);
    const std::string loading = qx::testsupport::CapturedStderr([&] { screen->OnUpdate(qx::Timestep(33)); });
    m_Task->Finish();
    const std::string loaded = qx::testsupport::CapturedStderr([&] {
        screen->OnUpdate(qx::Timestep(33));
        screen->OnUpdate(qx::Timestep(33));
    });
    const std::string line = "loading screen: loaded; a tap continues\n";
    EXPECT_EQ(std::string::npos, loading.find(line)) << loading;
    ASSERT_NE(std::string::npos, loaded.find(line)) << loaded;
    EXPECT_EQ(std::string::npos, loaded.find(line, loaded.find(line) + 1)) << "once: " << loaded;
}

TEST_F(LoadingScreenLayerTest, AFailedRaceLoadShowsTheDialogAndTheTapReturnsToTheMenu)
{
    const boost::shared_ptr<qx::Layer> below(new PlainLayer("Below"));
    m_Stack.Push(below);
    const auto screen = Make(false);
    m_Stack.Push(screen);
    const qx::PointerReleaseEvent release(10, 10, 0);
    m_Task->Fail();
    m_Calls.clear();
    const std::string log = qx::testsupport::CapturedStderr([&] { screen->OnUpdate(qx::Timestep(33)); });
    EXPECT_NE(log.find("failed"), std::string::npos) << log;
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateFailed);
    const auto message = m_Layouts.at(L"UI_LOADING_FAILED")->GetEntity<qx::layout::MutableText>(L"LOAD_FAILED");
    ASSERT_TRUE(message);
    EXPECT_EQ(N(message->GetString()), "text of STRING_EVENT_LOAD_FAILED");
    EXPECT_TRUE(PromptShown());
    EXPECT_TRUE(m_Calls.empty()) << "the menu loaded before the player saw the dialog";

    EXPECT_FALSE(screen->OnEvent(release));
    EXPECT_EQ(m_Calls, (Strings{"PlayTapSound", "LoadMainMenu 1"}));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    EXPECT_FALSE(m_Fade) << "a failed load faded to a layer it never built";
    EXPECT_FALSE(m_Stack.Contains(screen));
    EXPECT_TRUE(m_Stack.Contains(below));

    // Nothing more: the menu loads once.
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(screen->OnEvent(release));
    EXPECT_EQ(m_Calls, (Strings{"PlayTapSound", "LoadMainMenu 1"}));
}

TEST_F(LoadingScreenLayerTest, AFailedFrontEndLoadReturnsToTheMenuAtOnceAndOffAStackNothingHappens)
{
    const auto screen = Make(true);
    m_Stack.Push(screen);
    m_Task->Fail();
    m_Calls.clear();
    qx::testsupport::CapturedStderr([&] { screen->OnUpdate(qx::Timestep(33)); });
    EXPECT_EQ(m_Calls, (Strings{"LoadMainMenu 1"}));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    EXPECT_FALSE(m_Stack.Contains(screen));
    EXPECT_FALSE(m_Fade);

    // A screen never started has nothing to return from.
    const auto idle = Make(false);
    m_Calls.clear();
    idle->ReturnToMenu();
    EXPECT_EQ(idle->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(LoadingScreenLayerTest, TheSpinnerAndDotsFadeOutOverASecondOnceLoaded)
{
    const auto screen = Make(false);
    m_Stack.Push(screen);
    screen->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(screen->GetTextAlpha(), 1.0f);
    EXPECT_EQ(Alpha(L"DOT"), 255);
    EXPECT_FLOAT_EQ(screen->GetSpinnerAngle(), -0.5f);

    m_Task->Finish();
    screen->OnUpdate(qx::Timestep(500));
    EXPECT_FLOAT_EQ(screen->GetTextAlpha(), 0.5f);
    EXPECT_EQ(Alpha(L"DOT"), 127);
    EXPECT_EQ(Alpha(L"LOADING_CARS"), 127);
    screen->OnUpdate(qx::Timestep(700));
    EXPECT_EQ(screen->GetTextAlpha(), 0.0f);
    EXPECT_EQ(Alpha(L"DOT"), 0);
    // It keeps turning.
    EXPECT_FLOAT_EQ(screen->GetSpinnerAngle(), -1.7f);
}

TEST_F(LoadingScreenLayerTest, TheHandOverNeedsAStackAndARunningTask)
{
    const auto screen = Make(false);
    // Off any stack, and never started.
    screen->LoadFinished();
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_FALSE(m_Fade);

    m_Stack.Push(screen);
    m_Task->Finish();
    screen->LoadFinished();
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    const boost::shared_ptr<qx::Layer> fade = m_Fade;
    screen->LoadFinished();
    EXPECT_EQ(m_Fade, fade);
}

TEST_F(LoadingScreenLayerTest, WithoutAFadeTheGameLayerTakesTheScreensPlace)
{
    LoadingScreenLayer::Services services = MakeServices();
    services.m_MakeFade.clear();
    const boost::shared_ptr<LoadingScreenLayer> screen(new LoadingScreenLayer(m_Task, true, services));
    const boost::shared_ptr<qx::Layer> below(new PlainLayer("Below"));
    m_Stack.Push(below);
    m_Stack.Push(screen);
    m_Task->Finish();
    screen->OnUpdate(qx::Timestep(33));
    ASSERT_EQ(m_Stack.GetLayers().size(), 2u);
    EXPECT_EQ(m_Stack.GetLayers()[0], below);
    EXPECT_EQ(m_Stack.GetLayers()[1], m_Task->m_Layer);
}

TEST_F(LoadingScreenLayerTest, ATaskThatBuiltNoLayerIsReported)
{
    const auto screen = Make(true);
    m_Stack.Push(screen);
    m_Task->Join();
    m_Task->SetProgress(1.0f);
    const std::string log = qx::testsupport::CapturedStderr([&] { screen->OnUpdate(qx::Timestep(33)); });
    EXPECT_NE(log.find("without a game layer"), std::string::npos) << log;
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateHandOver);
    EXPECT_FALSE(m_FadeStart.next);
}

TEST_F(LoadingScreenLayerTest, InsertionAfterTheTaskHasFinishedStartsNothing)
{
    m_Task->SetProgress(1.0f);
    const auto screen = Make(true);
    m_Stack.Push(screen);
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    screen->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(screen->GetState(), LoadingScreenLayer::kStateBuilt);
    EXPECT_FALSE(m_Fade);
}

}  // namespace

namespace {

TEST_F(LoadingScreenLayerTest, TheFadeLayerSwapsTheScreenForTheGameLayerOnceOpaque)
{
    LoadingScreenLayer::Services services = MakeServices();
    services.UseFadeLayer();
    boost::shared_ptr<LoadingScreenLayer> screen(new LoadingScreenLayer(m_Task, false, services));
    m_Stack.Push(screen);
    m_Task->Finish();
    m_Stack.OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(m_Stack.OnEvent(qx::PointerReleaseEvent(10, 10, 0)));
    ASSERT_EQ(m_Stack.GetLayers().size(), 2u);
    const boost::shared_ptr<qx::Layer> fade = m_Stack.GetLayers()[1];
    EXPECT_TRUE(boost::dynamic_pointer_cast<zarn::layers::FadeLayer>(fade));
    // The fade takes the touches that follow while it runs.
    EXPECT_TRUE(m_Stack.OnEvent(qx::PointerReleaseEvent(10, 10, 0)));

    const boost::weak_ptr<LoadingScreenLayer> watch = screen;
    screen.reset();
    // 1.5 s to opaque, then the swap.
    for (int frame = 0; frame < 45; ++frame)
        m_Stack.OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(m_Stack.Contains(watch.lock()));
    m_Stack.OnUpdate(qx::Timestep(33));
    m_Stack.OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(m_Stack.Contains(m_Task->m_Layer));
    EXPECT_FALSE(m_Stack.Contains(watch.lock()));
    // Once the stack has walked again nothing holds the screen.
    m_Stack.OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(watch.expired());
}

}  // namespace

namespace {

// --- Drawing ---------------------------------------------------------------

// The screen over white on a 32 x 16 target: the dots fill the left quarter,
// the racer page the right half, the intro spinner screen the middle.
class LoadingScreenDrawTest : public LoadingScreenFixture {
protected:
    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(32, 16);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        m_Layouts[L"UI_LOADING"] = support::LayoutBuilder(L"UI_LOADING")
                                       .Text(L"LOADING", support::At(0, 0), support::At(1, 1), L"")
                                       .Fill(L"DOT", support::At(0, 0), support::At(8, 16), qx::Color::RED)
                                       .Build();
        m_Layouts[L"UI_LOADING_PU_RACER"] = support::LayoutBuilder(L"UI_LOADING_PU_RACER")
                                                .Fill(L"page", support::At(16, 0), support::At(32, 16), qx::Color::BLUE)
                                                .Build();
        m_Layouts[L"UI_LOADING_FAILED"] = support::LayoutBuilder(L"UI_LOADING_FAILED")
                                              .Text(L"LOAD_FAILED", support::At(0, 0), support::At(100, 20), L"")
                                              .Build();
        m_Layouts[L"UI_LOADING_INTRO"] = support::LayoutBuilder(L"UI_LOADING_INTRO")
                                             .Fill(L"intro", support::At(8, 0), support::At(16, 16), qx::Color::GREEN)
                                             .Build();
    }

    void Expect(LoadingScreenLayer& screen, uint32_t dots, uint32_t intro, uint32_t page, const char* what)
    {
        layerstest::DrawOver(*m_Target, screen, qx::Color::WHITE);
        layerstest::ExpectNear(m_Target->PixelAt(4, 8), dots, what);
        layerstest::ExpectNear(m_Target->PixelAt(12, 8), intro, what);
        layerstest::ExpectNear(m_Target->PixelAt(24, 8), page, what);
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu, kGreen = 0x00FF00FFu;

TEST_F(LoadingScreenDrawTest, TheRacerPageIsDrawnOverTheLoadingLayoutOnlyForItsMarker)
{
    m_Source.m_Race = Race(L"roadrace", false, Gadgets());
    SetPlayed({kJammer, kOverdrive});
    const auto firstOilSlick = Make(false);
    ASSERT_EQ(Tips(*firstOilSlick), Strings{kRacerMarker});
    Expect(*firstOilSlick, kRed, kWhite, kBlue, "the racer page");

    m_Script = {0};
    const auto known = Make(false);
    Expect(*known, kRed, kWhite, kWhite, "a text tip");
}

TEST_F(LoadingScreenDrawTest, TheDotsFadeOutAfterLoadingAndAFrontEndLoadDrawsTheIntroScreen)
{
    const auto screen = Make(false);
    m_Stack.Push(screen);
    m_Task->Finish();
    screen->OnUpdate(qx::Timestep(1000));
    Expect(*screen, kWhite, kWhite, kWhite, "faded dots");

    const auto frontEnd = Make(true);
    Expect(*frontEnd, kWhite, kGreen, kWhite, "the intro screen");
}

// Posts one graphics job and waits for the game thread to run it.
class RenderingLoaderTask : public StubLoaderTask {
public:
    void Run() override
    {
        RunWithRenderer([this](const boost::intrusive_ptr<m3g::Renderer>& renderer) {
            m_JobRenderer = renderer.get();
        });
        SetProgress(1.0f);
    }
    m3g::Renderer* m_JobRenderer = nullptr;
};

TEST_F(LoadingScreenDrawTest, TheTasksGraphicsJobRunsWhileTheScreenDraws)
{
    const boost::shared_ptr<RenderingLoaderTask> task(new RenderingLoaderTask);
    const boost::shared_ptr<LoadingScreenLayer> screen(new LoadingScreenLayer(task, false, MakeServices()));
    m_Stack.Push(screen);
    // Each draw without a waiting job lets the worker run for a moment.
    for (int draw = 0; draw < 200 && task->GetProgress() < 1.0f; ++draw)
        layerstest::DrawOver(*m_Target, *screen, qx::Color::WHITE);
    task->Join();
    EXPECT_EQ(task->m_JobRenderer, m_Target->GetRenderer().get());
    EXPECT_EQ(task->GetProgress(), 1.0f);
}

}  // namespace

namespace {

// --- Loading in step with the frames ---------------------------------------

// A gate a worker waits at until someone opens it.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }
    // Waits at the gate; `arrived` is set once the waiter is there.
    void Pass(std::atomic<bool>& arrived)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        arrived = true;
        m_Changed.wait(lock, [this] { return m_Open; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

// Loads in kStages stages, each after its turn and with one graphics job;
// given a gate, its second stage is stuck there until the gate opens, as a
// loader on a machine busy with other work would be.
class SteppedLoaderTask : public LayerLoaderTask {
public:
    static constexpr int kStages = 4;
    explicit SteppedLoaderTask(Gate* gate) : m_Gate(gate) {}
    // The test has opened the gate and seen the load end.
    ~SteppedLoaderTask() override { Join(); }
    bool LoadsInSteps() const override { return true; }
    boost::shared_ptr<qx::Layer> GetGameLayer() const override { return m_Layer; }
    void Run() override
    {
        for (int stage = 1; GetProgress() < 1.0f; ++stage) {
            GetLockstep().WaitForTurn();
            RunWithRenderer([this](const boost::intrusive_ptr<m3g::Renderer>&) { ++m_Jobs; });
            if (m_Gate && stage == 2)
                m_Gate->Pass(m_AtGate);
            if (stage == kStages)
                m_Layer.reset(new PlainLayer("Game"));
            SetProgress(stage == kStages ? 1.0f : static_cast<float>(stage) / kStages);
        }
    }

    std::atomic<bool> m_AtGate{false};
    std::atomic<int> m_Jobs{0};

private:
    Gate* m_Gate;
    boost::shared_ptr<qx::Layer> m_Layer;
};

// What one frame showed: the screen's state and the pixels of its dots and
// of its prompt.
struct ShownFrame {
    int state;
    uint32_t dots;
    uint32_t prompt;
    bool operator==(const ShownFrame& other) const
    {
        return state == other.state && dots == other.dots && prompt == other.prompt;
    }
};

std::ostream& operator<<(std::ostream& out, const ShownFrame& f)
{
    return out << "{state " << f.state << std::hex << " dots 0x" << f.dots << " prompt 0x" << f.prompt << std::dec
               << "}";
}

class LoadingScreenLockstepTest : public LoadingScreenDrawTest {
protected:
    static constexpr int kFrames = 40;
    // The frame a worker without lockstep is let out of its gate.
    static constexpr int kReleaseFrame = 10;

    void SetUp() override
    {
        LoadingScreenDrawTest::SetUp();
        // The dots on the left quarter, the prompt on the right half.
        m_Layouts[L"UI_LOADING"] =
            support::LayoutBuilder(L"UI_LOADING")
                .Text(L"LOADING", support::At(0, 0), support::At(1, 1), L"")
                .Fill(L"DOT", support::At(0, 0), support::At(8, 16), qx::Color::RED)
                .Fill(L"STRING_TAP_TO_CONTINUE", support::At(16, 0), support::At(32, 16), qx::Color::BLUE)
                .Build();
    }

    // The frames of a race load, each an update of 50 ms and a draw.
    std::vector<ShownFrame> Play(bool lockstep, bool slow, int* loadedFrame)
    {
        Gate gate;
        const boost::shared_ptr<SteppedLoaderTask> task(new SteppedLoaderTask(slow ? &gate : nullptr));
        LoadingScreenLayer::Services services = MakeServices();
        services.m_Lockstep = [lockstep] { return lockstep; };
        const boost::shared_ptr<LoadingScreenLayer> screen(new LoadingScreenLayer(task, false, services));
        // With the lockstep the game thread holds its frame while the worker
        // is at the gate: another thread opens it once the worker has been
        // there a while (a fixed 50 ms, well inside the lockstep's 10 s
        // wait however busy the machine; a count of yields took more than
        // that on a loaded one). Without, the game thread does at a fixed
        // frame.
        std::thread opener;
        if (slow && lockstep)
            opener = std::thread([&] {
                while (!task->m_AtGate)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                gate.Open();
            });
        m_Stack.Push(screen);
        std::vector<ShownFrame> frames;
        *loadedFrame = -1;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (slow && !lockstep && frame == kReleaseFrame)
                gate.Open();
            m_Stack.OnUpdate(qx::Timestep(50));
            if (*loadedFrame < 0 && PromptShown())
                *loadedFrame = frame;
            layerstest::DrawOver(*m_Target, *screen, qx::Color::WHITE);
            frames.push_back({screen->GetState(), m_Target->PixelAt(4, 8), m_Target->PixelAt(24, 8)});
        }
        if (opener.joinable())
            opener.join();
        // A load out of lockstep may still be going: its graphics jobs need
        // the draws until it is over.
        gate.Open();
        while (task->GetProgress() < 1.0f)
            layerstest::DrawOver(*m_Target, *screen, qx::Color::WHITE);
        task->Join();
        EXPECT_EQ(task->m_Jobs.load(), SteppedLoaderTask::kStages);
        m_Stack.Remove(screen);
        return frames;
    }
};

// The first update after the draw that ran the last stage sees the load
// over: the insertion frame's draw runs the first stage.
constexpr int kLockstepLoadedFrame = SteppedLoaderTask::kStages;

TEST_F(LoadingScreenLockstepTest, InLockstepASlowLoaderShowsTheSameFramesAsAFastOne)
{
    int fastLoaded = -1, slowLoaded = -1;
    const std::vector<ShownFrame> fast = Play(true, false, &fastLoaded);
    const std::vector<ShownFrame> slow = Play(true, true, &slowLoaded);
    EXPECT_EQ(fastLoaded, kLockstepLoadedFrame);
    EXPECT_EQ(slowLoaded, kLockstepLoadedFrame);
    EXPECT_EQ(slow, fast);
    // The frames do show the load ending: the prompt lit, the dots fading.
    ASSERT_EQ(fast.size(), static_cast<size_t>(kFrames));
    layerstest::ExpectNear(fast[kLockstepLoadedFrame - 1].prompt, kWhite, "the prompt while loading");
    layerstest::ExpectNear(fast[kLockstepLoadedFrame].prompt, kBlue, "the prompt once loaded");
    layerstest::ExpectNear(fast[kLockstepLoadedFrame - 1].dots, kRed, "the dots while loading");
    layerstest::ExpectNear(fast.back().dots, kWhite, "the dots a second after");
}

// The same slow loader out of lockstep (a window's real-time run) is shown
// as it goes: its load ends in a later frame, so the frames differ.
TEST_F(LoadingScreenLockstepTest, OutOfLockstepTheFramesFollowTheLoader)
{
    int slowLoaded = -1;
    Play(false, true, &slowLoaded);
    // Not before the gate opened, if at all within the frames played.
    EXPECT_TRUE(slowLoaded == -1 || slowLoaded > kReleaseFrame) << slowLoaded;
    EXPECT_NE(slowLoaded, kLockstepLoadedFrame);
}

}  // namespace

namespace {

// Which race a race load describes: a chosen quick race is neither the
// progression's selected event nor of the game description.
TEST_F(LoadingScreenLayerTest, TheChosenQuickRaceIsTheRaceOfTheLoadOnTheSelectedCareer)
{
    const LoadingScreenLayer::RacePointer quick = Race(L"roadrace", false, NoGadgets());
    zarn::gamedata::QuickRaceEventsDescriptionComponent quickRaces;
    struct Case {
        bool chosen;
        zarn::gamedata::CareerType::CareerType career;
        bool withProgression;
        int expectedCareer;  // 0: no race
    };
    const Case cases[] = {
        {true, zarn::gamedata::CareerType::Racer, true, 2},
        {true, zarn::gamedata::CareerType::Cop, true, 1},
        // Without a progression the race's own side.
        {true, zarn::gamedata::CareerType::Cop, false, 2},
        // Nothing chosen and no game description: no race, general tips.
        {false, zarn::gamedata::CareerType::Racer, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << " " << c.career << " " << c.withProgression);
        quickRaces.SetSelectedRace(c.chosen ? quick : LoadingScreenLayer::RacePointer());
        m_Progression->SetSelectedCareer(c.career);
        const LoadingScreenLayer::RaceSource source =
            LoadingScreenLayer::FindRace(nullptr, c.withProgression ? m_Progression.get() : nullptr, &quickRaces);
        if (c.expectedCareer == 0) {
            EXPECT_FALSE(source.m_Race);
            continue;
        }
        EXPECT_EQ(quick.get(), source.m_Race.get());
        EXPECT_EQ(c.expectedCareer, source.m_Career);
        EXPECT_FALSE(source.m_TwoPlayer);
    }
    EXPECT_FALSE(LoadingScreenLayer::FindRace(nullptr, nullptr, nullptr).m_Race);
}

}  // namespace
