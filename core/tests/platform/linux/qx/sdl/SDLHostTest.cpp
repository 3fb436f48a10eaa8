// The windowed host on a real X server (Xvfb in the test run): the window
// opens, a stand-in application draws frames through the host's surface on
// a game thread of the engine's display-refresh loop, and SDL events pushed
// between turns of the loop reach the application as touches, tilt and life
// cycle. Needs a display: without one every case is skipped, unless
// QX_REQUIRE_DISPLAY is set (as the registered test sets it), when they fail.

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "platform/linux/qx/HostRuntime.h"
#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/ViewInteractive.h"
#include "platform/linux/qx/gles/GLESSurface.h"
#include "platform/linux/qx/sdl/SDLGLESSurface.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "platform/linux/qx/sdl/SDLWindow.h"
#include "platform/linux/qx/sdl/VirtualPadFeed.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/Event.h"
#include "qx/IAccelerometer.h"
#include "qx/IApplication.h"
#include "qx/IEventListener.h"
#include "qx/IPlatformDelegate.h"
#include "qx/IRunLoop.h"
#include "qx/ITextInputView.h"
#include "qx/IView.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/M3GApplication.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "qx/QXString.h"
#include "qx/TextInputEvent.h"
#include "support/LifeCycleRecorder.h"

// Blocks that other libraries keep for the life of the process: SDL's
// session-bus connection holds one of libdbus's, and Mesa's software
// rasteriser keeps two of its own after its first draw in a context.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace qx {

// The game's application singleton is not linked here; the host reaches
// the application through the injected services only.
IApplication* IApplication::GetApplication()
{
    return nullptr;
}

}  // namespace qx

namespace {

using qx::SDLHost;
using qx::gles::SDLGLESSurface;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
// A safety net only: every run ends on its own request long before.
constexpr uint64_t kTurnLimit = 3000;

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

#define QX_NEED_DISPLAY()                                                   \
    do {                                                                    \
        if (!HaveDisplay()) {                                               \
            if (std::getenv("QX_REQUIRE_DISPLAY"))                          \
                FAIL() << "no X display (run under xvfb-run -a)";           \
            GTEST_SKIP() << "no X display; run under xvfb-run -a";          \
        }                                                                   \
    } while (false)

// A window read back, bottom row first.
struct WindowFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Packed 0xRRGGBBAA at (x, y), y counted from the window's top.
    uint32_t PixelAt(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 4u;
        return (uint32_t(rgba[i]) << 24) | (uint32_t(rgba[i + 1]) << 16) | (uint32_t(rgba[i + 2]) << 8) |
               uint32_t(rgba[i + 3]);
    }
};

// Keeps the latest frame the window showed; filled on the presenting thread.
class WindowRecorder {
public:
    SDLGLESSurface::FrameCallback Callback()
    {
        return [this](int width, int height, const std::vector<uint8_t>& rgba) {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Last.width = width;
            m_Last.height = height;
            m_Last.rgba = rgba;
        };
    }
    WindowFrame Last()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Last;
    }

private:
    std::mutex m_Lock;
    WindowFrame m_Last;
};

// A frame buffer whose colour buffer gets the surface's storage, drawn with
// the portrait screen's top-left quarter red and the rest blue.
class PortraitPainter {
public:
    bool Build(SDLGLESSurface& surface)
    {
        qx::gles::GenFramebuffers(1, &m_Framebuffer);
        qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, m_Framebuffer);
        qx::gles::GenRenderbuffers(1, &m_Renderbuffer);
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, m_Renderbuffer);
        if (!surface.AllocateRenderbufferStorage())
            return false;
        qx::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          m_Renderbuffer);
        m_Width = surface.GetPixelWidth();
        m_Height = surface.GetPixelHeight();
        return qx::gles::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }
    void Paint(GLfloat r, GLfloat g, GLfloat b, bool topLeftRed)
    {
        Bind();
        qx::gles::Viewport(0, 0, m_Width, m_Height);
        glClearColor(r, g, b, 1.0f);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
        if (topLeftRed) {
            // The screen's y runs down; GL's rows start at the bottom, so
            // the top-left quarter is x in [-1, 0], y in [0, 1].
            static const GLfloat kQuarter[] = {-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f};
            qx::gles::MatrixMode(GL_PROJECTION);
            qx::gles::LoadIdentity();
            qx::gles::MatrixMode(GL_MODELVIEW);
            qx::gles::LoadIdentity();
            qx::gles::Disable(GL_TEXTURE_2D);
            qx::gles::Color4f(1.0f, 0.0f, 0.0f, 1.0f);
            qx::gles::EnableClientState(GL_VERTEX_ARRAY);
            qx::gles::VertexPointer(2, GL_FLOAT, 0, kQuarter);
            qx::gles::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            qx::gles::DisableClientState(GL_VERTEX_ARRAY);
        }
    }
    void Bind()
    {
        qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, m_Framebuffer);
        qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, m_Renderbuffer);
    }
    void Destroy()
    {
        qx::gles::DeleteFramebuffers(1, &m_Framebuffer);
        qx::gles::DeleteRenderbuffers(1, &m_Renderbuffer);
        m_Framebuffer = m_Renderbuffer = 0;
    }

private:
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffer = 0;
    int m_Width = 0;
    int m_Height = 0;
};

// The 3D view the loop presents into: presenting binds the painter's frame
// buffer and shows it, as the GL view does.
class PresentingView : public qx::IViewM3G {
public:
    PresentingView(SDLGLESSurface& surface, PortraitPainter& painter) : m_Surface(surface), m_Painter(painter) {}
    qx::ViewHandle GetViewHandle() override { return qx::ViewHandle(); }
    int GetUntransformedWidth() override { return static_cast<int>(m_Surface.GetWidth()); }
    int GetUntransformedHeight() override { return static_cast<int>(m_Surface.GetHeight()); }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>&) override { return false; }
    qx::IEventListener* GetListener() override { return nullptr; }
    const boost::shared_ptr<qx::m3g::IRenderBuffer>& GetRenderBuffer() override { return m_RenderBuffer; }
    void Present(const boost::shared_ptr<qx::m3g::IRenderBuffer>&) override
    {
        m_Painter.Bind();
        m_Surface.PresentRenderbuffer();
    }

private:
    SDLGLESSurface& m_Surface;
    PortraitPainter& m_Painter;
    boost::shared_ptr<qx::Orientation> m_Orientation;
    boost::shared_ptr<qx::m3g::IRenderBuffer> m_RenderBuffer;
};

