#pragma once
// Watches the two-player session for its failures: a disconnection (the
// last connected peer removed), a failed clock synchronisation, a peer
// whose link is weak or lost, and a transport error that shut the backend
// down; each calls its callback. A failure that comes while its callback is
// empty is remembered (several as one) and told to the next callback set
// for it. The peer-status callback hears a link that is good again; it has
// no setter and is not remembered.
//
//   boost::shared_ptr<SessionHelper> session = boost::make_shared<SessionHelper>();
//   session->SetPeerLostCallback(boost::bind(&Screen::OnPeerLost, this));
//
// Listens to the connection manager as "SessionHelper" until SetDisconnected
// or its end. A callback may replace the callbacks or drop the helper's
// last holder: nothing of it is touched after a callback returns. Game
// thread only.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"

namespace multiplayer {
class IConnectionManager;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

class SessionHelper : public qx::IEventListener {
public:
    typedef boost::function<void()> Callback;
    static const char* const kListenerName;  // "SessionHelper"

    explicit SessionHelper(const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                               boost::shared_ptr<::multiplayer::IConnectionManager>());
    ~SessionHelper() override;

    SessionHelper(const SessionHelper&) = delete;
    SessionHelper& operator=(const SessionHelper&) = delete;

    // Replaces the callback; a set one hears a remembered failure at once,
    // which is then forgotten.
    void SetDisconnectedCallback(const Callback& callback);
    void SetSyncFailedCallback(const Callback& callback);
    void SetPeerLostCallback(const Callback& callback);
    void SetErrorCallback(const Callback& callback);
    // Every callback empty; what is remembered stays.
    void ClearCallbacks();
    void ClearRemembered();
    // No more events; the disconnection told (or remembered).
    void SetDisconnected();

    bool OnEvent(const qx::Event& event) override;

    bool IsListening() const { return m_Listening; }
    bool IsDisconnectedRemembered() const { return m_RememberDisconnected; }
    bool IsSyncFailedRemembered() const { return m_RememberSyncFailed; }
    bool IsPeerLostRemembered() const { return m_RememberPeerLost; }
    bool IsErrorRemembered() const { return m_RememberError; }

    Callback m_DisconnectedCallback;
    Callback m_SyncFailedCallback;
    Callback m_PeerLostCallback;
    Callback m_ErrorCallback;
    // Assigned directly by its users.
    Callback m_PeerStatusCallback;

private:
    // The callback, or the mark when it is empty.
    static void CallOrRemember(const Callback& callback, bool& mark);
    static void SetAndReplay(Callback& slot, const Callback& callback, bool& mark);

    boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
    bool m_Listening = false;
    bool m_RememberDisconnected = false;
    bool m_RememberSyncFailed = false;
    bool m_RememberPeerLost = false;
    bool m_RememberError = false;
};

}  // namespace multiplayer
}  // namespace zarn
