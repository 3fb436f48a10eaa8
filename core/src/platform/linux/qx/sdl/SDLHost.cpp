/*
 * Runs the application in an SDL window on the calling thread, from opening the window to closing
 * it again. Run opens video, pads, window and EGL display, installs a surface factory for the GL
 * view, then repeats turns: SDL events, pad, tilt, pending work, refresh, pacing. Mouse, fingers,
 * keys and pad buttons become touches, which are turned from window points into portrait screen
 * points; arrow keys and the stick become accelerometer readings. Closing goes the other way
 * round, shutting off presents before the window disappears.
 */
#include "platform/linux/qx/sdl/SDLHost.h"

#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/linux/qx/HostRuntime.h"
#include "platform/linux/qx/HostSignals.h"
#include "platform/linux/qx/gles/GLESSurface.h"
#include "platform/linux/qx/sdl/SDLWindow.h"
#include "qx/IApplication.h"
#include "qx/IRunLoop.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Handed to InternalTouch as a plain int, where a value other than the first three is sent as a
// cancelled touch.
enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };

// Used when neither the options nor SDL give a rate.
constexpr double kDefaultRefreshHz = 60.0;
// Above any display; a higher figure is taken for a mistake.
constexpr double kMaxRefreshHz = 1000.0;
// Where the keys' fingers land, as shares of the window (the layers'
// 1024 x 768 with the default window): the brake region's middle, and the
// free area right of the middle above the accelerate region for the
// swipes, clear of the buttons and of the map.
constexpr float kBrakeX = 0.25f, kBrakeY = 2.0f / 3.0f;
// At 1024 points across this is x = 640; the brake finger lands at 256, 512 in a window of 1024 x
// 768.
constexpr float kSwipeX = 0.625f;
// In a window 768 points high the handbrake stroke starts at 153 and ends at 213; the nitro stroke
// starts at 230 and ends at 130.
constexpr float kHandbrakeY = 0.2f;
constexpr float kNitroY = 0.3f;
// Beyond the swipe layer's strokes (40 points down, 80 up).
constexpr float kHandbrakeSwipePoints = 60.0f;
// Subtracted from y, since window y runs down and this stroke goes up.
constexpr float kNitroSwipePoints = 100.0f;

// An EGL display of the X11 platform on a connection of EGL's own, so that
// the game thread never shares SDL's X connection.
EGLDisplay OpenX11Display()
{
    // Asked without a display, EGL answers with its client extensions, or with null where it has
    // none to tell of, so the pointer is tested before the search.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool hasPlatformX11 = extensions && std::strstr(extensions, "EGL_EXT_platform_x11");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Both tests are needed: eglGetProcAddress may return a pointer for a function the library
    // does not support.
    if (!hasPlatformX11 || !getPlatformDisplay) {
        QX_LOG(log::error) << "SDLHost: the EGL library offers no X11 platform\n";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised succeeds, which lets a second run in the
    // same process pass here although InternalClose never terminates it.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        QX_LOG(log::error) << "SDLHost: cannot initialise EGL on the X server (0x" << std::hex << eglGetError()
                           << std::dec << ")\n";
        return EGL_NO_DISPLAY;
    }
    QX_LOG(log::trace) << "SDLHost: EGL " << major << "." << minor << " on the X server\n";
    return display;
}

}  // namespace

// Only keeps the options; window, pads and display are opened by Run.
SDLHost::SDLHost(const Options& options) : m_Options(options) {}

// After a finished Run this closes nothing a second time, because InternalClose clears its flags
// as it goes.
SDLHost::~SDLHost()
{
    InternalClose();
}

// The target outlives the window, so the count can still be read after Run returns; the next Run
// drops it and counts from 0.
uint64_t SDLHost::GetPresentedFrameCount() const
{
    return m_Target ? m_Target->presentedFrames.load() : 0;
}

// False for an orientation without an angle, with degrees left as it was.
bool SDLHost::AngleOf(int32_t orientation, int32_t& degrees)
{
    switch (orientation) {
    case DeviceOrientation::kPortrait: degrees = 0; return true;
    case DeviceOrientation::kPortraitUpsideDown: degrees = 180; return true;
    case DeviceOrientation::kLandscapeLeft: degrees = 90; return true;
    case DeviceOrientation::kLandscapeRight: degrees = -90; return true;
    default: return false;
    }
}

// With a screen of 768 x 1024 at angle 90, window point (100, 50) is screen point (768 - 50, 100)
// = (718, 100). An angle other than 90, -90 and 180 leaves the point unturned.
void SDLHost::WindowToScreen(int32_t angle, float screenWidth, float screenHeight, float windowX, float windowY,
                             float& screenX, float& screenY)
{
    // The window shows the layers upright, so a window point is a layer
    // point; undo the turn that takes the screen to the layers.
    switch (angle) {
    case 90:
        screenX = screenWidth - windowY;
        screenY = windowX;
        break;
    case -90:
        screenX = windowY;
        screenY = screenHeight - windowX;
        break;
    case 180:
        screenX = screenWidth - windowX;
        screenY = screenHeight - windowY;
        break;
    default:
        screenX = windowX;
        screenY = windowY;
        break;
    }
}

// The exact inverse of WindowToScreen for the same angle and size, and the two must be changed
// together. At -90 on a 768 x 1024 screen, (50, 924) becomes (1024 - 924, 50) = (100, 50), and
// WindowToScreen takes it back.
void SDLHost::ScreenToWindow(int32_t angle, float screenWidth, float screenHeight, float screenX, float screenY,
                             float& windowX, float& windowY)
{
    switch (angle) {
    case 90:
        windowX = screenY;
        windowY = screenWidth - screenX;
        break;
    case -90:
        windowX = screenHeight - screenY;
        windowY = screenX;
        break;
    case 180:
        windowX = screenWidth - screenX;
        windowY = screenHeight - screenY;
        break;
    default:
        windowX = screenX;
        windowY = screenY;
        break;
    }
}