// The application the host starts: records the life cycle it is told of
// in lower-case words ("activate", "memory warning") and, when asked to
// draw, runs a display-refresh loop whose game thread draws a fixed number
// of frames through the host's surface, then asks the host to finish.
// Suspend and destroy come while the game thread idles; the game thread
// tears its GL down itself before the loop is joined.
class TestApplication : public qx::IApplication,
                        public qx::testsupport::LifeCycleRecorder,
                        public qx::IRunLoopDelegate {
public:
    explicit TestApplication(int framesToDraw) : LifeCycleRecorder(Names::kWords), m_FramesToDraw(framesToDraw) {}
    ~TestApplication() override { InternalStopGame(); }

    qx::IPlatformDelegate* GetPlatformDelegate() override { return this; }
    // The host it asks to finish once its frames are drawn.
    void SetHost(SDLHost* host) { m_Host = host; }

    void OnDestroy() override
    {
        LifeCycleRecorder::OnDestroy();
        InternalStopGame();
    }
    void OnActivate() override
    {
        LifeCycleRecorder::OnActivate();
        m_Active = true;
        if (m_FramesToDraw > 0 && !m_Loop) {
            m_LoopWasDisplayRefresh = qx::DisplayRefresh::IsAvailable();
            m_Loop = qx::IRunLoop::CreateRunLoop(*this);
            m_Loop->Start();
        }
    }
    void OnDeactivate() override
    {
        LifeCycleRecorder::OnDeactivate();
        m_Active = false;
    }

    // Game thread.
    void OnRunLoopTick() override
    {
        if (m_Stopping) {
            InternalTearDownGL();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        if (!m_Active || m_Drawn >= m_FramesToDraw || m_Failed) {
            // Idle, as a parked game thread would be.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        if (!m_Surface && !InternalSetUpGL()) {
            m_Failed = true;
            if (m_Host)
                m_Host->RequestExit();
            return;
        }
        m_Loop->BeginRender();
        m_Painter.Paint(0.0f, 0.0f, 1.0f, true);
        m_Loop->EndRender(*m_View, boost::shared_ptr<qx::m3g::IRenderBuffer>());
        if (++m_Drawn == m_FramesToDraw && m_Host)
            m_Host->RequestExit();
    }

    bool HasFailed() const { return m_Failed; }
    int GetDrawn() const { return m_Drawn; }
    bool LoopWasDisplayRefresh() const { return m_LoopWasDisplayRefresh; }

private:
    bool InternalSetUpGL()
    {
        std::unique_ptr<qx::gles::GLESSurface> made = qx::gles::GLESSurfaceFactory::Create();
        m_Surface.reset(dynamic_cast<SDLGLESSurface*>(made.get()));
        if (!m_Surface)
            return false;
        made.release();
        if (!m_Surface->CreateContext(1))
            return false;
        qx::gles::Init(qx::gles::GLES_1_1);
        m_View.reset(new PresentingView(*m_Surface, m_Painter));
        return m_Painter.Build(*m_Surface);
    }

    void InternalTearDownGL()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Surface) {
            m_Painter.Destroy();
            m_View.reset();
            m_Surface->DestroyContext();
            m_Surface.reset();
        }
        m_TornDown = true;
        m_Changed.notify_all();
    }

    void InternalStopGame()
    {
        if (!m_Loop)
            return;
        m_Stopping = true;
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Changed.wait(lock, [this] { return m_TornDown; });
        }
        m_Loop.reset();  // joins the game thread
    }

    SDLHost* m_Host = nullptr;
    const int m_FramesToDraw;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_Stopping{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<int> m_Drawn{0};
    bool m_TornDown = false;
    bool m_LoopWasDisplayRefresh = false;
    boost::shared_ptr<qx::IRunLoop> m_Loop;
    std::unique_ptr<SDLGLESSurface> m_Surface;
    std::unique_ptr<PresentingView> m_View;
    PortraitPainter m_Painter;
};

qx::ApplicationDelegate::Services ServicesFor(TestApplication& application)
{
    qx::ApplicationDelegate::Services services;
    services.getApplication = [&application]() -> qx::IApplication* { return &application; };
    services.systemInit = [] {};
    services.systemShutdown = [] {};
    services.restoreScreenDim = [] {};
    services.setDeviceToken = [](const std::string&) {};
    return services;
}

// ---------------------------------------------------------------------------
// How the window maps to the device screen (no display needed).

TEST(SDLHostMappingTest, WindowPointsTurnBackIntoTheLayersPointsThroughTheEngineOrientation)
{
    // The touch view turns screen points with the engine's orientation; a
    // window point must come out of that turn unchanged.
    struct Case {
        int32_t angle;
        int32_t windowWidth, windowHeight;
    };
    const Case cases[] = {{90, 1024, 768}, {-90, 1024, 768}, {180, 768, 1024}, {0, 768, 1024}};
    const int32_t points[][2] = {{0, 0}, {100, 50}, {1023, 767}, {767, 0}, {5, 700}};
    for (const Case& c : cases) {
        const bool quarter = c.angle == 90 || c.angle == -90;
        const int32_t screenWidth = quarter ? c.windowHeight : c.windowWidth;
        const int32_t screenHeight = quarter ? c.windowWidth : c.windowHeight;
        const qx::Orientation orientation(screenWidth, screenHeight, c.angle);
        EXPECT_EQ(c.windowWidth, orientation.GetWidth());
        for (const auto& p : points) {
            if (p[0] >= c.windowWidth || p[1] >= c.windowHeight)
                continue;
            float sx = 0, sy = 0;
            SDLHost::WindowToScreen(c.angle, float(screenWidth), float(screenHeight), float(p[0]), float(p[1]), sx,
                                    sy);
            EXPECT_GE(sx, 0.0f);
            EXPECT_LE(sx, float(screenWidth));
            EXPECT_GE(sy, 0.0f);
            EXPECT_LE(sy, float(screenHeight));
            int32_t x = static_cast<int32_t>(sx), y = static_cast<int32_t>(sy);
            orientation.Transform(x, y);
            EXPECT_EQ(p[0], x) << "angle " << c.angle;
            EXPECT_EQ(p[1], y) << "angle " << c.angle;
        }
    }
}

TEST(SDLHostMappingTest, OnlyTheFourUprightOrientationsHoldTheScreen)
{
    const struct {
        int32_t orientation;
        bool held;
        int32_t angle;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 180}, {3, true, 90}, {4, true, -90},
                 {5, false, 0}, {6, false, 0}, {-1, false, 0}, {7, false, 0}};
    for (const auto& c : cases) {
        int32_t angle = 12345;
        EXPECT_EQ(c.held, SDLHost::AngleOf(c.orientation, angle)) << c.orientation;
        if (c.held) {
            EXPECT_EQ(c.angle, angle) << c.orientation;
        }
    }
}

