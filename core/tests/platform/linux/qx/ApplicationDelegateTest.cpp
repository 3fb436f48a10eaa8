/*
 * Drives ApplicationDelegate through HostApplication and compares the exact list of calls that
 * comes out. Call turns the letters of a short script into host calls, and the host answers false
 * to one that does not fit its state. What it accepts goes on through the delegate to the window,
 * the Services callbacks and the application's hooks, and these all write into one shared Calls
 * list. The application is activated once the host is active and has an orientation received after
 * launch, in whichever order the two arrive.
 */
#include "platform/linux/qx/ApplicationDelegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/HostApplication.h"
#include "platform/linux/qx/HostWindow.h"
#include "qx/IApplication.h"
#include "qx/IPlatformDelegate.h"
#include "support/LifeCycleRecorder.h"

namespace {

typedef std::vector<std::string> Calls;

// Writes every call that reaches the application by the hook's name
// ("OnActivate") into the one list the host's own calls go to, so the
// tests see their exact order.
class FakeApplication : public qx::IApplication {
public:
    explicit FakeApplication(Calls& calls) : m_Delegate(qx::testsupport::LifeCycleRecorder::Names::kMember)
    {
        // The observer holds a reference to the list, so the list has to outlive the application.
        m_Delegate.SetCallObserver([&calls](const std::string& hook) { calls.push_back(hook); });
    }
    qx::IPlatformDelegate* GetPlatformDelegate() override { return &m_Delegate; }

private:
    qx::testsupport::LifeCycleRecorder m_Delegate;
};

// Making the window visible is the one window call that is recorded. The others do nothing, so
// they leave no trace in the expected lists.
class NullWindow : public qx::HostWindow {
public:
    explicit NullWindow(Calls& calls) : m_Calls(calls) {}
    void MakeKeyAndVisible() override { m_Calls.push_back("window visible"); }
    void ShowView(const qx::ViewHandle&) override {}
    void HideView(const qx::ViewHandle&) override {}
    void BeginTransition(double) override {}
    void CommitTransition() override {}
    void SetStatusBarStyle(int, bool) override {}
    void SetStatusBarHidden(bool) override {}

private:
    Calls& m_Calls;
};

// One host call named by a letter: L launch, A active, R resign,
// B background, F foreground, T terminate, M memory warning, P music
// player; a digit turns the device to it.
bool Call(qx::HostApplication& h, char c)
{
    // The result is the host's own answer, true for accepted and false for refused, which the test
    // of out-of-order calls relies on.
    switch (c) {
    case 'L': return h.Launch();
    case 'A': return h.BecomeActive();
    case 'R': return h.ResignActive();
    case 'B': return h.EnterBackground();
    case 'F': return h.EnterForeground();
    case 'T': return h.Terminate();
    case 'M': return h.ReceiveMemoryWarning();
    case 'P': return h.ChangeMusicPlayerState();
    // '3' becomes 3. A mistyped letter also lands here and is sent as a number: 'X' would ask for
    // orientation 40.
    default: return h.ChangeDeviceOrientation(c - '0');
    }
}

// The host, the delegate and a stand-in game whose application is made on
// the first call, as the game's own is.
class ApplicationDelegateTest : public ::testing::Test {
protected:
    // Services() runs while the fixture is still being built. That works because its callbacks
    // touch just calls and application, both of which are built before the delegate.
    ApplicationDelegateTest() : window(calls), device(768.0f, 1024.0f), delegate(window, device, Services()), host(delegate, device)
    {
    }

    qx::ApplicationDelegate::Services Services()
    {
        qx::ApplicationDelegate::Services s;
        s.getApplication = [this]() -> qx::IApplication* {
            // Making the application on demand puts the moment of the delegate's first request
            // into the list. The fixture keeps ownership, and resetting the pointer makes the next
            // request build a new one.
            if (!application) {
                calls.push_back("application made");
                application.reset(new FakeApplication(calls));
            }
            return application.get();
        };
        s.systemInit = [this] { calls.push_back("System::Init"); };
        s.systemShutdown = [this] { calls.push_back("System::Shutdown"); };
        s.restoreScreenDim = [this] { calls.push_back("screen dim"); };
        s.setDeviceToken = [this](const std::string& t) { calls.push_back("token " + t); };
        return s;
    }

