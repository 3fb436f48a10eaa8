// The car select screens over a small game: a police and a racer career of
// three cars each (one free, one behind a 50000-point rank, one naming a
// rank the game lacks), the screens' layouts built in code, a recording
// listener in the 3D scene's place and a settable clock.

#include "zarn/ui/CarSelectLayoutLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "qx/IOutputStream.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "zarn/debug/Cheats.h"
#include "zarn/gamedata/CarPaint.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/Slider.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace ui {
namespace {

using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;
using support::At;
using support::LayoutBuilder;

// Keeps what the database writes.
class CarSelectSaveSink : public qx::IOutputStream {
public:
    // Writes at the current position, growing the buffer when the data runs past its end: with 10
    // bytes held and the position at 8, writing 4 grows it to 12 and replaces bytes 8 and 9. A
    // writer that seeks back to patch an earlier value therefore gets the result it expects.
    int Write(const void* bytes, int count) override
    {
        if (m_Position + static_cast<size_t>(count) > m_Bytes.size())
            m_Bytes.resize(m_Position + static_cast<size_t>(count));
        std::memcpy(&m_Bytes[m_Position], bytes, static_cast<size_t>(count));
        m_Position += static_cast<size_t>(count);
        return count;
    }
    bool Flush() override { return true; }
    int GetPosition() const override { return static_cast<int>(m_Position); }
    // A negative offset from the current position or the end works, as the cast wraps and the
    // unsigned sum comes out right. A position past the end is filled up with zeros by the next
    // Write.
    bool SetPosition(int offset, SeekOffset origin) override
    {
        const size_t base = origin == SeekStart ? 0 : origin == SeekCurrent ? m_Position : m_Bytes.size();
        m_Position = base + static_cast<size_t>(offset);
        return true;
    }
    std::string m_Bytes;
    size_t m_Position = 0;
};

// Every event a car select screen posts, with the car changes' payload.
class CarSelectEvents : public zarntest::RecordingUIListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        // The payload is copied into strings here, while the event exists, so the texts can be
        // compared after the screen and its car list are gone. The leading number is the event id,
        // which keeps cop and racer changes apart in one list.
        if (const auto* cop = dynamic_cast<const PlayerCopCarChangedEvent*>(&event))
            changes.push_back("1106 " + qx::StringToStdString(cop->GetCarName()) + (cop->IsTowardsPrevious() ? " previous" : " next"));
        else if (const auto* racer = dynamic_cast<const PlayerRacerCarChangedEvent*>(&event))
            changes.push_back("1107 " + qx::StringToStdString(racer->GetCarName()) +
                              (racer->IsTowardsPrevious() ? " previous" : " next"));
        else if (const auto* colour = dynamic_cast<const RacerCarColourChangedEvent*>(&event))
            colours.push_back(colour->GetColor().GetARGB());
        return RecordingUIListener::OnEvent(event);
    }
    std::vector<std::string> changes;
    std::vector<uint32_t> colours;
};

// The time the layer sees through services.clock. It is one variable for the whole program, so
// SetUp puts it back to 1000 before each test.
int64_t g_CarSelectNow = 0;

boost::shared_ptr<LayoutContainer> CarSelectContainer(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    return boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024, 768,
                                               qx::Color::WHITE);
}

// The racer flag settles the name of the button sub-layout and whether it has a colour button; the
// cop screen gets none. The text fields start empty, so a text found in them later was put there
// by the layer.
boost::shared_ptr<qx::layout::Layout> CarSelectLayout(const wchar_t* id, bool racer)
{
    LayoutBuilder buttons(racer ? L"UI_BUTTON_CAR_SELECT_RACER" : L"UI_BUTTON_CAR_SELECT_COP");
    buttons.Rect(L"BTN_OK", At(900, 700), At(1000, 760)).Rect(L"BTN_FREELOOK", At(800, 700), At(890, 760));
    if (racer)
        buttons.Rect(L"BTN_CAR_COLOUR", At(700, 700), At(790, 760));
    const auto back = LayoutBuilder(L"UI_BUTTON_BACK").Rect(L"BTN_BACK", At(0, 700), At(100, 760)).Build();
    const auto lockedBg = LayoutBuilder(L"LOCKED_BG_LAYOUT").Fill(L"SHADE", At(0, 0), At(100, 50)).Build();
    return LayoutBuilder(id)
        .Sub(L"UI_BUTTON_BACK", back, At(0, 0), At(1024, 768))
        .Sub(racer ? L"UI_BUTTON_CAR_SELECT_RACER" : L"UI_BUTTON_CAR_SELECT_COP", buttons.Build(), At(0, 0),
             At(1024, 768))
        .Rect(L"HLP_LEFT", At(0, 300), At(100, 400))
        .Rect(L"HLP_RIGHT", At(924, 300), At(1024, 400))
        .Text(L"UI_CAR_TXT_BRANDS_MODEL", At(300, 50), At(700, 80), L"")
        .Text(L"TEXT_LOCKED", At(300, 400), At(700, 430), L"")
        .Fill(L"LOCKED", At(300, 300), At(400, 400))
        .Sub(L"LOCKED_BG", lockedBg, At(300, 300), At(700, 450))
        .Build();
}