TEST(SDLHostMappingTest, HeldKeysLeanGravityTowardTheLoweredEdge)
{
    const double s = 0.5;           // sin 30 degrees
    const double c = -0.8660254;    // -cos 30 degrees
    const double d = s / std::sqrt(2.0);
    const struct {
        int keys;
        int32_t angle;
        double x, y, z;
    } cases[] = {
        {0, 90, 0.0, 0.0, -1.0},
        // Held landscape-left, the screen's left edge is the device's top.
        {SDLHost::kTiltLeft, 90, 0.0, s, c},
        {SDLHost::kTiltRight, 90, 0.0, -s, c},
        {SDLHost::kTiltForward, 90, s, 0.0, c},
        {SDLHost::kTiltBack, 90, -s, 0.0, c},
        {SDLHost::kTiltLeft | SDLHost::kTiltForward, 90, d, d, c},
        // Opposite keys cancel out.
        {SDLHost::kTiltLeft | SDLHost::kTiltRight, 90, 0.0, 0.0, -1.0},
        {SDLHost::kTiltLeft, -90, 0.0, -s, c},
        {SDLHost::kTiltLeft, 0, -s, 0.0, c},
        {SDLHost::kTiltForward, 0, 0.0, s, c},
        {SDLHost::kTiltLeft, 180, s, 0.0, c},
    };
    for (const auto& e : cases) {
        double x = 9, y = 9, z = 9;
        SDLHost::TiltReading(e.keys, e.angle, x, y, z);
        EXPECT_NEAR(e.x, x, 1e-6) << "keys " << e.keys << " angle " << e.angle;
        EXPECT_NEAR(e.y, y, 1e-6) << "keys " << e.keys << " angle " << e.angle;
        EXPECT_NEAR(e.z, z, 1e-6) << "keys " << e.keys << " angle " << e.angle;
    }
}

TEST(SDLHostMappingTest, TheAccelerometerTurnsAHeldKeyBackIntoTheWindowsDirection)
{
    // The accelerometer turns device readings into the screen's axes (x to
    // the right, y up); a key must lean the way it says there.
    qx::AccelerometerLinux accelerometer;
    accelerometer.SetBufferSize(8);
    accelerometer.SetFrequency(60.0f);
    accelerometer.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 90));
    const struct {
        int key;
        float x, y;
    } cases[] = {{SDLHost::kTiltLeft, -0.5f, 0.0f},
                 {SDLHost::kTiltRight, 0.5f, 0.0f},
                 {SDLHost::kTiltForward, 0.0f, 0.5f},
                 {SDLHost::kTiltBack, 0.0f, -0.5f}};
    double t = 1.0;
    for (const auto& c : cases) {
        double x, y, z;
        SDLHost::TiltReading(c.key, 90, x, y, z);
        accelerometer.OnAcceleration(t += 0.1, x, y, z);
        qx::AccelerationSample sample;
        ASSERT_EQ(1, accelerometer.GetSamples(1, &sample));
        EXPECT_NEAR(c.x, sample.acceleration.getX(), 1e-6) << c.key;
        EXPECT_NEAR(c.y, sample.acceleration.getY(), 1e-6) << c.key;
    }
}

TEST(SDLGLESSurfaceTest, CornerTexCoordsPlaceTheFrameInsideItsPowerOfTwoTexture)
{
    SDLGLESSurface::Target target;
    target.screenWidthPoints = 50.0f;  // frame of 100 x 50 pixels: scale 2
    target.screenHeightPoints = 25.0f;
    // Upright: bottom-left, bottom-right, top-left, top-right.
    const float xs[] = {0.0f, 50.0f, 0.0f, 50.0f};
    const float ys[] = {25.0f, 25.0f, 0.0f, 0.0f};
    for (int i = 0; i < SDLGLESSurface::kCornerCount; ++i) {
        target.cornerScreenX[i] = xs[i];
        target.cornerScreenY[i] = ys[i];
    }
    float st[2 * SDLGLESSurface::kCornerCount];
    SDLGLESSurface::CornerTexCoords(target, 100, 50, 128, 64, st);
    const float expected[] = {0.0f, 0.0f, 100.0f / 128, 0.0f, 0.0f, 50.0f / 64, 100.0f / 128, 50.0f / 64};
    for (int i = 0; i < 2 * SDLGLESSurface::kCornerCount; ++i)
        EXPECT_FLOAT_EQ(expected[i], st[i]) << i;
}

// ---------------------------------------------------------------------------
// On the X server.

TEST(SDLHostTest, TheGameThreadDrawsIntoTheWindowTurnedUprightAndTheRunEndsInOrder)
{
    QX_NEED_DISPLAY();
    WindowRecorder recorder;
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.windowObserver = recorder.Callback();
    bool refreshDuringRun = false;
    bool visibleDuringRun = false;
    options.onTurn = [&](SDLHost& host) {
        refreshDuringRun = qx::DisplayRefresh::IsAvailable();
        visibleDuringRun = host.GetWindow() && host.GetWindow()->IsVisible();
    };
    TestApplication application(3);
    options.services = ServicesFor(application);
    SDLHost host(options);
    application.SetHost(&host);

    EXPECT_EQ(SDLHost::kExitOk, host.Run());

    EXPECT_FALSE(application.HasFailed());
    EXPECT_EQ(3, application.GetDrawn());
    EXPECT_EQ(3u, host.GetPresentedFrameCount());
    EXPECT_LT(host.GetTurnCount(), kTurnLimit);
    EXPECT_TRUE(application.LoopWasDisplayRefresh());
    EXPECT_TRUE(refreshDuringRun);
    EXPECT_FALSE(qx::DisplayRefresh::IsAvailable());
    EXPECT_TRUE(visibleDuringRun);
    const std::vector<std::string> expected = {"activate", "deactivate", "suspend", "destroy"};
    EXPECT_EQ(expected, application.GetCalls());

    // The portrait screen's top-left quarter stands, turned a quarter, in
    // the landscape window's lower-left part.
    const WindowFrame frame = recorder.Last();
    ASSERT_EQ(1024, frame.width);
    ASSERT_EQ(768, frame.height);
    EXPECT_EQ(kRed, frame.PixelAt(256, 576));
    EXPECT_EQ(kRed, frame.PixelAt(10, 760));
    EXPECT_EQ(kBlue, frame.PixelAt(256, 192));
    EXPECT_EQ(kBlue, frame.PixelAt(768, 576));
    EXPECT_EQ(kBlue, frame.PixelAt(768, 192));
    EXPECT_EQ(kBlue, frame.PixelAt(1013, 10));
}

// Records the pointer events a touch view sends, as text.
class EventRecorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        m_Events.push_back(qx::StringToStdString(event.ToString()));
        return true;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(m_Events);
        return events;
    }

