/*
 * Checks the GL view from two sides. Most tests put it on a fake surface that makes no GL calls
 * and notes what it is asked, so the view's choices of colour format, context version, scale and
 * teardown order can be read from a log. The pixel tests put it on a headless surface instead,
 * draw with GL calls and examine the frames that the surface passes back. In both cases the view
 * owns its surface, so whatever the surface writes to, the log or the list of frames, has to
 * outlive the view.
 */
#include "platform/linux/qx/ViewGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/linux/qx/gles/HeadlessGLESSurface.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/FrameBufferGLES.h"
#include "platform/opengles/qx/m3g/RenderBufferGLES.h"
#include "qx/Event.h"
#include "qx/GLESConfig.h"
#include "qx/IEventListener.h"
#include "qx/Orientation.h"

namespace {

using qx::gles::GLESSurface;

// What a fake surface was asked, kept apart from it so that it can be read
// after the view (and the surface with it) is gone.
struct SurfaceLog {
    // Holds the calls whose order matters: making current, releasing, destroying the context and
    // the end of the surface. Context creation is kept in versionsAsked instead.
    std::vector<std::string> calls;
    std::vector<int> versionsAsked;
    std::vector<float> scalesSet;
    // Starts at the opposite of what the view is expected to set, so a view that never sets the
    // property fails the test.
    bool retainedBacking = true;
    int format = -1;
};

// A surface without GL, for everything the view decides by itself.
class FakeSurface : public GLESSurface {
public:
    // What the surface pretends to be. The default width has a fraction so that a test can see it
    // cut to whole points.
    struct Options {
        float width = 1024.7f;
        float height = 768.0f;
        bool hasContentScale = false;
        float contentScale = 1.0f;
        std::set<int> versionsOffered{1};
        // When false, CreateContext still succeeds but the context never becomes current, which is
        // a different failure from offering no version.
        bool canBeCurrent = true;
    };
    FakeSurface(SurfaceLog& log, const Options& options) : m_Log(log), m_Options(options) {}
    // Writes to the log while the view is being destroyed, so a test declares its log before the
    // view.
    ~FakeSurface() override { m_Log.calls.push_back("~Surface"); }

    float GetWidth() const override { return m_Options.width; }
    float GetHeight() const override { return m_Options.height; }
    bool HasContentScale() const override { return m_Options.hasContentScale; }
    float GetContentScale() const override { return m_Options.contentScale; }
    // Besides noting the value it replaces the one reported, so later calls to GetContentScale
    // return what the view set.
    void SetContentScale(float scale) override
    {
        m_Log.scalesSet.push_back(scale);
        m_Options.contentScale = scale;
    }
    void SetDrawableProperties(bool retainedBacking, ColorFormat format) override
    {
        m_Log.retainedBacking = retainedBacking;
        m_Log.format = format;
    }
    bool CreateContext(int apiVersion) override
    {
        // Noted before the check, so that refused versions appear too: a request for 2 on a
        // surface offering only 1 leaves {2, 1}.
        m_Log.versionsAsked.push_back(apiVersion);
        if (!m_Options.versionsOffered.count(apiVersion))
            return false;
        m_HasContext = true;
        // A new context is current at once, without a "MakeCurrent" entry in the log.
        m_Current = m_Options.canBeCurrent;
        return true;
    }
    bool HasContext() const override { return m_HasContext; }
    bool MakeCurrent() override
    {
        // The attempt is logged even if it fails, and it fails without a context or when the
        // options forbid it.
        m_Log.calls.push_back("MakeCurrent");
        m_Current = m_HasContext && m_Options.canBeCurrent;
        return m_Current;
    }
    bool IsCurrent() const override { return m_Current; }
    void ReleaseCurrent() override
    {
        m_Log.calls.push_back("ReleaseCurrent");
        m_Current = false;
    }
    void DestroyContext() override
    {
        m_Log.calls.push_back("DestroyContext");
        m_HasContext = m_Current = false;
    }
    // This and the next call refuse, so tests that need a colour buffer or a presented frame use
    // the headless surface.
    bool AllocateRenderbufferStorage() override { return false; }
    bool PresentRenderbuffer() override { return false; }