// The colour panel spans the screen, so that its entities' offsets are
// screen pixels as the sliders read them: the hue track from y 500 to 530.
boost::shared_ptr<qx::layout::Layout> ColourLayout()
{
    // The hue track is 360 wide, from x 100 to 460, so one pixel is one degree: x 280 gives (280 -
    // 100) / 360 * 360 = 180. The other two tracks are 100 wide, one pixel to a percent. The MAX
    // points sit at the far end of each track.
    const auto panel = LayoutBuilder(L"UI_COLOUR_SLIDER_LAYOUT")
                           .Rect(L"HLP_H", At(100, 500), At(460, 530))
                           .Fill(L"COLOUR_SLIDER_H", At(100, 500), At(110, 530))
                           .Point(L"COLOUR_H_MAX", At(460, 500))
                           .Rect(L"COLOUR_FILL_H", At(100, 505), At(200, 525))
                           .Rect(L"HLP_S", At(100, 600), At(200, 630))
                           .Fill(L"COLOUR_SLIDER_S", At(100, 600), At(110, 630))
                           .Point(L"COLOUR_S_MAX", At(200, 600))
                           .Rect(L"HLP_B", At(100, 700), At(200, 730))
                           .Fill(L"COLOUR_SLIDER_B", At(100, 700), At(110, 730))
                           .Point(L"COLOUR_B_MAX", At(200, 700))
                           .Build();
    const auto back = LayoutBuilder(L"UI_BUTTON_BACK").Rect(L"BTN_BACK", At(0, 700), At(100, 760)).Build();
    const auto buttons = LayoutBuilder(L"UI_BUTTON_CAR_COLOUR")
                             .Rect(L"BTN_RANDOM", At(800, 700), At(890, 760))
                             .Rect(L"BTN_OK", At(900, 700), At(1000, 760))
                             .Build();
    return LayoutBuilder(L"UI_CAR_COLOUR")
        .Sub(L"UI_BUTTON_BACK", back, At(0, 0), At(1024, 768))
        .Sub(L"UI_BUTTON_CAR_COLOUR", buttons, At(0, 0), At(1024, 768))
        .Sub(L"UI_COLOUR_SLIDER", panel, At(0, 0), At(1024, 768))
        .Build();
}

// Writes a small game, loads it and starts a racer progression; the tests then open a layer on it
// and act as the player and as the 3D scene. A layer must not outlive the fixture, because its
// services carry a plain pointer to the manager and callbacks that capture this.
class CarSelectLayoutLayerTest : public gamedata::ContentFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base class comes first, then the careers and cars are written as
        // files, LoadGame reads them, and the progression is built on the loaded game.
        ContentFixture::SetUp();
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        ASSERT_TRUE(zarntest::ResetScreenFactory());
        AddCareer({"cop", 1, {{"c0", 0}, {"c50k", 50000}}, {{"cop_t1", {"cop_e1"}}},
                   {{"cop_car0", "c0"}, {"cop_car1", "c50k"}, {"cop_car2", "gone"}}});
        AddCareer({"racer", 0, {{"r0", 0}, {"r50k", 50000}}, {{"racer_t1", {"racer_e1"}}},
                   {{"racer_car0", "r0"}, {"racer_car1", "r50k"}, {"racer_car2", "missing_rank"}}});
        // The rank's title and the cars' names and ratings.
        m_Files->RemoveFile(L"/published/ranks/r50k.prefabs.sb");
        AddPrefab("/published/ranks/r50k.prefabs.sb",
                  {Rank(50000).String("RankTitle", "RANK_STREET_KING")});
        for (int k = 0; k < 3; ++k) {
            const std::string name = "racer_car" + std::to_string(k);
            const char* ranks[] = {"r0", "r50k", "missing_rank"};
            m_Files->RemoveFile(gamedata::W("/published/cars/" + name + ".prefabs.sb"));
            // Speed and acceleration are the same for all three cars while handling rises from 2
            // to 4, so a step changes one stat bar's target and leaves the other two.
            AddPrefab("/published/cars/" + name + ".prefabs.sb",
                      {Car(ranks[k])
                           .String("Manufacturer", "MAKE_" + std::to_string(k))
                           .String("Model", "MODEL_" + std::to_string(k))
                           .Float("Speed", 7.5f)
                           .Float("Handling", 2.0f + k)
                           .Float("Acceleration", 10.0f)});
        }
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // 42000 points are 8000 short of the second rank: car 0 is open, car 1 is locked, and the
        // locked text has a shortfall to show.
        StartProgression(Racer, 42000);
        g_CarSelectNow = 1000;
    }

    // Builds a new manager over the same save database and takes it through load, init, career,
    // points and update in turn. The old manager is destroyed here, so a layer opened before the
    // call must not be used after it.
    void StartProgression(gamedata::CareerType::CareerType career, uint32_t points)
    {
        m_Manager.reset(new gamedata::ProgressionManager(m_Game, m_Save.get()));
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
        m_Manager->SetSelectedCareer(career);
        m_Manager->SetCareerPoints(points, career);
        m_Manager->UpdateProgression();
    }

    CarSelectServices Services()
    {
        CarSelectServices services;
        services.progression = m_Manager.get();
        services.game = m_Game;
        // Each save goes to a new sink, so m_Sink holds the bytes of the latest one alone, and
        // m_Saves counts them.
        services.save = [this] {
            ++m_Saves;
            m_Sink.reset(new CarSelectSaveSink);
            return m_Save->Save(*m_Sink);
        };
        services.clock = [] { return g_CarSelectNow; };
        // Texts are their keys; the format shows its three parts.
        services.text = [](const qx::String& id) {
            return id == L"UI_LOCKED_CAR_REQUIREMENT_FORMAT" ? qx::String(L"{0}|{1}|{2}") : id;
        };
        services.bounty = [](int amount) { return qx::StringFromStdString("bounty(" + std::to_string(amount) + ")"); };
        services.queueTip = [this](const qx::String& tip) { m_Tips.push_back(qx::StringToStdString(tip)); };
        services.analytics = [this](int code) { m_Analytics.push_back(code); };
        return services;
    }

    // The layer as the factory builds it, opened on the screen and stepped
    // until it is active.
    boost::shared_ptr<CarSelectLayoutLayer> Open(int screen, bool waitActive = true)
    {
        auto layer = boost::make_shared<CarSelectLayoutLayer>(screen, Services());
        // All four screens go in before OnConstruction, as the tests move from car select to the
        // colour picker and to free look on the same layer.
        layer->AddLayout(26, CarSelectContainer(CarSelectLayout(L"UI_CAR_SELECT_RACER", true)));
        layer->AddLayout(25, CarSelectContainer(CarSelectLayout(L"UI_CAR_SELECT_COP", false)));
        layer->AddLayout(37, CarSelectContainer(ColourLayout()));
        layer->AddLayout(36, CarSelectContainer(LayoutBuilder(L"UI_FREELOOK")
                                                    .Sub(L"UI_BUTTON_BACK",
                                                         LayoutBuilder(L"UI_BUTTON_BACK")
                                                             .Rect(L"BTN_BACK", At(0, 700), At(100, 760))
                                                             .Build(),
                                                         At(0, 0), At(1024, 768))
                                                    .Build()));
        layer->OnConstruction();
        if (waitActive) {
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, screen));
        }
        return layer;
    }

    static void Frame(CarSelectLayoutLayer& layer) { layer.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds)); }

    // Plays the 3D scene's part in the handshake. It goes out through the factory, so it reaches
    // the layer as a posted event and not as a direct call.
    static void Answer()
    {
        LayoutLayerFactory::GetInstance()->PostEvent(PlayerRacerCarLoadedEvent());
    }

    static std::string MutableText(CarSelectLayoutLayer& layer, const wchar_t* name)
    {
        const auto text = layer.GetCurrentLayout()->GetTextEntity(name);
        return text ? qx::StringToStdString(text->GetString()) : "<none>";
    }

    // Steps until the layer's current screen is the id and active.
    static bool Reach(CarSelectLayoutLayer& layer, int screen)
    {
        return zarntest::WaitForScreenState(layer, kScreenActive, screen);
    }

    gamedata::GameDescriptionComponent* m_Game = nullptr;
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    std::unique_ptr<gamedata::ProgressionManager> m_Manager;
    std::unique_ptr<CarSelectSaveSink> m_Sink;
    int m_Saves = 0;
    std::vector<std::string> m_Tips;
    std::vector<int> m_Analytics;
};