private:
    std::vector<std::string> m_Events;
};

template <class EventT>
std::string Text(int32_t x, int32_t y, int32_t pointer)
{
    return qx::StringToStdString(EventT(x, y, pointer).ToString());
}

// A native view that takes touches, turning them with the orientation the
// view stack offers it, as the GL view does.
class TouchView : public qx::IView, public qx::NativeView {
public:
    explicit TouchView(qx::IEventListener* listener) : m_Touch(listener) {}
    qx::ViewHandle GetViewHandle() override
    {
        qx::ViewHandle handle;
        handle.view = static_cast<qx::NativeView*>(this);
        return handle;
    }
    int GetUntransformedWidth() override { return 768; }
    int GetUntransformedHeight() override { return 1024; }
    void ClearInput() override { m_Touch.ClearInput(); }
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return m_Orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override
    {
        m_Orientation = orientation;
        return m_Touch.SetQXOrientation(orientation.get());
    }
    qx::IEventListener* GetListener() override { return m_Touch.GetListener(); }
    qx::ViewInteractive* GetTouchView() override { return &m_Touch; }

private:
    qx::ViewInteractive m_Touch;
    boost::shared_ptr<qx::Orientation> m_Orientation;
};

SDL_Event MouseButton(uint32_t type, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event MouseMotion(int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Key(uint32_t type, SDL_Scancode scancode)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event Window(SDLHost& host, uint8_t what)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = host.GetWindow()->GetWindowID();
    event.window.event = what;
    return event;
}

void Push(SDL_Event event)
{
    ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}

// The newest tilt reading the accelerometer holds, or none.
bool NewestTilt(qx::AccelerometerLinux& accelerometer, double& x, double& y, double& z)
{
    qx::AccelerationSample samples[256];
    bool any = false;
    for (int32_t n; (n = accelerometer.GetSamples(256, samples)) > 0;) {
        x = samples[n - 1].acceleration.getX();
        y = samples[n - 1].acceleration.getY();
        z = samples[n - 1].acceleration.getZ();
        any = true;
    }
    return any;
}

TEST(SDLHostTest, WindowEventsBecomeTouchesTiltAndTheLifeCycle)
{
    QX_NEED_DISPLAY();
    TestApplication application(0);
    EventRecorder touches;
    boost::shared_ptr<TouchView> view = boost::make_shared<TouchView>(&touches);
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.services = ServicesFor(application);
    // The constant lean: a key's reading shows at the next turn.
    options.keyLean.fullDegrees = SDLHost::kTiltDegrees;
    options.keyLean.degreesPerSecond = 0.0;
    typedef qx::HostApplication::State State;
    int step = 0;
    // Events pushed in one turn are pumped at the start of the next.
    options.onTurn = [&](SDLHost& host) {
        qx::HostRuntime& runtime = *host.GetRuntime();
        qx::AccelerometerLinux& accelerometer = runtime.GetAccelerometer();
        double x = 9, y = 9, z = 9;
        switch (++step) {
        case 1:
            ASSERT_TRUE(runtime.GetViewStack().PushView(view));
            EXPECT_EQ(static_cast<void*>(static_cast<qx::NativeView*>(view.get())), host.GetWindow()->GetTopView());
            accelerometer.SetBufferSize(256);
            accelerometer.SetFrequency(60.0f);
            Push(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
            Push(MouseMotion(120, 60));
            Push(MouseButton(SDL_MOUSEBUTTONUP, 120, 60));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
            break;
        case 2: {
            // The layers see the window's own coordinates.
            const std::vector<std::string> expected = {Text<qx::PointerPressEvent>(100, 50, 0),
                                                       Text<qx::PointerMoveEvent>(120, 60, 0),
                                                       Text<qx::PointerReleaseEvent>(120, 60, 0)};
            EXPECT_EQ(expected, touches.Take());
            ASSERT_TRUE(NewestTilt(accelerometer, x, y, z));
            EXPECT_NEAR(0.0, x, 1e-6);
            EXPECT_NEAR(0.5, y, 1e-6);
            EXPECT_NEAR(-0.8660254, z, 1e-6);
            EXPECT_EQ(SDLHost::kTiltLeft, host.GetTiltKeys());
            Push(Key(SDL_KEYUP, SDL_SCANCODE_LEFT));
            Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
            break;
        }
        case 3: {
            ASSERT_TRUE(NewestTilt(accelerometer, x, y, z));
            EXPECT_NEAR(0.0, x, 1e-6);
            EXPECT_NEAR(0.0, y, 1e-6);
            EXPECT_NEAR(-1.0, z, 1e-6);
            const std::vector<std::string> expected = {Text<qx::PointerPressEvent>(512, 192, 0)};
            EXPECT_EQ(expected, touches.Take());
            Push(Window(host, SDL_WINDOWEVENT_FOCUS_LOST));
            break;
        }
        case 4: {
            // The finger still down is cancelled with the focus.
            const std::vector<std::string> expected = {Text<qx::PointerCancelEvent>(512, 192, 0)};
            EXPECT_EQ(expected, touches.Take());
            EXPECT_EQ(State::kInactive, runtime.GetApplication().GetState());
            Push(Window(host, SDL_WINDOWEVENT_FOCUS_GAINED));
            break;
        }
        case 5:
            EXPECT_EQ(State::kActive, runtime.GetApplication().GetState());
            Push(Window(host, SDL_WINDOWEVENT_MINIMIZED));
            break;
        case 6:
            EXPECT_EQ(State::kBackground, runtime.GetApplication().GetState());
            // Focus alone does not bring a minimised window back.
            Push(Window(host, SDL_WINDOWEVENT_FOCUS_GAINED));
            break;
        case 7:
            EXPECT_EQ(State::kBackground, runtime.GetApplication().GetState());
            Push(Window(host, SDL_WINDOWEVENT_RESTORED));
            break;
        case 8:
            EXPECT_EQ(State::kActive, runtime.GetApplication().GetState());
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
            break;
        default:
            break;
        }
    };
    SDLHost host(options);

    EXPECT_EQ(SDLHost::kExitOk, host.Run());

    EXPECT_EQ(9, step);  // Escape ended the run at the next turn
    const std::vector<std::string> expected = {"activate", "deactivate", "activate", "deactivate", "suspend",
                                               "resume",   "activate",   "deactivate", "suspend",  "destroy"};
    EXPECT_EQ(expected, application.GetCalls());
}

// A game that notes the screens the host asks it to show.
class ScreenShowingApplication : public TestApplication {
public:
    ScreenShowingApplication() : TestApplication(0) {}
    bool ShowScreen(int32_t screenId) override
    {
        shown.push_back(screenId);
        return true;
    }
    std::vector<int32_t> shown;
};

// F1 asks the game for its sample screen, once a press (held keys do not
// repeat it); a game without screens is no failure.
TEST(SDLHostTest, F1ShowsTheGamesSampleScreen)
{
    QX_NEED_DISPLAY();
    ScreenShowingApplication showing;
    TestApplication plain(0);
    for (TestApplication* application : {static_cast<TestApplication*>(&showing), &plain}) {
        SDLHost::Options options;
        options.frameLimit = kTurnLimit;
        options.services = ServicesFor(*application);
        int step = 0;
        options.onTurn = [&](SDLHost&) {
            switch (++step) {
            case 1:
                Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F1));
                break;
            case 2: {
                SDL_Event repeat = Key(SDL_KEYDOWN, SDL_SCANCODE_F1);
                repeat.key.repeat = 1;
                Push(repeat);
                Push(Key(SDL_KEYUP, SDL_SCANCODE_F1));
                break;
            }
            case 3:
                Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
                break;
            default:
                break;
            }
        };
        SDLHost host(options);
        EXPECT_EQ(SDLHost::kExitOk, host.Run());
    }
    EXPECT_EQ((std::vector<int32_t>{SDLHost::kSampleScreenId}), showing.shown);
    EXPECT_EQ(901, SDLHost::kSampleScreenId);
}