// The reading for a set of held keys without regard to time. The running host does not come
// through here: InternalDeliverTilt asks m_Lean, which moves with the seconds passed.
void SDLHost::TiltReading(int keys, int32_t angle, double& x, double& y, double& z)
{
    double side = 0.0, forward = 0.0;
    KeyLean::Aim(keys, kTiltDegrees, side, forward);
    KeyLean::Reading(side, forward, angle, x, y, z);
}

// Steady time since Run began, so changes of the wall clock cannot upset the intervals measured
// with it or the time stamps of the tilt readings.
double SDLHost::InternalSecondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
}

// A failure returns at once and leaves what was already started as it is; Run then calls
// InternalClose, which goes by the flags set on the way.
bool SDLHost::InternalOpen()
{
    if (!AngleOf(m_Options.orientation, m_Angle)) {
        QX_LOG(log::error) << "SDLHost: the window cannot hold the device at orientation " << m_Options.orientation
                           << "; landscape-left is used\n";
        // The option itself is replaced, because Run passes it on as the runtime's initial
        // orientation and that has to agree with m_Angle.
        m_Options.orientation = DeviceOrientation::kLandscapeLeft;
        AngleOf(m_Options.orientation, m_Angle);
    }
    // Touches come as finger events and the mouse as the mouse, never one
    // dressed as the other, so neither is delivered twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SIGTERM and SIGINT are the run's own (HostSignals), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The signal hint must be set by now, since SDL installs its handlers while it starts.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        QX_LOG(log::error) << "SDLHost: no video: " << SDL_GetError() << "\n";
        return false;
    }
    m_VideoStarted = true;
    // Pads work while the window lacks the focus too (a virtual server
    // without a window manager gives none).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Missing pad support is only a warning; the keys, mouse and touches still work.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        m_PadsStarted = true;
    else
        QX_LOG(log::warn) << "SDLHost: no game pads: " << SDL_GetError() << "\n";
    // A virtual pad that was asked for and cannot be opened ends the opening, unlike missing pad
    // support.
    if (m_PadsStarted && !m_Options.virtualPadPath.empty() && !m_PadFeed.Open(m_Options.virtualPadPath))
        return false;
    m_Window = SDLWindow::Open(m_Options.title, m_Options.windowWidth, m_Options.windowHeight);
    if (!m_Window)
        return false;
    // The EGL window surface is made from this X11 id, so the host cannot go on with 0.
    const unsigned long nativeWindow = m_Window->GetX11Window();
    if (nativeWindow == 0)
        return false;

    // A quarter turn shows the screen's long side across the window.
    const bool quarterTurn = m_Angle == 90 || m_Angle == -90;
    const float windowWidth = static_cast<float>(m_Window->GetWidthPoints());
    const float windowHeight = static_cast<float>(m_Window->GetHeightPoints());
    // A 1024 x 768 window at 90 or -90 degrees holds a screen of 768 x 1024 points; at 0 or 180
    // the screen has the window's own sides.
    m_ScreenWidth = quarterTurn ? windowHeight : windowWidth;
    m_ScreenHeight = quarterTurn ? windowWidth : windowHeight;
    // A pad's pointer starts in the middle.
    m_PointerX = windowWidth * 0.5f;
    m_PointerY = windowHeight * 0.5f;

    double refreshHz = m_Options.refreshHz;
    // Infinity and NaN are refused together with negative and excessive rates; all of them become
    // 0, which below means the display's own rate.
    if (!std::isfinite(refreshHz) || refreshHz < 0.0 || refreshHz > kMaxRefreshHz) {
        QX_LOG(log::warn) << "SDLHost: refresh rate " << refreshHz << " Hz refused; the display's is used\n";
        refreshHz = 0.0;
    }
    if (refreshHz == 0.0) {
        // SDL gives a refresh rate of 0 where it does not know one, so that case falls to the
        // default as a failed query does.
        SDL_DisplayMode mode;
        refreshHz = SDL_GetWindowDisplayMode(m_Window->GetSDLWindow(), &mode) == 0 && mode.refresh_rate > 0
                        ? mode.refresh_rate
                        : kDefaultRefreshHz;
    }
    // About 16.67 ms at 60 Hz. This period paces the host's loop; the same rate goes into the
    // target to pace frames shown from other threads.
    m_Period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / refreshHz));

    auto target = std::make_shared<gles::SDLGLESSurface::Target>();
    target->display = OpenX11Display();
    if (target->display == EGL_NO_DISPLAY)
        return false;
    target->window = static_cast<EGLNativeWindowType>(nativeWindow);
    m_Window->GetSizePixels(target->windowWidthPixels, target->windowHeightPixels);
    target->screenWidthPoints = m_ScreenWidth;
    target->screenHeightPoints = m_ScreenHeight;
    // Pixels per point, taken from the width: 2048 pixels across 1024 points give 2.
    target->contentScale =
        target->windowWidthPixels > 0 ? static_cast<float>(target->windowWidthPixels) / windowWidth : 1.0f;
    // In the order of Corner: bottom left, bottom right, top left, top right, with y running down.
    // At 90 degrees in a 1024 x 768 window the bottom left (0, 768) maps to screen (0, 0) and the
    // top right (1024, 0) to (768, 1024).
    const float cornersX[gles::SDLGLESSurface::kCornerCount] = {0.0f, windowWidth, 0.0f, windowWidth};
    const float cornersY[gles::SDLGLESSurface::kCornerCount] = {windowHeight, windowHeight, 0.0f, 0.0f};
    for (int corner = 0; corner < gles::SDLGLESSurface::kCornerCount; ++corner)
        WindowToScreen(m_Angle, m_ScreenWidth, m_ScreenHeight, cornersX[corner], cornersY[corner],
                       target->cornerScreenX[corner], target->cornerScreenY[corner]);
    target->refreshSeconds = 1.0 / refreshHz;
    // The opening has to run on the thread that runs the loop: surfaces compare against this id
    // and do not pace frames shown from it, as the loop already does.
    target->mainThread = std::this_thread::get_id();
    target->windowObserver = m_Options.windowObserver;
    m_Window->SetScreen(m_ScreenWidth, m_ScreenHeight, target->contentScale);
    m_Window->SetScreenAngle(m_Angle);
    // A bare pointer into the window, read by surfaces only under the target's lock while it is
    // open. InternalClose therefore clears `open` before it destroys the window.
    target->compositor = &m_Window->GetCompositor();
    // Set only now that the target is complete; after an earlier failure InternalClose finds no
    // target and has no factory to clear.
    m_Target = target;
    m_TargetInstalled = true;

    // The factory holds its own share of the target, as does each surface it makes, so a surface
    // may outlive both window and host.
    gles::GLESSurfaceFactory::Set([target]() -> std::unique_ptr<gles::GLESSurface> {
        return std::unique_ptr<gles::GLESSurface>(new gles::SDLGLESSurface(target));
    });
    DisplayRefresh::SetAvailable(true);
    QX_LOG(log::info) << "SDLHost: " << m_Options.windowWidth << " x " << m_Options.windowHeight
                      << " window showing the " << m_ScreenWidth << " x " << m_ScreenHeight
                      << " screen turned " << m_Angle << " degrees, " << refreshHz << " Hz\n";
    return true;
}

