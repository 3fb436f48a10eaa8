#pragma once
// SIGTERM and SIGINT as a request to end the run, the way closing the
// window is one. While an object of this class exists, either signal only
// sets a flag (the one thing a handler may safely do); the host's loop
// reads it at its next turn and finishes the application in order. The
// handler is the signal's for one delivery only: a second SIGTERM or SIGINT
// meets the system's default and ends a process whose shutdown does not.
// Destroying the object puts back the handlers it found.
//
// The program makes one first thing in main, so that a signal that comes
// while it starts, before a host runs, or while a host's objects are torn
// down ends the run the same way. An object made while another exists
// does nothing: the outer one keeps the handlers, and a request that came
// before the inner one was made still stands.
//
// Threads: made and destroyed on the main thread; IsRequested from any
// thread.

#include <csignal>

namespace qx {

class HostSignals {
public:
    HostSignals();
    ~HostSignals();

    HostSignals(const HostSignals&) = delete;
    HostSignals& operator=(const HostSignals&) = delete;

    // Whether SIGTERM or SIGINT came since the outermost object was made.
    static bool IsRequested();
    // The signal that came; 0 for none.
    static int GetSignal();

private:
    struct sigaction m_PreviousTerm;
    struct sigaction m_PreviousInt;
    bool m_Installed = false;
};

}  // namespace qx
