#include "platform/linux/qx/sdl/SDLWindow.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>

#include "platform/linux/qx/NativeView.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "qx/log/LogBuffer.h"

namespace qx {

std::unique_ptr<SDLWindow> SDLWindow::Open(const std::string& title, int widthPoints, int heightPoints)
{
    if (widthPoints < 1 || heightPoints < 1 || widthPoints > kMaxSidePoints || heightPoints > kMaxSidePoints) {
        QX_LOG(log::error) << "SDLWindow: a window of " << widthPoints << " x " << heightPoints
                           << " points is refused\n";
        return nullptr;
    }
    // Hidden until the application delegate makes it key and visible, as a
    // handset's window is; no GL flag, because the surface draws into it
    // through EGL on a connection of its own.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, widthPoints,
                                          heightPoints, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        QX_LOG(log::error) << "SDLWindow: cannot make the window: " << SDL_GetError() << "\n";
        return nullptr;
    }
    // SDL takes text from the keyboard from the start; here only while a
    // text field is edited, so that keys steer the game otherwise and no
    // input method pops up over it.
    SDL_StopTextInput();
    return std::unique_ptr<SDLWindow>(new SDLWindow(window, widthPoints, heightPoints));
}

SDLWindow::SDLWindow(SDL_Window* window, int widthPoints, int heightPoints)
    : m_Window(window), m_WidthPoints(widthPoints), m_HeightPoints(heightPoints)
{
}

SDLWindow::~SDLWindow()
{
    SDL_DestroyWindow(m_Window);
}

uint32_t SDLWindow::GetWindowID() const
{
    return SDL_GetWindowID(m_Window);
}

void SDLWindow::GetSizePixels(int& width, int& height) const
{
    SDL_GetWindowSizeInPixels(m_Window, &width, &height);
}

unsigned long SDLWindow::GetX11Window() const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_Window, &info)) {
        QX_LOG(log::error) << "SDLWindow: no native window: " << SDL_GetError() << "\n";
        return 0;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(info.info.x11.window);
#endif
    QX_LOG(log::error) << "SDLWindow: the video driver \"" << SDL_GetCurrentVideoDriver()
                       << "\" is not X11; only X11 windows can be drawn into\n";
    return 0;
}

void SDLWindow::MakeKeyAndVisible()
{
    SDL_ShowWindow(m_Window);
    SDL_RaiseWindow(m_Window);
    m_Visible = true;
}

void SDLWindow::ShowView(const ViewHandle& view)
{
    InternalAttachView(view);
    QX_LOG(log::trace) << "SDLWindow: a view shown in front (" << GetViews().size()
                       << " on the window)\n";
}

void SDLWindow::HideView(const ViewHandle& view)
{
    if (!InternalDetachView(view))
        QX_LOG(log::warn) << "SDLWindow: a view hidden that was not on the window\n";
    else
        QX_LOG(log::trace) << "SDLWindow: a view hidden (" << GetViews().size()
                           << " on the window)\n";
}

void SDLWindow::OnTextInputStarted()
{
    // Typed text and the input method's compositions come as SDL's text
    // events from here on.
    SDL_StartTextInput();
    m_TextInputActive = true;
}

void SDLWindow::OnTextInputStopped()
{
    SDL_StopTextInput();
    m_TextInputActive = false;
}

void SDLWindow::OnTextInputArea(float x, float y, float width, float height)
{
    // The screen box's corners in the window; the input method's window
    // goes beside the box they span.
    const float xs[2] = {x, x + width};
    const float ys[2] = {y, y + height};
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        float wx = 0, wy = 0;
        SDLHost::ScreenToWindow(m_Angle, GetScreenWidthPoints(), GetScreenHeightPoints(), xs[i & 1], ys[i >> 1], wx,
                                wy);
        left = i == 0 ? wx : std::min(left, wx);
        right = i == 0 ? wx : std::max(right, wx);
        top = i == 0 ? wy : std::min(top, wy);
        bottom = i == 0 ? wy : std::max(bottom, wy);
    }
    SDL_Rect rect;
    rect.x = static_cast<int>(left);
    rect.y = static_cast<int>(top);
    rect.w = static_cast<int>(right - left);
    rect.h = static_cast<int>(bottom - top);
    SDL_SetTextInputRect(&rect);
}

void SDLWindow::BeginTransition(double seconds)
{
    m_InTransition = true;
    m_TransitionSeconds = seconds;
    QX_LOG(log::trace) << "SDLWindow: flip of " << seconds << " s begins (shown at once here)\n";
}

void SDLWindow::CommitTransition()
{
    if (!m_InTransition)
        QX_LOG(log::warn) << "SDLWindow: transition committed without one begun\n";
    m_InTransition = false;
    ++m_TransitionCount;
    QX_LOG(log::trace) << "SDLWindow: flip committed\n";
}

void SDLWindow::SetStatusBarStyle(int style, bool animated)
{
    m_StatusBarStyle = style;
    QX_LOG(log::trace) << "SDLWindow: status bar style " << style << (animated ? " (animated)" : "")
                       << "; no status bar on this window\n";
}

void SDLWindow::SetStatusBarHidden(bool hidden)
{
    m_StatusBarHidden = hidden;
    QX_LOG(log::trace) << "SDLWindow: status bar " << (hidden ? "hidden" : "shown")
                       << "; no status bar on this window\n";
}

}  // namespace qx
