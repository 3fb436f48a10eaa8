/*
 * Keeps the lobby's copy of the session data in step with the other device. Local choices are
 * checked against the host role and the offered lists, stored, announced through a callback and
 * sent; received packets are filtered by type and sender, decoded and applied to the same copy. A
 * change of side runs through CopRacerChanged in both directions, since it clears both cars and
 * reloads the offer. The constructor refreshes the player's data, loads the cars and starts
 * listening before it asks the other device for its state.
 */
#include "zarn/multiplayer/LobbyDataHelper.h"

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "qx/log/Guard.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/LobbyPackets.h"

namespace zarn {
namespace multiplayer {

const wchar_t* const LobbyDataHelper::kAlwaysOffered[10] = {
    L"car_p01_description",       L"car_p02_description",       L"car_p03_description",
    L"car_p04_description",       L"car_p05_description",       L"car_r01_racer_description",
    L"car_r02_racer_description", L"car_r03_racer_description", L"car_r04_racer_description",
    L"car_r05_racer_description",
};

LobbyDataHelper::LobbyDataHelper(const ZARNSessionData& session, const Services& services)
    : m_SessionData(session), m_Services(services), m_Listening(false)
{
    // Comes before the bounties are sent at the end of the constructor, since these are read from
    // the refreshed copy.
    if (m_Services.m_UpdatePlayerData)
        m_Services.m_UpdatePlayerData(m_SessionData);
    else
        m_SessionData.UpdatePlayerData();
    LoadCars();
    m_Races = m_Services.m_Races;
    if (m_Services.m_Connection) {
        // Listening starts before the request goes out, so that its answer cannot arrive unheard.
        m_Services.m_Connection->AddListener(this, kListenerName);
        m_Listening = true;
    } else {
        QX_LOG(g_LobbyWarn) << "LobbyDataHelper: no session; the lobby stays on this device\n";
    }
    // The request has no payload; the other side's helper answers it through ForceDataToSend. The
    // bounties follow unasked.
    InternalSend(kLobbyDataRequestPacketType, nullptr, 0);
    InternalSendBounties();
}

LobbyDataHelper::~LobbyDataHelper()
{
    // m_Listening is set only where a connection exists, so the pointer is not null here.
    if (m_Listening)
        m_Services.m_Connection->RemoveListener(this);
}

void LobbyDataHelper::InternalCall(const Callback& callback, const char* what)
{
    QX_FAIL_COND(!callback, g_LobbyWarn, "LobbyDataHelper: no " << what << " callback");
    callback();
}

Opponent* LobbyDataHelper::InternalRemote()
{
    // Points into the session copy itself, so what a caller writes through it changes the lobby's
    // state. Null until there is a remote player.
    return m_SessionData.m_RemotePlayers.empty() ? nullptr : &m_SessionData.m_RemotePlayers[0];
}

void LobbyDataHelper::LoadCars()
{
    // Filled on the first call only. The emplace in the loop below does not overwrite an entry:
    // car_p01_description stays true, while an id met for the first time is entered as false and
    // needs to be unlocked.
    if (m_AlwaysOffered.empty()) {
        for (const wchar_t* id : kAlwaysOffered)
            m_AlwaysOffered[qx::String(id)] = true;
    }
    // Cleared before the guard, so that without car lists the offer is empty and not left over
    // from the other side.
    m_OfferedCars.clear();
    QX_FAIL_COND(!m_Services.m_GetCars, g_LobbyWarn, "LobbyDataHelper: no car lists; no car is offered");
    const CarList cars = m_Services.m_GetCars(m_SessionData.m_LocalPlayer.m_IsCop ? kPoliceCareer : kRacerCareer);
    for (const CarPtr& car : cars) {
        if (!car)
            continue;
        // Every id met is kept, offered always or not.
        const bool always = m_AlwaysOffered.emplace(car->m_ID, false).first->second;
        // With no unlock function every car counts as locked, and only the fixed ids are offered.
        const bool unlocked = m_Services.m_IsCarUnlocked && m_Services.m_IsCarUnlocked(car->m_ID);
        if (always || unlocked)
            m_OfferedCars.push_back(car);
    }
}

void LobbyDataHelper::CopRacerChanged(bool police)
{
    // The side has to be set before LoadCars, which picks the career list by it. The cars are
    // cleared because each was chosen for the side its player is leaving. Nothing is sent from
    // here: SetCopRacer sends afterwards, while ReadCar, applying the host's packet, does not echo
    // it.
    m_SessionData.m_LocalPlayer.m_IsCop = police;
    m_SessionData.m_LocalPlayer.m_CarDescription = CarPtr();
    if (Opponent* remote = InternalRemote()) {
        remote->m_IsCop = !police;
        remote->m_CarDescription = CarPtr();
    }
    LoadCars();
    InternalCall(m_CareerDataChanged, "career data changed");
}

bool LobbyDataHelper::SetCopRacer(bool police)
{
    if (!m_SessionData.m_IsHost)
        return false;
    // Choosing the current side succeeds without clearing the cars or sending anything.
    if (m_SessionData.m_LocalPlayer.m_IsCop == police)
        return true;
    CopRacerChanged(police);
    // The car was just cleared, so this packet mainly carries the new side, from which the client
    // derives its own.
    SendCar();
    return true;
}

bool LobbyDataHelper::SetCarDescription(const CarPtr& car)
{
    // Compared by object, not by id: the caller has to pass a pointer taken from m_OfferedCars. An
    // empty one never matches.
    bool offered = false;
    for (const CarPtr& candidate : m_OfferedCars)
        offered = offered || (car && candidate.get() == car.get());
    if (!offered)
        return false;
    Opponent& local = m_SessionData.m_LocalPlayer;
    local.m_CarDescription = car;
    // Police cars are white, and so is a racer's car when no colour function is set.
    local.m_CarColour = local.m_IsCop || !m_Services.m_GetCarColour ? qx::Color::WHITE
                                                                    : m_Services.m_GetCarColour(car->m_ID);
    InternalCall(m_CarDataChanged, "car data changed");
    SendCar();
    return true;
}

bool LobbyDataHelper::SetRaceDescription(const RacePtr& race)
{
    if (!m_SessionData.m_IsHost)
        return false;
    // As with the cars, only an object out of m_Races is taken; an equal id on another object is
    // not enough.
    bool listed = false;
    for (const RacePtr& candidate : m_Races)
        listed = listed || (race && candidate.get() == race.get());
    if (!listed)
        return false;
    m_SessionData.m_Race = race;
    InternalCall(m_TrackDataChanged, "track data changed");
    InternalSendRace();
    return true;
}

void LobbyDataHelper::InternalSend(int32_t type, const uint8_t* payload, size_t size)
{
    // No peer is named as the receiver, and the last argument asks for reliable delivery. Without
    // a connection the packet is dropped silently, as the constructor has already logged that
    // case.
    if (m_Services.m_Connection)
        m_Services.m_Connection->Send(boost::shared_ptr<::multiplayer::Peer>(), type, payload, size, true);
}

void LobbyDataHelper::SendCar()
{
    const Opponent& local = m_SessionData.m_LocalPlayer;
    LobbyCarData car;
    // With no car chosen the id and colour keep the record's defaults, but the side is still sent.
    if (local.m_CarDescription) {
        car.SetCarId(local.m_CarDescription->m_ID);
        car.m_Colour = local.m_CarColour.GetARGB();
    }
    car.m_IsPolice = local.m_IsCop;
    uint8_t bytes[LobbyCarData::kSize];
    car.Write(bytes);
    InternalSend(kLobbyCarPacketType, bytes, sizeof bytes);
}

void LobbyDataHelper::InternalSendRace()
{
    // Before a race is chosen there is no id to send, so an answer to a request then holds only
    // the car and the bounties.
    if (!m_SessionData.m_Race)
        return;
    LobbyRaceData race;
    race.SetRace(m_SessionData.m_Race->GetEventID());
    uint8_t bytes[LobbyRaceData::kSize];
    race.Write(bytes);
    InternalSend(kLobbyRacePacketType, bytes, sizeof bytes);
}

void LobbyDataHelper::InternalSendBounties()
{
    LobbyBountyData bounty;
    bounty.m_CopBounty = m_SessionData.m_LocalPlayer.m_CopBounty;
    bounty.m_RacerBounty = m_SessionData.m_LocalPlayer.m_RacerBounty;
    uint8_t bytes[LobbyBountyData::kSize];
    bounty.Write(bytes);
    InternalSend(kLobbyBountyPacketType, bytes, sizeof bytes);
}

void LobbyDataHelper::ForceDataToSend()
{
    // Sends state and never a request, so two devices answering each other cannot go round in
    // circles.
    SendCar();
    InternalSendRace();
    InternalSendBounties();
}

void LobbyDataHelper::ReadCar(const LobbyCarData& record)
{
    Opponent* remote = InternalRemote();
    QX_FAIL_COND(!remote, g_LobbyWarn, "LobbyDataHelper: a car with no remote player to take it");
    // The client takes the side the host does not play; the host keeps its
    // own whatever the record says.
    if (record.m_IsPolice != remote->m_IsCop && !m_SessionData.m_IsHost)
        CopRacerChanged(!record.m_IsPolice);
    // Stored after the side change above, which clears the remote car and would wipe it if it ran
    // later. Example: a client playing racer reads a record with the racer side, becomes police
    // itself and makes the remote player the racer; then the car is looked up in the racer list.
    remote->m_CarColour = record.GetColour();
    // Emptied first, so that an empty or unknown id leaves no car instead of the previous one.
    remote->m_CarDescription = CarPtr();
    const qx::String id = record.GetCarId();
    if (!id.empty() && m_Services.m_GetCars) {
        const CarList cars = m_Services.m_GetCars(record.m_IsPolice ? kPoliceCareer : kRacerCareer);
        for (const CarPtr& car : cars) {
            // Matched by id, since only the id crosses the wire; the object stored is this
            // device's own.
            if (car && car->m_ID == id) {
                remote->m_CarDescription = car;
                break;
            }
        }
        if (!remote->m_CarDescription)
            QX_LOG(g_LobbyWarn) << "LobbyDataHelper: the other player's car \"" << id
                                << "\" is not on this device; no car\n";
    }
    InternalCall(m_CarDataChanged, "car data changed");
}

void LobbyDataHelper::ReadRace(const LobbyRaceData& record)
{
    if (m_SessionData.m_IsHost)
        return;
    const qx::String id = record.GetRace();
    // Unlike an unknown car, an unknown race changes nothing: the race chosen before stays and no
    // callback is called.
    for (const RacePtr& race : m_Races) {
        if (race && race->GetEventID() == id) {
            m_SessionData.m_Race = race;
            InternalCall(m_TrackDataChanged, "track data changed");
            return;
        }
    }
    QX_LOG(g_LobbyWarn) << "LobbyDataHelper: the host's race \"" << id << "\" is not on this device; kept\n";
}

bool LobbyDataHelper::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() != ::multiplayer::event::PeerDataEvent::kEventId)
        return false;
    const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event);
    return data && data->GetPacket() && InternalRead(*data);
}

