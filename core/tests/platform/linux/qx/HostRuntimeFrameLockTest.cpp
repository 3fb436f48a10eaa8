// The host's main thread and the game thread under the frame lock: the
// game thread, drawing a frame (so holding the lock), pushes a view onto
// the host's window, which waits for the main thread, while the main
// thread resigns the application active, which takes the frame lock. The
// main thread serves the push while it waits for the lock, so both go on.
//
// Each wait here is bounded: should the two threads wait for each other, a
// watchdog closes the main thread's queue after kBound, which lets the
// push go unserved (it answers false), the frame end and the lock free, so
// the test fails rather than hangs.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/HostRuntime.h"
#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/gles/GLESSurface.h"
#include "platform/linux/qx/gles/HeadlessGLESSurface.h"
#include "qx/IApplication.h"
#include "qx/IWebView.h"
#include "qx/M3GApplication.h"
#include "qx/Platform.h"
#include "support/Captured.h"

namespace {

constexpr std::chrono::seconds kBound(15);

// A window that keeps its views and shows nothing.
class QuietWindow : public qx::HostWindow {
public:
    void MakeKeyAndVisible() override {}
    void ShowView(const qx::ViewHandle& view) override { InternalAttachView(view); }
    void HideView(const qx::ViewHandle& view) override { InternalDetachView(view); }
    void BeginTransition(double) override {}
    void CommitTransition() override {}
    void SetStatusBarStyle(int, bool) override {}
    void SetStatusBarHidden(bool) override {}
};

// What the two threads tell each other, under one mutex.
struct Handshake {
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
    // Main: the next frame is to push a view once the resignation began.
    bool armed = false;
    // Game: inside that frame's draw, the frame lock held.
    bool drawing = false;
    // Main: the resignation began.
    bool resigning = false;
    // Game: the push returned, with its answer.
    bool pushed = false;
    bool pushAnswer = false;
    // The watchdog gave up on the threads.
    bool stuck = false;
    bool over = false;
};

class PushingApplication : public qx::M3GApplication {
public:
    explicit PushingApplication(Handshake& handshake) : m_Handshake(handshake) {}

    // Main thread: the resignation, which goes on to take the frame lock.
    void OnDeactivateThreadUnsafe() override
    {
        {
            std::lock_guard<std::mutex> guard(m_Handshake.lock);
            m_Handshake.resigning = true;
        }
        m_Handshake.changed.notify_all();
        qx::M3GApplication::OnDeactivateThreadUnsafe();
    }

    // Game thread, inside the frame's draw: the frame lock is held.
    void OnPostRender() override
    {
        std::unique_lock<std::mutex> guard(m_Handshake.lock);
        ++m_Handshake.frames;
        m_Handshake.changed.notify_all();
        if (!m_Handshake.armed || m_Handshake.drawing)
            return;
        m_Handshake.drawing = true;
        m_Handshake.changed.notify_all();
        if (!m_Handshake.changed.wait_for(guard, kBound, [this] { return m_Handshake.resigning; }))
            return;
        guard.unlock();
        m_View = qx::IWebView::CreateWebView(qx::BaseRectangle<int>(0, 0, 64, 64));
        const bool answer = m_View && qx::Platform::GetPlatform().PushView(m_View);
        guard.lock();
        m_Handshake.pushed = true;
        m_Handshake.pushAnswer = answer;
        m_Handshake.changed.notify_all();
    }

private:
    Handshake& m_Handshake;
    boost::shared_ptr<qx::IWebView> m_View;
};

TEST(HostRuntimeFrameLockTest, AViewPushedFromADrawnFrameIsServedWhileTheMainThreadWaitsForTheLock)
{
    Handshake handshake;
    qx::gles::GLESSurfaceFactory::Set([] {
        return std::unique_ptr<qx::gles::GLESSurface>(
            new qx::gles::HeadlessGLESSurface(96.0f, 128.0f, 1.0f, qx::gles::HeadlessGLESSurface::FrameCallback()));
    });
    std::unique_ptr<PushingApplication> app;
    QuietWindow window;
    window.SetScreen(96.0f, 128.0f, 1.0f);
    qx::HostRuntime::Options options;
    options.screenWidthPoints = 96.0f;
    options.screenHeightPoints = 128.0f;
    options.services.getApplication = [&]() -> qx::IApplication* {
        if (!app)
            app.reset(new PushingApplication(handshake));
        return app.get();
    };
    options.services.systemInit = [] {};
    options.services.systemShutdown = [&] { app.reset(); };
    options.services.restoreScreenDim = [] {};
    options.services.setDeviceToken = [](const std::string&) {};

    bool resigned = false;
    bool finished = false;
    size_t viewsAfterResigning = 0;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        qx::HostRuntime runtime(window, options);
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> guard(handshake.lock);
            if (!handshake.changed.wait_for(guard, 2 * kBound, [&] { return handshake.over; })) {
                handshake.stuck = true;
                guard.unlock();
                runtime.GetMainThreadQueue().Close();
            }
        });
        // The host loop's turns until a frame has been drawn, then until
        // the armed frame is drawing.
        const auto serveUntil = [&](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + kBound;
            for (;;) {
                {
                    std::lock_guard<std::mutex> guard(handshake.lock);
                    if (done())
                        return true;
                }
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                runtime.GetMainThreadQueue().RunNextFor(10);
            }
        };
        if (runtime.Start() && serveUntil([&] { return handshake.frames > 0; })) {
            {
                std::lock_guard<std::mutex> guard(handshake.lock);
                handshake.armed = true;
            }
            if (serveUntil([&] { return handshake.drawing; })) {
                resigned = runtime.GetApplication().ResignActive();
                viewsAfterResigning = runtime.GetViewStack().GetViewCount();
            }
        }
        finished = runtime.Finish();
        {
            std::lock_guard<std::mutex> guard(handshake.lock);
            handshake.over = true;
        }
        handshake.changed.notify_all();
        watchdog.join();
    });
    qx::gles::GLESSurfaceFactory::Clear();

    EXPECT_FALSE(handshake.stuck) << "the threads waited for each other\n" << log;
    EXPECT_TRUE(handshake.drawing) << log;
    EXPECT_TRUE(handshake.pushed) << log;
    EXPECT_TRUE(handshake.pushAnswer) << "the push was not served\n" << log;
    EXPECT_TRUE(resigned) << log;
    // The game's own view and the pushed page.
    EXPECT_EQ(2u, viewsAfterResigning) << log;
    EXPECT_TRUE(finished) << log;
    EXPECT_FALSE(app) << "the application outlived termination";
}

}  // namespace