    void Run(const std::string& script)
    {
        for (char c : script)
            Call(host, c);
    }

    // The order of these members matters. The window and the application refer to calls, the
    // delegate is given the window and the device, and the host is given the delegate, so each is
    // built after what it uses and destroyed before it.
    Calls calls;
    std::unique_ptr<FakeApplication> application;
    NullWindow window;
    qx::DeviceOrientation device;
    qx::ApplicationDelegate delegate;
    qx::HostApplication host;
};

// Each row replays a script on a new host and compares everything recorded, so an extra call fails
// as surely as a missing or misplaced one.
TEST_F(ApplicationDelegateTest, CallsReachTheApplicationInTheOrderOfTheLifeCycle)
{
    struct Case {
        const char* name;
        const char* script;
        Calls expected;
    };
    // Every row's list begins with these two calls, even "34LA", where orientations come before
    // the launch.
    const Calls launch = {"window visible", "System::Init"};
    auto with = [&](Calls rest) {
        Calls all = launch;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // In "LA3", A restores the screen dim and 3 then makes the application and activates it. In
    // "L3A" the 3 sends nothing yet, as "L34" shows; A makes the application, activates it and
    // restores the dim last. The orientation is remembered over a resign, so "LA3RA" activates
    // again without a new one. In "LAR" no activation was sent, so no deactivation follows. On
    // termination OnDestroy comes before System::Shutdown.
    const Case cases[] = {
        {"active first, the orientation activates without a change", "LA3",
         with({"screen dim", "application made", "OnActivate"})},
        {"orientation first, becoming active activates", "L3A",
         with({"application made", "OnActivate", "screen dim"})},
        {"later orientations are changes", "LA34", with({"screen dim", "application made", "OnActivate", "OnOrientationChange"})},
        {"orientation 0 while active is no change", "LA30",
         with({"screen dim", "application made", "OnActivate"})},
        {"orientations before ever being active send nothing", "L34", launch},
        {"orientations before launch are not notifications", "34LA", with({"screen dim"})},
        {"resign and become active again without a new orientation", "LA3RA",
         with({"screen dim", "application made", "OnActivate", "OnDeactivate", "OnActivate", "screen dim"})},
        {"a trip to the background", "LA3RBFA",
         with({"screen dim", "application made", "OnActivate", "OnDeactivate", "OnSuspend", "OnResume",
               "OnActivate", "screen dim"})},
        {"termination after resigning, then the ordered shutdown", "LA3RT",
         with({"screen dim", "application made", "OnActivate", "OnDeactivate", "OnDestroy", "System::Shutdown"})},
        {"forwarding makes the application when nothing has yet", "LMP",
         with({"application made", "OnMemoryWarning", "OnMusicPlayerStateChange"})},
        {"a resign before any activation sends nothing", "LAR", with({"screen dim"})},
    };
    for (const Case& c : cases) {
        // The list and the application are shared with the fixture and have to be emptied for each
        // row, or "application made" would not appear again. The device, delegate and host carry
        // state, so each row gets its own.
        calls.clear();
        application.reset();
        qx::DeviceOrientation d(768.0f, 1024.0f);
        qx::ApplicationDelegate del(window, d, Services());
        qx::HostApplication h(del, d);
        for (char ch : std::string(c.script))
            Call(h, ch);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(ApplicationDelegateTest, OutOfOrderCallsAreRefusedAndChangeNothing)
{
    // The script sets up a state and the call is the one to refuse there. After "LB" the host is
    // in the background, so A is refused: the way back leads through F first. After "LT" even a
    // new launch is refused.
    struct Case {
        const char* before;
        char call;
    };
    // Each call is refused in the state the script leaves.
    const Case cases[] = {
        {"", 'A'}, {"", 'M'}, {"", 'T'}, {"L", 'L'}, {"L", 'R'}, {"L", 'F'}, {"LA", 'A'}, {"LA", 'B'},
        {"LA", 'T'}, {"LB", 'A'}, {"LB", 'B'}, {"LT", 'L'}, {"LT", 'A'}, {"LT", 'M'}, {"LT", '3'},
    };
    for (const Case& c : cases) {
        calls.clear();
        application.reset();
        qx::DeviceOrientation d(768.0f, 1024.0f);
        qx::ApplicationDelegate del(window, d, Services());
        qx::HostApplication h(del, d);
        auto call = [&](char ch) { return Call(h, ch); };
        // Each step of the script has to be accepted, or the refusal below would be tested in the
        // wrong state.
        for (char ch : std::string(c.before))
            ASSERT_TRUE(call(ch)) << c.before;
        const Calls before = calls;
        const qx::HostApplication::State state = h.GetState();
        EXPECT_FALSE(call(c.call)) << c.before << " then " << c.call;
        // A refusal has to be complete: nothing was sent on, and the host's state did not move
        // either.
        EXPECT_EQ(calls, before) << c.before << " then " << c.call;
        EXPECT_EQ(h.GetState(), state);
    }
}

TEST_F(ApplicationDelegateTest, BadOrientationValuesAreRefused)
{
    Run("LA3");
    const Calls before = calls;
    for (int value : {-1, 7, 100})
        EXPECT_FALSE(host.ChangeDeviceOrientation(value)) << value;
    EXPECT_EQ(calls, before);
    // The bad values did not reach the device either, which still holds the 3 from the script.
    EXPECT_EQ(device.GetOrientation(), 3);
}

TEST_F(ApplicationDelegateTest, CallsFromAnotherThreadAreRefused)
{
    Run("L");
    bool accepted = true;
    // Becoming active is accepted in this state from the test's own thread, so the other thread is
    // what gets it refused. The join comes before the result is read, so the two threads do not
    // race on it.
    std::thread other([&] { accepted = host.BecomeActive(); });
    other.join();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(host.GetState(), qx::HostApplication::State::kInactive);
    EXPECT_FALSE(delegate.IsActivated());
}

TEST_F(ApplicationDelegateTest, LaunchWithARemoteNotificationStartsNormally)
{
    qx::ApplicationDelegate::LaunchOptions options;
    options.hasRemoteNotification = true;
    options.remoteNotification = "{\"aps\":{}}";
    EXPECT_TRUE(host.Launch(options));
    // The notification in the options adds no call of its own: the list is the same as after a
    // plain launch.
    EXPECT_EQ(calls, (Calls{"window visible", "System::Init"}));
    EXPECT_TRUE(device.IsGeneratingNotifications());
    EXPECT_TRUE(host.RegisteredForRemoteNotifications("abc"));
    // The token arrives at setDeviceToken as it was given to the host.
    EXPECT_EQ(calls.back(), "token abc");
}

TEST_F(ApplicationDelegateTest, AMissingApplicationDropsTheCallWithoutActivating)
{
    qx::ApplicationDelegate::Services s = Services();
    s.getApplication = [] { return static_cast<qx::IApplication*>(nullptr); };
    qx::DeviceOrientation d(768.0f, 1024.0f);
    qx::ApplicationDelegate del(window, d, s);
    qx::HostApplication h(del, d);
    h.Launch();
    h.ChangeDeviceOrientation(3);
    // Orientation 3 is already known, so this is the call on which OnActivate falls due, and there
    // is no application to take it. The delegate tracks the two facts apart: it is activated, but
    // has not sent the activation.
    h.BecomeActive();
    EXPECT_FALSE(del.HasSentActivated());
    EXPECT_TRUE(del.IsActivated());
}

}  // namespace
