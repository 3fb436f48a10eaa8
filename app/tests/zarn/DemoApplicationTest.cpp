// The sample program run headless from launch to termination: real frames
// from a GLES 1.1 context, the life cycle from a script, on the content the
// real make-sample-content writes.

#include "zarn/DemoApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "qx/Platform.h"
#include "qx/EngineEvents.h"
#include "qx/LayerStack.h"
#include "qx/GlyphBuffer.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/ui/Button.h"
#include "qx/ui/Slider.h"
#include "support/TempDir.h"
#include "qx/componentsold/Actor.h"
#include "zarn/track/TrackPieceComponent.h"

#include "SampleContentTool.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FFu;  // MemoryFrameSink's 0xRRGGBBAA
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kCyan = 0x00FFFFFFu;
constexpr uint32_t kMagenta = 0xFF00FFFFu;

// The platform is made once a process, so its resource folder is set before
// any run: the sample content, made afresh into a temporary folder.
class SampleContentEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        config.resourcePath = m_Dir.Path("content");
        config.documentPath = m_Dir.Path("documents");
        ASSERT_TRUE(qx::Platform::Configure(config)) << "the platform was made before the content";
    }

private:
    qx::testsupport::TempDir m_Dir;
};

::testing::Environment* const g_SampleContent = ::testing::AddGlobalTestEnvironment(new SampleContentEnvironment);

// Sees every event the layer stack offers and passes it on; drawn last in
// every frame, it notes what the interface layer shows in that frame.
class RecordingLayer : public qx::Layer {
public:
    struct Seen {
        int32_t id;
        int32_t x, y, pointer;
    };
    // The interface layer's controls as one frame shows them.
    struct Shown {
        qx::ui::Button::ButtonState button;
        float value;
        int clicks;
        std::string name;
        bool nameFieldOpen;
        bool nameEntered;
        // The component scene's game time, -1 without the scene.
        int32_t sceneMilliseconds;
        // Whether the track layer draws, and the pieces its culler left.
        bool trackShowing;
        std::vector<std::string> trackPieces;
    };
    RecordingLayer() : qx::Layer("Recording") {}
    bool OnEvent(const qx::Event& event) override
    {
        Seen seen{event.GetEventId(), -1, -1, -1};
        if (const auto* press = dynamic_cast<const qx::PointerPressEvent*>(&event)) {
            seen.x = press->GetX();
            seen.y = press->GetY();
            seen.pointer = press->GetPointer();
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Seen.push_back(seen);
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        const boost::shared_ptr<zarn::ControlsLayer> controls = m_Controls.lock();
        if (!controls)
            return;
        const boost::shared_ptr<zarn::SceneLayer> scene = m_Scene.lock();
        const boost::shared_ptr<zarn::TrackLayer> track = m_Track.lock();
        std::vector<std::string> pieces;
        if (track && track->IsShowing())
            for (const auto& piece : track->GetCuller().visiblePieces)
                pieces.push_back(qx::StringToStdString(piece->GetActorPointer()->GetName()));
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Shown.push_back({controls->GetButton()->GetState(), controls->GetSlider()->GetValue(),
                           controls->GetClickCount(), qx::StringToStdString(controls->GetName()),
                           controls->GetNameField() != nullptr, controls->IsNameEntered(),
                           scene ? scene->GetMilliseconds() : -1, track && track->IsShowing(), pieces});
    }
    // Set on the game thread before the first frame; not kept alive here,
    // so the layers go with the application.
    void SetControls(const boost::shared_ptr<zarn::ControlsLayer>& controls) { m_Controls = controls; }
    void SetScene(const boost::shared_ptr<zarn::SceneLayer>& scene) { m_Scene = scene; }
    void SetTrack(const boost::shared_ptr<zarn::TrackLayer>& track) { m_Track = track; }
    std::vector<Seen> GetSeen()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Seen;
    }
    // One entry a drawn frame, in order.
    std::vector<Shown> GetShown()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Shown;
    }
    // The life-cycle events only, in order.
    std::vector<int32_t> LifeCycle()
    {
        std::vector<int32_t> ids;
        for (const Seen& s : GetSeen())
            if (s.id >= qx::kAppActivateEventId && s.id <= qx::kAppResumeEventId)
                ids.push_back(s.id);
        return ids;
    }

private:
    std::mutex m_Lock;
    std::vector<Seen> m_Seen;
    std::vector<Shown> m_Shown;
    boost::weak_ptr<zarn::ControlsLayer> m_Controls;
    boost::weak_ptr<zarn::SceneLayer> m_Scene;
    boost::weak_ptr<zarn::TrackLayer> m_Track;
};