TEST(SDLHostTest, TheFrameLimitEndsARunThatAsksForNoExit)
{
    QX_NEED_DISPLAY();
    TestApplication application(0);
    SDLHost::Options options;
    options.frameLimit = 5;
    options.services = ServicesFor(application);
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    EXPECT_EQ(5u, host.GetTurnCount());
    EXPECT_EQ(nullptr, host.GetRuntime());
    const std::vector<std::string> expected = {"activate", "deactivate", "suspend", "destroy"};
    EXPECT_EQ(expected, application.GetCalls());
}

// SIGTERM and SIGINT end the window's run as closing it does: the turn the
// signal came in is the last, and the application goes through its whole
// tear-down. The handlers the run found are back afterwards.
TEST(SDLHostTest, SigtermAndSigintEndTheRunInOrderAtTheNextTurn)
{
    QX_NEED_DISPLAY();
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        struct sigaction before;
        ASSERT_EQ(0, sigaction(signal, &ignore, &before));
        TestApplication application(0);
        SDLHost::Options options;
        options.services = ServicesFor(application);
        options.frameLimit = kTurnLimit;
        options.onTurn = [signal](SDLHost& host) {
            if (host.GetTurnCount() == 3)
                std::raise(signal);
        };
        SDLHost host(options);
        EXPECT_EQ(SDLHost::kExitOk, host.Run()) << "signal " << signal;
        EXPECT_EQ(3u, host.GetTurnCount()) << "signal " << signal << " did not end the run at its turn";
        const std::vector<std::string> expected = {"activate", "deactivate", "suspend", "destroy"};
        EXPECT_EQ(expected, application.GetCalls()) << "signal " << signal;
        struct sigaction after;
        ASSERT_EQ(0, sigaction(signal, &before, &after));
        EXPECT_EQ(SIG_IGN, after.sa_handler) << "the run did not put the handler it found back";
    }
}

TEST(SDLHostTest, AWindowThatCannotOpenFailsTheRunWithoutStartingTheApplication)
{
    QX_NEED_DISPLAY();
    TestApplication application(0);
    SDLHost::Options options;
    options.windowWidth = 0;
    options.services = ServicesFor(application);
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitFailed, host.Run());
    EXPECT_TRUE(application.GetCalls().empty());
    EXPECT_FALSE(qx::DisplayRefresh::IsAvailable());
}

TEST(SDLGLESSurfaceTest, AFrameIsShownFromAnotherThreadOnlyOnceTheContextIsLetGo)
{
    QX_NEED_DISPLAY();
    WindowRecorder recorder;
    TestApplication application(0);
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.windowObserver = recorder.Callback();
    options.services = ServicesFor(application);
    std::unique_ptr<SDLGLESSurface> surface;
    PortraitPainter painter;
    options.onTurn = [&](SDLHost& host) {
        host.RequestExit();
        std::unique_ptr<qx::gles::GLESSurface> made = qx::gles::GLESSurfaceFactory::Create();
        surface.reset(dynamic_cast<SDLGLESSurface*>(made.get()));
        ASSERT_NE(nullptr, surface);
        made.release();
        EXPECT_EQ(768.0f, surface->GetWidth());
        EXPECT_EQ(1024.0f, surface->GetHeight());
        EXPECT_FALSE(surface->HasContentScale());
        EXPECT_EQ(768, surface->GetPixelWidth());
        EXPECT_EQ(1024, surface->GetPixelHeight());

        std::promise<void> drawn, letGo;
        std::future<void> letGoFuture = letGo.get_future();
        bool built = false;
        std::thread game([&] {
            EXPECT_FALSE(surface->CreateContext(2));  // the engine draws with ES 1.1 only
            EXPECT_TRUE(surface->CreateContext(1));
            EXPECT_TRUE(surface->IsCurrent());
            built = painter.Build(*surface);
            painter.Paint(0.0f, 1.0f, 0.0f, false);
            drawn.set_value();
            letGoFuture.wait();
            surface->ReleaseCurrent();
            EXPECT_FALSE(surface->IsCurrent());
        });
        drawn.get_future().wait();
        // Safe mode's hand-over while the game thread keeps its context.
        EXPECT_FALSE(surface->IsCurrent());
        EXPECT_FALSE(surface->PresentRenderbuffer());
        EXPECT_EQ(0u, host.GetPresentedFrameCount());
        letGo.set_value();
        game.join();
        ASSERT_TRUE(built);

        // The frame buffer stays bound in the context between threads.
        EXPECT_TRUE(surface->PresentRenderbuffer());
        EXPECT_FALSE(surface->IsCurrent());  // let go again for the game thread
        EXPECT_EQ(1u, host.GetPresentedFrameCount());
        const WindowFrame frame = recorder.Last();
        ASSERT_EQ(1024, frame.width);
        ASSERT_EQ(768, frame.height);
        EXPECT_EQ(kGreen, frame.PixelAt(0, 0));
        EXPECT_EQ(kGreen, frame.PixelAt(512, 384));
        EXPECT_EQ(kGreen, frame.PixelAt(1023, 767));
    };
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    ASSERT_NE(nullptr, surface);

    // A surface that outlives the window shows nothing more.
    ASSERT_TRUE(surface->MakeCurrent());
    painter.Bind();
    EXPECT_FALSE(surface->PresentRenderbuffer());
    EXPECT_EQ(1u, host.GetPresentedFrameCount());

    painter.Destroy();
    surface->DestroyContext();
    EXPECT_FALSE(surface->HasContext());
    EXPECT_FALSE(surface->IsCurrent());
    EXPECT_FALSE(surface->PresentRenderbuffer());
    EXPECT_FALSE(surface->AllocateRenderbufferStorage());
    surface.reset();
}