// The order matters: first no new surfaces and no more frames, then the pads before their
// subsystem, then the window before video. Each subsystem is quit only if its flag says it was
// started, so this serves half-finished openings and repeated calls alike.
void SDLHost::InternalClose()
{
    // The target stays set after closing for the frame count, so the flag is what keeps this part
    // from running twice.
    if (m_Target && m_TargetInstalled) {
        m_TargetInstalled = false;
        DisplayRefresh::SetAvailable(false);
        gles::GLESSurfaceFactory::Clear();
        {
            // A frame being shown finishes first; none is shown afterwards.
            std::lock_guard<std::mutex> guard(m_Target->lock);
            m_Target->open = false;
        }
        // The EGL display stays initialised: it is the process's one
        // display of the X11 platform, a later window takes it up again, and
        // terminating it would unload the driver under any surface that
        // outlives the window.
        if (m_Target->liveSurfaces.load() != 0)
            QX_LOG(log::info) << "SDLHost: a GL surface outlives the window; it shows no more frames\n";
    }
    m_PadFeed.Close();
    InternalClosePads();
    if (m_PadsStarted) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_PadsStarted = false;
    }
    // Comes after `open` was cleared under the lock, because a present uses the X window and the
    // compositor that go with it.
    m_Window.reset();
    if (m_VideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_VideoStarted = false;
    }
}

// Blocks until the run ends and returns kExitOk, or kExitFailed when opening, starting or
// finishing failed. A host can be run again afterwards, so state left by an earlier run is reset
// first.
int SDLHost::Run()
{
    // m_Runtime is set only while the loop's runtime exists, so this catches a callback such as
    // onTurn calling Run again.
    if (m_Runtime) {
        QX_LOG(log::error) << "SDLHost: already running\n";
        return kExitFailed;
    }
    m_Start = std::chrono::steady_clock::now();
    m_Turns = 0;
    m_ExitRequested.store(false);
    m_MouseDown = false;
    m_Fingers.clear();
    m_TiltKeys = 0;
    // A negative time means none yet: the first reading need not wait for an interval, and the
    // first lean and pad steps count 0 seconds.
    m_LastTiltSeconds = -1.0;
    m_Lean = KeyLean(m_Options.keyLean);
    m_LastLeanSeconds = -1.0;
    m_BrakeFinger = KeyFinger();
    m_HandbrakeFinger = KeyFinger();
    m_BrakeHolders = m_HandbrakeHolders = 0;
    m_LastPadSeconds = -1.0;
    // A surface still alive from an earlier run keeps its old, closed target; this run makes a new
    // one.
    m_Target.reset();
    if (!InternalOpen()) {
        InternalClose();
        return kExitFailed;
    }

    // The block below ends the runtime before InternalClose destroys the window, which the runtime
    // was given by reference.
    int result = kExitOk;
    {
        // SIGTERM and SIGINT end the run as closing the window does.
        HostSignals signals;
        HostRuntime::Options runtimeOptions;
        runtimeOptions.screenWidthPoints = m_ScreenWidth;
        runtimeOptions.screenHeightPoints = m_ScreenHeight;
        runtimeOptions.initialOrientation = m_Options.orientation;
        runtimeOptions.services = m_Options.services;
        // The engine seed stays the fixed default: the engine's clock here
        // is the machine's, so a window run's draws differ anyway.
        HostRuntime runtime(*m_Window, runtimeOptions);
        // The event handlers use this pointer without a test, so events may be handled only
        // between here and the reset below.
        m_Runtime = &runtime;
        if (!runtime.Start()) {
            QX_LOG(log::error) << "SDLHost: the application did not start\n";
            result = kExitFailed;
        } else {
            // The first beat counts from the end of Start, so a slow start is not taken for a late
            // turn.
            m_NextTurn = std::chrono::steady_clock::now();
            for (;;) {
                SDL_Event event;
                m_PadFeed.Poll();
                while (SDL_PollEvent(&event))
                    InternalHandleEvent(event);
                // Has to precede the tilt: it works out the stick's lean, which
                // InternalDeliverTilt reads in the same turn.
                InternalUpdatePad();
                InternalDeliverTilt(false);
                // Runs after the input, so work queued by this turn's events does not wait for the
                // next turn.
                runtime.RunPending();
                DisplayRefresh::Refresh();
                ++m_Turns;
                if (m_Options.onTurn)
                    m_Options.onTurn(*this);
                if (HostSignals::IsRequested()) {
                    QX_LOG(log::info) << "SDLHost: signal " << HostSignals::GetSignal() << "; the program ends\n";
                    break;
                }
                // Looked at only here, so an exit asked for by an event or by onTurn lets the turn
                // finish first.
                if (m_ExitRequested.load() || runtime.IsExitRequested())
                    break;
                // 0 means no limit. The turn was counted above, so a limit of 1 runs one whole
                // turn.
                if (m_Options.frameLimit != 0 && m_Turns >= m_Options.frameLimit) {
                    QX_LOG(log::info) << "SDLHost: frame limit of " << m_Options.frameLimit << " reached\n";
                    break;
                }
                // Last in the turn, so that a run that ends does not sleep first.
                InternalPace();
            }
        }
        // Called after a failed Start as well; a failure here turns an otherwise good result into
        // kExitFailed.
        if (!runtime.Finish())
            result = kExitFailed;
        // Gives work still pending after Finish its turn while the runtime exists.
        runtime.RunPending();
        m_Runtime = nullptr;
    }
    InternalClose();
    return result;
}