class TestApplication : public zarn::DemoApplication {
public:
    explicit TestApplication(const boost::shared_ptr<RecordingLayer>& recorder) : m_Recorder(recorder) {}
    void OnCreate() override
    {
        hooks.push_back("create");
        zarn::DemoApplication::OnCreate();
        m_Recorder->SetControls(GetControlsLayer());
        m_Recorder->SetScene(GetSceneLayer());
        m_Recorder->SetTrack(GetTrackLayer());
        GetLayerStack()->Push(m_Recorder);
    }
    void OnActivate() override
    {
        hooks.push_back("activate");
        zarn::DemoApplication::OnActivate();
    }
    // Written on the game thread, read once the run has ended.
    std::vector<std::string> hooks;

private:
    boost::shared_ptr<RecordingLayer> m_Recorder;
};

struct HeadlessRun {
    boost::shared_ptr<RecordingLayer> recorder{new RecordingLayer};
    qx::MemoryFrameSink sink;
    // Long runs look at their frames through sinks of their own instead of
    // keeping every frame.
    bool keepFrames = true;
    std::vector<qx::IFrameSink*> extraSinks;
    std::vector<std::string> hooks;
    int result = -1;
    int frames = 0;

    void Run(const std::string& script, int frameCount = -1)
    {
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse(script));
        options.frames = frameCount;
        if (keepFrames)
            options.sinks.push_back(&sink);
        for (qx::IFrameSink* extra : extraSinks)
            options.sinks.push_back(extra);
        std::unique_ptr<TestApplication> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new TestApplication(recorder));
            return app.get();
        };
        // The engine's ordered shutdown deletes the application.
        options.services.systemShutdown = [&] {
            if (app)
                hooks = app->hooks;
            app.reset();
        };
        qx::HeadlessHost host(options);
        result = host.Run();
        frames = host.GetFrameCount();
        // The sprite renderer and its glyph pages live for the process, as
        // they do in the program. Emptied, the pages take the next run's
        // glyphs where this run put them, so runs in one process repeat
        // pixel for pixel as runs in separate processes do.
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        EXPECT_FALSE(app) << "the application outlived termination";
    }
};

TEST(DemoApplicationTest, TenFramesShowTheBlueRectangleOnRedUpright)
{
    HeadlessRun run;
    run.Run("", 10);
    ASSERT_EQ(0, run.result);
    ASSERT_EQ(10u, run.sink.GetFrames().size());
    const qx::MemoryFrameSink::Frame& frame = run.sink.GetFrames().back();
    ASSERT_EQ(1024, frame.width);
    ASSERT_EQ(768, frame.height);

    // The rectangle spans (256, 192) to (768, 576) on the landscape screen.
    const struct {
        int x, y;
        uint32_t colour;
    } points[] = {
        {512, 384, kBlue}, {257, 193, kBlue}, {766, 574, kBlue},  // inside, near the corners
        {254, 384, kRed},  {770, 384, kRed},  {512, 190, kRed},  {512, 578, kRed},  // just outside
        {5, 400, kRed},    {1018, 400, kRed},                                       // the edges
        {80, 80, kGreen},  // the square at the top left: the frame is not turned or mirrored
    };
    for (const auto& p : points)
        EXPECT_EQ(p.colour, frame.PixelAt(p.x, p.y)) << "at (" << p.x << ", " << p.y << ")";

    EXPECT_EQ((std::vector<std::string>{"create", "activate"}), run.hooks);
}

uint8_t Channel(uint32_t rgba, int shift)
{
    return static_cast<uint8_t>(rgba >> shift);
}

// Red, green and blue each within the tolerance: the screen's colour
// buffer keeps 5 or 6 bits a channel, so colours between the extremes
// come back rounded.
bool NearColour(uint32_t expected, uint32_t got, int tolerance)
{
    for (int shift = 8; shift < 32; shift += 8) {
        if (std::abs(Channel(expected, shift) - Channel(got, shift)) > tolerance)
            return false;
    }
    return true;
}