// ---------------------------------------------------------------------------
// A text field over the application frame's GL view, on the X server.

// A login screen on the game thread: clears the frame white, makes a field
// at its first update and begins editing, counts the field's events and
// takes the field down at the update after editing ended.
class FieldLayer : public qx::Layer {
public:
    FieldLayer() : qx::Layer("Field") {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0x10000, 0x10000, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        m_GameThread = std::this_thread::get_id();
        if (!m_Field && !fieldGone.load()) {
            m_Field = qx::ITextInputView::CreateTextInputView(*this, qx::BaseRectangle<int>(100, 200, 300, 40));
            if (m_Field && qx::Platform::GetPlatform().PushView(m_Field))
                m_Field->Focus();
        } else if (m_Field && dismissals.load() > 0) {
            qx::Platform::GetPlatform().PopView();
            m_Field.reset();
            fieldGone.store(true);
        }
        return false;
    }
    bool OnEvent(const qx::Event& event) override
    {
        const bool gameThread = std::this_thread::get_id() == m_GameThread;
        if (const auto* change = dynamic_cast<const qx::TextInputEvent*>(&event)) {
            lastText = qx::StringToStdString(change->GetText());
            changes.fetch_add(gameThread ? 1 : 1000);
        } else if (dynamic_cast<const qx::TextDismissEvent*>(&event)) {
            dismissals.fetch_add(gameThread ? 1 : 1000);
        }
        return false;
    }

    std::atomic<int> changes{0};
    std::atomic<int> dismissals{0};
    std::atomic<bool> fieldGone{false};
    // Written on the game thread, read once the run has ended.
    std::string lastText;

private:
    std::thread::id m_GameThread;
    boost::shared_ptr<qx::ITextInputView> m_Field;
};

class FieldApplication : public qx::M3GApplication {
public:
    explicit FieldApplication(const boost::shared_ptr<FieldLayer>& layer) : m_Layer(layer) {}
    void OnCreate() override
    {
        qx::M3GApplication::OnCreate();
        GetLayerStack()->Push(m_Layer);
    }

private:
    boost::shared_ptr<FieldLayer> m_Layer;
};

// What each frame the window showed held: where it was shown from, whether
// safe mode was on, and how many pixels inside and outside the field's
// rectangle (100, 200, 300, 40 in the window) are not white.
struct ShownFrame {
    std::thread::id thread;
    bool safeMode;
    int inside, outside;
};

TEST(SDLHostTest, WhileAFieldExistsFramesAreShownFromTheMainThreadWithTheTypedText)
{
    QX_NEED_DISPLAY();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex lock;
    std::vector<ShownFrame> shown;
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.windowObserver = [&](int width, int height, const std::vector<uint8_t>& rgba) {
        ShownFrame frame{std::this_thread::get_id(), qx::g_SafeMode.load(), 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
                if (rgba[i] != 255 || rgba[i + 1] != 255 || rgba[i + 2] != 255)
                    ++(x >= 100 && x < 400 && y >= 200 && y < 240 ? frame.inside : frame.outside);
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back(frame);
    };
    boost::shared_ptr<FieldLayer> layer(new FieldLayer);
    std::unique_ptr<FieldApplication> app;
    options.services.getApplication = [&]() -> qx::IApplication* {
        if (!app)
            app.reset(new FieldApplication(layer));
        return app.get();
    };
    options.services.systemInit = [] {};
    options.services.systemShutdown = [&] { app.reset(); };
    options.services.restoreScreenDim = [] {};
    options.services.setDeviceToken = [](const std::string&) {};
    // The keyboard, once the field is edited: a typed word, then return;
    // the run ends a few frames after the field is gone.
    int step = 0;
    size_t framesAtTyping = 0;
    options.onTurn = [&](SDLHost& host) {
        qx::HostRuntime& runtime = *host.GetRuntime();
        size_t framesNow;
        {
            std::lock_guard<std::mutex> guard(lock);
            framesNow = shown.size();
        }
        if (step == 0 && runtime.GetEditingField()) {
            EXPECT_TRUE(host.GetWindow()->IsTextInputActive());
            SDL_Event event;
            SDL_zero(event);
            event.type = SDL_TEXTINPUT;
            event.text.windowID = host.GetWindow()->GetWindowID();
            std::strcpy(event.text.text, "hello world");
            Push(event);
            step = 1;
        } else if (step == 1 && layer->changes.load() > 0) {
            framesAtTyping = framesNow;
            step = 2;
        } else if (step == 2 && framesNow > framesAtTyping + 3) {
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
            step = 3;
        } else if (step == 3 && layer->fieldGone.load()) {
            EXPECT_FALSE(host.GetWindow()->IsTextInputActive());
            framesAtTyping = framesNow;
            step = 4;
        } else if (step == 4 && framesNow > framesAtTyping + 3) {
            host.RequestExit();
        }
    };
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    EXPECT_FALSE(app) << "the application outlived termination";

    EXPECT_EQ(step, 4);
    EXPECT_EQ(layer->changes.load(), 1) << "one change, on the game thread";
    EXPECT_EQ(layer->dismissals.load(), 1) << "one end of editing, on the game thread";
    EXPECT_EQ(layer->lastText, "hello world");
    std::lock_guard<std::mutex> guard(lock);
    bool gameThreadFrame = false, typedFrame = false;
    for (const ShownFrame& frame : shown) {
        if (frame.safeMode) {
            EXPECT_EQ(frame.thread, mainThread) << "a safe-mode frame shown from the game thread";
            EXPECT_EQ(frame.outside, 0);
            typedFrame = typedFrame || frame.inside > 150;
        } else if (frame.thread != mainThread) {
            gameThreadFrame = true;
        }
    }
    EXPECT_TRUE(typedFrame) << "no frame in the window showed the typed text";
    EXPECT_TRUE(gameThreadFrame) << "without a field the game thread shows its own frames";
}

}  // namespace

