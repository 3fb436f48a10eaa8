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

enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };

constexpr double kDefaultRefreshHz = 60.0;
// Above any display; a higher figure is taken for a mistake.
constexpr double kMaxRefreshHz = 1000.0;
constexpr double kPi = 3.14159265358979323846;

// An EGL display of the X11 platform on a connection of EGL's own, so that
// the game thread never shares SDL's X connection.
EGLDisplay OpenX11Display()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool hasPlatformX11 = extensions && std::strstr(extensions, "EGL_EXT_platform_x11");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!hasPlatformX11 || !getPlatformDisplay) {
        QX_LOG(log::error) << "SDLHost: the EGL library offers no X11 platform\n";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        QX_LOG(log::error) << "SDLHost: cannot initialise EGL on the X server (0x" << std::hex << eglGetError()
                           << std::dec << ")\n";
        return EGL_NO_DISPLAY;
    }
    QX_LOG(log::trace) << "SDLHost: EGL " << major << "." << minor << " on the X server\n";
    return display;
}

}  // namespace

SDLHost::SDLHost(const Options& options) : m_Options(options) {}

SDLHost::~SDLHost()
{
    InternalClose();
}

uint64_t SDLHost::GetPresentedFrameCount() const
{
    return m_Target ? m_Target->presentedFrames.load() : 0;
}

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

void SDLHost::TiltReading(int keys, int32_t angle, double& x, double& y, double& z)
{
    // Where gravity leans, in the window's (the layers') axes, y down.
    double leanX = 0.0, leanY = 0.0;
    if (keys & kTiltLeft)
        leanX -= 1.0;
    if (keys & kTiltRight)
        leanX += 1.0;
    if (keys & kTiltForward)
        leanY -= 1.0;
    if (keys & kTiltBack)
        leanY += 1.0;
    const double length = std::sqrt(leanX * leanX + leanY * leanY);
    if (length == 0.0) {
        x = 0.0;
        y = 0.0;
        z = -1.0;
        return;
    }
    // The lean turned into the portrait screen's axes (y down), as a
    // direction: the linear part of WindowToScreen.
    double screenX = leanX, screenY = leanY;
    switch (angle) {
    case 90: screenX = -leanY; screenY = leanX; break;
    case -90: screenX = leanY; screenY = -leanX; break;
    case 180: screenX = -leanX; screenY = -leanY; break;
    default: break;
    }
    const double radians = kTiltDegrees * kPi / 180.0;
    const double side = std::sin(radians) / length;
    // The device's y axis points to the screen's top.
    x = screenX * side;
    y = -screenY * side;
    z = -std::cos(radians);
}

double SDLHost::InternalSecondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
}

