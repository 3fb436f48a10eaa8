#pragma once
// The race runner's side of a two-player session over the real Wi-Fi
// backend (on the machine settings' interface and discovery port): the
// host hosts and accepts the first device that asks, the joiner browses and
// asks the first host it is shown; both then exchange the lobby's data (the
// host picks the race), get ready and synchronise their clocks. The flow
// with its session data sits in the application's slot from the join on,
// so that the race loads as a two-player race.
//
// Each step runs in 33 ms frames on the calling thread (the main thread of
// the backend's queue), each frame the queue's pending work, the manager's
// update and its flush, tied to the wall clock: the set-up at real time,
// the race at the pace asked for. Every step is
// bounded in time; a step that runs out ends the session with a log line.
//
// Threads: the game thread only, which must be the one that made it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
}  // namespace zarn

namespace racerunner {

// Ties frames of a virtual clock to the wall clock at `pace` times real
// time (0: as fast as the machine allows).
class FramePacer {
public:
    explicit FramePacer(double pace);
    // Sleeps until the wall clock reaches the frame's time.
    void Wait(int32_t frameMilliseconds);

private:
    double m_Pace;
    double m_VirtualMs = 0.0;
    int64_t m_StartUs = 0;
};

class TwoPlayerSession {
public:
    static constexpr const char* kRaceId = "racer_01_roadrace";
    // The whole of joining, the lobby, the ready barrier and the
    // synchronisation, wall-clock milliseconds.
    static constexpr int64_t kSetUpLimitMs = 90000;

    TwoPlayerSession(qx::app::Application& application, bool host, double pace);
    ~TwoPlayerSession();

    TwoPlayerSession(const TwoPlayerSession&) = delete;
    TwoPlayerSession& operator=(const TwoPlayerSession&) = delete;

    // Joins, exchanges the lobby, gets ready and synchronises. True with the
    // flow in the application's slot holding the race; false (log line,
    // reason in GetFailure) otherwise.
    bool SetUp();
    const std::string& GetFailure() const { return m_Failure; }
    // The race the session chose (the two-player list's description).
    qx::componentsold::component_ptr<zarn::event::description::RaceDescriptionComponent> GetRace() const;

    // Once a race frame: the backend's queued work, the manager's update
    // and flush, and the pacing.
    void Frame(int32_t frameMilliseconds);
    // While the race loads: the queued work, the manager's update for the
    // wall-clock time gone and its flush, at most once a frame's time.
    void KeepAlive();
    // The loaded race has started (the world moved the flow to Starting):
    // no intro runs headless, so the flow races from the first frame.
    void OnRaceStarted();

    // Once the race is over: frames until the result is exchanged (the
    // client acknowledged the host's result; the client received it, and
    // then keeps the session until the host leaves, so that its
    // acknowledgement reaches the host) or the time runs out, or the other
    // device has left.
    bool WaitForResult(int64_t limitMs);
    // The host's and the client's result types as this device counted them
    // (0 won, 1 lost; 3 none), and whether the result was exchanged.
    int32_t GetHostResultType() const;
    int32_t GetClientResultType() const;
    bool IsResultExchanged() const;
    // The session's end: the manager shut down and the quit flushed.
    void End();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::string m_Failure;
};

}  // namespace racerunner