    // The thread switched to another context.
    void LoseCurrent() { m_Current = false; }

private:
    SurfaceLog& m_Log;
    // A copy of its own, so SetContentScale changes this surface and leaves the test's options as
    // they were.
    Options m_Options;
    bool m_HasContext = false;
    bool m_Current = false;
};

qx::GLESConfig Config(int red, int green, int blue, int alpha, int apiVersion = 1)
{
    qx::GLESConfig c;
    c.redBits = red;
    c.greenBits = green;
    c.blueBits = blue;
    c.alphaBits = alpha;
    c.apiVersion = apiVersion;
    return c;
}

// The view comes back not yet initialised; the caller still has to run InitWithConfig. The scale
// is captured by value because the view may call the function after MakeView has returned.
std::unique_ptr<qx::ViewGLES> MakeView(SurfaceLog& log, const FakeSurface::Options& options, int defaultScale = 1)
{
    return std::unique_ptr<qx::ViewGLES>(
        new qx::ViewGLES(std::unique_ptr<GLESSurface>(new FakeSurface(log, options)), [defaultScale] {
            return defaultScale;
        }));
}

// Keeps just the event ids in order of arrival, which is enough to tell presses from cancels.
class EventRecorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return true;
    }
    std::vector<int> ids;
};

// A request that fits in 5-6-5 with no alpha gets the 16-bit format. One bit more in a single
// channel is enough for RGBA8, so the table exceeds each channel in turn: 6 for red, 7 for green,
// 6 for blue, 1 for alpha.
TEST(ViewGLESTest, ColourFormatFollowsTheRequestedDepths)
{
    struct Case {
        int red, green, blue, alpha;
        GLESSurface::ColorFormat expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, GLESSurface::kColorFormatRGB565},  // the engine's default request
        {5, 6, 5, 0, GLESSurface::kColorFormatRGB565},  {6, 6, 5, 0, GLESSurface::kColorFormatRGBA8},
        {5, 7, 5, 0, GLESSurface::kColorFormatRGBA8},   {5, 6, 6, 0, GLESSurface::kColorFormatRGBA8},
        {5, 6, 5, 1, GLESSurface::kColorFormatRGBA8},   {8, 8, 8, 8, GLESSurface::kColorFormatRGBA8},
    };
    for (const Case& c : cases) {
        // Declared ahead of the view, and so destroyed after it, because the surface still logs in
        // its destructor.
        SurfaceLog log;
        auto view = MakeView(log, FakeSurface::Options());
        view->InitWithConfig(Config(c.red, c.green, c.blue, c.alpha), nullptr);
        EXPECT_EQ(log.format, c.expected) << c.red << c.green << c.blue << c.alpha;
        // Contents are not kept after presenting.
        EXPECT_FALSE(log.retainedBacking);
    }
}

// Only a request for exactly 2 tries ES 2, and a refusal falls back to 1. Other values, here 3, 0
// and -1, go straight to version 1, even where 3 is on offer. The view reports the context it got,
// not the one requested: 1.1 or 2.0.
TEST(ViewGLESTest, ContextIsES2OnlyWhenAskedForAndOffered)
{
    struct Case {
        int requested;
        std::set<int> offered;
        std::vector<int> expectAsked;
        int expectMajor, expectMinor;
    };
    const Case cases[] = {
        {1, {1, 2}, {1}, 1, 1}, {2, {1, 2}, {2}, 2, 0}, {2, {1}, {2, 1}, 1, 1},
        {3, {1, 2, 3}, {1}, 1, 1}, {0, {1, 2}, {1}, 1, 1}, {-1, {1, 2}, {1}, 1, 1},
    };
    for (const Case& c : cases) {
        SurfaceLog log;
        FakeSurface::Options options;
        options.versionsOffered = c.offered;
        auto view = MakeView(log, options);
        // Until InitWithConfig has created a context the major version is 0.
        EXPECT_EQ(view->GetGLESMajorVersion(), 0);
        view->InitWithConfig(Config(8, 8, 8, 8, c.requested), nullptr);
        EXPECT_EQ(log.versionsAsked, c.expectAsked) << "requested " << c.requested;
        EXPECT_EQ(view->GetGLESMajorVersion(), c.expectMajor) << "requested " << c.requested;
        EXPECT_EQ(view->GetGLESMinorVersion(), c.expectMinor) << "requested " << c.requested;
        EXPECT_TRUE(view->GetSurface().IsCurrent());
        EXPECT_NE(view->GetContextBinder(), nullptr);
    }
}