// A game in a race: its HUD's buttons where the host asks for them (in
// the device's points, as FindControlPoint gives them), the race running
// while driving is on.
class RacingApplication : public TestApplication {
public:
    RacingApplication() : TestApplication(0) {}
    bool FindControlPoint(int32_t control, float& x, float& y) override
    {
        // Window points of the buttons: pause top left, camera top right,
        // the first gadget at the bottom; no second or third gadget.
        float windowX = 0.0f, windowY = 0.0f;
        switch (control) {
        case kPauseControl: windowX = 44.0f; windowY = 44.0f; break;
        case kCameraControl: windowX = 980.0f; windowY = 44.0f; break;
        case kGadget1Control: windowX = 300.0f; windowY = 700.0f; break;
        default: return false;
        }
        if (!racing.load() && control != kPauseControl)
            return false;
        if (!racing.load() && !paused.load())
            return false;
        SDLHost::WindowToScreen(90, 768.0f, 1024.0f, windowX, windowY, x, y);
        return true;
    }
    bool IsDriving() override { return racing.load(); }
    std::atomic<bool> racing{true};
    std::atomic<bool> paused{false};
};

// The game's own controls on the keyboard: each is the touch or swipe a
// finger would make, where it would make it.
TEST(SDLHostTest, TheGamesControlKeysTouchAndSwipeWhereAFingerWould)
{
    QX_NEED_DISPLAY();
    RacingApplication application;
    EventRecorder touches;
    boost::shared_ptr<TouchView> view = boost::make_shared<TouchView>(&touches);
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.services = ServicesFor(application);
    int step = 0;
    std::vector<std::vector<std::string>> seen;
    options.onTurn = [&](SDLHost& host) {
        if (step > 0)
            seen.push_back(touches.Take());
        switch (++step) {
        case 1:
            ASSERT_TRUE(host.GetRuntime()->GetViewStack().PushView(view));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
            break;
        case 2:
            Push(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
            break;
        case 3:
            Push(Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_N));
            break;
        case 4:
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_1));
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_2));  // no second gadget: nothing
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_C));
            break;
        case 5:
            // Escape in a race pauses, as P does; paused, it resumes.
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
            break;
        case 6:
            application.racing = false;
            application.paused = true;
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
            break;
        case 7:
            // A brake held when the focus goes is let go.
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
            break;
        case 8:
            Push(Window(host, SDL_WINDOWEVENT_FOCUS_LOST));
            break;
        case 9:
            // Out of the race Escape leaves.
            application.paused = false;
            Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
            break;
        default:
            break;
        }
    };
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    EXPECT_EQ(10, step);
    ASSERT_EQ(9u, seen.size());
    typedef qx::PointerPressEvent Press;
    typedef qx::PointerMoveEvent Move;
    typedef qx::PointerReleaseEvent Release;
    // The brake region's middle; the swipes right of the middle, above the
    // accelerate region: 60 points down and held, 100 up and lifted.
    EXPECT_EQ((std::vector<std::string>{Text<Press>(256, 512, 0)}), seen[0]);
    EXPECT_EQ((std::vector<std::string>{Text<Release>(256, 512, 0), Text<Press>(640, 153, 0), Text<Move>(640, 213, 0)}),
              seen[1]);
    EXPECT_EQ((std::vector<std::string>{Text<Release>(640, 213, 0), Text<Press>(640, 230, 0), Text<Move>(640, 130, 0),
                                        Text<Release>(640, 130, 0)}),
              seen[2]);
    EXPECT_EQ((std::vector<std::string>{Text<Press>(300, 700, 0), Text<Release>(300, 700, 0), Text<Press>(980, 44, 0),
                                        Text<Release>(980, 44, 0)}),
              seen[3]);
    const std::vector<std::string> pauseTap = {Text<Press>(44, 44, 0), Text<Release>(44, 44, 0)};
    EXPECT_EQ(pauseTap, seen[4]);
    EXPECT_EQ(pauseTap, seen[5]);
    EXPECT_EQ((std::vector<std::string>{Text<Press>(256, 512, 0)}), seen[6]);
    EXPECT_EQ((std::vector<std::string>{qx::StringToStdString(qx::PointerCancelEvent(256, 512, 0).ToString())}),
              seen[7]);
}

// SDL's virtual game pad, plugged in and out while the window runs.
class VirtualPad {
public:
    VirtualPad() { m_Plugged = m_Feed.Plug(); }
    bool IsPlugged() const { return m_Plugged && m_Feed.IsOpen(); }
    void Axis(SDL_GameControllerAxis axis, int16_t value) { Send(true, axis, value); }
    void Button(SDL_GameControllerButton button, bool down) { Send(false, button, down ? 1 : 0); }
    void Unplug() { m_Feed.Close(); }

private:
    void Send(bool axis, int index, int value)
    {
        qx::VirtualPadFeed::Command command;
        command.axis = axis;
        command.index = index;
        command.value = value;
        m_Feed.Apply(command);
    }
    qx::VirtualPadFeed m_Feed;
    bool m_Plugged = false;
};