// The sprite layer's images and its line of text, drawn from the sample
// texture pack and a glyph page over the red background.
TEST(DemoApplicationTest, TheSpriteLayerShowsThePacksImagesAndALineOfText)
{
    HeadlessRun run;
    run.Run("", 3);
    ASSERT_EQ(0, run.result);
    ASSERT_FALSE(run.sink.GetFrames().empty());
    const qx::MemoryFrameSink::Frame& frame = run.sink.GetFrames().back();

    // The star (64 points at (120, 260), point up) in gold, and red where its
    // box holds no star; the panel's dark fill over red, its light border;
    // the ring trimmed into the panel, in orange, the panel showing through
    // its hole.
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } points[] = {
        {"star middle", 152, 293, 0xFFD240FFu},
        {"star box corner", 122, 262, kRed},
        {"panel fill", 830, 505, 0x353055FFu},
        {"panel border", 821, 468, 0xE6ECFFFFu},
        {"ring band", 884, 444, 0xFF8C28FFu},
        {"ring hole", 884, 468, 0x353055FFu},
    };
    for (const auto& p : points) {
        const uint32_t got = frame.PixelAt(p.x, p.y);
        for (int shift = 8; shift < 32; shift += 8)
            EXPECT_NEAR(Channel(p.colour, shift), Channel(got, shift), 5)
                << p.what << " at (" << p.x << ", " << p.y << "): 0x" << std::hex << got;
    }

    // The caption's glyphs cover part of its line in white (their cores
    // fully, their edges blended with the red), from its pen position on;
    // the line stays red before the pen and past its end.
    int white = 0, other = 0;
    for (int y = 630; y < 672; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const uint32_t got = frame.PixelAt(x, y);
            if (got == kRed)
                continue;
            const bool inCaption = x >= 38 && x < 760;
            if (inCaption && Channel(got, 8) > 200 && Channel(got, 16) > 200 && Channel(got, 24) > 200)
                ++white;
            else if (!inCaption)
                ++other;
        }
    }
    EXPECT_GT(white, 1500) << "too little of the caption shows: " << white << " pixels";
    EXPECT_EQ(0, other) << "pixels other than red outside the caption";
}

// The component scene at the top right: the pivot at clip (0.75, 0.7), that
// is (896, 115) on the screen, with a blade 0.12 to its right that turns a
// quarter of the way round in a second of game time.
TEST(DemoApplicationTest, TheComponentSceneTurnsWithTheGamesTime)
{
    HeadlessRun run;
    run.Run("", 61);
    ASSERT_EQ(0, run.result);
    ASSERT_EQ(61u, run.sink.GetFrames().size());
    const qx::MemoryFrameSink::Frame& first = run.sink.GetFrames().front();
    const qx::MemoryFrameSink::Frame& turned = run.sink.GetFrames().back();
    // Right of the pivot at first (scaled by the aspect, 0.09 of the half
    // width: 46 points), above it a second later (0.12 of the half height).
    EXPECT_EQ(kCyan, first.PixelAt(942, 115));
    EXPECT_EQ(kRed, first.PixelAt(896, 69));
    EXPECT_EQ(kCyan, turned.PixelAt(896, 69));
    EXPECT_EQ(kRed, turned.PixelAt(942, 115));
    // The pivot itself lies between the blades.
    EXPECT_EQ(kRed, first.PixelAt(896, 115));
    EXPECT_EQ(kRed, turned.PixelAt(896, 115));
}

// The sample particle effect at the left, clip (-0.75, -0.4375): the
// emitter at (128, 552) on the screen. Its sparks rise about a quarter of a
// unit (96 points) and die near the emitter's height, within 0.4 of a unit
// to either side (scaled by the aspect, 154 points), so they stay between
// the star and the caption, some over the blue rectangle. A spark shows as
// yellow or orange over the red or blue: a green channel neither has.
TEST(DemoApplicationTest, TheSceneLayerShowsTheLoopingParticleEffect)
{
    HeadlessRun run;
    run.Run("", 121);
    ASSERT_EQ(0, run.result);
    ASSERT_EQ(121u, run.sink.GetFrames().size());
    auto sparks = [&](size_t frame, int left, int top, int right, int bottom) {
        const qx::MemoryFrameSink::Frame& f = run.sink.GetFrames()[frame];
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Channel(f.PixelAt(x, y), 16) > 60 ? 1 : 0;
        return n;
    };
    // A second in, the fountain is full; it stays full a second later, as
    // new sparks take the places of those that died.
    for (size_t frame : {60u, 120u}) {
        EXPECT_GT(sparks(frame, 0, 432, 340, 582), 300) << "frame " << frame;
        EXPECT_GT(sparks(frame, 0, 432, 340, 502), 50) << "risen sparks, frame " << frame;
        EXPECT_EQ(0, sparks(frame, 0, 582, 340, 622)) << "below the fountain, frame " << frame;
        EXPECT_EQ(0, sparks(frame, 300, 432, 450, 622)) << "right of the fountain, frame " << frame;
    }
    EXPECT_NE(run.sink.GetFrames()[60].rgbaTopDown, run.sink.GetFrames()[120].rgbaTopDown) << "the sparks move";
}