// With a scale on the screen, the platform's value is set exactly once and replaces the earlier
// 3.0. Without one nothing is set, and the bridge answers 1 although the platform says 2 and the
// surface still reports 3.0.
TEST(ViewGLESTest, ContentScaleIsThePlatformsOnlyOnAScreenWithAScale)
{
    struct Case {
        bool hasContentScale;
        int platformScale;
        std::vector<float> expectSet;
        int expectBridgeScale;
    };
    const Case cases[] = {{true, 2, {2.0f}, 2}, {true, 1, {1.0f}, 1}, {false, 2, {}, 1}};
    for (const Case& c : cases) {
        SurfaceLog log;
        FakeSurface::Options options;
        options.hasContentScale = c.hasContentScale;
        options.contentScale = 3.0f;  // what the screen had before the view
        auto view = MakeView(log, options, c.platformScale);
        view->InitWithConfig(qx::GLESConfig(), nullptr);
        EXPECT_EQ(log.scalesSet, c.expectSet);
        // The bridge takes over the view, so the local pointer is empty from here on.
        qx::ViewGLESBridge bridge(std::move(view));
        EXPECT_EQ(bridge.GetContentScale(), c.expectBridgeScale);
    }
}

// Two ways to end without a context: neither version 2 nor the fallback 1 is offered, or version 1
// is created but cannot be made current. Both must end the process with the same message.
TEST(ViewGLESDeathTest, NoUsableContextStopsTheProgram)
{
    // In this style the child process runs the test binary afresh up to the death statement
    // instead of continuing from a bare fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::set<int> offered;
        bool canBeCurrent;
    };
    const Case cases[] = {{{}, true}, {{1}, false}};
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                SurfaceLog log;
                FakeSurface::Options options;
                options.versionsOffered = c.offered;
                options.canBeCurrent = c.canBeCurrent;
                auto view = MakeView(log, options);
                view->InitWithConfig(Config(0, 0, 0, 0, 2), nullptr);
            },
            "Failed to create GLES context");
    }
}

class CreateViewGLESTest : public testing::Test {
protected:
    // The factory is global and its function captures this fixture, so it must be removed before
    // the fixture goes, or a later test would call into a destroyed object.
    void TearDown() override { qx::gles::GLESSurfaceFactory::Clear(); }

    void InstallFakeSurface(const FakeSurface::Options& options)
    {
        // The options are copied into the function, so a temporary can be passed in.
        qx::gles::GLESSurfaceFactory::Set([this, options] {
            auto surface = std::unique_ptr<FakeSurface>(new FakeSurface(m_Log, options));
            // Taken before ownership moves on to the view. The pointer is good only while that
            // view lives.
            m_Surface = surface.get();
            return std::unique_ptr<GLESSurface>(std::move(surface));
        });
    }

    SurfaceLog m_Log;
    FakeSurface* m_Surface = nullptr;
};

