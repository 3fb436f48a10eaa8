// The HUD base over its layout: the camera and pause buttons, touches,
// swipes and pedals, the resume event, the reset of the layout, a layout
// that lacks entities, the listeners it joins and leaves, loading.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "HUDLayoutFixture.h"
#include "RaceFakes.h"
#include "RecordingHUDLayer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"
#include "qx/Task.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/MutableText.h"
#include "support/Captured.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace layers {
namespace {

using hudtest::HUDFixture;

using NoCarDriver = layerstest::StillDriver;
using HUDRace = layerstest::HUDRace;
using ListeningInput = layerstest::TestInputLayer;

// Load on a worker, its render job run here as on the game thread.
class LoadTask : public qx::Task {
public:
    // Keeps only a reference, so the HUD has to outlive the task. LoadOnTask guarantees that by
    // joining before it returns.
    explicit LoadTask(HUDLayer& hud) : Task(0.0f), m_HUD(hud) {}
    // Hands itself to Load as the task, which is how the render job gets to the thread that calls
    // UpdateRender.
    void Run() override
    {
        loaded = m_HUD.Load(*this);
        // Stored after the result, because the waiting thread stops polling as soon as it sees
        // this flag.
        done = true;
    }
    // Both flags are atomic because the worker writes them while LoadOnTask reads from the test's
    // thread.
    std::atomic<bool> done{false};
    std::atomic<bool> loaded{false};

private:
    HUDLayer& m_HUD;
};

// Runs a whole load and returns what Load returned. A task that does not start also gives false,
// so a test that expects a refusal needs a second sign, such as the logged message.
bool LoadOnTask(HUDLayer& hud)
{
    LoadTask task(hud);
    if (!task.Start())
        return false;
    // Plays the game thread's part until the worker is done. A plain Join here would leave the
    // render job with no thread to run it.
    while (!task.done)
        task.UpdateRender(boost::intrusive_ptr<m3g::Renderer>());
    // The task is a local, so its worker must have ended before it is destroyed.
    task.Join();
    return task.loaded;
}

// Draws nothing. The pause test only compares its pointer with the top of the stack.
class ScreenLayer : public qx::Layer {
public:
    ScreenLayer() : qx::Layer("Layer") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

class HUDLayerBaseTest : public ::testing::Test {
protected:
    // The race is built from m_Calls and then given m_Driver, so both must be declared before
    // m_Race: members are initialised in the order of declaration.
    HUDLayerBaseTest() : m_Race(boost::make_shared<HUDRace>(m_Calls))
    {
        m_Race->local = m_Driver;
    }

    // Builds a HUD with a race but no scene. It comes back with a fade-in of 0 and ignores taps
    // until a test calls OnUpdate. Calling this again resets the one layout the fixture shares
    // between HUDs.
    boost::shared_ptr<RecordingHUDLayer> Make()
    {
        const auto hud = boost::make_shared<RecordingHUDLayer>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->Reset();
        return hud;
    }
    // A tap (press and release) at a point, as the layer stack hands it.
    static bool Tap(HUDLayer& hud, int x, int y, int pointer = 0)
    {
        // The result of the press is dropped. A button acts on the release, so only that result
        // tells whether the tap was taken.
        hud.OnEvent(qx::PointerPressEvent(x, y, pointer));
        return hud.OnEvent(qx::PointerReleaseEvent(x, y, pointer));
    }

