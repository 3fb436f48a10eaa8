#pragma once
// A game pad made of SDL's virtual joystick and driven by lines read from
// a named pipe, for drivers outside the program (scripts/window-route.sh
// with WINDOW_ROUTE_DRIVER=pad): the host sees it as any plugged-in pad,
// through SDL's game-controller events.
//
// Lines, each ending in a newline:
//   axis NAME VALUE        NAME as SDL names the axes (leftx, lefty,
//                          lefttrigger, ...), VALUE -32768 to 32767
//   button NAME down|up    NAME as SDL names the buttons (a, b, start, ...)
// A line of anything else is refused with a log line and changes nothing.
//
// Main thread only (the host's), as SDL's joystick calls are.

#include <SDL2/SDL.h>

#include <string>

namespace qx {

class VirtualPadFeed {
public:
    struct Command {
        bool axis = false;
        int index = -1;  // SDL_GameControllerAxis or SDL_GameControllerButton
        int value = 0;   // the axis value, or 1 down / 0 up
    };
    static constexpr size_t kMaxLineBytes = 256;

    VirtualPadFeed() = default;
    ~VirtualPadFeed();
    VirtualPadFeed(const VirtualPadFeed&) = delete;
    VirtualPadFeed& operator=(const VirtualPadFeed&) = delete;

    // Plugs the pad in and opens the pipe for reading, without waiting for
    // a writer; the game-controller subsystem must be up. False, with a
    // log line, when either cannot be had (nothing is left plugged in).
    bool Open(const std::string& path);
    // Plugs the pad in without a pipe: Apply drives it. False, with a log
    // line, when SDL gives no virtual pad.
    bool Plug();
    // Moves an axis or presses a button of the plugged-in pad.
    void Apply(const Command& command);
    // Applies the whole lines that have come; what a line lacks of its end
    // waits for the next call.
    void Poll();
    // Unplugs the pad and closes the pipe.
    void Close();
    bool IsOpen() const { return m_Joystick != nullptr; }

    // One line, without its newline; false for a line that is none of the
    // commands.
    static bool ParseLine(const std::string& line, Command& command);

private:
    int m_Fd = -1;
    int m_Index = -1;
    SDL_Joystick* m_Joystick = nullptr;
    std::string m_Pending;
};

}  // namespace qx