// The first pass has no factory installed at all, the second has one that returns an empty
// pointer. Both must give a null view and an error on stderr, not stop the program as a failed
// context does.
TEST_F(CreateViewGLESTest, NoSurfaceGivesNoViewAndSaysSo)
{
    for (bool installFactoryThatMakesNone : {false, true}) {
        if (installFactoryThatMakesNone)
            qx::gles::GLESSurfaceFactory::Set([] { return std::unique_ptr<GLESSurface>(); });
        // Capturing has to start before the view is requested, and fetching the text ends it, so
        // each pass sees only its own output.
        testing::internal::CaptureStderr();
        boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(nullptr, qx::GLESConfig());
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(view);
        EXPECT_NE(logged.find("Failed to create GLES context"), std::string::npos) << logged;
    }
}

// Goes through the public factory, so the surface comes from the installed function and each
// answer passes through the bridge to the view or its touch view.
TEST_F(CreateViewGLESTest, BridgeAnswersForTheViewOverTheHostsSurface)
{
    InstallFakeSurface(FakeSurface::Options());
    EventRecorder listener;
    boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(&listener, qx::GLESConfig());
    ASSERT_TRUE(view);
    ASSERT_NE(m_Surface, nullptr);

    EXPECT_EQ(view->GetListener(), &listener);
    EXPECT_EQ(view->GetUntransformedWidth(), 1024);  // 1024.7 points
    EXPECT_EQ(view->GetUntransformedHeight(), 768);
    EXPECT_EQ(view->GetContentScale(), 1);

    const qx::ViewHandle handle = view->GetViewHandle();
    EXPECT_EQ(handle.flags, 0);
    auto* native = static_cast<qx::NativeView*>(handle.view);
    ASSERT_NE(native, nullptr);
    qx::ViewInteractive* touches = native->GetTouchView();
    ASSERT_NE(touches, nullptr);

    // The touch view keeps the raw pointer, the bridge the orientation.
    auto orientation = boost::make_shared<qx::Orientation>(768, 1024, 90);
    EXPECT_FALSE(view->SetOrientation(orientation));
    EXPECT_EQ(view->GetOrientation(), orientation);
    EXPECT_EQ(touches->GetStatusBarOrientation(), qx::ViewInteractive::kLandscapeRight);

    // Clearing the input cancels what the touch view tracks.
    touches->TouchesBegan(
        {qx::PlatformTouch{10.0f, 20.0f, 10.0f, 20.0f}, qx::PlatformTouch{30.0f, 40.0f, 30.0f, 40.0f}});
    view->ClearInput();
    // One press for each of the two fingers, then one cancel for each from ClearInput.
    EXPECT_EQ(listener.ids, (std::vector<int>{1, 1, 4, 4}));
    EXPECT_TRUE(touches->GetTouches().empty());
}

// A null listener must not switch off tracking: the finger is recorded although nobody is told of
// it.
TEST_F(CreateViewGLESTest, ViewWithoutListenerStillTracksTouches)
{
    InstallFakeSurface(FakeSurface::Options());
    boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(nullptr, qx::GLESConfig());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetListener(), nullptr);
    qx::ViewInteractive* touches = static_cast<qx::NativeView*>(view->GetViewHandle().view)->GetTouchView();
    touches->TouchesBegan({qx::PlatformTouch{1.0f, 2.0f, 1.0f, 2.0f}});
    EXPECT_EQ(touches->GetTouches().size(), 1u);
}

// The view leaves its context current after creation, so the first Bind must not ask again. Once
// the thread has lost the context, the next Bind asks exactly once.
TEST_F(CreateViewGLESTest, BinderMakesTheContextCurrentOnlyWhenItIsNot)
{
    InstallFakeSurface(FakeSurface::Options());
    boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(nullptr, qx::GLESConfig());
    ASSERT_TRUE(view);
    qx::gles::ContextBinder* binder = view->GetContextBinder();
    ASSERT_NE(binder, nullptr);
    auto madeCurrent = [this] { return std::count(m_Log.calls.begin(), m_Log.calls.end(), "MakeCurrent"); };

    // Compared with a starting count instead of zero, so calls made while the view was being
    // created do not matter.
    const auto before = madeCurrent();
    binder->Bind();
    EXPECT_EQ(madeCurrent(), before);
    m_Surface->LoseCurrent();
    binder->Bind();
    EXPECT_EQ(madeCurrent(), before + 1);
    EXPECT_TRUE(m_Surface->IsCurrent());
}

