// The driving input layer's base: delivery to the listeners, the HUD's
// nitro and gadget events, the ignored touch, the pause reset, and the swipe
// layer it keeps directly below itself on the stack.

#include "zarn/layers/DrivingPointerInputLayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

#include "InputRecorder.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "support/Captured.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/SwipeInputLayer.h"

namespace {

using inputtest::InputRecorder;
using inputtest::Play;
using zarn::layers::DrivingPointerInputLayer;
using zarn::layers::SwipeInputLayer;

// Writes down the calls the base makes of its concrete layer.
class RecordingInputLayer : public DrivingPointerInputLayer {
public:
    explicit RecordingInputLayer(const zarn::debug::Tweaks* tweaks) : DrivingPointerInputLayer(tweaks) {}

    // Names the qx::ui::UILayer version, so orientation changes leave no entry in calls. The
    // strings that the tests compare hold just the manual, reset and invalid entries.
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override
    {
        qx::ui::UILayer::SetOrientation(orientation);
    }
    void ManualControlSet() override { calls << " manual"; }
    // Writes the ignored id as it stands at the moment of the call. That lets a test tell whether
    // the base clears the id before or after it calls this hook.
    void OnReset() override { calls << " reset(ignored " << GetInvalidPointerId() << ")"; }
    void OnInvalidPointer(int pointer) override
    {
        calls << " invalid(" << pointer << ", ignored " << GetInvalidPointerId() << ")";
    }

    // Hands over what was written since the last call and empties the log, so consecutive checks
    // don't see each other's entries. Every entry starts with a space, which substr(1) drops from
    // the front. The empty case is split off because substr(1) on an empty string throws
    // std::out_of_range.
    std::string Take()
    {
        const std::string s = calls.str();
        calls.str("");
        return s.empty() ? s : s.substr(1);
    }

    std::ostringstream calls;
};

// Counts the touches that reach the bottom of the stack.
class TouchCountingLayer : public qx::Layer {
public:
    TouchCountingLayer() : Layer("bottom") {}
    bool OnEvent(const qx::Event& event) override
    {
        // Event ids 1 to 4 count as touches: a press, one move and one release bring the count to
        // 3. The answer is false in every case, so this layer claims no event.
        if (event.GetEventId() >= 1 && event.GetEventId() <= 4)
            ++touches;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}
    int touches = 0;
};

// A race's stack at 1024 x 768: something below, then the input layer.
struct RaceStack {
    explicit RaceStack(const zarn::debug::Tweaks* tweaks)
        : bottom(boost::make_shared<TouchCountingLayer>()), input(boost::make_shared<RecordingInputLayer>(tweaks))
    {
        // The orientation goes in before the first push. A test later expects the swipe layer to
        // measure 1024 by 768 although no test orients it directly.
        stack.SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        stack.Push(bottom);
    }
    // The input layer is built by the constructor but pushed here, so a test can register
    // listeners first and can wrap the insertion alone in a log capture.
    void Insert() { stack.Push(input); }

