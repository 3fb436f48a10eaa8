/*
 * Turns text read from a file descriptor into state changes of an SDL virtual joystick. Open
 * attaches the pad through Plug before it opens the path. Poll drains the descriptor into
 * m_Pending, cuts whole lines from it and sends each through ParseLine and Apply. A value of -1 in
 * m_Fd or m_Index, or null in m_Joystick, marks that part as absent, so Close can undo a
 * half-finished set-up and can be called again without harm.
 */
#include "platform/linux/qx/sdl/VirtualPadFeed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "qx/log/LogBuffer.h"

namespace qx {

VirtualPadFeed::~VirtualPadFeed()
{
    Close();
}

bool VirtualPadFeed::ParseLine(const std::string& line, Command& command)
{
    std::istringstream in(line);
    std::string kind, name, value, extra;
    // The second test looks for a fourth word: "button a down now" is refused, while extra blanks
    // between the three words are accepted.
    if (!(in >> kind >> name >> value) || (in >> extra))
        return false;
    if (kind == "axis") {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(value.c_str(), &end, 10);
        // *end refuses trailing characters such as "12x", and errno catches numbers too large for
        // a long. The range test keeps the later cast to Sint16 in Apply from changing the value.
        if (axis == SDL_CONTROLLER_AXIS_INVALID || errno != 0 || *end != '\0' || number < -32768 || number > 32767)
            return false;
        command.axis = true;
        command.index = axis;
        command.value = static_cast<int>(number);
        return true;
    }
    if (kind == "button") {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID || (value != "down" && value != "up"))
            return false;
        command.axis = false;
        command.index = button;
        command.value = value == "down" ? 1 : 0;
        return true;
    }
    return false;
}

bool VirtualPadFeed::Plug()
{
    // A second Plug replaces the earlier pad instead of leaving it attached with its index lost.
    Close();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    m_Index = SDL_JoystickAttachVirtualEx(&desc);
    if (m_Index < 0) {
        QX_LOG(log::error) << "VirtualPadFeed: no virtual pad: " << SDL_GetError() << "\n";
        return false;
    }
    m_Joystick = SDL_JoystickOpen(m_Index);
    if (!m_Joystick) {
        QX_LOG(log::error) << "VirtualPadFeed: cannot open the virtual pad: " << SDL_GetError() << "\n";
        Close();
        return false;
    }
    // Both triggers at rest: the bottom of the raw range.
    SDL_JoystickSetVirtualAxis(m_Joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(m_Joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return true;
}

bool VirtualPadFeed::Open(const std::string& path)
{
    if (!Plug())
        return false;
    // O_NONBLOCK lets a pipe open without a writer, and keeps the reads in Poll from stalling the
    // main thread.
    m_Fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0) {
        QX_LOG(log::error) << "VirtualPadFeed: cannot read " << path.c_str() << ": " << std::strerror(errno) << "\n";
        Close();
        return false;
    }
    QX_LOG(log::info) << "VirtualPadFeed: a virtual pad reads " << path.c_str() << "\n";
    return true;
}

void VirtualPadFeed::Apply(const Command& command)
{
    if (!m_Joystick)
        return;
    if (command.axis)
        SDL_JoystickSetVirtualAxis(m_Joystick, command.index, static_cast<Sint16>(command.value));
    else
        SDL_JoystickSetVirtualButton(m_Joystick, command.index, command.value ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPadFeed::Poll()
{
    if (m_Fd < 0)
        return;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
        // Zero means that no writer holds the pipe, and a negative result includes "nothing to
        // read yet". Both end only this round: the descriptor stays open for later writers.
        if (n <= 0)
            break;
        m_Pending.append(buffer, static_cast<size_t>(n));
    }
    size_t start = 0;
    // With "axis leftx 5\nbut" pending, the newline is at 12, so that line is applied, start
    // becomes 13 and "but" stays for the next call.
    for (size_t end; (end = m_Pending.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = m_Pending.substr(start, end - start);
        Command command;
        if (!ParseLine(line, command)) {
            QX_LOG(log::warn) << "VirtualPadFeed: refusing the line \"" << line.substr(0, kMaxLineBytes).c_str()
                              << "\"\n";
            continue;
        }
        Apply(command);
    }
    m_Pending.erase(0, start);
    // A line without its end that outgrows any command is dropped whole.
    if (m_Pending.size() > kMaxLineBytes) {
        QX_LOG(log::warn) << "VirtualPadFeed: refusing a line of more than " << kMaxLineBytes << " bytes\n";
        m_Pending.clear();
    }
}

void VirtualPadFeed::Close()
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (m_Joystick) {
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
    }
    if (m_Index >= 0) {
        SDL_JoystickDetachVirtual(m_Index);
        m_Index = -1;
    }
    // A half-read line must not be joined to the first bytes of the next pipe.
    m_Pending.clear();
}

}  // namespace qx
