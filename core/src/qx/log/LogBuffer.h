#pragma once
// Named log channels. Code writes text into a channel with the ordinary
// stream operators; at each newline the channel hands the finished line,
// newline included, to its listener: another channel (which passes it on
// when enabled) or a sink such as the console. Lines longer than 126
// characters are handed on in pieces of 126, only the last with the newline.
//
// Write through QX_LOG, which tests the enabled flag first and keeps the
// whole statement's text together when several threads use one channel:
//     QX_LOG(qx::log::warn) << "VFS: cannot open " << path << "\n";
// To refuse bad input with a line and return, use the guards of
// qx/log/Guard.h (QX_FAIL_COND and its kin).
//
// Channel names follow one rule: "area/level", or "area/Class/level" when a
// class keeps channels of its own, with the level one of trace, info, warn,
// error and fatal ("serialization/trace", "PosixFileSystem/warn"). An area
// channel passes its lines on to the standard channel of its level; the five
// standard channels are named by their level alone. One form for every area
// keeps a list of channels, or a switch per channel, readable at a glance:
// where a line comes from, and how loud it is.
//
// The engine's older channels keep the names their listeners, switches and
// readers of the console already know: "serialization/warning", "qx::IFF"
// (three channels of one name), "VFS", "m3g::Loader" (three), "shutdown"
// (the final allocation report) and "M3GApplication". New channels follow
// the rule.

#include <ostream>
#include <streambuf>

#include "qx/QXString.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"

namespace qx {
namespace log {

class LogBuffer;

class ILogListener {
public:
    virtual ~ILogListener() {}
    // origin: the channel the text was written into; sender: the channel
    // handing it over now. Only `length` bytes of text are valid, and only
    // during the call.
    virtual void OnMessage(const LogBuffer& origin, const LogBuffer& sender, const char* text, int length) = 0;
};

// Intrusive link of the list of live channels.
class LogBufferNode {
public:
    LogBufferNode* m_NextChannel = nullptr;
    LogBufferNode* m_PrevChannel = nullptr;
};

class LogBuffer : public std::streambuf, public ILogListener, public SystemShutdownItem, public LogBufferNode {
public:
    static constexpr int kPieceLength = 126;

    // A null listener means the console listener.
    LogBuffer(const String& name, ILogListener* listener, bool enabled, bool breakOnMessage);
    // Convenience for channels named by 8-bit literals.
    LogBuffer(const char* name, ILogListener* listener, bool enabled, bool breakOnMessage);
    ~LogBuffer() override;

    LogBuffer(const LogBuffer&) = delete;
    LogBuffer& operator=(const LogBuffer&) = delete;

    void OnMessage(const LogBuffer& origin, const LogBuffer& sender, const char* text, int length) override;
    void Shutdown() override;
    virtual void BreakExecution();

    static void DebugInit();
    static void DebugShutdown();

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetBreakOnMessage() const { return m_BreakOnMessage; }
    const String& GetName() const { return m_Name; }
    ILogListener* GetListener() const { return m_Listener; }
    std::ostream& GetStream() { return m_Stream; }
    int GetPendingLength() const { return m_PendingLength; }

    // Held by QX_LOG for the length of one statement.
    ThreadLock& GetWriteLock() { return m_WriteLock; }

    // Calls fn(channel) for every live channel in construction order.
    template <class Fn>
    static void ForEachChannel(Fn fn);

    static bool LogBreaksEnabled;

protected:
    int overflow(int ch) override;

private:
    void InternalConstruct();
    void InternalHandOver();
    static ThreadLock& InternalListLock();
    static LogBufferNode*& InternalListFront();

    String m_Name;
    bool m_Enabled;
    bool m_BreakOnMessage;
    char m_Pending[128];
    int m_PendingLength;
    std::ostream m_Stream;
    ILogListener* m_Listener;
    ThreadLock m_WriteLock;
};

template <class Fn>
void LogBuffer::ForEachChannel(Fn fn)
{
    ThreadLockGuard guard(InternalListLock());
    for (LogBufferNode* n = InternalListFront(); n; n = n->m_NextChannel)
        fn(*static_cast<LogBuffer*>(n));
}

// Writes the raw bytes of every message to standard error.
class ConsoleListener : public ILogListener {
public:
    static ConsoleListener* GetConsoleListener();
    void OnMessage(const LogBuffer& origin, const LogBuffer& sender, const char* text, int length) override;
};

// Holds a channel's write lock for one statement.
class LogLine {
public:
    explicit LogLine(LogBuffer& channel) : m_Channel(channel), m_Guard(channel.GetWriteLock()) {}
    std::ostream& Stream() { return m_Channel.GetStream(); }

private:
    LogBuffer& m_Channel;
    ThreadLockGuard m_Guard;
};

// The standard channels.
extern LogBuffer trace;
extern LogBuffer info;
extern LogBuffer warn;
extern LogBuffer error;
extern LogBuffer fatal;

}  // namespace log
}  // namespace qx

namespace qx {
namespace log {
// Turns the stream expression of QX_LOG into void, so that the macro is one
// expression and nests safely inside an unbraced if/else.
struct LogVoidify {
    void operator&(std::ostream&) {}
};
}  // namespace log
}  // namespace qx

#define QX_LOG(channel) \
    !(channel).IsEnabled() ? (void)0 : ::qx::log::LogVoidify() & ::qx::log::LogLine(channel).Stream()
