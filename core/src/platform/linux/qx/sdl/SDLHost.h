#pragma once
// The windowed host: an SDL2 window in place of the handset's screen, its
// mouse and touch screen in place of the touch screen, keys in place of the
// tilt sensor, the window's focus and minimising in place of the system's
// life cycle, and a paced refresh callback in place of the display link.
//
// How the window shows the device. The window is the device screen held
// the way the orientation option says, one window point to one screen
// point. The default, a 1024 x 768 window held landscape-left, shows the
// 768 x 1024 portrait screen turned a quarter: the host reports the device
// as landscape-left, the engine draws its landscape layers turned into the
// portrait frame, and the present turns the frame back so that it stands
// upright in the window. Mouse and finger positions are turned the same
// way into the portrait screen's points, so that the touch view, turning
// them with the engine's orientation, gives the layers the window's own
// coordinates.
//
// Keys (by position, so any keyboard layout works):
//   Left arrow or A   the screen's left edge goes down
//   Right arrow or D  the screen's right edge goes down
//   Up arrow or W     the screen's top edge goes down (tipped forward)
//   Down arrow or S   the screen's bottom edge goes down (tipped back)
//   Escape            ends the program (as closing the window does)
//   F1                the game shows its sample screen (ShowScreen of
//                     kSampleScreenId) over whatever it shows
// SIGTERM and SIGINT end it the same way (HostSignals); a second one ends
// the process at once.
//
// While a text field is edited (a click on it, or the game's Focus) the
// keyboard types into it instead, through SDL's text input with the
// desktop's input method placed over the field: Backspace deletes, Return
// or Enter is the return key, Ctrl+V or Shift+Insert pastes, Escape takes
// the keyboard away (editing ends, the program goes on). No key steers the
// game meanwhile.
// While a key is held the device reads a constant tilt of kTiltDegrees
// that way (two keys at once tilt it diagonally); with none held it lies
// flat, face up, and reads (0, 0, -1) g. Readings flow at the rate the
// accelerometer asks for, as a sensor's would.
//
// Life cycle: losing the keyboard focus resigns active and gaining it
// becomes active again; minimising resigns active and enters the
// background, restoring enters the foreground and becomes active. Touches
// down and keys held are cancelled when the focus goes.
//
// Threads: Run and everything it calls happen on the calling thread, the
// host's main thread: every SDL call, the event pump, the main thread's
// work queue and the refresh callback. The GL contexts live on the game
// thread and draw into the window through EGL only (SDLGLESSurface).

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <boost/function.hpp>

#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/sdl/SDLGLESSurface.h"

namespace qx {

class HostRuntime;
class SDLWindow;

class SDLHost {
public:
    struct Options {
        std::string title = "Zarn";
        // The window in points.
        int windowWidth = 1024;
        int windowHeight = 768;
        // How the window holds the device screen (DeviceOrientation
        // values 1 to 4): the reported device orientation.
        int32_t orientation = DeviceOrientation::kLandscapeLeft;
        // Turns of the loop (display refreshes) after which the host
        // finishes; 0 for no limit.
        uint64_t frameLimit = 0;
        // Refreshes per second; 0 takes the display's rate (60 when the
        // display tells none).
        double refreshHz = 0.0;
        // The application and engine the delegate reaches.
        ApplicationDelegate::Services services = ApplicationDelegate::Services::Defaults();
        // Main thread, at the end of every turn of the loop.
        boost::function<void(SDLHost&)> onTurn;
        // When set, every frame shown is read back from the window before
        // the swap and handed over on the presenting thread (tests).
        gles::SDLGLESSurface::FrameCallback windowObserver;
    };

    enum TiltKey { kTiltLeft = 1, kTiltRight = 2, kTiltForward = 4, kTiltBack = 8 };
    static constexpr double kTiltDegrees = 30.0;
    // The screen F1 shows.
    static constexpr int32_t kSampleScreenId = 901;

    enum ExitCode { kExitOk = 0, kExitFailed = 1 };

    explicit SDLHost(const Options& options);
    ~SDLHost();

    SDLHost(const SDLHost&) = delete;
    SDLHost& operator=(const SDLHost&) = delete;

    // Opens the window, starts the application and runs the loop until an
    // exit is asked for (Escape, closing the window, SIGTERM, SIGINT,
    // RequestExit, the platform's exit) or the frame limit is reached, then
    // finishes the application and closes the window. kExitFailed when the window, GL or
    // the application could not start or finishing was refused.
    int Run();
    // Any thread: the loop finishes after its current turn.
    void RequestExit() { m_ExitRequested.store(true); }

    // While Run runs, on the main thread (onTurn); null otherwise.
    HostRuntime* GetRuntime() { return m_Runtime; }
    SDLWindow* GetWindow() { return m_Window.get(); }

    // Turns of the loop of the current or last run.
    uint64_t GetTurnCount() const { return m_Turns; }
    // Frames shown in the window by the surfaces of the current or last run.
    uint64_t GetPresentedFrameCount() const;
    int GetTiltKeys() const { return m_TiltKeys; }

    // The engine's angle for a device orientation 1 to 4; false for any
    // other value.
    static bool AngleOf(int32_t orientation, int32_t& degrees);
    // A window point (y down) to the point of the upright screen it shows,
    // for the angle: the inverse of the engine orientation's turn.
    static void WindowToScreen(int32_t angle, float screenWidth, float screenHeight, float windowX, float windowY,
                               float& screenX, float& screenY);
    // And back: the window point that shows a point of the upright screen.
    static void ScreenToWindow(int32_t angle, float screenWidth, float screenHeight, float screenX, float screenY,
                               float& windowX, float& windowY);
    // The reading, in g and the device's axes (x to the portrait screen's
    // right, y to its top, z out of the screen), for the keys held.
    static void TiltReading(int keys, int32_t angle, double& x, double& y, double& z);

private:
    bool InternalOpen();
    void InternalClose();
    void InternalHandleEvent(const SDL_Event& event);
    void InternalHandleWindowEvent(const SDL_WindowEvent& event);
    void InternalHandleKey(const SDL_KeyboardEvent& event, bool down);
    // While a text field is edited the keyboard is its: true for a key it
    // took.
    bool InternalHandleEditingKey(const SDL_KeyboardEvent& event);
    void InternalTouch(int phase, float windowX, float windowY, float previousX, float previousY);
    void InternalCancelInput();
    void InternalDeliverTilt(bool changed);
    double InternalSecondsSinceStart() const;
    void InternalPace();

    Options m_Options;
    int32_t m_Angle = 90;
    float m_ScreenWidth = 768.0f;
    float m_ScreenHeight = 1024.0f;
    std::unique_ptr<SDLWindow> m_Window;
    std::shared_ptr<gles::SDLGLESSurface::Target> m_Target;
    // The current or last run's window target; installed while it is open.
    bool m_TargetInstalled = false;
    HostRuntime* m_Runtime = nullptr;
    bool m_VideoStarted = false;
    std::atomic<bool> m_ExitRequested{false};
    uint64_t m_Turns = 0;

    // Input, in window points.
    bool m_MouseDown = false;
    float m_MouseX = 0.0f;
    float m_MouseY = 0.0f;
    std::map<SDL_FingerID, std::pair<float, float>> m_Fingers;
    int m_TiltKeys = 0;
    double m_LastTiltSeconds = -1.0;

    std::chrono::steady_clock::time_point m_Start;
    std::chrono::steady_clock::time_point m_NextTurn;
    std::chrono::steady_clock::duration m_Period{};
};

}  // namespace qx
