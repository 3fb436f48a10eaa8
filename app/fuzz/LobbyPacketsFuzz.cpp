// The lobby's packets as the other device's lobby takes them: the car
// (1004), the race (1005), the bounties (1006) and the request (1007).
// Whatever arrives, a record the readers take holds texts of at most 32
// characters, each fit to show, and is written back to bytes that read as
// the same record again; and a host's and a client's lobby that hear the
// packet from the other player keep a remote car that is one of the
// career's cars of that id, or none, and a chosen race of their list.
//
// The input: a selector byte (bits 0-1: 0 the car, 1 the race, 2 the
// bounties, 3 the request), then the payload, of any length.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/LoopbackConnection.h"
#include "multiplayer/TestPeers.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/Packet.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/LobbyDataHelper.h"
#include "zarn/multiplayer/LobbyPacketBytes.h"
#include "zarn/multiplayer/LobbyPackets.h"

namespace {

namespace mp = zarn::multiplayer;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "lobbypackets: %s\n", what);
    std::abort();
}

void RequireShowable(const qx::String& text)
{
    Require(text.size() <= multiplayer::data::NetworkStringStruct::kMaxLength, "a text of more than 32 units");
    for (const wchar_t unit : text)
        Require(multiplayer::data::NetworkString::IsSafeUnit(static_cast<uint32_t>(unit)), "a unit unfit to show");
}

bool ReadCar(const uint8_t* payload, size_t size)
{
    mp::LobbyCarData car;
    if (!mp::LobbyCarData::Read(payload, size, car))
        return false;
    RequireShowable(car.GetCarId());
    // What the lobby keeps is the text: it is what goes out again.
    mp::LobbyCarData kept;
    kept.SetCarId(car.GetCarId());
    kept.m_IsPolice = car.m_IsPolice;
    kept.m_Colour = car.m_Colour;
    uint8_t bytes[mp::LobbyCarData::kSize];
    kept.Write(bytes);
    mp::LobbyCarData again;
    Require(mp::LobbyCarData::Read(bytes, sizeof bytes, again), "a written car does not read");
    Require(again.GetCarId() == car.GetCarId() && again.m_IsPolice == car.m_IsPolice &&
                again.GetColour().GetARGB() == car.m_Colour,
            "a car changes when read back");
    return true;
}

bool ReadRace(const uint8_t* payload, size_t size)
{
    mp::LobbyRaceData race;
    if (!mp::LobbyRaceData::Read(payload, size, race))
        return false;
    RequireShowable(race.GetRace());
    mp::LobbyRaceData kept;
    kept.SetRace(race.GetRace());
    uint8_t bytes[mp::LobbyRaceData::kSize];
    kept.Write(bytes);
    mp::LobbyRaceData again;
    Require(mp::LobbyRaceData::Read(bytes, sizeof bytes, again) && again.GetRace() == race.GetRace(),
            "a race changes when read back");
    return true;
}

bool ReadBounties(const uint8_t* payload, size_t size)
{
    mp::LobbyBountyData bounty;
    if (!mp::LobbyBountyData::Read(payload, size, bounty))
        return false;
    uint8_t bytes[mp::LobbyBountyData::kSize];
    bounty.Write(bytes);
    Require(std::memcmp(bytes, payload, sizeof bytes) == 0, "bounties are not the bytes sent");
    return true;
}

namespace cs = qx::componentsold;

// A lobby of one side with a car of each career and two races, hearing the
// other player (peer 2).
struct FuzzLobby {
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    std::map<int, mp::LobbyDataHelper::CarList> cars;
    mptest::LoopbackConnection link{mptest::PeerOf(1)};
    std::unique_ptr<mp::LobbyDataHelper> lobby;

    template <class C>
    cs::component_ptr<C> Make(C* component)
    {
        actors.push_back(boost::make_shared<cs::Actor>(L"item"));
        actors.back()->AddComponent(cs::component_ptr<cs::Component>(component));
        return cs::component_ptr<C>(component, actors.back());
    }
    explicit FuzzLobby(bool hosting)
    {
        for (int career : {1, 2}) {
            zarn::car::CarDescriptionComponent* car = new zarn::car::CarDescriptionComponent();
            car->m_ID = career == 1 ? L"cop_car_01" : L"racer_car_01";
            cars[career].push_back(Make(car));
        }
        mp::LobbyDataHelper::Services services;
        services.m_Connection = boost::shared_ptr<mptest::LoopbackConnection>(&link, [](mptest::LoopbackConnection*) {});
        services.m_GetCars = [this](int career) { return cars[career]; };
        for (const wchar_t* id : {L"racer_05_interceptor", L"racer_01_roadrace"}) {
            zarn::event::description::RaceDescriptionComponent* race =
                new zarn::event::description::RaceDescriptionComponent();
            race->SetEventID(id);
            services.m_Races.push_back(Make(race));
        }
        zarn::multiplayer::ZARNSessionData session;
        session.m_IsHost = hosting;
        session.m_RemotePlayers.push_back(zarn::multiplayer::Opponent(mptest::PeerOf(2)));
        lobby.reset(new mp::LobbyDataHelper(session, services));
    }
    void Hear(int32_t type, const uint8_t* payload, size_t size)
    {
        link.Deliver(mptest::PeerOf(2), multiplayer::data::Packet(0x02, type, 1, 0, payload, size).Pack());
        const zarn::multiplayer::Opponent& remote = lobby->m_SessionData.m_RemotePlayers[0];
        if (remote.m_CarDescription) {
            bool known = false;
            for (const auto& list : cars)
                for (const auto& car : list.second)
                    known = known || car.get() == remote.m_CarDescription.get();
            Require(known, "the other player's car is none of the careers'");
        }
        if (lobby->m_SessionData.m_Race) {
            bool listed = false;
            for (const auto& race : lobby->m_Races)
                listed = listed || race.get() == lobby->m_SessionData.m_Race.get();
            Require(listed, "a chosen race off the list");
        }
    }
};

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    const uint8_t selector = data[0] & 3;
    const uint8_t* payload = size > 1 ? data + 1 : nullptr;
    const size_t length = size - 1;
    bool taken = false;
    if (selector == 0)
        taken = ReadCar(payload, length);
    else if (selector == 1)
        taken = ReadRace(payload, length);
    else if (selector == 2)
        taken = ReadBounties(payload, length);
    else
        taken = true;
    const int32_t type = mp::kLobbyCarPacketType + selector;
    for (const bool hosting : {true, false}) {
        FuzzLobby lobby(hosting);
        lobby.Hear(type, payload, length);
    }
    return taken;
}

qx::fuzz::Seed WithSelector(uint8_t selector, const std::vector<uint8_t>& payload)
{
    qx::fuzz::Seed seed(1, selector);
    seed.insert(seed.end(), payload.begin(), payload.end());
    return seed;
}

qx::fuzz::Seeds LobbyPacketSeeds()
{
    return {
        WithSelector(0, mptest::LobbyCarBytes().Car(L"car_r01_racer_description").Colour(0xFF203040).Bytes()),
        WithSelector(0, mptest::LobbyCarBytes().Police(true).Bytes()),
        WithSelector(1, mptest::LobbyRaceBytes(L"racer_01_roadrace").Bytes()),
        WithSelector(2, mptest::LobbyBountyBytes(1200, 5000).Bytes()),
        WithSelector(3, {}),
    };
}

}  // namespace

QX_FUZZ_TARGET("lobbypackets", ReadInput, LobbyPacketSeeds);