bool SDLHost::InternalOpen()
{
    if (!AngleOf(m_Options.orientation, m_Angle)) {
        QX_LOG(log::error) << "SDLHost: the window cannot hold the device at orientation " << m_Options.orientation
                           << "; landscape-left is used\n";
        m_Options.orientation = DeviceOrientation::kLandscapeLeft;
        AngleOf(m_Options.orientation, m_Angle);
    }
    // Touches come as finger events and the mouse as the mouse, never one
    // dressed as the other, so neither is delivered twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SIGTERM and SIGINT are the run's own (HostSignals), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        QX_LOG(log::error) << "SDLHost: no video: " << SDL_GetError() << "\n";
        return false;
    }
    m_VideoStarted = true;
    m_Window = SDLWindow::Open(m_Options.title, m_Options.windowWidth, m_Options.windowHeight);
    if (!m_Window)
        return false;
    const unsigned long nativeWindow = m_Window->GetX11Window();
    if (nativeWindow == 0)
        return false;

    // A quarter turn shows the screen's long side across the window.
    const bool quarterTurn = m_Angle == 90 || m_Angle == -90;
    const float windowWidth = static_cast<float>(m_Window->GetWidthPoints());
    const float windowHeight = static_cast<float>(m_Window->GetHeightPoints());
    m_ScreenWidth = quarterTurn ? windowHeight : windowWidth;
    m_ScreenHeight = quarterTurn ? windowWidth : windowHeight;

    double refreshHz = m_Options.refreshHz;
    if (!std::isfinite(refreshHz) || refreshHz < 0.0 || refreshHz > kMaxRefreshHz) {
        QX_LOG(log::warn) << "SDLHost: refresh rate " << refreshHz << " Hz refused; the display's is used\n";
        refreshHz = 0.0;
    }
    if (refreshHz == 0.0) {
        SDL_DisplayMode mode;
        refreshHz = SDL_GetWindowDisplayMode(m_Window->GetSDLWindow(), &mode) == 0 && mode.refresh_rate > 0
                        ? mode.refresh_rate
                        : kDefaultRefreshHz;
    }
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
    target->contentScale =
        target->windowWidthPixels > 0 ? static_cast<float>(target->windowWidthPixels) / windowWidth : 1.0f;
    const float cornersX[gles::SDLGLESSurface::kCornerCount] = {0.0f, windowWidth, 0.0f, windowWidth};
    const float cornersY[gles::SDLGLESSurface::kCornerCount] = {windowHeight, windowHeight, 0.0f, 0.0f};
    for (int corner = 0; corner < gles::SDLGLESSurface::kCornerCount; ++corner)
        WindowToScreen(m_Angle, m_ScreenWidth, m_ScreenHeight, cornersX[corner], cornersY[corner],
                       target->cornerScreenX[corner], target->cornerScreenY[corner]);
    target->refreshSeconds = 1.0 / refreshHz;
    target->mainThread = std::this_thread::get_id();
    target->windowObserver = m_Options.windowObserver;
    m_Window->SetScreen(m_ScreenWidth, m_ScreenHeight, target->contentScale);
    m_Window->SetScreenAngle(m_Angle);
    target->compositor = &m_Window->GetCompositor();
    m_Target = target;
    m_TargetInstalled = true;

    gles::GLESSurfaceFactory::Set([target]() -> std::unique_ptr<gles::GLESSurface> {
        return std::unique_ptr<gles::GLESSurface>(new gles::SDLGLESSurface(target));
    });
    DisplayRefresh::SetAvailable(true);
    QX_LOG(log::info) << "SDLHost: " << m_Options.windowWidth << " x " << m_Options.windowHeight
                      << " window showing the " << m_ScreenWidth << " x " << m_ScreenHeight
                      << " screen turned " << m_Angle << " degrees, " << refreshHz << " Hz\n";
    return true;
}

void SDLHost::InternalClose()
{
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
    m_Window.reset();
    if (m_VideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_VideoStarted = false;
    }
}

