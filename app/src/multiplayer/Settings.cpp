/*
 * Keeps the tunable timings and the send and receive switches of the multiplayer session, and
 * offers them in the debug menu. The setters here store what they are given without a range check
 * and raise one shared changed mark, even when the value is the same as before. Menu edits go
 * through these same setters, so they raise the mark as well.
 */
#include "multiplayer/Settings.h"

#include <boost/bind/bind.hpp>

#include "qx/debug/DebugMenu.h"

namespace multiplayer {

namespace {

// The menu's sliders work in floats; a value written back drops its
// fraction toward zero, held within the int range.
void SetTruncated(Settings* settings, void (Settings::*setter)(int), float value)
{
    // This is 2^31, which a float holds exactly, while the greatest int would be rounded. The
    // negated comparison also catches NaN, which becomes the lowest int, so the cast only sees
    // values it can represent: 1.9 gives 1 and 3e9 gives 2147483647.
    constexpr float kIntLimit = 2147483648.0f;
    int whole = 0;
    if (!(value > -kIntLimit))
        whole = -2147483647 - 1;
    else if (!(value < kIntLimit))
        whole = 2147483647;
    else
        whole = static_cast<int>(value);
    (settings->*setter)(whole);
}

// A float holds whole numbers exactly up to 2^24, far above the slider ranges used below.
float GetWidened(const Settings* settings, int (Settings::*getter)() const)
{
    return static_cast<float>((settings->*getter)());
}

}  // namespace

Settings::~Settings() {}

void Settings::SetBluetoothConnectionTimeout(float seconds)
{
    m_BluetoothConnectionTimeout = seconds;
    m_Changed = true;
}

void Settings::SetRenewBrowseInterval(int milliseconds)
{
    m_RenewBrowseInterval = milliseconds;
    m_Changed = true;
}

void Settings::SetPingInterval(int milliseconds)
{
    m_PingInterval = milliseconds;
    m_Changed = true;
}

void Settings::SetResendReliableInterval(int milliseconds)
{
    m_ResendReliableInterval = milliseconds;
    m_Changed = true;
}

void Settings::SetLostPeerTimeout(int milliseconds)
{
    m_LostPeerTimeout = milliseconds;
    m_Changed = true;
}

void Settings::SetDesyncThreshold(int milliseconds)
{
    m_DesyncThreshold = milliseconds;
    m_Changed = true;
}

void Settings::DebugSetSendingEnabled(bool enabled)
{
    m_SendingEnabled = enabled;
    m_Changed = true;
}

void Settings::DebugSetReceivingEnabled(bool enabled)
{
    m_ReceivingEnabled = enabled;
    m_Changed = true;
}

// The bound calls hold a bare this pointer, so these settings must outlive any use of the menu
// entries. The table of numbers may go when the method returns, since each bind copies its member
// pointers and the paths are literals.
void Settings::AddToDebugMenu(const boost::function<void()>& apply)
{
    using boost::placeholders::_1;
    using qx::debug::DebugMenu;
    const struct {
        const wchar_t* path;
        int (Settings::*getter)() const;
        void (Settings::*setter)(int);
        float max;
    } numbers[] = {
        {L"Multiplayer/Settings/Tweaks/Ping interval", &Settings::GetPingInterval, &Settings::SetPingInterval, 1000},
        {L"Multiplayer/Settings/Tweaks/Renew browse interval", &Settings::GetRenewBrowseInterval,
         &Settings::SetRenewBrowseInterval, 10000},
        {L"Multiplayer/Settings/Tweaks/Resend reliable interval", &Settings::GetResendReliableInterval,
         &Settings::SetResendReliableInterval, 1000},
        {L"Multiplayer/Settings/Tweaks/Lost peer timeout", &Settings::GetLostPeerTimeout,
         &Settings::SetLostPeerTimeout, 5000},
        {L"Multiplayer/Settings/Tweaks/Desync threshold", &Settings::GetDesyncThreshold,
         &Settings::SetDesyncThreshold, 5000},
    };
    DebugMenu::Add(L"Multiplayer/Settings/Applied to backend", boost::bind(&Settings::AppliedToBackend, this),
                   boost::bind(&Settings::SetAppliedToBackend, this, _1));
    DebugMenu::Add(L"Multiplayer/Settings/Apply", apply);
    // This timeout is a float in seconds, so it is bound directly and keeps its fraction, unlike
    // the whole milliseconds below.
    DebugMenu::Add(L"Multiplayer/Settings/Tweaks/Bluetooth/Connection timeout",
                   boost::bind(&Settings::GetBluetoothConnectionTimeout, this),
                   boost::bind(&Settings::SetBluetoothConnectionTimeout, this, _1), 1.0f, 30.0f);
    // The sliders start at 1, so the menu can't set an interval or timeout of zero.
    for (const auto& n : numbers)
        DebugMenu::Add(n.path, boost::bind(&GetWidened, this, n.getter), boost::bind(&SetTruncated, this, n.setter, _1),
                       1.0f, n.max);
    DebugMenu::Add(L"Multiplayer/Settings/Debug/Sending enabled", boost::bind(&Settings::DebugIsSendingEnabled, this),
                   boost::bind(&Settings::DebugSetSendingEnabled, this, _1));
    DebugMenu::Add(L"Multiplayer/Settings/Debug/Receiving enabled",
                   boost::bind(&Settings::DebugIsReceivingEnabled, this),
                   boost::bind(&Settings::DebugSetReceivingEnabled, this, _1));
}

}  // namespace multiplayer
