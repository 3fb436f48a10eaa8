#pragma once
// The tunable values of the local-multiplayer transport: the game id that
// names the Wi-Fi service and the Bluetooth session, the Bluetooth connect
// timeout, the ping, resend and renewed-browse intervals, the lost-peer
// timeout, the clock desynchronisation threshold, and two debug switches
// that stop all sending or all receiving.
//
// A small value class. The connection manager owns the working instance;
// each backend keeps its own copy, replaced whole by a settings event
// (1024). The changed mark is set by construction and by every setter (even
// one that stores the value held) and cleared only by the manager, when it
// hands the values to the backend; copies keep it. Setters store their
// argument unchecked; the debug menu offers each number within a range.
//
// Game thread for the manager's instance; a copy is its holder's.

#include <boost/function.hpp>

#include "qx/QXString.h"

namespace multiplayer {

class Settings {
public:
    static constexpr const wchar_t* kDefaultGameID = L"QXGame";

    Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    virtual ~Settings();

    float GetBluetoothConnectionTimeout() const { return m_BluetoothConnectionTimeout; }
    int GetRenewBrowseInterval() const { return m_RenewBrowseInterval; }
    int GetPingInterval() const { return m_PingInterval; }
    int GetResendReliableInterval() const { return m_ResendReliableInterval; }
    int GetLostPeerTimeout() const { return m_LostPeerTimeout; }
    int GetDesyncThreshold() const { return m_DesyncThreshold; }
    bool DebugIsSendingEnabled() const { return m_SendingEnabled; }
    bool DebugIsReceivingEnabled() const { return m_ReceivingEnabled; }
    // True when the changed mark is clear.
    bool AppliedToBackend() const { return !m_Changed; }

    void SetBluetoothConnectionTimeout(float seconds);
    void SetRenewBrowseInterval(int milliseconds);
    void SetPingInterval(int milliseconds);
    void SetResendReliableInterval(int milliseconds);
    void SetLostPeerTimeout(int milliseconds);
    void SetDesyncThreshold(int milliseconds);
    void DebugSetSendingEnabled(bool enabled);
    void DebugSetReceivingEnabled(bool enabled);
    // Does nothing: the menu shows the mark as an on/off item whose changes
    // are ignored.
    void SetAppliedToBackend(bool) {}
    // The connection manager's, once it has handed the values on.
    void ClearChanged() { m_Changed = false; }

    // The "Multiplayer/Settings/..." items, bound to this instance (which
    // must outlive them); "Apply" runs apply, the connection manager's
    // ApplySettings. The whole-number values go through float adapters
    // that truncate what the slider gives (199.9 stores 199).
    void AddToDebugMenu(const boost::function<void()>& apply);

    // Names the Wi-Fi service and the Bluetooth session; the owner reads and
    // writes it directly (and sets the changed mark with Touch).
    qx::String m_GameID = kDefaultGameID;
    void Touch() { m_Changed = true; }

private:
    bool m_Changed = true;
    float m_BluetoothConnectionTimeout = 10.0f;
    int m_RenewBrowseInterval = 5000;
    int m_PingInterval = 200;
    int m_ResendReliableInterval = 200;
    int m_LostPeerTimeout = 2000;
    int m_DesyncThreshold = 2000;
    bool m_SendingEnabled = true;
    bool m_ReceivingEnabled = true;
};

}  // namespace multiplayer