// The name field beside the interface panel: typed text arrives as text
// events on the game thread and shows in the field, in white in the skin's
// font; the return key ends editing, the field closes and the layer writes
// its greeting, which reaches further right than the name alone.
TEST(DemoApplicationTest, TheNameFieldTakesTypedTextAndTheGreetingReplacesIt)
{
    HeadlessRun run;
    run.Run("at 5 text \"Robin\"\nat 10 return\n", 16);
    ASSERT_EQ(0, run.result);
    const std::vector<RecordingLayer::Shown> shown = run.recorder->GetShown();
    // While the field is open, frames are shown from the main thread and the
    // game thread may have drawn one more when the run ends.
    ASSERT_GE(shown.size(), 16u);
    EXPECT_TRUE(shown[2].nameFieldOpen);
    EXPECT_EQ("", shown[2].name);
    EXPECT_EQ("Robin", shown[8].name);
    EXPECT_TRUE(shown[8].nameFieldOpen);
    EXPECT_FALSE(shown[8].nameEntered);
    EXPECT_TRUE(shown[15].nameEntered);
    EXPECT_FALSE(shown[15].nameFieldOpen);
    EXPECT_EQ("Robin", shown[15].name);

    auto white = [&](size_t frame, int left, int right) {
        const qx::MemoryFrameSink::Frame& f = run.sink.GetFrames()[frame];
        int n = 0;
        for (int y = zarn::ControlsLayer::kFieldTop; y < zarn::ControlsLayer::kFieldTop + zarn::ControlsLayer::kFieldHeight; ++y)
            for (int x = left; x < right; ++x)
                n += NearColour(0xFFFFFFFFu, f.PixelAt(x, y), 8) ? 1 : 0;
        return n;
    };
    constexpr int kLeft = zarn::ControlsLayer::kFieldLeft;
    EXPECT_GT(white(8, kLeft, kLeft + 60), 20) << "the typed name";
    EXPECT_EQ(0, white(8, kLeft + 70, kLeft + zarn::ControlsLayer::kFieldWidth));
    EXPECT_GT(white(15, kLeft + 70, kLeft + zarn::ControlsLayer::kFieldWidth), 20) << "the greeting";
}

TEST(DemoApplicationTest, ALifeCycleTripReachesTheLayersInOrderAndTerminates)
{
    HeadlessRun run;
    run.Run("at 3 resign\n"
            "at 4 background\n"
            "at 6 foreground\n"
            "at 7 active\n"
            "at 10 resign\n"
            "at 11 background\n"
            "at 12 terminate\n",
            100);
    EXPECT_EQ(0, run.result);
    // Terminated by the script, long before the frame limit.
    EXPECT_EQ(12, run.frames);
    using namespace qx;
    EXPECT_EQ((std::vector<int32_t>{kAppActivateEventId, kAppDeactivateEventId, kAppSuspendEventId,
                                    kAppResumeEventId, kAppActivateEventId, kAppDeactivateEventId,
                                    kAppSuspendEventId}),
              run.recorder->LifeCycle());
    // Created once, activated after every park.
    EXPECT_EQ((std::vector<std::string>{"create", "activate", "activate"}), run.hooks);
}

TEST(DemoApplicationTest, ResignAndActiveWithoutBackgroundSendNoSuspension)
{
    HeadlessRun run;
    run.Run("at 2 resign\nat 3 active\n", 6);
    EXPECT_EQ(0, run.result);
    using namespace qx;
    // The final tear-down adds its own deactivation and suspension.
    EXPECT_EQ((std::vector<int32_t>{kAppActivateEventId, kAppDeactivateEventId, kAppActivateEventId,
                                    kAppDeactivateEventId, kAppSuspendEventId}),
              run.recorder->LifeCycle());
}

TEST(DemoApplicationTest, ScriptedTouchesReachTheLayersTurnedToTheScreen)
{
    HeadlessRun run;
    // The device upright is 768 x 1024 points; the game holds it turned.
    run.Run("at 2 press 1 700 100\nat 3 release 1\n", 5);
    EXPECT_EQ(0, run.result);
    std::vector<RecordingLayer::Seen> presses;
    for (const RecordingLayer::Seen& s : run.recorder->GetSeen())
        if (s.id == qx::kPointerPressEventId)
            presses.push_back(s);
    ASSERT_EQ(1u, presses.size());
    EXPECT_EQ(0, presses[0].pointer);
    // Inside the landscape screen, whichever way it is turned.
    EXPECT_GE(presses[0].x, 0);
    EXPECT_LT(presses[0].x, 1024);
    EXPECT_GE(presses[0].y, 0);
    EXPECT_LT(presses[0].y, 768);
}