// Events ---------------------------------------------------------------------

TEST(CarSelectEventsTest, NamesIdsAndPayloadAsPosted)
{
    struct Case {
        const qx::Event* event;
        int id;
        const char* name;
    };
    const PlayerCopCarChangedEvent cop(L"cop_car0", false);
    const PlayerRacerCarChangedEvent racer(L"racer_car0", true);
    const RacerCarColourChangedEvent colour(qx::Color::RED);
    const TransitionToFreelookEvent toFree(0);
    const TransitionFromFreelookEvent fromFree(0);
    const TransitionToCarSelectEvent toSelect(0);
    const TransitionFromCarSelectEvent fromSelect(0);
    const Case cases[] = {
        {&cop, 1106, "_PlayerCopCarChanged"},
        {&racer, 1107, "_PlayerRacerCarChanged"},
        {&colour, 1110, "_RacerCarColourChanged"},
        {&toFree, 1098, "_TransitionToFreelookEventName"},
        {&fromFree, 1099, "_TransitionFromFreelookEventName"},
        {&toSelect, 1100, "_TransitionToCarSelectEventName"},
        {&fromSelect, 1101, "_TransitionFromCarSelectEventName"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, c.event->GetEventId()) << c.name;
        EXPECT_EQ(c.name, qx::StringToStdString(c.event->ToString()));
        // These events cannot be cloned: Clone returns null. A listener that needs the payload
        // after the call has to copy it out, as CarSelectEvents does.
        EXPECT_FALSE(c.event->Clone()) << c.name;
    }
}

TEST_F(CarSelectLayoutLayerTest, TheCarIdIsTheEventsOwnCopy)
{
    CarSelectEvents events;
    std::string seen;
    {
        auto layer = Open(26);
        layer->OnNextCarPressed();
        ASSERT_EQ(1u, events.changes.size());
        seen = events.changes[0];
        // The layer and its list go; the recorded text was read from the
        // event while it lived, and a copy made now still reads the same.
        const PlayerRacerCarChangedEvent copy(layer->GetCarDescriptions()[1]->m_ID, false);
        layer.reset();
        EXPECT_EQ("racer_car1", qx::StringToStdString(copy.GetCarName()));
    }
    EXPECT_EQ("1107 racer_car1 next", seen);
}

// Stepping and the handshake ---------------------------------------------------

TEST_F(CarSelectLayoutLayerTest, QuickStepsAnnounceOneCarThenTheLastOneShown)
{
    CarSelectEvents events;
    auto layer = Open(26);
    ASSERT_EQ(3, layer->GetCarCount());
    EXPECT_TRUE(events.changes.empty()) << "entering announces no car";
    // The first press announces car 1, which is then in flight; the next two move the index to 2
    // and then 0 but announce nothing.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(layer->OnNextCarPressed());
    EXPECT_EQ(std::vector<std::string>{"1107 racer_car1 next"}, events.changes);
    EXPECT_EQ(0, layer->GetCurrentCarIndex()) << "three steps from car 0 wrap round to it";
    // The load states as this test walks through them: 1 a car is loading, 2 it is loading and the
    // player has stepped on, 3 it has loaded and the car shown is still to be announced, 0 idle.
    EXPECT_EQ(2, layer->GetCarLoadState());
    EXPECT_EQ("MAKE_0 MODEL_0", MutableText(*layer, L"UI_CAR_TXT_BRANDS_MODEL")) << "the name follows at once";

    // The answer is for car 1, but car 0 is shown, so the next frame announces car 0 and the
    // screen waits for a second answer.
    Answer();
    EXPECT_EQ(3, layer->GetCarLoadState());
    Frame(*layer);
    EXPECT_EQ((std::vector<std::string>{"1107 racer_car1 next", "1107 racer_car0 next"}), events.changes);
    EXPECT_EQ(1, layer->GetCarLoadState());
    Answer();
    EXPECT_EQ(0, layer->GetCarLoadState());

    EXPECT_TRUE(layer->OnPreviousCarPressed());
    EXPECT_EQ(2, layer->GetCurrentCarIndex());
    EXPECT_EQ("1107 racer_car2 previous", events.changes.back());
    Answer();
    // Stepping back to the car in flight before it loads ends the
    // handshake with no second announcement.
    layer->OnNextCarPressed();
    // Car 0 is in flight by now. This press goes on to car 1 and the one below returns to car 0,
    // so the car that loads is the car shown.
    layer->OnNextCarPressed();
    layer->OnPreviousCarPressed();
    const size_t announced = events.changes.size();
    Answer();
    Frame(*layer);
    EXPECT_EQ(0, layer->GetCarLoadState());
    EXPECT_EQ(announced, events.changes.size());
    EXPECT_EQ("1107 racer_car0 next", events.changes.back());
}