// Sleeps until a fixed beat rather than for a fixed time, so the work done in a turn does not
// lengthen it. With a period of 16 ms and the last beat at 100, a turn done at 110 sleeps to 116;
// one done at 130 does not sleep and moves the beat to 130.
void SDLHost::InternalPace()
{
    m_NextTurn += m_Period;
    const auto now = std::chrono::steady_clock::now();
    // A late turn sets the beat anew rather than letting turns catch up.
    if (m_NextTurn < now)
        m_NextTurn = now;
    else
        std::this_thread::sleep_until(m_NextTurn);
}

// Positions are kept for the mouse and for each finger, because a touch carries its previous place
// as well as its present one. Called only from Run's loop, while m_Runtime is set.
void SDLHost::InternalHandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        RequestExit();
        break;
    case SDL_KEYDOWN:
        InternalHandleKey(event.key, true);
        break;
    case SDL_KEYUP:
        InternalHandleKey(event.key, false);
        break;
    case SDL_TEXTINPUT:
        // Typed or committed by the input method: into the edited field.
        if (m_Runtime->GetEditingField())
            m_Runtime->TypeText(event.text.text);
        break;
    // Text the input method is still composing goes in as marked text, and is dropped when no
    // field is edited.
    case SDL_TEXTEDITING:
        if (m_Runtime->GetEditingField())
            m_Runtime->SetMarkedText(event.edit.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // One touch stands for the mouse: other buttons, and a second press without a release
        // between, begin none.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || m_MouseDown)
            break;
        m_MouseDown = true;
        m_MouseX = static_cast<float>(event.button.x);
        m_MouseY = static_cast<float>(event.button.y);
        InternalTouch(kBegan, m_MouseX, m_MouseY, m_MouseX, m_MouseY);
        break;
    case SDL_MOUSEMOTION:
        // A move with no button held has no counterpart on a touch screen and is dropped.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_MouseDown)
            break;
        InternalTouch(kMoved, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), m_MouseX,
                      m_MouseY);
        m_MouseX = static_cast<float>(event.motion.x);
        m_MouseY = static_cast<float>(event.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        // After InternalCancelInput has cancelled the touch, the late release finds m_MouseDown
        // false and ends nothing a second time.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !m_MouseDown)
            break;
        m_MouseDown = false;
        InternalTouch(kEnded, static_cast<float>(event.button.x), static_cast<float>(event.button.y), m_MouseX,
                      m_MouseY);
        break;
    case SDL_FINGERDOWN: {
        // Finger positions come as fractions of the window.
        const float x = event.tfinger.x * static_cast<float>(m_Window->GetWidthPoints());
        // A fraction of 0.5 in a window 768 points high is y = 384.
        const float y = event.tfinger.y * static_cast<float>(m_Window->GetHeightPoints());
        if (m_Fingers.count(event.tfinger.fingerId))
            break;
        m_Fingers[event.tfinger.fingerId] = std::make_pair(x, y);
        InternalTouch(kBegan, x, y, x, y);
        break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto it = m_Fingers.find(event.tfinger.fingerId);
        // Finger ids are forgotten when input is cancelled, so what such a finger still does is
        // ignored until it comes down anew.
        if (it == m_Fingers.end())
            break;
        const float x = event.tfinger.x * static_cast<float>(m_Window->GetWidthPoints());
        const float y = event.tfinger.y * static_cast<float>(m_Window->GetHeightPoints());
        // Copied out, since the erase below makes the iterator invalid.
        const std::pair<float, float> previous = it->second;
        if (event.type == SDL_FINGERUP)
            m_Fingers.erase(it);
        else
            it->second = std::make_pair(x, y);
        InternalTouch(event.type == SDL_FINGERUP ? kEnded : kMoved, x, y, previous.first, previous.second);
        break;
    }
    // Here `which` is a device index, good for opening only; in the removal event it is the
    // instance id. SDL also sends this event for pads plugged in before the start.
    case SDL_CONTROLLERDEVICEADDED:
        InternalOpenPad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        InternalClosePad(event.cdevice.which);
        break;
    // The pad that sent it is not looked at: all open pads feed one stick and one pair of
    // triggers.
    case SDL_CONTROLLERAXISMOTION:
        InternalPadAxis(event.caxis.axis, event.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        InternalPadButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (m_Window && event.window.windowID == m_Window->GetWindowID())
            InternalHandleWindowEvent(event.window);
        break;
    default:
        break;
    }
}