bool LobbyDataHelper::InternalRead(const ::multiplayer::event::PeerDataEvent& data)
{
    const ::multiplayer::data::Packet& packet = *data.GetPacket();
    const int32_t type = packet.GetType();
    // Relies on the four lobby types being consecutive, 1004 to 1007. A type outside that range is
    // refused without a log line, as it belongs to another part of the session.
    if (type < kLobbyCarPacketType || type > kLobbyDataRequestPacketType)
        return false;
    // The sender is checked before the payload is looked at, so a third device cannot change the
    // lobby copy.
    if (!IsFromRemotePlayer(m_SessionData, data.GetPeer())) {
        QX_LOG(g_LobbyWarn) << "LobbyDataHelper: lobby packet " << type
                            << " from a device that is not the other player; dropped\n";
        return false;
    }
    const uint8_t* payload = packet.GetPayload();
    const size_t size = packet.GetPayloadLength();
    switch (type) {
    case kLobbyCarPacketType: {
        LobbyCarData car;
        // A payload that Read refuses changes nothing and calls no callback, but the packet still
        // counts as handled.
        if (LobbyCarData::Read(payload, size, car))
            ReadCar(car);
        break;
    }
    case kLobbyRacePacketType: {
        LobbyRaceData race;
        if (LobbyRaceData::Read(payload, size, race))
            ReadRace(race);
        break;
    }
    case kLobbyBountyPacketType: {
        LobbyBountyData bounty;
        Opponent* remote = InternalRemote();
        // Both bounties are applied before the single callback, so the screen never sees one new
        // and one old value.
        if (remote && LobbyBountyData::Read(payload, size, bounty)) {
            remote->SetCopBounty(bounty.m_CopBounty);
            remote->SetRacerBounty(bounty.m_RacerBounty);
            InternalCall(m_OpponentDataChanged, "opponent data changed");
        }
        break;
    }
    // After the range check only 1007 can get here; a type added inside the range would need its
    // own case or be answered as a request.
    default:
        // A request for this device's lobby data, whatever its payload.
        ForceDataToSend();
        break;
    }
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