TEST_F(CarSelectLayoutLayerTest, SwipesStepOnlyOnAnActiveCarSelectScreen)
{
    CarSelectEvents events;
    auto layer = Open(26);
    // The swipes go through the factory and not straight to the layer, so the test also covers
    // that the layer is listening.
    const auto swipe = [&](bool right) {
        if (right)
            LayoutLayerFactory::GetInstance()->PostEvent(SwipeRightStartedEvent(0, 0.0f, 0.0f));
        else
            LayoutLayerFactory::GetInstance()->PostEvent(SwipeLeftStartedEvent(0, 0.0f, 0.0f));
    };
    swipe(true);
    EXPECT_EQ(std::vector<std::string>{"1107 racer_car2 previous"}, events.changes) << "a right swipe steps back";
    // Without an answer the next step would be held back, since one car at a time is announced.
    Answer();
    swipe(false);
    EXPECT_EQ("1107 racer_car0 next", events.changes.back());
    Answer();
    EXPECT_TRUE(layer->OnFreelookPressed());
    ASSERT_TRUE(Reach(*layer, kFreelookScreen));
    const size_t before = events.changes.size();
    swipe(true);
    swipe(false);
    EXPECT_EQ(before, events.changes.size()) << "free look does not step";
    EXPECT_EQ(0, layer->GetCurrentCarIndex());
}

TEST_F(CarSelectLayoutLayerTest, AnArrowTapStepsThroughItsButton)
{
    CarSelectEvents events;
    auto layer = Open(26);
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"HLP_LEFT"));
    // Sixty frames give the tap time to run through the button. The list then holds one entry, so
    // the tap stepped once.
    for (int k = 0; k < 60; ++k)
        Frame(*layer);
    EXPECT_EQ(std::vector<std::string>{"1107 racer_car2 previous"}, events.changes);
}

TEST_F(CarSelectLayoutLayerTest, ASceneThatNeverAnswersIsGivenUpAfterTenSeconds)
{
    CarSelectEvents events;
    auto layer = Open(26);
    layer->OnNextCarPressed();
    // A second press leaves the layer in state 2, so giving up has to clear the waiting step as
    // well as the car in flight.
    layer->OnNextCarPressed();
    EXPECT_FALSE(layer->OnBackPressed()) << "refused while loading";
    // One millisecond short of the timeout the layer still waits; at exactly the timeout it gives
    // up.
    g_CarSelectNow += CarSelectLayoutLayer::kCarLoadTimeoutMilliseconds - 1;
    Frame(*layer);
    EXPECT_EQ(2, layer->GetCarLoadState());
    g_CarSelectNow += 1;
    const std::string log = qx::testsupport::CapturedStderr([&] { Frame(*layer); });
    EXPECT_NE(std::string::npos, log.find("did not answer")) << log;
    EXPECT_EQ(0, layer->GetCarLoadState());
    EXPECT_TRUE(layer->OnBackPressed()) << "the screen works again";
}

TEST_F(CarSelectLayoutLayerTest, AnEmptyCareerNeitherCrashesNorPosts)
{
    // A racer career without cars.
    m_Files->RemoveFile(L"/published/careers/racer.prefabs.sb");
    AddCareer({"racer", 0, {{"r0", 0}}, {{"racer_t1", {"racer_e1"}}}, {}});
    // Drops what SetUp loaded before the changed career is read. The manager is rebuilt after
    // that, as the old one was made for the old game.
    m_Roots.clear();
    m_Game = LoadGame();
    ASSERT_NE(m_Game, nullptr);
    StartProgression(Racer, 0);
    CarSelectEvents events;
    auto layer = Open(26);
    EXPECT_EQ(0, layer->GetCarCount());
    // With a count of 0 there is no index to wrap to, yet the press still counts as handled and
    // posts nothing.
    EXPECT_TRUE(layer->OnNextCarPressed());
    EXPECT_TRUE(layer->OnPreviousCarPressed());
    LayoutLayerFactory::GetInstance()->PostEvent(SwipeLeftStartedEvent(0, 0.0f, 0.0f));
    EXPECT_TRUE(events.changes.empty());
    EXPECT_TRUE(layer->OnAcceptPressed()) << "accepting still leaves";
}

// Lock, stats, accept ----------------------------------------------------------