// Turns window events into the application's life cycle. Each step is taken only from the state it
// starts in, so events that repeat or come in another order do nothing twice.
void SDLHost::InternalHandleWindowEvent(const SDL_WindowEvent& event)
{
    HostApplication& application = m_Runtime->GetApplication();
    typedef HostApplication::State State;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Comes before ResignActive, so the application gets the cancelled touches while it is
        // still active.
        InternalCancelInput();
        if (application.GetState() == State::kActive)
            application.ResignActive();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A minimised window stays in the background until restored.
        if (application.GetState() == State::kInactive)
            application.BecomeActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        InternalCancelInput();
        if (application.GetState() == State::kActive)
            application.ResignActive();
        // The state is read afresh: a window minimised while active goes through both steps, one
        // that had already lost the focus only through this one.
        if (application.GetState() == State::kInactive)
            application.EnterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (application.GetState() == State::kBackground) {
            application.EnterForeground();
            application.BecomeActive();
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        RequestExit();
        break;
    default:
        break;
    }
}

// Sees key presses only; releases bypass it, so a brake or tilt key held since before the editing
// began is still let go. Returning true keeps the key from the game's controls.
bool SDLHost::InternalHandleEditingKey(const SDL_KeyboardEvent& event)
{
    // Held keys repeat here, as they do in any text field.
    switch (event.keysym.scancode) {
    case SDL_SCANCODE_BACKSPACE:
        m_Runtime->DeleteBackward();
        return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        if (!event.repeat)
            m_Runtime->PressReturn();
        return true;
    case SDL_SCANCODE_ESCAPE:
        // The keyboard goes away; the program goes on.
        if (!event.repeat)
            m_Runtime->DismissKeyboard();
        return true;
    case SDL_SCANCODE_V:
    case SDL_SCANCODE_INSERT: {
        // Ctrl+V or Shift+Insert. A plain V gets nothing here and arrives as typed text through
        // SDL_TEXTINPUT.
        const bool paste = event.keysym.scancode == SDL_SCANCODE_V ? (event.keysym.mod & KMOD_CTRL) != 0
                                                                    : (event.keysym.mod & KMOD_SHIFT) != 0;
        if (paste && !event.repeat) {
            // SDL hands over a copy that must be freed with SDL_free, and an empty string when it
            // has no text.
            if (char* text = SDL_GetClipboardText()) {
                // One paste is one change of the text.
                if (*text)
                    m_Runtime->TypeText(text);
                SDL_free(text);
            }
        }
        return true;
    }
    default:
        // Every other key types (SDL's text events) or does nothing: none
        // steers the game while a field is edited.
        return true;
    }
}

// A key is offered to the edited field, then to the race controls, then to F1 and the tilt keys,
// and stops at the first that takes it.
void SDLHost::InternalHandleKey(const SDL_KeyboardEvent& event, bool down)
{
    if (down && m_Runtime->GetEditingField() && InternalHandleEditingKey(event))
        return;
    // Tested after the editing keys, which need repeats. A held N would otherwise fire the nitro
    // over and over.
    if (event.repeat)
        return;
    if (InternalHandleControlKey(event.keysym.scancode, down))
        return;
    int key = 0;
    switch (event.keysym.scancode) {
    case SDL_SCANCODE_F1:
        // The game's sample screen, over whatever it shows.
        if (down) {
            IApplication* application =
                m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
            if (!application || !application->ShowScreen(kSampleScreenId))
                QX_LOG(log::info) << "SDLHost: the game shows no screen " << kSampleScreenId << "\n";
        }
        return;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: key = kTiltLeft; break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: key = kTiltRight; break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: key = kTiltForward; break;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: key = kTiltBack; break;
    default: return;
    }
    // The held tilt keys are bits of one mask. Only a change of the mask sends a reading at once;
    // otherwise the next interval does.
    const int before = m_TiltKeys;
    m_TiltKeys = down ? (m_TiltKeys | key) : (m_TiltKeys & ~key);
    if (m_TiltKeys != before)
        InternalDeliverTilt(true);
}

// Called every turn, and with `changed` true when a reading should not wait for the interval. The
// lean advances on each call, but readings go out no more often than the application's
// accelerometer interval asks, unless something changed.
void SDLHost::InternalDeliverTilt(bool changed)
{
    const double now = InternalSecondsSinceStart();
    // The hand moves on whether or not readings flow.
    const bool wasLevel = m_Lean.IsLevel();
    // Kept from before the advance, to tell below whether the lean jumped.
    const double side = m_Lean.GetSideDegrees(), forward = m_Lean.GetForwardDegrees();
    m_Lean.Advance(m_TiltKeys, m_LastLeanSeconds >= 0.0 ? now - m_LastLeanSeconds : 0.0);
    m_LastLeanSeconds = now;
    // A lean that jumps (no rate) is a change to report at once, as a
    // key's was.
    if (m_Lean.GetSettings().degreesPerSecond == 0.0 && (side != m_Lean.GetSideDegrees() ||
                                                         forward != m_Lean.GetForwardDegrees() ||
                                                         wasLevel != m_Lean.IsLevel()))
        changed = true;
    const double interval = m_Runtime->GetAccelerometer().GetUpdateIntervalSeconds();
    // Stopped readings: a device delivers nothing.
    if (!(interval > 0.0))
        return;
    // With an interval of 0.1 s and turns at 60 Hz about every sixth turn sends a reading.
    if (!changed && m_LastTiltSeconds >= 0.0 && now - m_LastTiltSeconds < interval)
        return;
    double x = 0.0, y = 0.0, z = 0.0;
    // A stick pushed leans the device as the hand would; the keys'
    // lean otherwise.
    if (m_StickSide != 0.0 || m_StickForward != 0.0)
        KeyLean::Reading(m_StickSide, m_StickForward, m_Angle, x, y, z);
    else
        m_Lean.Reading(m_Angle, x, y, z);
    m_Runtime->Tilt(now, x, y, z);
    m_LastTiltSeconds = now;
}