    // Declared first and so destroyed last: the layout and the options outlive the fixture's other
    // members.
    HUDFixture m_Fixture;
    layerstest::Calls m_Calls;
    boost::shared_ptr<NoCarDriver> m_Driver = boost::make_shared<NoCarDriver>();
    boost::shared_ptr<HUDRace> m_Race;
};

// Starts from Chase and taps the camera button three times, which goes once round the cycle. The
// current view, the stored option and the usage record are checked after each tap, so that a step
// that skips one of them shows at once.
TEST_F(HUDLayerBaseTest, CameraTapsCycleChaseBonnetBumperEachStoredWithAUsageRecord)
{
    const auto hud = Make();
    ASSERT_EQ(cameras::kCameraTypeChase, hud->GetCurrentCameraType()) << "the option's default";
    hud->OnUpdate(qx::Timestep(1000));  // fully faded in
    const struct {
        int type;
        const wchar_t* name;
    } expected[] = {{cameras::kCameraTypeBonnet, L"Bonnet"},
                    {cameras::kCameraTypeBumper, L"Bumper"},
                    {cameras::kCameraTypeChase, L"Chase"}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(Tap(*hud, 950, 50)) << "the camera button took the release";
        EXPECT_EQ(expected[k].type, hud->GetCurrentCameraType());
        EXPECT_EQ(expected[k].type, m_Fixture.Options().m_CameraMode.GetValue()) << "stored";
        // Exactly one record per tap, and the size is asserted because the next lines index with
        // k.
        ASSERT_EQ(k + 1, hud->GetUsage().size());
        EXPECT_EQ(1094, hud->GetUsage()[k].code);
        EXPECT_EQ(15, hud->GetUsage()[k].key);
        EXPECT_EQ(qx::String(expected[k].name), hud->GetUsage()[k].value);
    }
    // One sound per tap, three in all.
    EXPECT_EQ(std::vector<qx::String>(3, L"ui/generic/camera"), hud->GetSounds());
    // 7 is not one of the camera types, and such a number gets a name instead of failing.
    EXPECT_EQ(qx::String(L"Unknown"), qx::String(HUDLayer::GetCameraTypeName(7)));

    // The next race's HUD starts from the stored view.
    m_Fixture.Options().m_CameraMode.SetValue(cameras::kCameraTypeBumper);
    // Make builds a new HUD, so the view can only have come from the option set just above.
    EXPECT_EQ(cameras::kCameraTypeBumper, Make()->GetCurrentCameraType());
}

// Taps before and after the first update. The refused tap must leave no request behind, or the
// list with the single 43 further down would not match.
TEST_F(HUDLayerBaseTest, ThePauseButtonPushesThePauseScreenOnlyOnceTheHUDHasFadedIn)
{
    qx::LayerStack stack;
    const auto hud = Make();
    stack.Push(hud);
    const auto screen = boost::make_shared<ScreenLayer>();
    // The HUD hands out this layer when it is asked for a screen, and GetScreensAsked records the
    // ids it was asked for.
    hud->SetScreen(screen);

    EXPECT_FALSE(Tap(*hud, 50, 50)) << "fade-in 0: the touch is not the HUD's";
    EXPECT_TRUE(hud->GetScreensAsked().empty());

    // 100 ms gives a fade-in of about 0.1, and that is already enough for the buttons to react.
    hud->OnUpdate(qx::Timestep(100));
    EXPECT_TRUE(Tap(*hud, 50, 50));
    EXPECT_EQ(std::vector<int32_t>{43}, hud->GetScreensAsked());
    EXPECT_EQ(screen.get(), stack.GetLayers().back().get());
    EXPECT_EQ(std::vector<qx::String>{L"ui/generic/toggle"}, hud->GetSounds());

    hud->SetTwoPlayerGame(true);
    // Called directly, since only the screen id is of interest here and not the touch.
    hud->OnPauseTapped();
    EXPECT_EQ(42, hud->GetScreensAsked().back()) << "the two-player pause";
}

// No SetScreen call here, so the request for a screen yields nothing. The HUD then has to stay on
// top of the stack and play no sound.
TEST_F(HUDLayerBaseTest, APauseScreenThatCannotBeMadeIsLoggedOnceAndNothingIsPushed)
{
    qx::LayerStack stack;
    const auto hud = Make();
    stack.Push(hud);
    const std::string log = qx::testsupport::CapturedStderr([&] {
        hud->OnPauseTapped();
        hud->OnPauseTapped();
    });
    EXPECT_EQ(hud.get(), stack.GetLayers().back().get());
    EXPECT_TRUE(hud->GetSounds().empty());
    EXPECT_NE(std::string::npos, log.find("no pause screen 43")) << log;
    // The first and the last match are at the same place only if the text occurs once. The check
    // before it rules out that both searches found nothing.
    EXPECT_EQ(log.find("no pause screen"), log.rfind("no pause screen")) << "once: " << log;
}

// The first row meets the three conditions, and each further row breaks exactly one of them.
TEST_F(HUDLayerBaseTest, TheResumeEventOpensThePauseOnlyInAVisibleUnfinishedRace)
{
    const struct {
        bool visible;
        bool complete;
        bool race;
        bool pauses;
    } cases[] = {{true, false, true, true}, {false, false, true, false}, {true, true, true, false},
                 {true, false, false, false}};
    for (const auto& c : cases) {
        qx::LayerStack stack;
        // The default constructor gives a HUD without a race, which must survive the event too.
        const auto hud = c.race ? Make() : boost::make_shared<RecordingHUDLayer>();
        stack.Push(hud);
        hud->SetVisible(c.visible);
        m_Race->raceComplete = c.complete;
        // The event is reported as not consumed even when it opens the pause.
        EXPECT_FALSE(hud->OnEvent(qx::Event(qx::app::kResumedGameEventId)));
        // No screen is supplied, so the requests are counted and not the layers on the stack.
        EXPECT_EQ(c.pauses ? 1u : 0u, hud->GetScreensAsked().size())
            << c.visible << c.complete << c.race;
    }
}

// An odd event id lights a highlight and the following even id puts it out: 1001 and 1002 for the
// accelerator, 1003 and 1004 for the brake, 1005 and 1006 for the hand brake. No time passes
// between the steps, so the values are exactly 0 or 1.
TEST_F(HUDLayerBaseTest, PedalsLightTheirHighlightWhichFadesOverASecond)
{
    const auto hud = Make();
    const struct {
        int32_t event;
        float accelerator, brake, handBrake;
    } steps[] = {
        {1001, 1, 0, 0}, {1003, 1, 1, 0}, {1005, 1, 1, 1}, {1002, 0, 1, 1}, {1004, 0, 0, 1}, {1006, 0, 0, 0},
    };
    for (const auto& s : steps) {
        EXPECT_FALSE(hud->OnEvent(qx::Event(s.event)));
        EXPECT_FLOAT_EQ(s.accelerator, hud->GetAcceleratorHighlight()) << s.event;
        EXPECT_FLOAT_EQ(s.brake, hud->GetBrakeHighlight()) << s.event;
        EXPECT_FLOAT_EQ(s.handBrake, hud->GetHandBrakeHighlight()) << s.event;
    }
    hud->OnEvent(qx::Event(1001));
    // The highlight fades even without a release event: 1 - 0.4 leaves 0.6. A further 0.7 s would
    // give -0.1 and is held at 0.
    hud->OnUpdate(qx::Timestep(400));
    EXPECT_NEAR(0.6f, hud->GetAcceleratorHighlight(), 1e-5f);
    hud->OnUpdate(qx::Timestep(700));
    EXPECT_FLOAT_EQ(0.0f, hud->GetAcceleratorHighlight()) << "not below 0";

    // A swipe down is a hand-brake press, and its finger no button's.
    const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture.Layout();
    hud->OnUpdate(qx::Timestep(100));
    // The press lands on the camera button with pointer 2. The swipe carries the same pointer id,
    // which is how the HUD knows which press to drop.
    hud->OnEvent(qx::PointerPressEvent(950, 50, 2));
    hud->OnEvent(ui::SwipeDownStartedEvent(2, 950.0f, 50.0f));
    EXPECT_FLOAT_EQ(1.0f, hud->GetHandBrakeHighlight());
    EXPECT_FALSE(hud->OnEvent(qx::PointerReleaseEvent(950, 50, 2))) << "the camera press was forgotten";
    EXPECT_EQ(cameras::kCameraTypeChase, hud->GetCurrentCameraType());
}

// A finger on a button must not steer as well. The HUD tells the input layer which pointer to
// ignore, and -1 means none.
TEST_F(HUDLayerBaseTest, TouchesOnAButtonAreTakenFromTheDrivingInput)
{
    const auto input = boost::make_shared<ListeningInput>();
    const auto hud = Make();
    hud->SetInputLayer(input);
    hud->OnUpdate(qx::Timestep(100));
    hud->OnEvent(qx::PointerPressEvent(950, 50, 3));
    EXPECT_EQ(3, input->GetInvalidPointerId()) << "the camera button took it";
    hud->OnEvent(qx::PointerReleaseEvent(950, 50, 3));
    // The release gives the pointer back. Without that, a later touch with id 3 would stay
    // ignored.
    EXPECT_EQ(-1, input->GetInvalidPointerId());
    EXPECT_EQ(cameras::kCameraTypeBonnet, hud->GetCurrentCameraType()) << "that was a tap";
    hud->OnEvent(qx::PointerPressEvent(500, 400, 1));
    EXPECT_EQ(-1, input->GetInvalidPointerId()) << "no button there: the driving's";

    // Releases count only in the race or the tutorial.
    m_Race->inRace = false;
    hud->OnEvent(qx::PointerPressEvent(950, 50, 0));
    // The press is still made, so it is the release that the race's state turns down.
    EXPECT_FALSE(hud->OnEvent(qx::PointerReleaseEvent(950, 50, 0)));
    EXPECT_EQ(cameras::kCameraTypeBonnet, hud->GetCurrentCameraType());
}

// Both buttons are tapped directly on the layout after the HUD's last owner has gone out of scope,
// so the callbacks must notice that their HUD no longer exists.
TEST_F(HUDLayerBaseTest, ATapOnTheSharedLayoutAfterTheHUDHasGoneDoesNothing)
{
    {
        const auto hud = Make();
        hud->OnUpdate(qx::Timestep(100));
    }
    // The callbacks stay on the shared layout until the next HUD resets it.
    const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture.Layout();
    ASSERT_TRUE(layout);
    layout->OnPointerPressed(0, 0, 1024, 768, 950, 50, 0);
    layout->OnPointerReleased(0, 0, 1024, 768, 950, 50, 0);
    layout->OnPointerPressed(0, 0, 1024, 768, 50, 50, 0);
    layout->OnPointerReleased(0, 0, 1024, 768, 50, 50, 0);
    // A camera callback that still ran would have stored Bonnet here.
    EXPECT_EQ(cameras::kCameraTypeChase, m_Fixture.Options().m_CameraMode.GetValue());
}

// Three senders outlive the HUD. While it lives, an event from each must reach it, which proves
// that it had joined them; otherwise the second half would pass without testing anything.
TEST_F(HUDLayerBaseTest, TheHUDLeavesTheInputTheDriverAndTheFactoryWhenItGoes)
{
    const auto input = boost::make_shared<ListeningInput>();
    {
        const auto hud = Make();
        hud->SetInputLayer(input);
        EXPECT_TRUE(LoadOnTask(*hud)) << "the glyphs were prepared through the render job";
        input->PostEvent(qx::Event(1003));
        EXPECT_FLOAT_EQ(1.0f, hud->GetBrakeHighlight()) << "the input's pedal events reach the HUD";
        m_Driver->PostEvent(qx::Event(1141));
        // The count grows from 1 to 2 over the next event, so each message can be traced to its
        // sender.
        EXPECT_EQ(1u, hud->GetEventMessageQueue().GetMessages().size()) << "and the driver's";
        ui::LayoutLayerFactory::GetInstance()->PostEvent(qx::Event(1133));
        EXPECT_EQ(2u, hud->GetEventMessageQueue().GetMessages().size()) << "and the factory's";
    }
    // Gone from all three: under the sanitizer a listener left behind is a
    // use after free.
    input->PostEvent(qx::Event(1003));
    m_Driver->PostEvent(qx::Event(1133));
    ui::LayoutLayerFactory::GetInstance()->PostEvent(qx::Event(1133));
}

// A load resets the HUD, which must not happen while a stack is using it. The fade-in shows this:
// it stays at 1, where a reset HUD starts from 0.
TEST_F(HUDLayerBaseTest, LoadIsRefusedWhileTheHUDIsOnAStack)
{
    qx::LayerStack stack;
    const auto hud = Make();
    stack.Push(hud);
    hud->OnUpdate(qx::Timestep(1000));
    std::string log = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(LoadOnTask(*hud)); });
    EXPECT_NE(std::string::npos, log.find("already on a layer stack")) << log;
    EXPECT_FLOAT_EQ(1.0f, hud->GetFadeIn()) << "nothing reset";
}

