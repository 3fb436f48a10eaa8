/*
 * These tests hold the lobby's car, race and bounty records to byte layouts that are built
 * separately from the game's own writers. Reading and writing are each compared with those bytes
 * and not with each other, so a mistake made the same way in both directions would still show. The
 * refusals are covered too: a wrong size, a null buffer, and a packet whose sender is not the
 * remote player.
 */
#include "zarn/multiplayer/LobbyPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../multiplayer/TestPeers.h"
#include "LobbyPacketBytes.h"
#include "support/Captured.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace zarn {
namespace multiplayer {
namespace {

using mptest::LobbyBountyBytes;
using mptest::LobbyCarBytes;
using mptest::LobbyRaceBytes;

// Any police byte other than 0 reads as true, here 7, and the padding at 133 and 135 is ignored.
// The colour keeps its alpha of 0x80 both as the raw number and as a qx::Color.
TEST(LobbyPacketsTest, ReadsTheCarRecordOfTheTable)
{
    // Padding that is not zero and a police byte of another value than 1.
    const std::vector<uint8_t> bytes = LobbyCarBytes()
                                           .Car(L"car_p02_description")
                                           .Byte(132, 7)
                                           .Byte(133, 0xAA)
                                           .Byte(135, 0xBB)
                                           .Colour(0x80112233)
                                           .Bytes();
    LobbyCarData car;
    ASSERT_TRUE(LobbyCarData::Read(bytes.data(), bytes.size(), car));
    EXPECT_EQ(qx::String(L"car_p02_description"), car.GetCarId());
    EXPECT_TRUE(car.m_IsPolice);
    EXPECT_EQ(0x80112233u, car.m_Colour);
    const qx::Color colour = car.GetColour();
    EXPECT_EQ(0x80112233u, colour.GetARGB());
}

TEST(LobbyPacketsTest, WritesTheBytesOfTheTables)
{
    LobbyCarData car;
    car.SetCarId(L"car_r01_racer_description");
    car.m_IsPolice = false;
    car.m_Colour = 0xFF0000FF;
    uint8_t carBytes[LobbyCarData::kSize];
    // Filled with a pattern so that a byte Write leaves out shows up as 0x5A. The expected record
    // has zeros in the padding and after the end of the id, so Write must set those as well.
    std::memset(carBytes, 0x5A, sizeof carBytes);
    car.Write(carBytes);
    EXPECT_EQ(LobbyCarBytes().Car(L"car_r01_racer_description").Colour(0xFF0000FF).Bytes(),
              std::vector<uint8_t>(carBytes, carBytes + sizeof carBytes));

    LobbyCarData none;
    none.m_IsPolice = true;
    // Goes into the same buffer on purpose: the longer id and the colour of the first car must be
    // wiped, not just left behind a count of 0.
    none.Write(carBytes);
    EXPECT_EQ(LobbyCarBytes().Police(true).Bytes(), std::vector<uint8_t>(carBytes, carBytes + sizeof carBytes))
        << "no car: an empty id and colour 0";

    LobbyRaceData race;
    race.SetRace(L"racer_01_roadrace");
    uint8_t raceBytes[LobbyRaceData::kSize];
    race.Write(raceBytes);
    EXPECT_EQ(LobbyRaceBytes(L"racer_01_roadrace").Bytes(), std::vector<uint8_t>(raceBytes, raceBytes + sizeof raceBytes));

    LobbyBountyData bounty;
    bounty.m_CopBounty = 1200;
    bounty.m_RacerBounty = -5;
    uint8_t bountyBytes[LobbyBountyData::kSize];
    bounty.Write(bountyBytes);
    EXPECT_EQ(LobbyBountyBytes(1200, -5).Bytes(), std::vector<uint8_t>(bountyBytes, bountyBytes + sizeof bountyBytes));
    // 1200 is 0x04B0, so the little-endian record starts with B0, followed by 04.
    EXPECT_EQ(0xB0, bountyBytes[0]) << "the low byte first";
}

TEST(LobbyPacketsTest, ReadsRaceAndBountiesAndAHostileCount)
{
    const std::vector<uint8_t> raceBytes = LobbyRaceBytes(L"racer_05_interceptor").Bytes();
    LobbyRaceData race;
    ASSERT_TRUE(LobbyRaceData::Read(raceBytes.data(), raceBytes.size(), race));
    EXPECT_EQ(qx::String(L"racer_05_interceptor"), race.GetRace());

    // The two ends of the range show that the sign survives the way through unsigned bytes.
    const std::vector<uint8_t> bountyBytes = LobbyBountyBytes(INT32_MIN, INT32_MAX).Bytes();
    LobbyBountyData bounty;
    ASSERT_TRUE(LobbyBountyData::Read(bountyBytes.data(), bountyBytes.size(), bounty));
    EXPECT_EQ(INT32_MIN, bounty.m_CopBounty);
    EXPECT_EQ(INT32_MAX, bounty.m_RacerBounty);

    // A count past the 32 units reads no further than the record.
    const std::vector<uint8_t> hostile =
        LobbyCarBytes().Name(mptest::WireStringBytes().Text(L"abc").Length(0xFFFFFFFFu)).Bytes();
    LobbyCarData car;
    bool read = false;
    // The count claims 0xFFFFFFFF units while the field has room for 32. Read still succeeds, but
    // the id ends within the field and starts with the "abc" that is really there.
    qx::testsupport::CapturedStderr([&] { read = LobbyCarData::Read(hostile.data(), hostile.size(), car); });
    ASSERT_TRUE(read);
    EXPECT_LE(car.GetCarId().size(), 32u);
    EXPECT_EQ(0, car.GetCarId().compare(0, 3, L"abc"));
}

// The same three records are passed to every failing read and checked once at the end, so a single
// read that wrote before checking the size would change "kept" or 11.
TEST(LobbyPacketsTest, AWrongSizeIsRefusedAndChangesNothing)
{
    struct Case {
        const char* what;
        size_t size;
        std::function<bool(const uint8_t*, size_t)> read;
    };
    LobbyCarData car;
    car.SetCarId(L"kept");
    LobbyRaceData race;
    race.SetRace(L"kept");
    LobbyBountyData bounty;
    bounty.m_CopBounty = 11;
    const std::vector<Case> cases = {
        {"car", LobbyCarData::kSize, [&](const uint8_t* b, size_t s) { return LobbyCarData::Read(b, s, car); }},
        {"race", LobbyRaceData::kSize, [&](const uint8_t* b, size_t s) { return LobbyRaceData::Read(b, s, race); }},
        {"bounty", LobbyBountyData::kSize,
         [&](const uint8_t* b, size_t s) { return LobbyBountyData::Read(b, s, bounty); }},
    };
    // 200 bytes cover every size tried, so the buffer is large enough even for the oversized
    // reads. The value 1 differs from all that is kept, which makes a partial read visible.
    const std::vector<uint8_t> bytes(200, 1);
    for (const Case& c : cases) {
        // Nothing, one byte short, one byte over, and far too long: for the car 0, 139, 141 and
        // 200. A longer buffer is refused too and not read as a record with a tail.
        for (const size_t size : {size_t(0), c.size - 1, c.size + 1, size_t(200)}) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(size));
            // Starts as true, so the check passes only if the call really returned false.
            bool read = true;
            const std::string log = qx::testsupport::CapturedStderr([&] { read = c.read(bytes.data(), size); });
            EXPECT_FALSE(read);
            EXPECT_NE(std::string::npos, log.find("bytes, not")) << log;
        }
        // A null buffer is refused even when the size is right, before any byte is read.
        EXPECT_FALSE(c.read(nullptr, c.size));
    }
    EXPECT_EQ(qx::String(L"kept"), car.GetCarId());
    EXPECT_EQ(qx::String(L"kept"), race.GetRace());
    EXPECT_EQ(11, bounty.m_CopBounty);
}

// The sender is compared with the peer of the remote player in the session. If either is missing,
// the answer is no: an empty player list, a null sender, or a remote player whose peer has been
// reset.
TEST(LobbyPacketsTest, OnlyTheRemotePlayersPeerIsTheSender)
{
    ZARNSessionData session;
    EXPECT_FALSE(IsFromRemotePlayer(session, mptest::PeerOf(2))) << "no remote player";
    session.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(2)));
    EXPECT_TRUE(IsFromRemotePlayer(session, mptest::PeerOf(2)));
    // Another record of the same address is the same peer.
    EXPECT_TRUE(IsFromRemotePlayer(session, boost::make_shared<::multiplayer::Peer>(L"peer 2", 0)));
    EXPECT_FALSE(IsFromRemotePlayer(session, mptest::PeerOf(3)));
    EXPECT_FALSE(IsFromRemotePlayer(session, boost::shared_ptr<::multiplayer::Peer>()));
    session.m_RemotePlayers[0].peer.reset();
    EXPECT_FALSE(IsFromRemotePlayer(session, mptest::PeerOf(2)));
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