// True for each key that is a race control, on release too and even when no race shows the button,
// so that it is not tried as a tilt key afterwards.
bool SDLHost::InternalHandleControlKey(SDL_Scancode scancode, bool down)
{
    int32_t control = 0;
    switch (scancode) {
    case SDL_SCANCODE_SPACE:
        InternalHoldBrake(kByKey, down);
        return true;
    case SDL_SCANCODE_LSHIFT:
        InternalHoldHandbrake(kByKey, down);
        return true;
    case SDL_SCANCODE_N:
        if (down)
            InternalNitro();
        return true;
    case SDL_SCANCODE_1: control = IApplication::kGadget1Control; break;
    case SDL_SCANCODE_2: control = IApplication::kGadget2Control; break;
    case SDL_SCANCODE_3: control = IApplication::kGadget3Control; break;
    case SDL_SCANCODE_C: control = IApplication::kCameraControl; break;
    case SDL_SCANCODE_P: control = IApplication::kPauseControl; break;
    case SDL_SCANCODE_ESCAPE:
        // In a race it pauses; elsewhere the player leaves.
        if (down && !InternalTapControl(IApplication::kPauseControl))
            RequestExit();
        return true;
    default: return false;
    }
    // Taps happen on the press alone; the release is still taken, without effect.
    if (down && !InternalTapControl(control))
        QX_LOG(log::info) << "SDLHost: no race shows the button of that key\n";
    return true;
}

// Each holder has its bit, and one finger serves them all: it goes down with the first holder and
// up when the last lets go. If the key and then the pad hold, releasing the key leaves the finger
// down. Repeating a state does nothing, which InternalUpdatePad relies on when it releases every
// turn in the menus.
void SDLHost::InternalHoldBrake(int holder, bool on)
{
    const int before = m_BrakeHolders;
    m_BrakeHolders = on ? (m_BrakeHolders | holder) : (m_BrakeHolders & ~holder);
    if (before == 0 && m_BrakeHolders != 0)
        InternalFingerDown(m_BrakeFinger, std::floor(static_cast<float>(m_Window->GetWidthPoints()) * kBrakeX),
                           std::floor(static_cast<float>(m_Window->GetHeightPoints()) * kBrakeY));
    else if (before != 0 && m_BrakeHolders == 0)
        InternalFingerUp(m_BrakeFinger, false);
}

// Holders are counted as for the brake, but the finger also makes a downward stroke before it
// stays held.
void SDLHost::InternalHoldHandbrake(int holder, bool on)
{
    const int before = m_HandbrakeHolders;
    m_HandbrakeHolders = on ? (m_HandbrakeHolders | holder) : (m_HandbrakeHolders & ~holder);
    // Whole points, as a finger's.
    const float x = std::floor(static_cast<float>(m_Window->GetWidthPoints()) * kSwipeX);
    const float y = std::floor(static_cast<float>(m_Window->GetHeightPoints()) * kHandbrakeY);
    // Down and held: the stroke holds the handbrake until lifted.
    if (before == 0 && m_HandbrakeHolders != 0) {
        InternalFingerDown(m_HandbrakeFinger, x, y);
        InternalFingerMove(m_HandbrakeFinger, x, y + kHandbrakeSwipePoints);
    } else if (before != 0 && m_HandbrakeHolders == 0) {
        InternalFingerUp(m_HandbrakeFinger, false);
    }
}

// A whole upward swipe in one call. The finger is local because nothing of it is held afterwards.
void SDLHost::InternalNitro()
{
    const float x = std::floor(static_cast<float>(m_Window->GetWidthPoints()) * kSwipeX);
    const float y = std::floor(static_cast<float>(m_Window->GetHeightPoints()) * kNitroY);
    KeyFinger nitro;
    InternalFingerDown(nitro, x, y);
    InternalFingerMove(nitro, x, y - kNitroSwipePoints);
    InternalFingerUp(nitro, false);
}

// Asked anew each time rather than remembered; false when there is no application to ask.
bool SDLHost::InternalIsDriving()
{
    IApplication* application = m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
    return application && application->IsDriving();
}

// Opens the pad at a device index and adds it to m_Pads, which holds it open until
// InternalClosePad or InternalClosePads. From here on a pad is known by its instance id, as
// indices shift when pads come and go.
void SDLHost::InternalOpenPad(int deviceIndex)
{
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        QX_LOG(log::warn) << "SDLHost: cannot open the game pad " << deviceIndex << ": " << SDL_GetError() << "\n";
        return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (SDL_GameController* open : m_Pads) {
        // SDL counts the openings of a pad, so the close below gives back only the second one and
        // the pad in the list stays open.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == instance) {
            // Told twice (at start-up and by its event): one is enough.
            SDL_GameControllerClose(pad);
            return;
        }
    }
    m_Pads.push_back(pad);
    const char* name = SDL_GameControllerName(pad);
    QX_LOG(log::info) << "SDLHost: game pad \"" << (name ? name : "?") << "\" plugged in\n";
    // A stick or trigger already held when it comes sends no motion until
    // it moves: its place now counts from the start.
    for (const SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                              SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
        InternalPadAxis(static_cast<uint8_t>(axis), SDL_GameControllerGetAxis(pad, axis));
}

