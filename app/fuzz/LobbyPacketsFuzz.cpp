// The lobby's packets as the other device's lobby takes them: the car
// (1004), the race (1005) and the bounties (1006). Whatever arrives, a
// record the readers take holds texts of at most 32 characters, each fit to
// show, and is written back to bytes that read as the same record again.
//
// The input: a selector byte (0 the car, 1 the race, 2 the bounties, 3 all
// three), then the payload, of any length.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/data/NetworkString.h"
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

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    const uint8_t selector = data[0] & 3;
    const uint8_t* payload = data + 1;
    const size_t length = size - 1;
    bool taken = false;
    if (selector == 0 || selector == 3)
        taken = ReadCar(payload, length) || taken;
    if (selector == 1 || selector == 3)
        taken = ReadRace(payload, length) || taken;
    if (selector == 2 || selector == 3)
        taken = ReadBounties(payload, length) || taken;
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
    };
}

}  // namespace

QX_FUZZ_TARGET("lobbypackets", ReadInput, LobbyPacketSeeds);