    qx::LayerStack stack;
    boost::shared_ptr<TouchCountingLayer> bottom;
    boost::shared_ptr<RecordingInputLayer> input;
};

class DrivingPointerInputLayerTest : public ::testing::Test {
protected:
    // Declared before the layer because members are built in this order and the layer's
    // constructor takes a pointer to it. Destruction runs the other way, so the tuning outlives
    // the layer.
    zarn::debug::Tweaks m_Tweaks{3};
    RecordingInputLayer m_Layer{&m_Tweaks};
    InputRecorder m_Recorder;
};

TEST_F(DrivingPointerInputLayerTest, StartsWithNoIgnoredTouchAndASwipeLayer)
{
    EXPECT_STREQ(m_Layer.GetName(), "UILayer");
    EXPECT_EQ(m_Layer.GetInvalidPointerId(), -1);
    ASSERT_TRUE(m_Layer.GetSwipeInputLayer());
    // The swipe layer exists from construction on but stands on no stack until its input layer is
    // inserted.
    EXPECT_EQ(m_Layer.GetSwipeInputLayer()->GetLayerStack(), nullptr);
}

TEST_F(DrivingPointerInputLayerTest, GadgetButtonsPostTheirStartEvents)
{
    struct GadgetCase {
        int gadget;
        const char* heard;
    };
    // Gadget number and event id don't differ by a fixed offset. 0 to 2 give 1014 to 1016, 3 posts
    // nothing, and 4 to 6 continue with 1017 to 1019. The numbers just outside that range, -1 and
    // 7, must post nothing either.
    const GadgetCase cases[] = {{0, "1014"}, {1, "1015"}, {2, "1016"}, {3, ""}, {4, "1017"},
                                {5, "1018"}, {6, "1019"}, {7, ""},     {-1, ""}};
    m_Layer.AddEventListener(&m_Recorder);
    for (const GadgetCase& c : cases) {
        m_Layer.StartPowerUp(static_cast<zarn::powerups::PowerUpID>(c.gadget));
        EXPECT_EQ(m_Recorder.Take(), c.heard) << "gadget " << c.gadget;
    }
}

// Every driving input event these calls post has the value 0.
class ZeroValueRecorder : public qx::IEventListener {
public:
    // Picks the event out by its dynamic type, not by its id. An event of another type adds no
    // value, so the length of the list also tells how many events had one of these three types.
    bool OnEvent(const qx::Event& event) override
    {
        const auto* overdrive = dynamic_cast<const zarn::car::StartOverdriveEvent*>(&event);
        const auto* nitro = dynamic_cast<const zarn::car::ToggleNitroEvent*>(&event);
        const auto* emp = dynamic_cast<const zarn::car::StartEMPEvent*>(&event);
        if (overdrive)
            values.push_back(overdrive->GetValue());
        if (nitro)
            values.push_back(nitro->GetValue());
        if (emp)
            values.push_back(emp->GetValue());
        return false;
    }
    std::vector<float> values;
};

TEST_F(DrivingPointerInputLayerTest, NitroButtonTogglesTheNitro)
{
    ZeroValueRecorder values;
    m_Layer.AddEventListener(&m_Recorder);
    m_Layer.AddEventListener(&values);
    m_Layer.ToggleNitro();
    m_Layer.StartPowerUp(zarn::powerups::Overdrive);
    m_Layer.StartPowerUp(zarn::powerups::EMP);
    EXPECT_EQ(m_Recorder.Take(), "1013 1014 1019");
    // Three zeros prove two things: the values are 0, and the nitro, overdrive and EMP events
    // arrived as their own types. A wrong type would leave the list shorter.
    EXPECT_EQ(values.values, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(DrivingPointerInputLayerTest, EveryListenerHearsInOrderWhateverItAnswers)
{
    InputRecorder consuming(true);
    InputRecorder passing(false);
    m_Layer.AddEventListener(&consuming);
    m_Layer.AddEventListener(&passing);
    // Registered a second time on purpose. The list keeps duplicates, so this recorder hears the
    // event twice, once on either side of the passing one, and its answer doesn't stop the
    // delivery.
    m_Layer.AddEventListener(&consuming);
    m_Layer.PostEvent(zarn::car::SteeringEvent(-12.5f));
    EXPECT_EQ(consuming.Take(), "1020:-12.5 1020:-12.5");
    EXPECT_EQ(passing.Take(), "1020:-12.5");
}

TEST_F(DrivingPointerInputLayerTest, NoListenerIsNoDelivery)
{
    m_Layer.PostEvent(zarn::car::ToggleNitroEvent());
    m_Layer.ToggleNitro();
    // A null listener is refused with a log line. The toggle after it runs through the list once
    // more, where a stored null would be called.
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Layer.AddEventListener(nullptr); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    m_Layer.ToggleNitro();
}

// Takes out another listener, or itself, when it hears an event.
class RemovingListener : public qx::IEventListener {
public:
    // A null second argument means the listener takes itself out, since its own address is awkward
    // to pass while it is being constructed.
    RemovingListener(DrivingPointerInputLayer& layer, qx::IEventListener* leaving) : m_Layer(layer), m_Leaving(leaving) {}
    bool OnEvent(const qx::Event& event) override
    {
        // Recorded before the removal, so a listener that takes itself out still shows the event
        // during which it left. The removal on the next line happens while the layer is in the
        // middle of delivering.
        heard.OnEvent(event);
        m_Layer.RemoveEventListener(m_Leaving ? m_Leaving : this);
        return false;
    }
    InputRecorder heard;

private:
    DrivingPointerInputLayer& m_Layer;
    qx::IEventListener* m_Leaving;
};

TEST_F(DrivingPointerInputLayerTest, AListenerTakenOutHearsNothingMoreFromEitherLayer)
{
    RaceStack race(&m_Tweaks);
    InputRecorder staying(false);
    race.input->AddEventListener(&m_Recorder);
    race.input->AddEventListener(&staying);
    race.input->AddEventListener(&m_Recorder);
    race.Insert();
    // One removal takes out both registrations of the recorder, the one before and the one after
    // the staying listener. It must reach the swipe layer too, or the stroke below would still be
    // heard.
    race.input->RemoveEventListener(&m_Recorder);
    // Not registered, or null: nothing changes.
    race.input->RemoveEventListener(&m_Recorder);
    race.input->RemoveEventListener(nullptr);
    race.input->ToggleNitro();
    // The move goes 60 down and 0 sideways, past the downward minimum of 40, so the swipe starts
    // there with 1119. The release ends it with 1123.
    Play(race.stack, {{'p', 300, 300, 0}, {'m', 300, 360, 0}, {'r', 300, 370, 0}});
    EXPECT_EQ(m_Recorder.Take(), "");
    EXPECT_EQ(staying.Take(), "1013 1119@0(300,360) 1123@0(300,370)");
}

TEST_F(DrivingPointerInputLayerTest, AListenerTakenOutWhileTheLayerPostsIsSkippedAndTheOthersStillHear)
{
    InputRecorder after(false);
    RemovingListener removesAfter(m_Layer, &after);
    RemovingListener removesItself(m_Layer, nullptr);
    m_Layer.AddEventListener(&removesAfter);
    m_Layer.AddEventListener(&after);
    m_Layer.AddEventListener(&removesItself);
    m_Layer.AddEventListener(&m_Recorder);
    // First toggle: removesAfter hears it and takes out the next listener, which is skipped
    // although it was registered when delivery began. Then removesItself hears it and leaves, and
    // the recorder still gets its turn. The second toggle reaches just removesAfter and the
    // recorder, hence two events for those, one for removesItself and none for after.
    m_Layer.ToggleNitro();
    m_Layer.ToggleNitro();
    EXPECT_EQ(removesAfter.heard.Take(), "1013 1013");
    EXPECT_EQ(after.Take(), "");
    EXPECT_EQ(removesItself.heard.Take(), "1013");
    EXPECT_EQ(m_Recorder.Take(), "1013 1013");
}

TEST_F(DrivingPointerInputLayerTest, IgnoredTouchIsSetClearedAndReset)
{
    m_Layer.SetInvalidPointerId(2);
    EXPECT_EQ(m_Layer.Take(), "invalid(2, ignored 2)");
    // Clearing works only for the id that is currently ignored. With 2 ignored, a clear for 5
    // changes nothing.
    m_Layer.ClearInvalidPointerId(5);
    EXPECT_EQ(m_Layer.GetInvalidPointerId(), 2);
    // Claimed again: the concrete layer hears it again.
    m_Layer.SetInvalidPointerId(2);
    EXPECT_EQ(m_Layer.Take(), "invalid(2, ignored 2)");
    m_Layer.Reset();
    // The id is already -1 when the hook runs, so a concrete layer can't learn from OnReset which
    // touch was ignored before.
    EXPECT_EQ(m_Layer.Take(), "reset(ignored -1)");
    EXPECT_EQ(m_Layer.GetInvalidPointerId(), -1);
    m_Layer.SetInvalidPointerId(4);
    m_Layer.ClearInvalidPointerId(4);
    EXPECT_EQ(m_Layer.GetInvalidPointerId(), -1);
}

TEST_F(DrivingPointerInputLayerTest, InsertionPutsTheSwipeLayerDirectlyBelow)
{
    RaceStack race(&m_Tweaks);
    race.Insert();
    const qx::LayerStack::LayerVector& layers = race.stack.GetLayers();
    // One push yields three layers, because the input layer brings its swipe layer along. This is
    // an ASSERT since the lines below index into the vector.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0], race.bottom);
    EXPECT_EQ(layers[1], race.input->GetSwipeInputLayer());
    EXPECT_EQ(layers[2], race.input);
    // Oriented like the rest of the stack.
    EXPECT_EQ(layers[1]->GetWidth(), 1024);
    EXPECT_EQ(layers[1]->GetHeight(), 768);
}

TEST_F(DrivingPointerInputLayerTest, InsertionRegistersTheSwipesFromTheTuningDefaults)
{
    RaceStack race(&m_Tweaks);
    race.Insert();
    const SwipeInputLayer& swipes = *race.input->GetSwipeInputLayer();
    EXPECT_FLOAT_EQ(swipes.GetGameTimeout(), 0.85f);
    struct Registered {
        SwipeInputLayer::SwipeType type;
        int bits;
        int distance;
        int tolerance;
    };
    // Left, Right and Up share one distance and tolerance, while Down has its own pair. The next
    // test shows Up and Left both following the nitro distance and Down the handbrake tolerance.
    const Registered expected[] = {{SwipeInputLayer::Left, 1, 80, 80},
                                   {SwipeInputLayer::Right, 1, 80, 80},
                                   {SwipeInputLayer::Up, 2, 80, 80},
                                   {SwipeInputLayer::Down, 6, 40, 30}};
    for (const Registered& r : expected) {
        const SwipeInputLayer::SwipeTypeParameters& p = swipes.GetRegisteredSwipe(r.type);
        EXPECT_EQ(p.registerType, r.bits) << "kind " << r.type;
        EXPECT_EQ(p.minimumDistance, r.distance) << "kind " << r.type;
        EXPECT_EQ(p.tolerance, r.tolerance) << "kind " << r.type;
    }
}

TEST_F(DrivingPointerInputLayerTest, TuningIsReadWhenInserted)
{
    m_Tweaks.m_SwipeNitroMinDist = 120.0f;
    m_Tweaks.m_SwipeHandbrakeTolerance = 12.9f;
    m_Tweaks.m_SwipeGameTimeout = 0.25f;
    RaceStack race(&m_Tweaks);
    race.Insert();
    // Changed after the insertion, so it must not show: the registered distances stay at 120. The
    // handbrake tolerance of 12.9 arrives as 12, cut off and not rounded.
    m_Tweaks.m_SwipeNitroMinDist = 10.0f;
    const SwipeInputLayer& swipes = *race.input->GetSwipeInputLayer();
    EXPECT_EQ(swipes.GetRegisteredSwipe(SwipeInputLayer::Up).minimumDistance, 120);
    EXPECT_EQ(swipes.GetRegisteredSwipe(SwipeInputLayer::Left).minimumDistance, 120);
    EXPECT_EQ(swipes.GetRegisteredSwipe(SwipeInputLayer::Down).tolerance, 12);
    EXPECT_FLOAT_EQ(swipes.GetGameTimeout(), 0.25f);
}

TEST_F(DrivingPointerInputLayerTest, BadTuningLeavesThatSwipeOff)
{
    struct BadCase {
        const char* name;
        float zarn::debug::Tweaks::*member;
        float value;
        SwipeInputLayer::SwipeType off;
    };
    // NaN, infinity and 1e20 have no int value, and converting them is undefined behaviour, so
    // they have to be caught as floats. The -40 would convert, but is refused as a distance all
    // the same.
    const BadCase cases[] = {
        {"NaN nitro distance", &zarn::debug::Tweaks::m_SwipeNitroMinDist, std::numeric_limits<float>::quiet_NaN(),
         SwipeInputLayer::Up},
        {"infinite handbrake tolerance", &zarn::debug::Tweaks::m_SwipeHandbrakeTolerance,
         std::numeric_limits<float>::infinity(), SwipeInputLayer::Down},
        {"negative handbrake distance", &zarn::debug::Tweaks::m_SwipeHandbrakeMinDist, -40.0f, SwipeInputLayer::Down},
        {"huge nitro tolerance", &zarn::debug::Tweaks::m_SwipeNitroTolerance, 1e20f, SwipeInputLayer::Up},
    };
    for (const BadCase& c : cases) {
        // Fresh tuning for each row, so one bad value doesn't carry over into the next case.
        zarn::debug::Tweaks tweaks(3);
        tweaks.*c.member = c.value;
        RaceStack race(&tweaks);
        const std::string log = qx::testsupport::CapturedStderr([&] { race.Insert(); });
        EXPECT_NE(log.find("refused"), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(race.input->GetSwipeInputLayer()->GetRegisteredSwipe(c.off).registerType, 0) << c.name;
        // A refused swipe doesn't stop the insertion: the swipe layer still takes its place on the
        // stack.
        EXPECT_EQ(race.stack.GetLayers().size(), 3u) << c.name;
    }
}

TEST_F(DrivingPointerInputLayerTest, BothLayersSeeEveryTouchAndOneRegistrationBringsBoth)
{
    RaceStack race(&m_Tweaks);
    race.input->AddEventListener(&m_Recorder);
    race.input->AddEventListener(&m_Recorder);
    race.Insert();
    // A downward stroke through the whole stack.
    Play(race.stack, {{'p', 300, 300, 0}, {'m', 300, 360, 0}, {'r', 300, 370, 0}});
    // Press, move and release all get to the bottom, so neither the input layer nor the swipe
    // layer claims a touch, even one that makes a swipe.
    EXPECT_EQ(race.bottom->touches, 3);
    EXPECT_EQ(m_Recorder.Take(), "1119@0(300,360) 1119@0(300,360) 1123@0(300,370) 1123@0(300,370)");
    race.input->ToggleNitro();
    EXPECT_EQ(m_Recorder.Take(), "1013 1013");
}

TEST_F(DrivingPointerInputLayerTest, ResetEndsTheSwipesInProgress)
{
    RaceStack race(&m_Tweaks);
    race.input->AddEventListener(&m_Recorder);
    race.Insert();
    // The first move is 60 down and starts the swipe. The second posts nothing further but moves
    // the last known position to (310,380), which is where Reset then ends the swipe without any
    // release.
    Play(race.stack, {{'p', 300, 300, 1}, {'m', 300, 360, 1}, {'m', 310, 380, 1}});
    EXPECT_EQ(m_Recorder.Take(), "1119@1(300,360)");
    race.input->SetInvalidPointerId(1);
    race.input->Reset();
    EXPECT_EQ(m_Recorder.Take(), "1123@1(310,380)");
    EXPECT_EQ(race.input->Take(), "invalid(1, ignored 1) reset(ignored -1)");
}

TEST_F(DrivingPointerInputLayerTest, RemovalTakesTheSwipeLayerAlong)
{
    RaceStack race(&m_Tweaks);
    race.Insert();
    // A weak pointer, so that the test itself doesn't keep the swipe layer alive. Its expiry shows
    // that neither the stack nor the input layer holds on to it after the removal.
    const boost::weak_ptr<SwipeInputLayer> swipes = race.input->GetSwipeInputLayer();
    race.stack.Remove(race.input);
    ASSERT_EQ(race.stack.GetLayers().size(), 1u);
    EXPECT_EQ(race.stack.GetLayers()[0], race.bottom);
    EXPECT_FALSE(race.input->GetSwipeInputLayer());
    EXPECT_TRUE(swipes.expired());
    // What still calls the layer afterwards finds no swipe layer to reach.
    race.input->Reset();
    race.input->AddEventListener(&m_Recorder);
    race.input->ToggleNitro();
    EXPECT_EQ(m_Recorder.Take(), "1013");
}

TEST_F(DrivingPointerInputLayerTest, SecondInsertionIsRefused)
{
    RaceStack race(&m_Tweaks);
    race.Insert();
    race.stack.Remove(race.input);
    // The first removal gave up the swipe layer, and a later insertion doesn't build another. The
    // stack therefore ends with two layers instead of the three of a first insertion.
    const std::string log = qx::testsupport::CapturedStderr([&] { race.Insert(); });
    EXPECT_NE(log.find("inserted again"), std::string::npos) << log;
    EXPECT_EQ(race.stack.GetLayers().size(), 2u);
}

}  // namespace