TEST_F(CarSelectLayoutLayerTest, LockTextAndButtonsFollowTheCarShown)
{
    struct Case {
        int steps;  // next presses from car 0
        bool locked;
        const char* text;
    };
    // The full text is the format's three parts: the requirement, the rank's title and the points
    // missing, 50000 - 42000 = 8000.
    const Case cases[] = {
        {0, false, ""},
        {1, true, "UI_LOCKED_CAR_REQUIREMENT|RANK_STREET_KING|bounty(8000)"},
        // The rank is missing: the requirement alone.
        {1, true, "UI_LOCKED_CAR_REQUIREMENT"},
        {1, false, ""},
    };
    // One layer serves all rows, so the presses add up: the rows show car 0, car 1, car 2 and, by
    // wrapping, car 0 again. The last row shows that the lock is lifted and the text cleared on
    // return to a free car.
    auto layer = Open(26);
    ASSERT_TRUE(layer->GetCarColourButton());
    ASSERT_TRUE(layer->GetAcceptButton());
    for (const Case& c : cases) {
        std::string log;
        log = qx::testsupport::CapturedStderr([&] {
            for (int k = 0; k < c.steps; ++k) {
                layer->OnNextCarPressed();
                Answer();
            }
        });
        SCOPED_TRACE(layer->GetCurrentCarIndex());
        EXPECT_EQ(c.locked, layer->IsCarLocked());
        EXPECT_EQ(c.text, MutableText(*layer, L"TEXT_LOCKED"));
        EXPECT_EQ(c.locked, layer->GetCarColourButton()->IsDisabled());
        if (layer->GetCurrentCarIndex() == 2) {
            EXPECT_NE(std::string::npos, log.find("missing_rank")) << log;
        }
        if (c.locked) {
            EXPECT_FALSE(layer->OnAcceptPressed());
            EXPECT_FALSE(layer->OnCarColourPressed());
        }
    }
}

// The debug cheat that ignores locks: a locked car stays shown as locked,
// but it and its colour can be chosen.
TEST_F(CarSelectLayoutLayerTest, TheIgnoreLockedCheatLetsALockedCarAndItsColourBeChosen)
{
    // The cheats are one shared object. Resetting in a destructor also works when an ASSERT
    // returns early, so later tests do not find the cheat still on.
    struct Restore {
        ~Restore() { debug::Cheats::GetInstance()->IgnoreLocked = false; }
    } restore;
    debug::Cheats::GetInstance()->IgnoreLocked = true;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accept" : "colour");
        // A new layer for each pass, as a successful accept or colour press leaves the car select
        // screen.
        auto layer = Open(26);
        qx::testsupport::CapturedStderr([&] {
            layer->OnNextCarPressed();
            Answer();
        });
        ASSERT_TRUE(layer->IsCarLocked());
        EXPECT_FALSE(layer->GetCarColourButton()->IsDisabled());
        if (accept) {
            EXPECT_TRUE(layer->OnAcceptPressed());
        } else {
            EXPECT_TRUE(layer->OnCarColourPressed());
        }
    }
}

TEST_F(CarSelectLayoutLayerTest, StatBarsEaseToATenthOfTheRatingAndDrainOnLeaving)
{
    auto layer = Open(26);
    for (int k = 0; k < 40; ++k)
        Frame(*layer);
    // Ratings of 7.5, 2 and 10 fill the bars to 0.75, 0.2 and 1.
    EXPECT_FLOAT_EQ(0.75f, layer->GetSpeedBar().GetValue());
    EXPECT_FLOAT_EQ(0.2f, layer->GetHandlingBar().GetValue());
    EXPECT_FLOAT_EQ(1.0f, layer->GetAccelerationBar().GetValue());
    layer->OnNextCarPressed();
    EXPECT_FLOAT_EQ(0.3f, layer->GetHandlingBar().to);
    // Both cars have speed 7.5, so the bar's target is the same; elapsed would have dropped below
    // 500 if the run had been started again.
    EXPECT_EQ(500, layer->GetSpeedBar().elapsed) << "an unchanged target keeps its finished run";
    Answer();
    layer->OnPreviousCarPressed();
    Answer();
    layer->OnBackPressed();
    for (int k = 0; k < 5; ++k)
        Frame(*layer);
    EXPECT_FLOAT_EQ(0.0f, layer->GetSpeedBar().to) << "leaving drains the bars";
}

TEST_F(CarSelectLayoutLayerTest, AcceptSavesTheCarAndLeaves)
{
    CarSelectEvents events;
    auto layer = Open(26);
    // Unlock car 1 (50000 points), then accept it.
    m_Manager->SetCareerPoints(50000, Racer);
    // Raised after the layer opened: points raised before would be found as a new unlock on entry,
    // and the layer would start on car 1.
    m_Manager->UpdateProgression();
    layer->OnNextCarPressed();
    EXPECT_FALSE(layer->OnAcceptPressed()) << "refused while the car loads";
    Answer();
    EXPECT_FALSE(layer->IsCarLocked());
    EXPECT_TRUE(layer->OnAcceptPressed());
    EXPECT_EQ(1u, events.TextsOf(1101).size());
    EXPECT_EQ(1, m_Saves);
    ASSERT_TRUE(m_Sink);
    qx::serialization::Database reloaded;
    // Loading the saved bytes into a new database shows that the choice reached the save, not just
    // the manager in memory.
    ASSERT_TRUE(reloaded.LoadFromMemory(m_Sink->m_Bytes.data(), m_Sink->m_Bytes.size()));
    gamedata::ProgressionManager again(m_Game, &reloaded);
    again.LoadProgression();
    again.InitProgression();
    EXPECT_EQ("racer_car1", qx::StringToStdString(again.GetSelectedCar(Racer)));
    EXPECT_EQ("racer_car1",
              qx::StringToStdString(reloaded.GetRoot().Get<qx::String>(L"CarSelectedRacer", qx::String(L"<absent>"))));
}

