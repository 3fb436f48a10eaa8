/*
 * Collects the characters streamed into a channel until a newline or a full piece, then passes the
 * text along a chain of listeners that by default ends at standard error. No put area is set on
 * the stream buffer, so each character arrives through overflow, which fills the pending array
 * under the write lock. Text forwarded from another channel skips that array and goes straight on
 * through OnMessage. Channels also join one shared list on construction and leave it on
 * destruction, under a separate lock.
 */
#include "qx/log/LogBuffer.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace qx {
namespace log {

bool LogBuffer::LogBreaksEnabled = true;

namespace {

// True when a debugger is attached (a tracer is named in /proc/self/status).
bool InternalDebuggerAttached()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The pid after the colon is 0 when nothing traces this process; atoi skips the blanks
            // before it.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

}  // namespace

ThreadLock& LogBuffer::InternalListLock()
{
    // Never destroyed: channels unlink from static destructors in any order.
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

// Function-local, so channels built by static initialisers elsewhere find a valid list in any
// initialisation order. Callers hold InternalListLock.
LogBufferNode*& LogBuffer::InternalListFront()
{
    static LogBufferNode* front = nullptr;
    return front;
}

LogBuffer::LogBuffer(const String& name, ILogListener* listener, bool enabled, bool breakOnMessage)
    : m_Name(name),
      m_Enabled(enabled),
      m_BreakOnMessage(breakOnMessage),
      m_PendingLength(0),
      m_Stream(this),
      m_Listener(listener ? listener : ConsoleListener::GetConsoleListener())
{
    InternalConstruct();
}

LogBuffer::LogBuffer(const char* name, ILogListener* listener, bool enabled, bool breakOnMessage)
    : LogBuffer(StringFromCString(name ? name : ""), listener, enabled, breakOnMessage)
{
}

void LogBuffer::InternalConstruct()
{
    m_Pending[0] = '\0';
    // Link at the end of the list of live channels, keeping construction order.
    ThreadLockGuard guard(InternalListLock());
    LogBufferNode*& front = InternalListFront();
    if (!front) {
        front = this;
        return;
    }
    LogBufferNode* last = front;
    while (last->m_NextChannel)
        last = last->m_NextChannel;
    last->m_NextChannel = this;
    m_PrevChannel = last;
}

LogBuffer::~LogBuffer()
{
    ThreadLockGuard guard(InternalListLock());
    if (m_PrevChannel)
        m_PrevChannel->m_NextChannel = m_NextChannel;
    else if (InternalListFront() == this)
        InternalListFront() = m_NextChannel;
    if (m_NextChannel)
        m_NextChannel->m_PrevChannel = m_PrevChannel;
    m_NextChannel = m_PrevChannel = nullptr;
}

void LogBuffer::InternalHandOver()
{
    // The listener runs before any break, so the text is already passed on when the debugger
    // stops.
    m_Listener->OnMessage(*this, *this, m_Pending, m_PendingLength);
    if (m_BreakOnMessage)
        BreakExecution();
    m_PendingLength = 0;
}

int LogBuffer::overflow(int ch)
{
    // QX_LOG already holds this lock on the same thread, so ThreadLock must be re-entrant.
    ThreadLockGuard guard(m_WriteLock);
    if (ch == traits_type::eof())
        return ch;
    if (ch == '\n') {
        // No room check is needed: at most 126 characters are pending, so the newline lands at
        // index 126 or lower, inside the 128 bytes. A 130-character line goes out as 126, then 4
        // plus the newline.
        m_Pending[m_PendingLength++] = '\n';
        InternalHandOver();
        return ch;
    }
    if (m_PendingLength >= kPieceLength)
        InternalHandOver();
    m_Pending[m_PendingLength++] = static_cast<char>(ch);
    return ch;
}

void LogBuffer::OnMessage(const LogBuffer& origin, const LogBuffer& /*sender*/, const char* text, int length)
{
    if (!m_Enabled)
        return;
    m_Listener->OnMessage(origin, *this, text, length);
    if (m_BreakOnMessage)
        BreakExecution();
}

void LogBuffer::BreakExecution()
{
    // Stops only when a debugger can take over; a program running on its
    // own goes on.
    if (LogBreaksEnabled && InternalDebuggerAttached())
        std::raise(SIGTRAP);
}

void LogBuffer::Shutdown()
{
    ThreadLockGuard guard(m_WriteLock);
    // Unfinished text is dropped, not handed on, and the channel stays in the list.
    m_Name.clear();
    m_PendingLength = 0;
}

void LogBuffer::DebugInit() {}
void LogBuffer::DebugShutdown() {}

ConsoleListener* ConsoleListener::GetConsoleListener()
{
    static ConsoleListener* listener = new ConsoleListener;
    return listener;
}

void ConsoleListener::OnMessage(const LogBuffer& /*origin*/, const LogBuffer& /*sender*/, const char* text, int length)
{
    if (length > 0)
        std::fwrite(text, 1, static_cast<size_t>(length), stderr);
}

// The standard channels, built in this order and destroyed in reverse.
LogBuffer trace("trace", nullptr, true, false);
LogBuffer info("info", nullptr, true, false);
LogBuffer warn("warn", nullptr, true, false);
LogBuffer error("error", nullptr, true, false);
LogBuffer fatal("fatal", nullptr, true, true);

}  // namespace log
}  // namespace qx