// A freshly made view is neither valid nor exclusive; the layout pass changes both. Multiple touch
// is checked after it as well, since exclusive touch must not reduce the view to one finger.
TEST_F(CreateViewGLESTest, LayoutPassMakesTheContextValidAndTouchesExclusive)
{
    InstallFakeSurface(FakeSurface::Options());
    boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(nullptr, qx::GLESConfig());
    ASSERT_TRUE(view);
    // The dynamic cast confirms that the native view behind the handle really is the GL view.
    auto* gl = dynamic_cast<qx::ViewGLES*>(static_cast<qx::NativeView*>(view->GetViewHandle().view));
    ASSERT_NE(gl, nullptr);
    EXPECT_FALSE(gl->IsValid());
    EXPECT_FALSE(gl->IsExclusiveTouch());
    gl->LayoutSubviews();
    EXPECT_TRUE(gl->IsValid());
    EXPECT_TRUE(gl->IsMultipleTouchEnabled());
    EXPECT_TRUE(gl->IsExclusiveTouch());
}

TEST_F(CreateViewGLESTest, LastReferenceTearsDownContextThenSurface)
{
    InstallFakeSurface(FakeSurface::Options());
    boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(nullptr, qx::GLESConfig());
    ASSERT_TRUE(view);
    // Drops what creation logged, leaving only the teardown to compare.
    m_Log.calls.clear();
    view.reset();
    // The order is the point: the context is made current for the cleanup, then released and
    // destroyed, and the surface it was made on goes last.
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"MakeCurrent", "ReleaseCurrent", "DestroyContext", "~Surface"}));
}

// Counts the GL render buffers generated while installed.
class GenRenderbuffersCounter : public qx::gles::ICallRecorder {
public:
    // There is a single recorder slot. The destructor sets it to null and does not restore an
    // earlier recorder, so two counters must not overlap.
    GenRenderbuffersCounter() { qx::gles::SetCallRecorder(this); }
    ~GenRenderbuffersCounter() override { qx::gles::SetCallRecorder(nullptr); }
    void OnCall(const char* name, const std::string&) override
    {
        if (std::string(name) == "GenRenderbuffers")
            ++count;
    }
    int count = 0;
};

// One presented frame, four bytes a pixel with the bottom row first.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgbaBottomUp;
};

// The view on the headless host's surface, drawing for real.
class ViewGLESPixelsTest : public testing::Test {
protected:
    // Builds an initialised view on a headless surface whose own scale starts at 1. The frame
    // callback captures the fixture, so a bridge must not outlive it.
    boost::shared_ptr<qx::ViewGLESBridge> MakeBridge(float width, float height, int platformScale,
                                                     const qx::GLESConfig& config)
    {
        // The pixels arrive by reference and are copied, which lets a test read them after Present
        // has returned.
        auto onFrame = [this](int w, int h, const std::vector<uint8_t>& rgba) { m_Frames.push_back({w, h, rgba}); };
        std::unique_ptr<GLESSurface> surface(new qx::gles::HeadlessGLESSurface(width, height, 1.0f, onFrame));
        std::unique_ptr<qx::ViewGLES> view(
            new qx::ViewGLES(std::move(surface), [platformScale] { return platformScale; }));
        view->InitWithConfig(config, nullptr);
        return boost::make_shared<qx::ViewGLESBridge>(std::move(view));
    }

    std::vector<Frame> m_Frames;
};

