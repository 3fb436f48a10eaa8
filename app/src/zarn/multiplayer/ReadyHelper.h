#pragma once
// One ready exchange of the two-player session: makes the local player
// ready at once and lets the host drive the two-step proceed (value 2 when
// everybody is ready, value 3 the proceed delay later); every change of the
// ready state goes to one callback. The proceed values the session applies
// become the ready states; a value that is no ready state is ignored with
// a log line.
//
//   ReadyHelper ready(boost::bind(&Screen::OnReady, this, _1), 500);
//   ... OnReady(Go): the flow's ReadyFinished drops the helper
//
// Listens to the connection manager as "ReadyHelper" for its whole life;
// reacts only while WaitingForPeer or AllReady. The callback may destroy
// the helper (the flow's ReadyFinished on Go): nothing of it is touched
// after a callback returns. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "zarn/multiplayer/ReadyState.h"

namespace multiplayer {
class IConnectionManager;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

class ReadyHelper : private qx::IEventListener {
public:
    typedef boost::function<void(const ReadyState::ReadyState&)> Callback;
    static const char* const kListenerName;  // "ReadyHelper"

    // The connection: empty is the process's connection manager. On the
    // host whose client is already ready, WaitingForPeer and AllReady are
    // both reported before the constructor returns.
    ReadyHelper(const Callback& callback, int32_t proceedDelayMs,
                const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                    boost::shared_ptr<::multiplayer::IConnectionManager>());
    // Unregisters and withdraws the local ready mark; the callback is not
    // called.
    ~ReadyHelper() override;

    ReadyHelper(const ReadyHelper&) = delete;
    ReadyHelper& operator=(const ReadyHelper&) = delete;

    // Only while WaitingForPeer or AllReady: the local mark withdrawn,
    // NotReady, and on the host the proceed back to value 1 (the client
    // waits again).
    void Unready();
    // The state becomes the given one and is reported.
    void ChangeReadyState(ReadyState::ReadyState state);

    ReadyState::ReadyState GetReadyState() const { return m_ReadyState; }
    int32_t GetProceedDelay() const { return m_ProceedDelay; }

private:
    bool OnEvent(const qx::Event& event) override;
    void OnProceedEvent();
    void OnProceedCancelledEvent();
    bool IsHost() const;

    boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
    ReadyState::ReadyState m_ReadyState = ReadyState::NotReady;
    int32_t m_ProceedDelay;
    Callback m_Callback;
    // False once the helper is gone: what a callback may have destroyed.
    boost::shared_ptr<bool> m_Alive;
};

}  // namespace multiplayer
}  // namespace zarn