TEST(DemoApplicationTest, RunsRepeatFrameForFrame)
{
    HeadlessRun first, second;
    first.Run("", 20);
    second.Run("", 20);
    ASSERT_EQ(20u, first.sink.GetFrames().size());
    ASSERT_EQ(20u, second.sink.GetFrames().size());
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(first.sink.GetFrames()[i].rgbaTopDown, second.sink.GetFrames()[i].rgbaTopDown) << "frame " << i;
    // The yellow block moves with the virtual clock.
    EXPECT_NE(first.sink.GetFrames()[0].rgbaTopDown, first.sink.GetFrames()[19].rgbaTopDown);
}

// The interface layer's panel at the top of the screen: a tap on its
// button and a drag of its slider's knob to the top of the travel. The
// slider spans y 28 to 164 (its knob 30 high, so the travel is 106 points
// from y 43, the maximum, down to 149, the minimum); the bar beside it is
// filled from the bottom by the slider's value, and each click changes the
// bar's colour.
TEST(DemoApplicationTest, ATapClicksTheInterfacesButtonAndADragMovesItsSlider)
{
    HeadlessRun run;
    // The device upright: a point (x, y) of the screen is (768 - y, x).
    run.Run("at 2 press 1 672 560\n"   // the button, at (560, 96)
            "at 5 release 1\n"
            "at 8 press 1 672 350\n"   // the knob, at (350, 96): the middle, 0.5
            "at 10 move 1 708 350\n"   // (350, 60)
            "at 12 move 1 728 350\n"   // (350, 40), above the travel: the maximum
            "at 14 release 1\n",
            20);
    ASSERT_EQ(0, run.result);
    const std::vector<qx::MemoryFrameSink::Frame>& frames = run.sink.GetFrames();
    const std::vector<RecordingLayer::Shown> shown = run.recorder->GetShown();
    ASSERT_EQ(20u, frames.size());
    ASSERT_GE(shown.size(), frames.size()) << "a frame the recorder did not see drawn";

    // The click arrives: the button shows Pressed, then Released with the
    // click counted, then Normal again.
    std::vector<qx::ui::Button::ButtonState> states;
    std::vector<float> values;
    size_t firstPressed = frames.size(), firstReleased = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (states.empty() || states.back() != shown[i].button)
            states.push_back(shown[i].button);
        if (values.empty() || values.back() != shown[i].value)
            values.push_back(shown[i].value);
        if (shown[i].button == qx::ui::Button::Pressed && firstPressed == frames.size())
            firstPressed = i;
        if (shown[i].button == qx::ui::Button::Released && firstReleased == frames.size())
            firstReleased = i;
        EXPECT_EQ(shown[i].clicks, i >= firstReleased ? 1 : 0) << "frame " << i;
    }
    using B = qx::ui::Button;
    EXPECT_EQ((std::vector<B::ButtonState>{B::Normal, B::Pressed, B::Released, B::Normal}), states);
    // The press on the knob's own value reports nothing; each move does.
    ASSERT_EQ(3u, values.size());
    EXPECT_FLOAT_EQ(0.5f, values[0]);
    EXPECT_FLOAT_EQ(1.0f - 17.0f / 106.0f, values[1]);
    EXPECT_FLOAT_EQ(1.0f, values[2]);
    ASSERT_LT(firstReleased, frames.size());

    constexpr uint32_t kPanel = 0xE6E6E6FFu;
    constexpr uint32_t kButton = 0x404040FFu;
    constexpr uint32_t kPressed = 0xFFFFC8FFu;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    constexpr uint32_t kBlack = 0x000000FFu;
    struct Point {
        const char* what;
        size_t frame;
        int x, y;
        uint32_t colour;
    };
    const Point points[] = {
        {"panel", 0, 330, 170, kPanel},
        {"button untouched", 0, 540, 80, kButton},
        {"button held", firstPressed, 540, 80, kPressed},
        {"button clicked", firstReleased, 540, 80, kButton},
        {"knob in the middle", 0, 346, 96, kWhite},
        {"travel above the knob", 0, 346, 40, kPanel},
        {"bar empty above half", 0, 448, 40, kBlack},
        {"bar filled below half", 0, 448, 150, kGreen},
        {"knob at the top", 19, 346, 40, kWhite},
        {"travel below the knob", 19, 346, 96, kPanel},
        {"bar full in the colour after a click", 19, 448, 40, kCyan},
        {"button after the click", 19, 540, 80, kButton},
    };
    for (const Point& p : points) {
        const uint32_t got = frames[p.frame].PixelAt(p.x, p.y);
        EXPECT_TRUE(NearColour(p.colour, got, 8))
            << p.what << " in frame " << p.frame << " at (" << p.x << ", " << p.y << "): 0x" << std::hex << got;
    }
}