// The layout is shared, so each round also has to replace the tint of the round before. The last
// row has a trailing space and falls back to white, which shows that the names are compared
// exactly.
TEST_F(HUDLayerBaseTest, AResetPutsTheTextsColoursAndTintBack)
{
    const struct {
        const wchar_t* timeOfDay;
        uint32_t argb;
    } cases[] = {{L"UI_DUSK", 0xFFC08060u}, {L"UI_NIGHT", 0xFF6060A0u}, {L"UI_DAY", 0xFFFFFFFFu},
                 {L"UI_DUSK ", 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        // Set before Make, as the tint is already on the layout when Make returns.
        m_Race->timeOfDay = c.timeOfDay;
        const auto hud = Make();
        const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture.Layout();
        EXPECT_EQ(c.argb, layout->GetModulationColor().GetARGB()) << qx::StringToStdString(c.timeOfDay);
        EXPECT_EQ(qx::String(L"[uninitialised]"), layout->GetEntityRef<qx::layout::MutableText>(L"TIMER_GETAWAY")->text);
        EXPECT_EQ(qx::String(L"UI_BOUNTY"), layout->GetEntityRef<qx::layout::MutableText>(L"TEXT_BOUNTY_TITLE")->text);
        EXPECT_FALSE(layout->GetEntity(L"TEXT_INFO_2")->visible);
        EXPECT_FALSE(layout->GetEntity(L"HUD_HEALTH_BAR")->visible);
        EXPECT_EQ(0xFFFF8000u, layout->GetColoredEntity(L"ICON_NITRO")->color.GetARGB());
        EXPECT_EQ(0xFF0078FFu, layout->GetColoredEntity(L"POWERUP")->color.GetARGB());
        EXPECT_TRUE(hud->IsLayoutComplete());
    }
}

// The missing hand-brake button is tolerated and leaves the layout complete. The other rows make
// it incomplete and name the missing entity in the log.
TEST_F(HUDLayerBaseTest, ALayoutLackingEntitiesIsLoggedOnceAndTheRestStillWorks)
{
    const struct {
        std::set<std::string> leftOut;
        bool complete;
        const char* logged;
    } cases[] = {
        {{"BTN_HAND_BRAKE"}, true, nullptr},
        {{"SPEED", "HLP_PAUSE"}, false, "\"SPEED\""},
        {{"NITRO_FILL", "HUD_PA_NOTIFICATION_BG"}, false, "\"HUD_PA_NOTIFICATION_BG\""},
        {{"HUD_MINIMAP"}, false, "no \"HUD_MINIMAP\""},
    };
    for (const auto& c : cases) {
        // Replaces the shared layout before the HUD is made, so that its first Reset already meets
        // the gaps.
        m_Fixture.Load(c.leftOut);
        boost::shared_ptr<RecordingHUDLayer> hud;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            hud = Make();
            // A second reset and three rounds of updates, taps and pedal events give the HUD many
            // chances to log the same gap again.
            hud->Reset();
            for (int k = 0; k < 3; ++k) {
                hud->OnUpdate(qx::Timestep(400));
                Tap(*hud, 950, 50);
                Tap(*hud, 50, 50);
                hud->OnEvent(qx::Event(1005));
            }
        });
        EXPECT_EQ(c.complete, hud->IsLayoutComplete()) << log;
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
            // Only the first logged line is checked for repeats, because one layout may lack
            // several entities.
            const std::string first = log.substr(0, log.find('\n'));
            EXPECT_EQ(log.find(first), log.rfind(first)) << "logged once: " << log;
        }
    }
}