int SDLHost::Run()
{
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
    m_LastTiltSeconds = -1.0;
    m_Target.reset();
    if (!InternalOpen()) {
        InternalClose();
        return kExitFailed;
    }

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
        m_Runtime = &runtime;
        if (!runtime.Start()) {
            QX_LOG(log::error) << "SDLHost: the application did not start\n";
            result = kExitFailed;
        } else {
            m_NextTurn = std::chrono::steady_clock::now();
            for (;;) {
                SDL_Event event;
                while (SDL_PollEvent(&event))
                    InternalHandleEvent(event);
                InternalDeliverTilt(false);
                runtime.RunPending();
                DisplayRefresh::Refresh();
                ++m_Turns;
                if (m_Options.onTurn)
                    m_Options.onTurn(*this);
                if (HostSignals::IsRequested()) {
                    QX_LOG(log::info) << "SDLHost: signal " << HostSignals::GetSignal() << "; the program ends\n";
                    break;
                }
                if (m_ExitRequested.load() || runtime.IsExitRequested())
                    break;
                if (m_Options.frameLimit != 0 && m_Turns >= m_Options.frameLimit) {
                    QX_LOG(log::info) << "SDLHost: frame limit of " << m_Options.frameLimit << " reached\n";
                    break;
                }
                InternalPace();
            }
        }
        if (!runtime.Finish())
            result = kExitFailed;
        runtime.RunPending();
        m_Runtime = nullptr;
    }
    InternalClose();
    return result;
}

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
    case SDL_TEXTEDITING:
        if (m_Runtime->GetEditingField())
            m_Runtime->SetMarkedText(event.edit.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || m_MouseDown)
            break;
        m_MouseDown = true;
        m_MouseX = static_cast<float>(event.button.x);
        m_MouseY = static_cast<float>(event.button.y);
        InternalTouch(kBegan, m_MouseX, m_MouseY, m_MouseX, m_MouseY);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_MouseDown)
            break;
        InternalTouch(kMoved, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), m_MouseX,
                      m_MouseY);
        m_MouseX = static_cast<float>(event.motion.x);
        m_MouseY = static_cast<float>(event.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !m_MouseDown)
            break;
        m_MouseDown = false;
        InternalTouch(kEnded, static_cast<float>(event.button.x), static_cast<float>(event.button.y), m_MouseX,
                      m_MouseY);
        break;
    case SDL_FINGERDOWN: {
        // Finger positions come as fractions of the window.
        const float x = event.tfinger.x * static_cast<float>(m_Window->GetWidthPoints());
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
        if (it == m_Fingers.end())
            break;
        const float x = event.tfinger.x * static_cast<float>(m_Window->GetWidthPoints());
        const float y = event.tfinger.y * static_cast<float>(m_Window->GetHeightPoints());
        const std::pair<float, float> previous = it->second;
        if (event.type == SDL_FINGERUP)
            m_Fingers.erase(it);
        else
            it->second = std::make_pair(x, y);
        InternalTouch(event.type == SDL_FINGERUP ? kEnded : kMoved, x, y, previous.first, previous.second);
        break;
    }
    case SDL_WINDOWEVENT:
        if (m_Window && event.window.windowID == m_Window->GetWindowID())
            InternalHandleWindowEvent(event.window);
        break;
    default:
        break;
    }
}

void SDLHost::InternalHandleWindowEvent(const SDL_WindowEvent& event)
{
    HostApplication& application = m_Runtime->GetApplication();
    typedef HostApplication::State State;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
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
        const bool paste = event.keysym.scancode == SDL_SCANCODE_V ? (event.keysym.mod & KMOD_CTRL) != 0
                                                                    : (event.keysym.mod & KMOD_SHIFT) != 0;
        if (paste && !event.repeat) {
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

void SDLHost::InternalHandleKey(const SDL_KeyboardEvent& event, bool down)
{
    if (down && m_Runtime->GetEditingField() && InternalHandleEditingKey(event))
        return;
    if (event.repeat)
        return;
    int key = 0;
    switch (event.keysym.scancode) {
    case SDL_SCANCODE_ESCAPE:
        if (down)
            RequestExit();
        return;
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
    const int before = m_TiltKeys;
    m_TiltKeys = down ? (m_TiltKeys | key) : (m_TiltKeys & ~key);
    if (m_TiltKeys != before)
        InternalDeliverTilt(true);
}

void SDLHost::InternalDeliverTilt(bool changed)
{
    const double interval = m_Runtime->GetAccelerometer().GetUpdateIntervalSeconds();
    // Stopped readings: a device delivers nothing.
    if (!(interval > 0.0))
        return;
    const double now = InternalSecondsSinceStart();
    if (!changed && m_LastTiltSeconds >= 0.0 && now - m_LastTiltSeconds < interval)
        return;
    double x = 0.0, y = 0.0, z = 0.0;
    TiltReading(m_TiltKeys, m_Angle, x, y, z);
    m_Runtime->Tilt(now, x, y, z);
    m_LastTiltSeconds = now;
}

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
    if (m_TiltKeys != 0) {
        m_TiltKeys = 0;
        InternalDeliverTilt(true);
    }
}

}  // namespace qx