TEST(DemoApplicationTest, ABadScriptCommandFailsTheRun)
{
    HeadlessRun run;
    run.Run("at 2 release 7\n", 4);  // finger 7 was never down
    EXPECT_EQ(1, run.result);
}

// The beacon's lamp over the blue rectangle, as each frame shows it: where
// its magenta square lies (the centre of its pixels), the colours at a few
// labelled points and a digest of the whole frame. Kept instead of the
// frames, so that a run of the length of the demonstration holds little
// memory.
class LampSink : public qx::IFrameSink {
public:
    struct Probe {
        const char* what;
        int x, y;  // screen points, y from the top
    };
    // Where the lamp stands at its clips' turning points: low and high in
    // the bob, at the left end of the sweep; and the middle of the stage.
    static constexpr Probe kProbes[] = {
        {"the low place", 512, 455},
        {"the middle", 512, 384},
        {"the high place", 512, 313},
        {"the left place", 412, 384},
    };
    enum ProbeIndex { kLow, kMiddle, kHigh, kLeftPlace };
    struct Seen {
        int pixels = 0;
        double x = 0.0, y = 0.0;  // screen points, y from the top
        uint64_t digest = 0;
        std::vector<uint32_t> probes;  // 0xRRGGBBAA, in the order of kProbes
    };
    // The blue rectangle, which the lamp never leaves.
    static constexpr int kLeft = 256, kTop = 192, kWidth = 512, kHeight = 384;

    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        Seen seen;
        // The frame's bytes, taken once: the loops below visit every byte
        // or every pixel of the rectangle, each frame.
        const uint8_t* const bytes = rgbaBottomUp.data();
        const size_t size = rgbaBottomUp.size();
        // FNV-1a over the frame's eight-byte words, then any bytes left.
        // The words are copied out in one go, into a buffer kept from
        // frame to frame.
        seen.digest = 14695981039346656037ull;
        const size_t words = size / 8;
        m_Words.resize(words);
        if (words > 0)
            std::memcpy(m_Words.data(), bytes, words * 8);
        const uint64_t* const word = m_Words.data();
        for (size_t i = 0; i < words; ++i)
            seen.digest = (seen.digest ^ word[i]) * 1099511628211ull;
        for (size_t i = words * 8; i < size; ++i)
            seen.digest = (seen.digest ^ bytes[i]) * 1099511628211ull;
        auto row = [&](int y) { return bytes + static_cast<size_t>(height - 1 - y) * width * 4; };
        auto at = [&](int x, int y) { return row(y) + static_cast<size_t>(x) * 4; };
        for (const Probe& p : kProbes) {
            const uint8_t* c = at(p.x, p.y);
            seen.probes.push_back(static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
                                  static_cast<uint32_t>(c[2]) << 8 | c[3]);
        }
        double sumX = 0.0, sumY = 0.0;
        for (int y = kTop; y < kTop + kHeight && y < height; ++y) {
            const uint8_t* const line = row(y);
            for (int x = kLeft; x < kLeft + kWidth && x < width; ++x) {
                const uint8_t* p = line + static_cast<size_t>(x) * 4;
                if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
                    ++seen.pixels;
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                }
            }
        }
        if (seen.pixels > 0) {
            seen.x = sumX / seen.pixels;
            seen.y = sumY / seen.pixels;
        }
        m_Seen.push_back(std::move(seen));
        return true;
    }
    const std::vector<Seen>& GetSeen() const { return m_Seen; }

private:
    std::vector<Seen> m_Seen;
    std::vector<uint64_t> m_Words;
};

// The clips of the sample model (see make-sample-content): the lamp's
// offset, in the stage's units, from the clip's time in milliseconds.
// Both are linear and repeat every 1600 ms.
double Swing(int32_t milliseconds, double amplitude)
{
    const int32_t t = milliseconds % 1600;
    return t < 800 ? -amplitude + 2.0 * amplitude * t / 800.0 : amplitude - 2.0 * amplitude * (t - 800) / 800.0;
}