// Closes the pad with that instance id; an id not in the list is ignored. The loop is left right
// after the erase, which makes its iterator invalid.
void SDLHost::InternalClosePad(SDL_JoystickID instance)
{
    for (auto it = m_Pads.begin(); it != m_Pads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instance)
            continue;
        SDL_GameControllerClose(*it);
        m_Pads.erase(it);
        QX_LOG(log::info) << "SDLHost: a game pad was unplugged\n";
        // What it held is let go.
        m_StickX = m_StickY = 0.0;
        // The pads share this state, so it is cleared whichever of them goes. The lean taken from
        // the stick follows at the next InternalUpdatePad, and holds by key stay.
        m_LeftTrigger = m_RightTrigger = false;
        InternalHoldBrake(kByPad, false);
        InternalHoldHandbrake(kByPad, false);
        return;
    }
}

// Clears the state without lifting fingers through the touch path, since m_Runtime is no longer
// set when InternalClose gets here.
void SDLHost::InternalClosePads()
{
    for (SDL_GameController* pad : m_Pads)
        SDL_GameControllerClose(pad);
    m_Pads.clear();
    m_StickX = m_StickY = 0.0;
    m_StickSide = m_StickForward = 0.0;
    m_LeftTrigger = m_RightTrigger = false;
}

void SDLHost::InternalPadAxis(uint8_t axis, int16_t value)
{
    // A trigger counts as pulled past half way and as let go below a
    // quarter, so that a finger resting on it does not flicker.
    const auto trigger = [value](bool& pulled) {
        // Between 8192 and 16384 neither branch runs and the earlier state stands: 20000 pulls the
        // trigger, 10000 keeps it pulled, 8000 lets it go.
        if (value > 16384)
            pulled = true;
        else if (value < 8192)
            pulled = false;
        return pulled;
    };
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: m_StickX = PadStick::FromAxis(value); break;
    case SDL_CONTROLLER_AXIS_LEFTY: m_StickY = PadStick::FromAxis(value); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        // The trigger comes first in the test so that its state is followed in the menus too,
        // where nothing may be held.
        InternalHoldBrake(kByPad, trigger(m_LeftTrigger) && InternalIsDriving());
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        InternalHoldHandbrake(kByPad, trigger(m_RightTrigger) && InternalIsDriving());
        break;
    default: break;
    }
}

// Shoulders and Start are dealt with first, as the shoulders need their releases. After that only
// presses count, and they steer the pointer in the menus or work the race controls while driving.
void SDLHost::InternalPadButton(uint8_t button, bool down)
{
    const bool driving = InternalIsDriving();
    switch (button) {
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        InternalHoldBrake(kByPad, down && driving);
        return;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        InternalHoldHandbrake(kByPad, down && driving);
        return;
    // Not tied to driving: whether the pause button is on screen decides.
    case SDL_CONTROLLER_BUTTON_START:
        if (down && !InternalTapControl(IApplication::kPauseControl))
            QX_LOG(log::info) << "SDLHost: no race to pause\n";
        return;
    default: break;
    }
    if (!down)
        return;
    if (!driving) {
        switch (button) {
        // Taps where the pointer stands; while driving the same button is the nitro.
        case SDL_CONTROLLER_BUTTON_A: {
            KeyFinger tap;
            InternalFingerDown(tap, m_PointerX, m_PointerY);
            InternalFingerUp(tap, false);
            return;
        }
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: m_PointerX -= kPointerNudgePoints; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: m_PointerX += kPointerNudgePoints; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: m_PointerY -= kPointerNudgePoints; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: m_PointerY += kPointerNudgePoints; break;
        default: return;
        }
        // The last point inside a 1024 point window is 1023, hence the 1 taken off.
        m_PointerX = std::clamp(m_PointerX, 0.0f, static_cast<float>(m_Window->GetWidthPoints() - 1));
        m_PointerY = std::clamp(m_PointerY, 0.0f, static_cast<float>(m_Window->GetHeightPoints() - 1));
        // SDL reports the warp as mouse motion, which InternalHandleEvent drops unless the left
        // button is held.
        SDL_WarpMouseInWindow(m_Window->GetSDLWindow(), static_cast<int>(m_PointerX), static_cast<int>(m_PointerY));
        return;
    }
    int32_t control = 0;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: InternalNitro(); return;
    case SDL_CONTROLLER_BUTTON_X: control = IApplication::kGadget1Control; break;
    case SDL_CONTROLLER_BUTTON_Y: control = IApplication::kGadget2Control; break;
    case SDL_CONTROLLER_BUTTON_B: control = IApplication::kGadget3Control; break;
    case SDL_CONTROLLER_BUTTON_BACK: control = IApplication::kCameraControl; break;
    default: return;
    }
    if (!InternalTapControl(control))
        QX_LOG(log::info) << "SDLHost: no race shows the button of that pad button\n";
}