TEST_F(CarSelectLayoutLayerTest, BackWithAnUnsavedCarPromptsAndConfirmingReturnsToTheSavedCar)
{
    CarSelectEvents events;
    auto layer = Open(26);
    layer->OnNextCarPressed();
    Answer();
    events.Clear();
    events.changes.clear();
    EXPECT_TRUE(layer->OnBackPressed());
    const boost::shared_ptr<DialogOptions> options = layer->GetDialogOptions();
    ASSERT_TRUE(options);
    EXPECT_EQ(qx::String(L"UI_UNSAVED_CAR_PROMPT"), options->message);
    EXPECT_EQ(kConfirmationDialogScreen, options->GetLayoutScreen());
    // Both answers are called on the same options: declining changes nothing, so confirming can
    // follow.
    options->Decline();
    EXPECT_EQ(1, layer->GetCurrentCarIndex()) << "declining keeps the changed car";
    // Confirming steps back to car 0, which must load first. Until the scene answers, the leave is
    // pending and no 1101 goes out.
    options->Confirm();
    EXPECT_EQ(0, layer->GetCurrentCarIndex());
    EXPECT_TRUE(layer->IsLeavePending());
    EXPECT_EQ(std::vector<std::string>{"1107 racer_car0 next"}, events.changes);
    EXPECT_TRUE(events.TextsOf(1101).empty());
    EXPECT_EQ(0, m_Saves);
}

TEST_F(CarSelectLayoutLayerTest, BackWithoutAChangeLeavesOnceNoCarLoads)
{
    CarSelectEvents events;
    auto layer = Open(26);
    layer->OnNextCarPressed();
    // Car 1 is in flight while car 0 is shown, so back is refused even though the car shown is the
    // saved one.
    layer->OnPreviousCarPressed();
    EXPECT_FALSE(layer->OnBackPressed());
    Answer();
    Frame(*layer);  // re-announces car 0
    Answer();
    EXPECT_TRUE(layer->OnBackPressed());
    EXPECT_EQ(1u, events.TextsOf(1101).size());
    EXPECT_FALSE(layer->GetDialogOptions());
    Frame(*layer);
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
}

TEST_F(CarSelectLayoutLayerTest, NewUnlocksShowTheLastUnlockedCarAndClearEveryKind)
{
    m_Manager->SetCareerPoints(50000, Racer);
    m_Manager->UpdateProgression();
    ASSERT_TRUE(m_Manager->HasNewUnlocks(gamedata::ProgressionType::Cars));
    CarSelectEvents events;
    // Opened without waiting, so that what follows is known to come from entering and not from
    // later frames.
    auto layer = Open(26, false);
    EXPECT_FALSE(m_Manager->HasNewUnlocks(CarSelectLayoutLayer::kAllUnlockKinds));
    // Entering with nothing new announces no car; here car 1 is both announced and stored as the
    // selected one.
    EXPECT_EQ(std::vector<std::string>{"1107 racer_car1 next"}, events.changes);
    EXPECT_EQ("racer_car1", qx::StringToStdString(m_Manager->GetSelectedCar(Racer)));
    ASSERT_TRUE(Reach(*layer, 26));
    // Back is refused while a car loads, so the announcement made on entry needs its answer first.
    Answer();
    EXPECT_TRUE(layer->OnBackPressed());
    EXPECT_FALSE(layer->GetDialogOptions()) << "the newest car is the saved one";
}

TEST_F(CarSelectLayoutLayerTest, EachCarSelectScreenShowsItsOwnCareersCars)
{
    struct Case {
        gamedata::CareerType::CareerType selected;
        int screen;
        bool cop;
    };
    // Screens 26 and 25 bring their own career, whatever the manager has selected. The rows for 36
    // and 37 run with the selected career equal to the expected one.
    const Case cases[] = {
        {Racer, 26, false}, {Cop, 26, false}, {Racer, 25, true},
        {Cop, 25, true},    {Cop, 36, true},  {Racer, 37, false},
    };
    for (const Case& c : cases) {
        // The layer of the row before is gone by now; it held a pointer to the manager this call
        // destroys.
        StartProgression(c.selected, 0);
        auto layer = Open(c.screen, false);
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(c.cop, layer->IsCopCareer());
        ASSERT_EQ(3, layer->GetCarCount());
        EXPECT_EQ(c.cop ? "cop_car0" : "racer_car0", qx::StringToStdString(layer->GetCarDescriptions()[0]->m_ID));
    }
}

TEST_F(CarSelectLayoutLayerTest, TheCarSelectScreensRaiseTheirTips)
{
    auto racer = Open(26);
    EXPECT_EQ((std::vector<std::string>{"TUTORIAL_CAR SELECT_COP", "TUTORIAL_CAR CUSTOMIZE_RACER"}), m_Tips);
    EXPECT_TRUE(racer->OnFreelookPressed());
    ASSERT_TRUE(Reach(*racer, kFreelookScreen));
    EXPECT_EQ(2u, m_Tips.size()) << "free look raises none";
    EXPECT_EQ(std::vector<int>{50014}, m_Analytics);
}

// Colour ---------------------------------------------------------------------

TEST(CarSelectColourTest, WholeNumberHSV)
{
    struct Case {
        int h, s, v;
        int r, g, b;
    };
    // Channels are cut down to whole numbers, not rounded: hue 30 is halfway between red and
    // yellow, so green is 127.5 and becomes 127; hue 359 leaves blue at 255 / 60 = 4.25, which
    // becomes 4. Saturation 0 gives the same grey for hues 120 and 200, and value 0 is black
    // whatever the rest.
    const Case cases[] = {
        {0, 100, 100, 255, 0, 0},   {30, 100, 100, 255, 127, 0}, {359, 100, 100, 255, 0, 4},
        {120, 0, 50, 127, 127, 127}, {200, 0, 50, 127, 127, 127}, {0, 100, 0, 0, 0, 0},
        {250, 40, 0, 0, 0, 0},      {360, 100, 100, 255, 0, 0},  {120, 100, 100, 0, 255, 0},
        {240, 100, 100, 0, 0, 255},
    };
    for (const Case& c : cases) {
        const qx::Color colour = CarSelectHSVToColour(c.h, c.s, c.v);
        unsigned char a = 0, r = 0, g = 0, b = 0;
        colour.GetARGB(a, r, g, b);
        EXPECT_EQ((std::vector<int>{255, c.r, c.g, c.b}), (std::vector<int>{a, r, g, b}))
            << c.h << " " << c.s << " " << c.v;
    }
    // The hue slider runs up to and including 360, so that end has to give the same colour as hue
    // 0.
    for (int s : {0, 37, 100})
        for (int v : {0, 63, 100})
            EXPECT_EQ(CarSelectHSVToColour(0, s, v).GetARGB(), CarSelectHSVToColour(360, s, v).GetARGB());
}

