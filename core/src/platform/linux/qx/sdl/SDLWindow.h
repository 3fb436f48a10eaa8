#pragma once
// The SDL2 window as the host's window: it owns the SDL window and keeps the
// native views the engine shows on it as a list, the last one in front.
// Every view draws into the one window (the GL view through GL, the others
// as pictures laid over its frames), so showing and hiding only change the
// list; transitions and the status bar are kept as values and logged,
// since a desktop window has no status bar and shows no flips. While a text
// field is edited the window takes text from SDL's text input, with the
// desktop's input method placed over the field.
//
// Made, called and destroyed on the host's main thread only, like every SDL
// video call.

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/qx/HostWindow.h"

namespace qx {

class SDLWindow : public HostWindow {
public:
    // Sides in points; a window is refused (null, with a log line) when a
    // side lies outside 1 to kMaxSidePoints or SDL cannot make it. The
    // window is made hidden and not resizable: the device screen it shows
    // has a fixed size.
    static constexpr int kMaxSidePoints = 16384;
    static std::unique_ptr<SDLWindow> Open(const std::string& title, int widthPoints, int heightPoints);
    ~SDLWindow() override;

    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    void MakeKeyAndVisible() override;
    void ShowView(const ViewHandle& view) override;
    void HideView(const ViewHandle& view) override;
    void BeginTransition(double seconds) override;
    void CommitTransition() override;
    void SetStatusBarStyle(int style, bool animated) override;
    void SetStatusBarHidden(bool hidden) override;

    SDL_Window* GetSDLWindow() const { return m_Window; }
    uint32_t GetWindowID() const;
    int GetWidthPoints() const { return m_WidthPoints; }
    int GetHeightPoints() const { return m_HeightPoints; }
    // The drawable size; equal to the size in points on most X servers.
    void GetSizePixels(int& width, int& height) const;
    // The X window behind it; 0 (with a log line) under any other video
    // driver.
    unsigned long GetX11Window() const;

    bool IsVisible() const { return m_Visible; }
    // How the window holds the device screen (the engine's angle), so that
    // a place on the screen can be found in the window.
    void SetScreenAngle(int32_t degrees) { m_Angle = degrees; }
    bool IsTextInputActive() const { return m_TextInputActive; }
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    int GetStatusBarStyle() const { return m_StatusBarStyle; }
    bool IsInTransition() const { return m_InTransition; }
    double GetLastTransitionSeconds() const { return m_TransitionSeconds; }
    int GetTransitionCount() const { return m_TransitionCount; }

protected:
    void OnTextInputStarted() override;
    void OnTextInputStopped() override;
    void OnTextInputArea(float x, float y, float width, float height) override;

private:
    SDLWindow(SDL_Window* window, int widthPoints, int heightPoints);

    SDL_Window* m_Window;
    int m_WidthPoints;
    int m_HeightPoints;
    int32_t m_Angle = 90;
    bool m_Visible = false;
    bool m_TextInputActive = false;
    bool m_StatusBarHidden = true;
    int m_StatusBarStyle = 0;
    bool m_InTransition = false;
    double m_TransitionSeconds = 0.0;
    int m_TransitionCount = 0;
};

}  // namespace qx