// The buffer's size is in pixels, not points: 32 x 16 points at scale 2 give 64 x 32, and a width
// of 40.9 gives 40. A second request must return the same object without generating another GL
// buffer.
TEST_F(ViewGLESPixelsTest, ColourBufferIsMadeOnceAtThePixelSize)
{
    struct Case {
        float width, height;
        int scale;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {{64.0f, 32.0f, 1, 64, 32}, {32.0f, 16.0f, 2, 64, 32}, {40.9f, 20.0f, 1, 40, 20}};
    for (const Case& c : cases) {
        auto bridge = MakeBridge(c.width, c.height, c.scale, Config(8, 8, 8, 8));
        EXPECT_EQ(bridge->GetContentScale(), c.scale);
        // Installed after the bridge is made, so a count of 1 also shows that the first
        // GetRenderBuffer generates the buffer, not the view's initialisation.
        GenRenderbuffersCounter counter;
        const boost::shared_ptr<qx::m3g::IRenderBuffer> first = bridge->GetRenderBuffer();
        const boost::shared_ptr<qx::m3g::IRenderBuffer> second = bridge->GetRenderBuffer();
        ASSERT_TRUE(first);
        EXPECT_EQ(first, second);
        EXPECT_EQ(counter.count, 1);
        EXPECT_EQ(first->GetWidth(), c.expectWidth);
        EXPECT_EQ(first->GetHeight(), c.expectHeight);
        EXPECT_EQ(first->GetViewportWidth(), c.expectWidth);
        EXPECT_EQ(first->GetViewportHeight(), c.expectHeight);
    }
}

// Draws one flat colour in each of the two surface formats and expects it back exactly, as RGBA
// with 8 bits a channel.
TEST_F(ViewGLESPixelsTest, PresentHandsTheDrawnFrameToTheHost)
{
    for (const qx::GLESConfig& config : {Config(8, 8, 8, 8), Config(5, 6, 5, 0)}) {
        m_Frames.clear();
        // A new view, and with it a new context, for each format, so the frame buffer made below
        // is again the first in its context.
        auto bridge = MakeBridge(64.0f, 32.0f, 1, config);
        const boost::shared_ptr<qx::m3g::IRenderBuffer> colour = bridge->GetRenderBuffer();
        ASSERT_TRUE(colour);
        {
            // The application frame's frame buffer is the first made in the
            // view's context, which is the one presented from.
            qx::m3g::FrameBufferGLES frameBuffer;
            ASSERT_EQ(frameBuffer.GetName(), qx::ViewGLES::kPresentedFramebuffer);
            frameBuffer.SetColorBuffer(colour);
            qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, frameBuffer.GetName());
            ASSERT_TRUE(frameBuffer.IsValid());
            qx::gles::Viewport(0, 0, 64, 32);
            // Full or empty channels: exact in 5-6-5 as in 8 bits. 0x10000
            // is 1.0 in 16.16 fixed point.
            qx::gles::ClearColorx(0x10000, 0, 0x10000, 0x10000);
            qx::gles::Clear(GL_COLOR_BUFFER_BIT);

            bridge->Present(colour);
            GLint bound = 0;
            qx::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
            // Present must leave the application's frame buffer bound, or later drawing would go
            // elsewhere.
            EXPECT_EQ(bound, static_cast<GLint>(frameBuffer.GetName()));
        }
        ASSERT_EQ(m_Frames.size(), 1u);
        const Frame& frame = m_Frames[0];
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 32);
        ASSERT_EQ(frame.rgbaBottomUp.size(), 64u * 32u * 4u);
        // Wrong pixels are counted so that a bad frame gives one failure, not one for each of its
        // 2048 pixels.
        size_t wrong = 0;
        for (size_t i = 0; i < frame.rgbaBottomUp.size(); i += 4) {
            const uint8_t* p = &frame.rgbaBottomUp[i];
            if (p[0] != 255 || p[1] != 0 || p[2] != 255 || p[3] != 255)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << "format " << config.redBits;
    }
}