// Once a turn the stick becomes either a lean, while driving, or a movement of the pointer, in the
// menus. The unused one is left at rest, so a stick held across the change does not go on leaning
// the device.
void SDLHost::InternalUpdatePad()
{
    const double now = InternalSecondsSinceStart();
    // At most 0.1 s counts, so the pointer does not leap after a long stall.
    const double seconds = m_LastPadSeconds >= 0.0 ? std::min(now - m_LastPadSeconds, 0.1) : 0.0;
    m_LastPadSeconds = now;
    const double x = PadStick::Share(m_StickX, m_Options.padStick);
    const double y = PadStick::Share(m_StickY, m_Options.padStick);
    if (InternalIsDriving()) {
        // Stick up (its y below 0) tips the device forward.
        m_StickSide = x * m_Lean.GetSettings().fullDegrees;
        // The stick fully up gives y = -1 and so a forward lean of plus fullDegrees.
        m_StickForward = -y * m_Lean.GetSettings().fullDegrees;
        return;
    }
    m_StickSide = m_StickForward = 0.0;
    // A trigger or shoulder held into the menus lets go there.
    InternalHoldBrake(kByPad, false);
    InternalHoldHandbrake(kByPad, false);
    if (x == 0.0 && y == 0.0)
        return;
    // The stick's share sets the speed: half of it for 0.1 s moves the pointer by a twentieth of
    // kPointerPointsPerSecond.
    m_PointerX = std::clamp(m_PointerX + static_cast<float>(x * kPointerPointsPerSecond * seconds), 0.0f,
                            static_cast<float>(m_Window->GetWidthPoints() - 1));
    m_PointerY = std::clamp(m_PointerY + static_cast<float>(y * kPointerPointsPerSecond * seconds), 0.0f,
                            static_cast<float>(m_Window->GetHeightPoints() - 1));
    // Only the warp is cut to whole points; m_PointerX and m_PointerY keep their fractions, so a
    // slow stick still gets somewhere.
    SDL_WarpMouseInWindow(m_Window->GetSDLWindow(), static_cast<int>(m_PointerX), static_cast<int>(m_PointerY));
}

// False when there is no application or it finds no point for the control, and then nothing is
// touched. Callers build on that: Escape leaves the program, the others write a log line.
bool SDLHost::InternalTapControl(int32_t control)
{
    IApplication* application = m_Options.services.getApplication ? m_Options.services.getApplication() : nullptr;
    float screenX = 0.0f, screenY = 0.0f;
    if (!application || !application->FindControlPoint(control, screenX, screenY))
        return false;
    float x = 0.0f, y = 0.0f;
    // The point comes in screen points and InternalTouch will turn it back; going by the window
    // lets it share the path of the other fingers.
    ScreenToWindow(m_Angle, m_ScreenWidth, m_ScreenHeight, screenX, screenY, x, y);
    KeyFinger tap;
    InternalFingerDown(tap, x, y);
    InternalFingerUp(tap, false);
    return true;
}

// Starts a touch for a finger the host plays itself; its previous place is its own, as it has not
// moved yet.
void SDLHost::InternalFingerDown(KeyFinger& finger, float x, float y)
{
    finger.down = true;
    finger.x = x;
    finger.y = y;
    InternalTouch(kBegan, x, y, x, y);
}

void SDLHost::InternalFingerMove(KeyFinger& finger, float x, float y)
{
    if (!finger.down)
        return;
    // Sent before the new place is stored, because the finger still holds the previous one.
    InternalTouch(kMoved, x, y, finger.x, finger.y);
    finger.x = x;
    finger.y = y;
}

// Lifts the finger where it last was. A finger that is not down is left alone, so lifting twice
// sends one end.
void SDLHost::InternalFingerUp(KeyFinger& finger, bool cancelled)
{
    if (!finger.down)
        return;
    finger.down = false;
    InternalTouch(cancelled ? kCancelled : kEnded, finger.x, finger.y, finger.x, finger.y);
}

// The one way out for touches: both places are turned into screen points and sent as a list of
// one. Several fingers held together go out as separate calls.
void SDLHost::InternalTouch(int phase, float windowX, float windowY, float previousX, float previousY)
{
    PlatformTouch touch;
    WindowToScreen(m_Angle, m_ScreenWidth, m_ScreenHeight, windowX, windowY, touch.x, touch.y);
    WindowToScreen(m_Angle, m_ScreenWidth, m_ScreenHeight, previousX, previousY, touch.previousX, touch.previousY);
    const std::vector<PlatformTouch> touches(1, touch);
    switch (phase) {
    case kBegan: m_Runtime->TouchesBegan(touches); break;
    case kMoved: m_Runtime->TouchesMoved(touches); break;
    case kEnded: m_Runtime->TouchesEnded(touches); break;
    default: m_Runtime->TouchesCancelled(touches); break;
    }
}

// Lets go of the mouse, fingers, brakes and tilt keys, as cancelled touches rather than ended
// ones, so that a lost focus does not count as a tap.
void SDLHost::InternalCancelInput()
{
    // Without the focus no release will come for what is held now.
    if (m_MouseDown) {
        m_MouseDown = false;
        InternalTouch(kCancelled, m_MouseX, m_MouseY, m_MouseX, m_MouseY);
    }
    for (const auto& finger : m_Fingers)
        InternalTouch(kCancelled, finger.second.first, finger.second.second, finger.second.first,
                      finger.second.second);
    m_Fingers.clear();
    // Cleared directly, because InternalHoldBrake and InternalHoldHandbrake would end the touches
    // instead of cancelling them. The key's later release then finds no holder and does nothing.
    m_BrakeHolders = m_HandbrakeHolders = 0;
    InternalFingerUp(m_BrakeFinger, true);
    InternalFingerUp(m_HandbrakeFinger, true);
    // The hand lets go: level at once.
    if (m_TiltKeys != 0 || !m_Lean.IsLevel()) {
        m_TiltKeys = 0;
        // Without the reset the lean would go on from where it was when the keys were let go.
        m_Lean.Reset();
        InternalDeliverTilt(true);
    }
}

}  // namespace qx
