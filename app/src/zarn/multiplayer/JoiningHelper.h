#pragma once
// The joining device's side of the join handshake for the multiplayer
// screens. Made when the local player chooses to join: it starts browsing,
// keeps the found hosts as display texts ("MULTI_JOIN_INFO": the host's
// name and its police and racer rank names) for the host list callback,
// asks the chosen host to join once the multiplayer versions agree, and
// reports the outcome as a status text with the joined or failed callback.
//
// Status texts by key, "{0}" the host's display name:
//   "MULTI_CLIENT_REQUEST"       the request went out
//   "MULTI_CLIENT_VERSION_LESS"  this device's multiplayer version is lower
//   "MULTI_CLINET_VERSION_MORE"  this device's version is higher
//   "MULTI_CLIENT_BUTTONFAIL"    no host at the position, or it is gone
//   "MULTI_CLIENT_FAILED"        the asked host left before answering
//   "MULTI_CLIENT_DENIED"        the host refused
//   "MULTI_CLIENT_TIMEOUT"       the attempt timed out (transport error 7)
// Names (SessionName) are filled in one pass over the text: a name holding
// "{1}" shows as it is.
//
// The callbacks are tested before each call: an unset one is skipped with
// a log line. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace multiplayer {
class ConnectionManager;
class Peer;
}  // namespace multiplayer

namespace zarn {
namespace multiplayer {

class JoiningHelper : public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "JoiningHelper";
    // The transport's code of a connection attempt that timed out.
    static constexpr int32_t kTimeoutErrorCode = 7;

    typedef boost::function<void()> Callback;
    typedef boost::function<void(const orvostl::vector<qx::String>&)> HostListCallback;

    struct Services {
        // Empty: the process's connection manager.
        boost::shared_ptr<::multiplayer::ConnectionManager> m_Manager;
        // The text of a string-table key; empty: the text manager's.
        boost::function<qx::String(const qx::String& key)> m_GetText;
        // The string id of the rank name a career's points reach (police
        // true, racer false); empty: the ranks of the player's record made
        // from the host (Opponent, from its session info).
        boost::function<qx::String(bool police, uint32_t points)> m_RankName;
    };

    JoiningHelper(Callback joined, Callback failed, HostListCallback hostList, const Services& services = Services());
    ~JoiningHelper() override;

    JoiningHelper(const JoiningHelper&) = delete;
    JoiningHelper& operator=(const JoiningHelper&) = delete;

    // Asks the host at the position of the manager's host list to join,
    // cancelling an attempt under way first. True when the request went
    // out; the status text says what happened either way.
    bool JoinHostAtIndex(int index);
    // While an attempt is under way: the manager's CancelConnect of the
    // asked host; pending ends. Otherwise nothing.
    void CancelJoin();
    // The host texts rebuilt (hosts marked removed left out) and handed to
    // the host list callback.
    void UpdateStrings();

    bool OnEvent(const qx::Event& event) override;

    // The name a peer announced as the session carries it: cut to the
    // wire's length and with unsafe units replaced, whether the record came
    // over the wire or was made here.
    static qx::String SessionName(const ::multiplayer::Peer& peer);

    const orvostl::vector<qx::String>& GetHostTexts() const { return m_HostTexts; }
    const qx::String& GetStatusText() const { return m_StatusText; }
    bool IsPending() const { return m_Pending; }
    bool IsListening() const { return m_Listening; }

private:
    qx::String InternalText(const wchar_t* key) const;
    qx::String InternalText(const wchar_t* key, const qx::String& name) const;
    void InternalFailed(const qx::String& status);

    Callback m_JoinedCallback;
    Callback m_FailedCallback;
    HostListCallback m_HostListCallback;
    orvostl::vector<qx::String> m_HostTexts;
    qx::String m_StatusText;
    bool m_Listening;
    bool m_Pending;
    boost::shared_ptr<::multiplayer::ConnectionManager> m_Manager;
    Services m_Services;
};

}  // namespace multiplayer
}  // namespace zarn