// Safe mode's hand-over: the game thread lets the context go, another
// thread presents with it and lets it go again, the game thread takes it
// back.
TEST_F(ViewGLESPixelsTest, AFrameHandedOverIsPresentedFromAnotherThreadAndTheContextComesBack)
{
    auto bridge = MakeBridge(16.0f, 8.0f, 1, Config(8, 8, 8, 8));
    const boost::shared_ptr<qx::m3g::IRenderBuffer> colour = bridge->GetRenderBuffer();
    ASSERT_TRUE(colour);
    auto* gl = dynamic_cast<qx::ViewGLES*>(static_cast<qx::NativeView*>(bridge->GetViewHandle().view));
    ASSERT_NE(gl, nullptr);
    qx::m3g::FrameBufferGLES frameBuffer;
    frameBuffer.SetColorBuffer(colour);
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, frameBuffer.GetName());
    qx::gles::Viewport(0, 0, 16, 8);
    qx::gles::ClearColorx(0, 0x10000, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);

    // Must come before the other thread starts, since a context can be current on only one thread
    // at a time.
    ASSERT_TRUE(bridge->HandOverForPresent());
    EXPECT_FALSE(gl->GetSurface().IsCurrent());
    // Starts as true, so the check below passes only if the thread really stored false.
    bool currentAfter = true;
    std::thread main([&] {
        bridge->Present(colour);
        currentAfter = gl->GetSurface().IsCurrent();
    });
    // The join makes it safe to read what the thread wrote, both the flag and the frame.
    main.join();
    EXPECT_FALSE(currentAfter) << "the presenting thread kept the context";
    ASSERT_EQ(m_Frames.size(), 1u);
    ASSERT_EQ(m_Frames[0].rgbaBottomUp.size(), 16u * 8u * 4u);
    // Bytes 0 and 1 are red and green of the bottom-left pixel, and the clear colour was full
    // green.
    EXPECT_EQ(m_Frames[0].rgbaBottomUp[1], 255);
    EXPECT_EQ(m_Frames[0].rgbaBottomUp[0], 0);
    bridge->TakeBackFromPresent();
    EXPECT_TRUE(gl->GetSurface().IsCurrent());
}

TEST_F(ViewGLESPixelsTest, ViewDeletesItsColourBufferInItsOwnContext)
{
    // Both views' colour buffers get the same GL name, each in its context.
    auto first = MakeBridge(16.0f, 8.0f, 1, Config(8, 8, 8, 8));
    ASSERT_TRUE(first->GetRenderBuffer());
    // Creating the second view makes its context current in place of the first's.
    auto second = MakeBridge(32.0f, 16.0f, 1, Config(8, 8, 8, 8));
    const boost::shared_ptr<qx::m3g::IRenderBuffer> kept = second->GetRenderBuffer();
    ASSERT_TRUE(kept);

    // The second view's context is current when the first goes; its buffer
    // must not be deleted in the second's context.
    first.reset();
    // The first view's teardown makes its own context current and then releases it, so the
    // second's is bound again before its buffer is asked for its size.
    second->GetContextBinder()->Bind();
    EXPECT_EQ(kept->GetWidth(), 32);
    EXPECT_EQ(kept->GetHeight(), 16);
}

// Present accepts the general interface, but a buffer of another kind or a null pointer must be
// ignored without a frame reaching the host.
TEST_F(ViewGLESPixelsTest, OnlyAGLRenderBufferIsPresented)
{
    class NotGL : public qx::m3g::IRenderBuffer {
    public:
        // The sizes are not zero, so the buffer's type is what sets it apart, not an empty area.
        int GetWidth() const override { return 1; }
        int GetHeight() const override { return 1; }
        int GetViewportWidth() const override { return 1; }
        int GetViewportHeight() const override { return 1; }
    };
    auto bridge = MakeBridge(8.0f, 8.0f, 1, Config(8, 8, 8, 8));
    bridge->Present(boost::make_shared<NotGL>());
    bridge->Present(boost::shared_ptr<qx::m3g::IRenderBuffer>());
    EXPECT_TRUE(m_Frames.empty());
}

}  // namespace