TEST(SDLHostTest, AGamePadSteersBrakesTapsAndPointsAndCanBeUnplugged)
{
    QX_NEED_DISPLAY();
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
    RacingApplication application;
    EventRecorder touches;
    boost::shared_ptr<TouchView> view = boost::make_shared<TouchView>(&touches);
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.services = ServicesFor(application);
    options.padStick.deadZone = 0.1;
    options.padStick.curve = 1.0;
    std::unique_ptr<VirtualPad> pad;
    // Each step acts, then waits (a bounded number of turns) until what it
    // did has come through: the virtual pad's changes reach the host with
    // the events of a later turn.
    int step = 0;
    int waited = 0;
    float pointerX = 0.0f, pointerY = 0.0f;
    std::vector<std::string> all;
    size_t mark = 0;
    const auto touched = [&](size_t count) { return all.size() >= mark + count; };
    options.onTurn = [&](SDLHost& host) {
        for (const std::string& touch : touches.Take())
            all.push_back(touch);
        qx::AccelerometerLinux& accelerometer = host.GetRuntime()->GetAccelerometer();
        double x = 9, y = 9, z = 9;
        bool done = true;
        switch (step) {
        case 0:
            ASSERT_TRUE(host.GetRuntime()->GetViewStack().PushView(view));
            accelerometer.SetBufferSize(256);
            accelerometer.SetFrequency(60.0f);
            EXPECT_EQ(0, host.GetPadCount());
            pad.reset(new VirtualPad);
            ASSERT_TRUE(pad->IsPlugged()) << SDL_GetError();
            break;
        case 1:
            // Plugged in while the program runs.
            done = host.GetPadCount() == 1;
            if (done) {
                mark = all.size();
                pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
                pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
            }
            break;
        case 2:
            // Full right: the full lean at once, and the brake held.
            done = host.GetStickSideDegrees() == options.keyLean.fullDegrees && touched(1);
            break;
        case 3:
            done = NewestTilt(accelerometer, x, y, z);
            if (done) {
                EXPECT_NEAR(-std::sin(options.keyLean.fullDegrees * M_PI / 180.0), y, 1e-6);
                EXPECT_EQ(std::vector<std::string>{Text<qx::PointerPressEvent>(256, 512, 0)},
                          std::vector<std::string>(all.begin() + mark, all.end()));
                mark = all.size();
                pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);  // inside the dead zone
                // A virtual pad's trigger rests at the bottom of its raw range.
                pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
                pad->Button(SDL_CONTROLLER_BUTTON_A, true);
                pad->Button(SDL_CONTROLLER_BUTTON_X, true);
            }
            break;
        case 4:
            // The trigger let go; A is the nitro swipe, X the first gadget.
            done = touched(6) && host.GetStickSideDegrees() == 0.0;
            if (done) {
                typedef qx::PointerPressEvent Press;
                typedef qx::PointerReleaseEvent Release;
                EXPECT_EQ((std::vector<std::string>{Text<Release>(256, 512, 0), Text<Press>(640, 230, 0),
                                                    Text<qx::PointerMoveEvent>(640, 130, 0), Text<Release>(640, 130, 0),
                                                    Text<Press>(300, 700, 0), Text<Release>(300, 700, 0)}),
                          std::vector<std::string>(all.begin() + mark, all.end()));
                pad->Button(SDL_CONTROLLER_BUTTON_A, false);
                pad->Button(SDL_CONTROLLER_BUTTON_X, false);
                // Out of the race the stick moves the pointer.
                application.racing = false;
                host.GetPadPointer(pointerX, pointerY);
                pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
            }
            break;
        case 5: {
            float nowX = 0.0f, nowY = 0.0f;
            host.GetPadPointer(nowX, nowY);
            done = nowX > pointerX + 50.0f;
            if (done) {
                EXPECT_EQ(pointerY, nowY);
                EXPECT_EQ(0.0, host.GetStickSideDegrees());
                pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
            }
            break;
        }
        case 6: {
            // The pointer stands once the stick is back.
            float nowX = 0.0f, nowY = 0.0f;
            host.GetPadPointer(nowX, nowY);
            done = nowX == pointerX;
            pointerX = nowX;
            pointerY = nowY;
            if (done) {
                mark = all.size();
                pad->Button(SDL_CONTROLLER_BUTTON_A, true);
            }
            break;
        }
        case 7:
            done = touched(2);
            if (done) {
                const int32_t px = static_cast<int32_t>(pointerX), py = static_cast<int32_t>(pointerY);
                EXPECT_EQ((std::vector<std::string>{Text<qx::PointerPressEvent>(px, py, 0),
                                                    Text<qx::PointerReleaseEvent>(px, py, 0)}),
                          std::vector<std::string>(all.begin() + mark, all.end()));
                pad->Button(SDL_CONTROLLER_BUTTON_A, false);
                // Back in the race, the brake held and the pad pulled out.
                application.racing = true;
                mark = all.size();
                pad->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
            }
            break;
        case 8:
            done = touched(1);
            if (done)
                pad->Unplug();
            break;
        case 9:
            // Unplugged, what it held is let go.
            done = host.GetPadCount() == 0 && touched(2);
            if (done) {
                EXPECT_EQ((std::vector<std::string>{Text<qx::PointerPressEvent>(256, 512, 0),
                                                    Text<qx::PointerReleaseEvent>(256, 512, 0)}),
                          std::vector<std::string>(all.begin() + mark, all.end()));
                host.RequestExit();
            }
            break;
        default:
            break;
        }
        if (done) {
            ++step;
            waited = 0;
        } else if (++waited > 300) {
            std::string got;
            for (size_t i = mark; i < all.size(); ++i)
                got += all[i] + " ";
            ADD_FAILURE() << "step " << step << " did not come through: " << got << "stick "
                          << host.GetStickSideDegrees();
            host.RequestExit();
        }
    };
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    pad.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    EXPECT_EQ(10, step);
}

TEST(VirtualPadFeedTest, ALineIsAnAxisOrAButtonByItsSDLNameElseItIsRefused)
{
    const struct {
        const char* line;
        bool accepted;
        bool axis;
        int index;
        int value;
    } cases[] = {
        {"axis leftx 32767", true, true, SDL_CONTROLLER_AXIS_LEFTX, 32767},
        {"axis lefttrigger -32768", true, true, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768},
        {"button a down", true, false, SDL_CONTROLLER_BUTTON_A, 1},
        {"button start up", true, false, SDL_CONTROLLER_BUTTON_START, 0},
        {"axis leftx 32768", false, false, -1, 0},
        {"axis leftx 12x", false, false, -1, 0},
        {"axis nosuch 0", false, false, -1, 0},
        {"button a pressed", false, false, -1, 0},
        {"button a down now", false, false, -1, 0},
        {"button", false, false, -1, 0},
        {"", false, false, -1, 0},
        {"jump a down", false, false, -1, 0},
    };
    for (const auto& c : cases) {
        qx::VirtualPadFeed::Command command;
        EXPECT_EQ(c.accepted, qx::VirtualPadFeed::ParseLine(c.line, command)) << c.line;
        if (!c.accepted)
            continue;
        EXPECT_EQ(c.axis, command.axis) << c.line;
        EXPECT_EQ(c.index, command.index) << c.line;
        EXPECT_EQ(c.value, command.value) << c.line;
    }
}

// The pad of a named pipe's lines is a pad as any other: its stick leans
// the device in a race; a bad line changes nothing.
TEST(SDLHostTest, AVirtualPadFromANamedPipeSteers)
{
    QX_NEED_DISPLAY();
    char folder[] = "/tmp/sdlhost-pad-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/pad";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    RacingApplication application;
    SDLHost::Options options;
    options.frameLimit = kTurnLimit;
    options.services = ServicesFor(application);
    options.virtualPadPath = path;
    int writer = -1;
    int turns = 0;
    bool leaned = false;
    options.onTurn = [&](SDLHost& host) {
        ++turns;
        if (writer < 0) {
            writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(writer, 0);
            const std::string lines = "axis leftx nonsense\naxis leftx -32767\n";
            ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(writer, lines.data(), lines.size()));
        }
        if (host.GetPadCount() == 1 && host.GetStickSideDegrees() == -options.keyLean.fullDegrees) {
            leaned = true;
            host.RequestExit();
        }
        if (turns > 300)
            host.RequestExit();
    };
    SDLHost host(options);
    EXPECT_EQ(SDLHost::kExitOk, host.Run());
    EXPECT_TRUE(leaned);
    if (writer >= 0)
        close(writer);
    unlink(path.c_str());
    rmdir(folder);

    // A pipe that cannot be read fails the start.
    SDLHost::Options missing = options;
    missing.onTurn.clear();
    missing.virtualPadPath = std::string(folder) + "/none/pad";
    SDLHost refused(missing);
    EXPECT_EQ(SDLHost::kExitFailed, refused.Run());
}