TEST(CarSelectSpeedLabelTest, TheNarrowFontPastFiftyOnATabletAndFortyElsewhere)
{
    struct Case {
        float width;
        bool tablet;
        const wchar_t* font;
    };
    const wchar_t* narrow = L"FONT_LOCALIZATION_XSMALL_WHITE";
    const wchar_t* plain = L"FONT_XSMALL_WHITE";
    // The limit itself still takes the plain font: 40 on a phone and 50 on a tablet. A width of 45
    // is past the first limit but not the second, so on a tablet it stays plain.
    const Case cases[] = {
        {40.0f, false, plain}, {40.5f, false, narrow}, {45.0f, true, plain},
        {50.0f, true, plain},  {50.5f, true, narrow},  {0.0f, false, plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::String(c.font), qx::String(CarSelectLayoutLayer::SpeedLabelFont(c.width, c.tablet)))
            << c.width << (c.tablet ? " tablet" : " phone");
}

TEST(CarSelectColourTest, EveryIntegerRoundTripsThroughItsSlider)
{
    Slider slider;
    CarSelectLayoutLayer::SliderInteger kept;
    for (int range : {360, 100}) {
        // Counts the integers that n / range * range in floats brings out a little below n, so
        // that the cast then drops to n - 1.
        int plainFailures = 0;
        for (int n = 0; n <= range; ++n) {
            CarSelectLayoutLayer::SetSliderInteger(slider, kept, n, range);
            // Reading straight after setting returns the kept integer, since the slider has not
            // moved. The slider and its kept value therefore belong together as a pair.
            EXPECT_EQ(n, CarSelectLayoutLayer::ReadSliderInteger(slider, kept, range)) << n << "/" << range;
            if (static_cast<int>(static_cast<float>(n) / static_cast<float>(range) * static_cast<float>(range)) != n)
                ++plainFailures;
        }
        // Why the integer is kept: the plain float mapping loses some.
        EXPECT_GT(plainFailures, 0) << range;
    }
    // A position the player moved to is read from the position.
    CarSelectLayoutLayer::SetSliderInteger(slider, kept, 10, 100);
    // Position 0.505 no longer matches the one kept for 10, so the value is 0.505 * 100 = 50.5,
    // cut to 50.
    slider.SetNormalisedPosition(0.505f);
    EXPECT_EQ(50, CarSelectLayoutLayer::ReadSliderInteger(slider, kept, 100));
}

TEST(CarSelectColourTest, HueBandOfSixOverdrawingRectangles)
{
    // 100 / 6 is 16.67 and each rectangle is 17 wide, so they start at 10, 27, 44, 61, 78 and 95
    // and the last ends at 112.
    const std::vector<GradientRect> rects = HueBandRects(10.0f, 20.0f, 100.0f, 8.0f, Slider::Horizontal);
    ASSERT_EQ(6u, rects.size());
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(10 + 17 * k, rects[k].rect.x);
        EXPECT_EQ(17, rects[k].rect.width);
        EXPECT_EQ(8, rects[k].rect.height);
    }
    EXPECT_EQ(10 + 85 + 17, rects[5].rect.x + rects[5].rect.width) << "2 past the band's end";
    // Corners 0 and 1 are the left side and 2 and 3 the right. In a vertical band corner 1 already
    // has the far colour, so it is the lower left.
    const std::vector<qx::Color> first = {qx::Color::RED, qx::Color::RED, qx::Color::YELLOW, qx::Color::YELLOW};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(first[c].GetARGB(), rects[0].colours[c].GetARGB()) << c;
    EXPECT_EQ(qx::Color::RED.GetARGB(), rects[5].colours[3].GetARGB());
    const std::vector<GradientRect> vertical = HueBandRects(0.0f, 0.0f, 8.0f, 60.0f, Slider::Vertical);
    EXPECT_EQ(50, vertical[5].rect.y);
    EXPECT_EQ(qx::Color::YELLOW.GetARGB(), vertical[0].colours[1].GetARGB());
    // Saturation's far colour is the hue at full strength; 360 is red.
    EXPECT_EQ(qx::Color::RED.GetARGB(), SaturationBandRect(0, 0, 10, 10, 1, 360).colours[3].GetARGB());
    EXPECT_EQ(qx::Color::BLACK.GetARGB(), ValueBandRect(0, 0, 10, 10, 2).colours[0].GetARGB());
    EXPECT_EQ(qx::Color::WHITE.GetARGB(), ValueBandRect(0, 0, 10, 10, 2).colours[1].GetARGB());
}

