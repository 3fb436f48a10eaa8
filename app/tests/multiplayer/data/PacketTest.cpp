#include "multiplayer/data/Packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Captured.h"

namespace multiplayer {
namespace data {
namespace {

// A datagram written from the header table: flags, three zero bytes, type,
// sequence, magic AF EC AF EC, 64-bit time stamp, then the payload.
orvostl::vector<uint8_t> Datagram(uint8_t flags, uint32_t type, uint32_t sequence, uint64_t stamp,
                                  const std::vector<uint8_t>& payload)
{
    orvostl::vector<uint8_t> bytes = {flags, 0, 0, 0};
    for (uint32_t word : {type, sequence})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    for (uint8_t b : {0xAF, 0xEC, 0xAF, 0xEC})
        bytes.push_back(b);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(stamp >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

TEST(PacketTest, ParsesTheHeaderTableAndKeepsThePayload)
{
    const orvostl::vector<uint8_t> bytes = Datagram(0x80, 1001, 0x01020304u, 0x1122334455667788ull, {9, 8, 7});
    Packet packet;
    ASSERT_TRUE(packet.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(0x80, packet.GetFlags());
    EXPECT_EQ(1001, packet.GetType());
    EXPECT_EQ(0x01020304u, packet.GetSequence());
    EXPECT_EQ(0x1122334455667788ull, packet.GetTimeStamp());
    ASSERT_EQ(3u, packet.GetPayloadLength());
    EXPECT_EQ(7, packet.GetPayload()[2]);
}

TEST(PacketTest, WritesTheHeaderTable)
{
    const uint8_t payload[2] = {5, 6};
    const Packet packet(0x00, 1001, 42, 123456789ull, payload, sizeof(payload));
    EXPECT_EQ(Datagram(0x00, 1001, 42, 123456789ull, {5, 6}), packet.ToBytes());
}

TEST(PacketTest, ShortOrWronglyMarkedDatagramsAreRefused)
{
    struct Case {
        const char* name;
        orvostl::vector<uint8_t> bytes;
    };
    orvostl::vector<uint8_t> badMagic = Datagram(0, 1001, 1, 1, {1});
    badMagic[13] = 0xED;
    orvostl::vector<uint8_t> cut = Datagram(0, 1001, 1, 1, {});
    cut.pop_back();
    const Case cases[] = {{"empty", {}}, {"23 bytes", cut}, {"bad magic", badMagic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet packet(0, 7, 0, 0, nullptr, 0);
        bool parsed = true;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { parsed = packet.Parse(c.bytes.data(), c.bytes.size()); });
        EXPECT_FALSE(parsed);
        EXPECT_EQ(7, packet.GetType());
        EXPECT_NE(std::string::npos, log.find("Parse: refused")) << log;
    }
}

TEST(PacketTest, EveryTruncatedHeaderIsRefused)
{
    const orvostl::vector<uint8_t> bytes = Datagram(0, 1001, 3, 4, {});
    qx::testsupport::CapturedStderr([&] {
        for (size_t size = 0; size < Packet::kHeaderSize; ++size) {
            const orvostl::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            Packet packet;
            EXPECT_FALSE(packet.Parse(cut.data(), cut.size())) << size << " bytes";
        }
    });
    // A header alone is a packet with an empty payload.
    Packet packet;
    EXPECT_TRUE(packet.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(0u, packet.GetPayloadLength());
}

}  // namespace
}  // namespace data
}  // namespace multiplayer
