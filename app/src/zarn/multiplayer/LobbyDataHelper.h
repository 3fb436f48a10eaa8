#pragma once
// The lobby of a two-player session on one device: the lobby's working copy
// of the session data (who hosts, each player's side, car, colour and
// bounties), the cars the local player may choose on the local side, the
// races two players can race and the chosen one, kept in step with the
// other device by four reliable packets (LobbyPackets.h):
//   1004 this player's car, side and colour, whenever they change;
//   1005 the host's race (a client's is ignored);
//   1006 this player's bounties;
//   1007 a request for the other's lobby data (answered with 1004, 1005
//        when a race is chosen, and 1006).
// The host decides the sides and the race; each player chooses their own
// car; the colour follows from car and side (white for the police, the
// saved paint colour for a racer).
//
// Lobby packets are read only from the remote player's peer and only at
// their exact sizes. A car id the receiving device does not know leaves
// the remote player without a car, and the car callback is still called.
//
// What it needs of the game comes through Services (the session, the
// careers' car lists, the unlock state and paint colours, the races). The
// callbacks are tested before each call. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace multiplayer {
class IConnectionManager;
namespace event {
class PeerDataEvent;
}  // namespace event
}  // namespace multiplayer

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace multiplayer {

struct LobbyCarData;
struct LobbyRaceData;

class LobbyDataHelper : public qx::IEventListener {
public:
    static constexpr const char* kListenerName = "LobbyDataHelper";
    // Career types of the car lists.
    static constexpr int kPoliceCareer = 1;
    static constexpr int kRacerCareer = 2;

    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarPtr;
    typedef qx::componentsold::component_ptr<event::description::RaceDescriptionComponent> RacePtr;
    typedef orvostl::vector<CarPtr> CarList;
    typedef orvostl::vector<RacePtr> RaceList;
    typedef boost::function<void()> Callback;

    // Car ids offered whether or not they are unlocked: five of the police
    // career, five of the racer career.
    static const wchar_t* const kAlwaysOffered[10];

    struct Services {
        boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
        // The car list of a career type (1 police, 2 racer).
        boost::function<CarList(int careerType)> m_GetCars;
        boost::function<bool(const qx::String& carId)> m_IsCarUnlocked;
        boost::function<qx::Color(const qx::String& carId)> m_GetCarColour;
        // The races two players can race, in the list's order.
        RaceList m_Races;
        // Refreshes the local player's bounties (and ranks) in the copy;
        // empty: the copy's UpdatePlayerData.
        boost::function<void(ZARNSessionData&)> m_UpdatePlayerData;
    };

    LobbyDataHelper(const ZARNSessionData& session, const Services& services);
    ~LobbyDataHelper() override;

    LobbyDataHelper(const LobbyDataHelper&) = delete;
    LobbyDataHelper& operator=(const LobbyDataHelper&) = delete;

    // The offered cars for the local side, in the career list's order.
    void LoadCars();
    // Host only: the sides change (false on the client, nothing sent).
    bool SetCopRacer(bool police);
    // The sides change here: the local side becomes the given one, the
    // remote the other; both cars cleared; the offered cars reloaded.
    void CopRacerChanged(bool police);
    // An offered car only.
    bool SetCarDescription(const CarPtr& car);
    // Host only, one of the races only.
    bool SetRaceDescription(const RacePtr& race);
    void SendCar();
    // 1004, then 1005 when a race is chosen, then 1006.
    void ForceDataToSend();
    void ReadCar(const LobbyCarData& car);
    void ReadRace(const LobbyRaceData& race);

    bool OnEvent(const qx::Event& event) override;

    Callback m_CareerDataChanged;
    Callback m_TrackDataChanged;
    Callback m_CarDataChanged;
    Callback m_OpponentDataChanged;

    // The working copy; its m_Race is the chosen race.
    ZARNSessionData m_SessionData;
    CarList m_OfferedCars;
    RaceList m_Races;

private:
    Opponent* InternalRemote();
    void InternalSend(int32_t type, const uint8_t* payload, size_t size);
    void InternalSendRace();
    void InternalSendBounties();
    bool InternalRead(const ::multiplayer::event::PeerDataEvent& data);
    static void InternalCall(const Callback& callback, const char* what);

    Services m_Services;
    orvostl::hash_map<qx::String, bool, qx::StringHash> m_AlwaysOffered;
    bool m_Listening;
};

}  // namespace multiplayer
}  // namespace zarn