TEST_F(CarSelectLayoutLayerTest, ThePickerStartsOnTheSavedHSVAndPostsOnlyChanges)
{
    m_Manager->SetCarColorHSV(L"racer_car0", 120, 10, 40);
    CarSelectEvents events;
    auto layer = Open(26);
    ASSERT_TRUE(layer->OnCarColourPressed());
    ASSERT_TRUE(Reach(*layer, kCarColourScreen));
    EXPECT_EQ(1u, events.TextsOf(1098).size());
    EXPECT_EQ(120, layer->GetHue());
    EXPECT_EQ(10, layer->GetSaturation());
    EXPECT_EQ(40, layer->GetValue());
    EXPECT_TRUE(events.colours.empty());
    // An event that moves nothing, and a colour event, post nothing.
    layer->OnEvent(qx::PointerMoveEvent(5, 5, 0));
    LayoutLayerFactory::GetInstance()->PostEvent(RacerCarColourChangedEvent(qx::Color::BLUE));
    // The recorder hears the test's own event; a layer that took it as a change and posted again
    // would make it two.
    EXPECT_EQ(1u, events.colours.size()) << "only the test's own";
    events.colours.clear();

    // A press one pixel above the hue track is not taken; on its top edge
    // it is, and moves the hue to the middle of the band.
    EXPECT_FALSE(layer->OnLayoutEvent(qx::PointerPressEvent(280, 499, 0)));
    layer->OnLayoutEvent(qx::PointerReleaseEvent(280, 499, 0));
    EXPECT_TRUE(layer->OnLayoutEvent(qx::PointerPressEvent(280, 500, 0)));
    // x 280 is 180 of the track's 360 pixels in, hence hue 180. Saturation and value keep their
    // saved 10 and 40 in the colour posted.
    EXPECT_EQ(180, layer->GetHue());
    ASSERT_EQ(1u, events.colours.size());
    EXPECT_EQ(CarSelectHSVToColour(180, 10, 40).GetARGB(), events.colours[0]);
    // The drag carries on whatever pointer moves.
    layer->OnLayoutEvent(qx::PointerMoveEvent(100, 510, 1));
    // The drag was begun by pointer 0 and moved by pointer 1. The track starts at x 100, which is
    // hue 0.
    EXPECT_EQ(0, layer->GetHue());
    layer->OnLayoutEvent(qx::PointerReleaseEvent(100, 510, 1));
}

TEST_F(CarSelectLayoutLayerTest, AcceptingAColourStoresItAndBackConfirmationPutsTheSavedOneBack)
{
    CarSelectEvents events;
    auto layer = Open(26);
    const qx::Color saved = m_Manager->GetCarColor(L"racer_car0");
    ASSERT_TRUE(layer->OnCarColourPressed());
    ASSERT_TRUE(Reach(*layer, kCarColourScreen));
    EXPECT_TRUE(layer->OnRandomColourPressed());
    ASSERT_EQ(1u, events.colours.size());
    EXPECT_TRUE(layer->OnBackPressed());
    ASSERT_TRUE(layer->GetDialogOptions());
    EXPECT_EQ(qx::String(L"UI_UNSAVED_COLOR_PROMPT"), layer->GetDialogOptions()->message);
    // Confirming gives up the edit: the saved colour is posted again for the listeners, the stored
    // one is unchanged and nothing is saved.
    layer->GetDialogOptions()->Confirm();
    EXPECT_EQ(saved.GetARGB(), events.colours.back()) << "the saved colour, not the edited one";
    EXPECT_EQ(saved.GetARGB(), m_Manager->GetCarColor(L"racer_car0").GetARGB());
    EXPECT_TRUE(layer->IsLeavePending());
    EXPECT_EQ(0, m_Saves);
}

TEST_F(CarSelectLayoutLayerTest, AcceptingAColourSavesItsHSV)
{
    // Full saturation and value make the result easy to follow: hue 180 at full strength is cyan,
    // with red 0 and green and blue 255.
    m_Manager->SetCarColorHSV(L"racer_car0", 0, 100, 100);
    auto layer = Open(26);
    ASSERT_TRUE(layer->OnCarColourPressed());
    ASSERT_TRUE(Reach(*layer, kCarColourScreen));
    layer->OnLayoutEvent(qx::PointerPressEvent(280, 510, 0));
    layer->OnLayoutEvent(qx::PointerReleaseEvent(280, 510, 0));
    EXPECT_TRUE(layer->OnAcceptPressed());
    int hsv[3] = {-1, -1, -1};
    m_Manager->GetCarColorHSV(L"racer_car0", hsv);
    EXPECT_EQ((std::vector<int>{180, 100, 100}), (std::vector<int>{hsv[0], hsv[1], hsv[2]}));
    EXPECT_EQ(qx::Color(0, 255, 255, 255).GetARGB(), m_Manager->GetCarColor(L"racer_car0").GetARGB());
    EXPECT_EQ(std::vector<int>{1090}, m_Analytics);
    EXPECT_EQ(1, m_Saves);
}

TEST_F(CarSelectLayoutLayerTest, RandomColoursCoverEveryHue)
{
    auto layer = Open(26);
    ASSERT_TRUE(layer->OnCarColourPressed());
    ASSERT_TRUE(Reach(*layer, kCarColourScreen));
    // 361 slots, since the slider has both 0 and 360 as ends. 20000 draws are about 55 for each
    // hue, so with even draws a missed one is next to impossible.
    std::vector<bool> seen(361, false);
    for (int k = 0; k < 20000; ++k) {
        layer->OnRandomColourPressed();
        // ASSERT and not EXPECT, because the hue is used as an index right after.
        ASSERT_GE(layer->GetHue(), 0);
        ASSERT_LE(layer->GetHue(), 360);
        seen[static_cast<size_t>(layer->GetHue())] = true;
    }
    for (int h = 0; h <= 360; ++h)
        EXPECT_TRUE(seen[static_cast<size_t>(h)]) << h;
    // The sliders were set to the drawn integers: an event that moves none
    // of them changes nothing.
    CarSelectEvents events;
    const int hue = layer->GetHue(), saturation = layer->GetSaturation(), value = layer->GetValue();
    // The point (5, 5) is outside the three tracks. Reading the sliders again must give back the
    // drawn integers, which a plain float reading would lose for some values.
    layer->OnLayoutEvent(qx::PointerMoveEvent(5, 5, 0));
    EXPECT_TRUE(events.colours.empty());
    EXPECT_EQ((std::vector<int>{hue, saturation, value}),
              (std::vector<int>{layer->GetHue(), layer->GetSaturation(), layer->GetValue()}));
}

}  // namespace
}  // namespace ui
}  // namespace zarn