// The beacon's stage stands at the middle of the screen, (512, 384), and
// undoes the screen's aspect: a stage unit is 384 points either way.
constexpr double kStagePoints = 384.0;

// The lamp bobs up and down with its first clip alone; at one second of
// game time the scene cross-fades it into the second clip, and half a
// second later the lamp sweeps from side to side, its bob all but gone.
// The run is the demonstration's length, 3 seconds of the virtual clock.
TEST(DemoApplicationTest, TheBeaconBobsThenCrossFadesIntoASweep)
{
    LampSink lamp;
    HeadlessRun run;
    run.keepFrames = false;
    run.extraSinks.push_back(&lamp);
    run.Run("", 181);
    ASSERT_EQ(0, run.result);
    const std::vector<LampSink::Seen>& seen = lamp.GetSeen();
    const std::vector<RecordingLayer::Shown> shown = run.recorder->GetShown();
    ASSERT_EQ(181u, seen.size());
    ASSERT_GE(shown.size(), seen.size());

    // The square is 0.06 of a unit in half-size: 46 points a side.
    constexpr int kSquarePixels = 46 * 46;
    size_t fade = seen.size();
    double bobLow = 1e9, bobHigh = -1e9, sweepLeft = 1e9, sweepRight = -1e9;
    bool blended = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        const int32_t t = shown[i].sceneMilliseconds;
        const LampSink::Seen& s = seen[i];
        ASSERT_NEAR(kSquarePixels, s.pixels, 2 * 46 + 1) << "frame " << i << " at " << t << " ms";
        if (t < zarn::SceneLayer::kCrossFadeAtMilliseconds) {
            // The first clip alone: straight up and down, where it says.
            EXPECT_NEAR(512.0, s.x, 1.0) << "frame " << i << " at " << t << " ms";
            EXPECT_NEAR(384.0 - kStagePoints * Swing(t, 0.2), s.y, 1.5) << "frame " << i << " at " << t << " ms";
            bobLow = std::min(bobLow, s.y);
            bobHigh = std::max(bobHigh, s.y);
            continue;
        }
        if (fade == seen.size())
            fade = i;
        const int32_t sinceFade = t - zarn::SceneLayer::kCrossFadeAtMilliseconds;
        if (sinceFade < 500 && std::abs(s.x - 512.0) > 5.0 && std::abs(s.y - 384.0) > 5.0)
            blended = true;
        if (sinceFade >= 1500) {
            // The second clip alone, counted from the frame before the
            // fade: the step of the fade's frame is its first.
            const int32_t sweepTime = t - shown[fade - 1].sceneMilliseconds;
            EXPECT_NEAR(512.0 + kStagePoints * Swing(sweepTime, 0.3), s.x, 1.5) << "frame " << i << " at " << t
                                                                                 << " ms";
            EXPECT_NEAR(384.0, s.y, 1.5) << "frame " << i << " at " << t << " ms";
            sweepLeft = std::min(sweepLeft, s.x);
            sweepRight = std::max(sweepRight, s.x);
        }
    }
    ASSERT_GT(fade, 0u);
    ASSERT_LT(fade, seen.size());
    EXPECT_GT(bobHigh - bobLow, 140.0) << "the lamp bobs";
    EXPECT_TRUE(blended) << "no frame of the cross-fade shows both clips";
    EXPECT_GT(sweepRight - sweepLeft, 80.0) << "the lamp sweeps";

    // Labelled points in the frames at the clips' turning points: the lamp
    // low at the start, high 800 ms in, and to the left 1600 ms after the
    // cross-fade, where the sweep starts again; blue where it has gone.
    auto frameAt = [&](int32_t milliseconds) {
        size_t i = 0;
        while (i + 1 < seen.size() && shown[i].sceneMilliseconds < milliseconds)
            ++i;
        return i;
    };
    const size_t start = 0, top = frameAt(800), left = frameAt(2600);
    using L = LampSink;
    const struct {
        const char* what;
        size_t frame;
        L::ProbeIndex probe;
        uint32_t colour;
    } points[] = {
        {"the lamp low at the start", start, L::kLow, kMagenta},
        {"the middle clear at the start", start, L::kMiddle, kBlue},
        {"the lamp high at 800 ms", top, L::kHigh, kMagenta},
        {"the low place clear at 800 ms", top, L::kLow, kBlue},
        {"the lamp left after the fade", left, L::kLeftPlace, kMagenta},
        {"the high place clear after the fade", left, L::kHigh, kBlue},
        {"the low place clear after the fade", left, L::kLow, kBlue},
    };
    for (const auto& p : points) {
        const uint32_t got = seen[p.frame].probes[p.probe];
        EXPECT_EQ(p.colour, got) << p.what << " (frame " << p.frame << ", " << L::kProbes[p.probe].what << "): 0x"
                                 << std::hex << got;
    }

    // Two runs on the virtual clock show the same frames, through the
    // cross-fade.
    LampSink again;
    HeadlessRun second;
    second.keepFrames = false;
    second.extraSinks.push_back(&again);
    second.Run("", 181);
    ASSERT_EQ(seen.size(), again.GetSeen().size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].digest, again.GetSeen()[i].digest) << "frame " << i;
}

