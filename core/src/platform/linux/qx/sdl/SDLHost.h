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
//   Left arrow or A   lean the screen's left edge down (steer left)
//   Right arrow or D  lean the screen's right edge down (steer right)
//   Up arrow or W     lean the screen's top edge down (tipped forward)
//   Down arrow or S   lean the screen's bottom edge down (tipped back)
//   Space             brake: a finger held on the brake region
//   Left Shift        handbrake: a finger swiped down and held
//   N                 nitro: a quick upward swipe
//   1, 2, 3           the race HUD's gadget buttons from the left: a tap
//   C                 the race HUD's camera button: a tap
//   P or Escape       the race HUD's pause button: a tap; outside a race
//                     Escape ends the program (as closing the window does)
//   F1                the game shows its sample screen (ShowScreen of
//                     kSampleScreenId) over whatever it shows
// A game pad (SDL's game-controller mapping; any number, plugged in and
// out while the program runs) does the same. While a race runs unpaused
// (IApplication::IsDriving):
//   left stick        leans the device (dead zone and curve: PadStick)
//   left trigger      brake (so does the left shoulder button)
//   right trigger     handbrake (so does the right shoulder button)
//   A                 nitro
//   X, Y, B           the gadget buttons from the left
//   Back              camera
//   Start             pause
// Elsewhere (the menus, the pause screen) the left stick moves a pointer,
// shown as the mouse's, the D-pad nudges it, A taps where it points and
// Start taps the pause screen's resume button.
// The touches and swipes the keys make land where a player's finger would:
// the brake region's middle, the free area right of the middle above the
// accelerate region for the swipes, the buttons' centres as the game gives
// them (IApplication::FindControlPoint).
// SIGTERM and SIGINT end it the same way (HostSignals); a second one ends
// the process at once.
//
// While a text field is edited (a click on it, or the game's Focus) the
// keyboard types into it instead, through SDL's text input with the
// desktop's input method placed over the field: Backspace deletes, Return
// or Enter is the return key, Ctrl+V or Shift+Insert pastes, Escape takes
// the keyboard away (editing ends, the program goes on). No key steers the
// game meanwhile.
// A held steering key leans the device toward its side, more every
// moment, up to a full angle, and a released one lets it come back toward
// level (KeyLean, with the options' settings); with none held and the lean
// back at level it lies flat, face up, and reads (0, 0, -1) g. Readings
// flow at the rate the accelerometer asks for, as a sensor's would.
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
#include <vector>

#include <boost/function.hpp>

#include "platform/linux/qx/ApplicationDelegate.h"
#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/PadStick.h"
#include "platform/linux/qx/sdl/SDLGLESSurface.h"
#include "platform/linux/qx/sdl/VirtualPadFeed.h"
#include "qx/KeyLean.h"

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
        // How held steering keys lean the device.
        KeyLean::Settings keyLean;
        // How a pad's stick leans it.
        PadStick::Settings padStick;
        // When set, a virtual pad driven by the lines of this named pipe
        // (VirtualPadFeed) is plugged in while the window is open.
        std::string virtualPadPath;
        // The application and engine the delegate reaches.
        ApplicationDelegate::Services services = ApplicationDelegate::Services::Defaults();
        // Main thread, at the end of every turn of the loop.
        boost::function<void(SDLHost&)> onTurn;
        // When set, every frame shown is read back from the window before
        // the swap and handed over on the presenting thread (tests).
        gles::SDLGLESSurface::FrameCallback windowObserver;
    };

    enum TiltKey {
        kTiltLeft = KeyLean::kLeft,
        kTiltRight = KeyLean::kRight,
        kTiltForward = KeyLean::kForward,
        kTiltBack = KeyLean::kBack
    };
    // The lean TiltReading gives for held keys: the old constant lean.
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
    const KeyLean& GetLean() const { return m_Lean; }
    // Pads open now.
    int GetPadCount() const { return static_cast<int>(m_Pads.size()); }
    // The pad's pointer over the screens, in window points.
    void GetPadPointer(float& x, float& y) const
    {
        x = m_PointerX;
        y = m_PointerY;
    }
    // The lean the pad's stick gives now (both 0 when centred).
    double GetStickSideDegrees() const { return m_StickSide; }
    double GetStickForwardDegrees() const { return m_StickForward; }
    // Points a second the pointer moves at with the stick pushed fully.
    static constexpr float kPointerPointsPerSecond = 900.0f;
    static constexpr float kPointerNudgePoints = 16.0f;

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
    // right, y to its top, z out of the screen), for the keys held at a
    // constant lean of kTiltDegrees.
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
    // The game's own controls on keys; true for a key they took.
    bool InternalHandleControlKey(SDL_Scancode scancode, bool down);
    // A tap of a race HUD button (IApplication::HostControl); false when
    // no race shows it.
    bool InternalTapControl(int32_t control);
    // A finger put down, moved and lifted by a key, in window points.
    struct KeyFinger {
        bool down = false;
        float x = 0.0f;
        float y = 0.0f;
    };
    void InternalFingerDown(KeyFinger& finger, float x, float y);
    void InternalFingerMove(KeyFinger& finger, float x, float y);
    void InternalFingerUp(KeyFinger& finger, bool cancelled);
    // Who holds the brake and the handbrake: the keys, the pad.
    enum Holder { kByKey = 1, kByPad = 2 };
    void InternalHoldBrake(int holder, bool on);
    void InternalHoldHandbrake(int holder, bool on);
    void InternalNitro();
    // Pads.
    void InternalOpenPad(int deviceIndex);
    void InternalClosePad(SDL_JoystickID instance);
    void InternalClosePads();
    void InternalPadButton(uint8_t button, bool down);
    void InternalPadAxis(uint8_t axis, int16_t value);
    // Once a turn: the stick's lean or the pointer's move.
    void InternalUpdatePad();
    bool InternalIsDriving();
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
    KeyLean m_Lean;
    double m_LastLeanSeconds = -1.0;
    KeyFinger m_BrakeFinger;
    KeyFinger m_HandbrakeFinger;
    int m_BrakeHolders = 0;
    int m_HandbrakeHolders = 0;
    bool m_PadsStarted = false;
    VirtualPadFeed m_PadFeed;
    std::vector<SDL_GameController*> m_Pads;
    double m_StickX = 0.0;
    double m_StickY = 0.0;
    bool m_LeftTrigger = false;
    bool m_RightTrigger = false;
    double m_StickSide = 0.0;
    double m_StickForward = 0.0;
    float m_PointerX = 0.0f;
    float m_PointerY = 0.0f;
    double m_LastPadSeconds = -1.0;

    std::chrono::steady_clock::time_point m_Start;
    std::chrono::steady_clock::time_point m_NextTurn;
    std::chrono::steady_clock::duration m_Period{};
};

}  // namespace qx