TEST_F(HUDLayerBaseTest, EveryOtherDriverGetsAMarker)
{
    const auto other = boost::make_shared<NoCarDriver>();
    // Set before Make, because the markers already exist when it returns.
    m_Race->drivers = {m_Driver, other};
    const auto hud = Make();
    // No scene, so no player car to leave out: both are others.
    ASSERT_EQ(2u, hud->GetCarMarkers().size());
    EXPECT_EQ(m_Driver, hud->GetCarMarkerDriver(0));
    EXPECT_EQ(other, hud->GetCarMarkerDriver(1));
    // An index past the last marker gives null.
    EXPECT_FALSE(hud->GetCarMarkerDriver(2));
    EXPECT_FALSE(hud->GetCarMarkers()[1]->GetCarTransform()) << "a driver without a car marks nothing";
    hud->OnUpdate(qx::Timestep(250));
    // The minimap's update sets its camera's view: 600 m high, seen from above.
    EXPECT_NEAR(2.0f / 600.0f, hud->GetMinimap()->GetViewProjection().getCol(0).getX(), 1e-6f);
    EXPECT_FLOAT_EQ(0.25f, hud->GetMinimap()->GetAlphaFactor()) << "the minimap fades in with the HUD";
}

}  // namespace
}  // namespace layers
}  // namespace zarn