// Keeps the last frame only, as the memory sink stores frames. Each frame
// is copied into the same buffer; the last is turned upright when asked for.
class LastFrameSink : public qx::IFrameSink {
public:
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        m_Width = width;
        m_Height = height;
        m_BottomUp = rgbaBottomUp;
        m_Turned = false;
        return true;
    }
    const qx::MemoryFrameSink::Frame& GetLast()
    {
        qx::MemoryFrameSink one;
        if (!m_Turned && one.OnFrame(m_Width, m_Height, m_BottomUp) && !one.GetFrames().empty())
            m_Last = one.GetFrames().back();
        m_Turned = true;
        return m_Last;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_BottomUp;
    bool m_Turned = false;
    qx::MemoryFrameSink::Frame m_Last;
};

// Past three and a half seconds the sample track, loaded through the track
// loader, fills the picture: the road runs from the bottom of the screen to
// its middle between the grass, under the sky; the culler has kept the
// pieces ahead of the camera and hidden the bend behind it and the far
// straight, which lies outside the view.
TEST(DemoApplicationTest, TheTrackFrameShowsTheOvalFromBehindItsStart)
{
    LastFrameSink last;
    HeadlessRun run;
    run.keepFrames = false;
    run.extraSinks.push_back(&last);
    run.Run("", 231);
    ASSERT_EQ(0, run.result);
    const std::vector<RecordingLayer::Shown> shown = run.recorder->GetShown();
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(180u, shown.size());
    EXPECT_FALSE(shown[180].trackShowing) << "the track came in before the demonstration's three seconds";
    ASSERT_TRUE(shown.back().trackShowing);

    ASSERT_EQ(1024, last.GetLast().width);
    ASSERT_EQ(768, last.GetLast().height);
    // The oval's textured asphalt (its grain about the grey, off the
    // centre line's dashes) and grass (green well above red and blue).
    constexpr uint32_t kAsphalt = 0x505058FFu;
    constexpr uint32_t kSky = 0x87B4E6FFu;
    const auto isGrass = [](uint32_t rgba) {
        const int r = static_cast<int>(rgba >> 24), g = static_cast<int>((rgba >> 16) & 0xFFu),
                  b = static_cast<int>((rgba >> 8) & 0xFFu);
        return g > r + 40 && g > b + 40;
    };
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
        int tolerance;
    } points[] = {
        {"the road 33 m ahead, mid-screen", 512, 384, kAsphalt, 16},
        {"the road near the start line, beside the centre line", 600, 650, kAsphalt, 16},
        {"the sky above the horizon, beside the interface", 900, 100, kSky, 8},
    };
    for (const auto& p : points) {
        const uint32_t got = last.GetLast().PixelAt(p.x, p.y);
        EXPECT_TRUE(NearColour(p.colour, got, p.tolerance))
            << p.what << " (" << p.x << ", " << p.y << "): 0x" << std::hex << got;
    }
    const uint32_t grass = last.GetLast().PixelAt(900, 384);
    EXPECT_TRUE(isGrass(grass)) << "the grass outside the road (900, 384): 0x" << std::hex << grass;

    const std::vector<std::string>& pieces = shown.back().trackPieces;
    const auto has = [&](const char* name) { return std::find(pieces.begin(), pieces.end(), name) != pieces.end(); };
    for (const char* ahead : {"piece00", "piece01", "piece02", "piece03", "piece04"})
        EXPECT_TRUE(has(ahead)) << ahead << " is ahead of the camera";
    // piece08's scenery (buildings beyond the far straight's wall) reaches
    // into the view; the pieces past it stay out.
    for (const char* hidden : {"piece09", "piece10"})
        EXPECT_FALSE(has(hidden)) << hidden << " is outside the view";
}

}  // namespace
