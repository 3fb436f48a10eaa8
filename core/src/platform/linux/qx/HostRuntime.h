#pragma once
// What both hosts (the scripted headless host and the SDL2 window) share:
// the main thread's work queue, the device orientation, the native view
// stack over the host's window, the application delegate and the
// application object that keeps the life cycle in order, and the
// accelerometer. Making the runtime installs the view stack, the
// accelerometer and the exit handler on the platform singleton, and the
// platform's clock and the run's seed as the engine's (EngineClock), so
// timers and random generators made without their own follow the host's
// time; destroying it takes them off again.
//
// Everything here runs on the host's main thread (the constructing
// thread) unless said otherwise.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/AccelerometerLinux.h"
#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/HostApplication.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/ViewInteractive.h"
#include "qx/EngineClock.h"

namespace qx {

class HostWindow;
class TextInput;

class HostRuntime {
public:
    struct Options {
        // The screen in points, as the device holds it upright (portrait).
        float screenWidthPoints = 768.0f;
        float screenHeightPoints = 1024.0f;
        // The device position reported once launched (DeviceOrientation
        // values): landscape, as the game is played.
        int32_t initialOrientation = DeviceOrientation::kLandscapeLeft;
        // The application and engine the delegate reaches. The program
        // passes ApplicationDelegate::Services::Defaults() (the game's
        // application and the engine's System); tests stand in their own.
        ApplicationDelegate::Services services;
        // The engine seed of the run (EngineClock): a fixed one, so that
        // random generators seeded by default repeat with the clock.
        int64_t engineSeed = EngineClock::kDefaultSeed;
        // Whether loader work is done in step with the frames
        // (EngineClock::IsLockstep): a host whose clock waits for the game
        // turns it on; a real-time window leaves it off.
        bool lockstep = false;
    };

    // The window is not owned and must outlive the runtime.
    HostRuntime(HostWindow& window, const Options& options);
    ~HostRuntime();

    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // Launch, the first orientation notification, becoming active: the
    // application is created and its game thread starts ticking. False
    // (with a log line) when a step was refused.
    bool Start();
    // Ends the program the way the system ends an application: resign
    // active when active, enter the background unless already there, then
    // terminate (the application's tear-down and the ordered shutdown).
    // False when a step was refused or the runtime never started.
    bool Finish();

    // Work other threads handed to the main thread; returns how many ran.
    int RunPending();

    // Touches for the views on the window. A touch begins on the topmost
    // view it lands on (NativeView::HitTest): a touch view tracks it, any
    // other view (a text field, a web page) takes it as its own until it
    // ends. Later phases of a touch a view took as its own go back to that
    // view; the others go to the topmost touch view. Returns false when no
    // view took any of them (they are dropped).
    bool TouchesBegan(const std::vector<PlatformTouch>& touches);
    bool TouchesMoved(const std::vector<PlatformTouch>& touches);
    bool TouchesEnded(const std::vector<PlatformTouch>& touches);
    bool TouchesCancelled(const std::vector<PlatformTouch>& touches);

    // The keyboard: what is typed goes to the text field being edited (the
    // window's first responder). Each returns false, with a log line, when
    // no field is being edited (or the field refused the input).
    TextInput* GetEditingField();
    bool TypeText(const std::string& text);
    bool DeleteBackward();
    bool PressReturn();
    bool SetMarkedText(const std::string& text);
    // The keyboard goes away (the platform takes it): editing ends.
    bool DismissKeyboard();
    // Presses the done button of the topmost web view on the window; false,
    // with a log line, when none is shown.
    bool PressWebViewDone();

    // One reading of the tilt sensor, in g, with its time in seconds.
    void Tilt(double timestampSeconds, double x, double y, double z);

    // Set from any thread by the platform's Exit (the debug menu's
    // "Core/Shutdown"); the host's loop then finishes.
    bool IsExitRequested() const { return m_ExitRequested.load(); }
    void RequestExit() { m_ExitRequested.store(true); }

    // Called on this thread each time a step of the life cycle first finds
    // the game thread in its way (before the work it waits for is run); an
    // empty function takes it off. The headless host lets the game thread go
    // from here, once the step has asked for the frame lock.
    void SetWaitHook(const boost::function<void()>& hook) { m_WaitHook = hook; }

    MainThreadQueue& GetMainThreadQueue() { return m_MainThread; }
    DeviceOrientation& GetDevice() { return m_Device; }
    NativeViewStack& GetViewStack() { return m_ViewStack; }
    ApplicationDelegate& GetDelegate() { return m_Delegate; }
    HostApplication& GetApplication() { return m_Application; }
    AccelerometerLinux& GetAccelerometer() { return *m_Accelerometer; }

private:
    // A touch a view without touch tracking took, where it last was.
    // Held weakly: a view popped while touched goes when its owner lets it.
    struct OwnTouch {
        boost::weak_ptr<IView> view;
        float x, y;
    };
    enum Phase { kBegan, kMoved, kEnded, kCancelled };

    bool InternalDeliverTouches(Phase phase, const std::vector<PlatformTouch>& touches);
    ViewInteractive* InternalTopTouchView(boost::shared_ptr<IView>& holder);

    HostWindow& m_Window;
    Options m_Options;
    MainThreadQueue m_MainThread;
    DeviceOrientation m_Device;
    NativeViewStack m_ViewStack;
    ApplicationDelegate m_Delegate;
    HostApplication m_Application;
    std::unique_ptr<AccelerometerLinux> m_Accelerometer;
    std::atomic<bool> m_ExitRequested{false};
    boost::function<void()> m_WaitHook;
    bool m_Started = false;
    std::vector<OwnTouch> m_OwnTouches;
    // What the engine clock had before, put back on destruction.
    EngineClock::Clock m_PreviousClock;
    int64_t m_PreviousSeed;
    bool m_PreviousLockstep;
};

}  // namespace qx
