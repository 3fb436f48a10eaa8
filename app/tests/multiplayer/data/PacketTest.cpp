/*
 * Fixes the layout of a packet, a 24-byte header followed by the payload, in both directions. The
 * Datagram helper writes the bytes by hand, so parsing and packing are each checked against it and
 * not against one another. Parse refuses a short or wrongly marked datagram, while the constructor
 * taking raw bytes accepts a foreign magic. The later tests cover the payload limit, the
 * header-only flag and the independence of copies.
 */
#include "multiplayer/data/Packet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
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
    // Numbers go out low byte first: the sequence 0x01020304 becomes 04 03 02 01.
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
    // The bytes of the sequence and the time stamp all differ, so a wrong byte order or offset
    // changes the value read.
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
    // The flags stay 0x00 because this packet has a payload and so gets no header-only flag.
    EXPECT_EQ(Datagram(0x00, 1001, 42, 123456789ull, {5, 6}), packet.Pack());
}

TEST(PacketTest, ShortOrWronglyMarkedDatagramsAreRefused)
{
    struct Case {
        const char* name;
        orvostl::vector<uint8_t> bytes;
    };
    // The magic starts at offset 12, after flags and padding (4), type (4) and sequence (4), so
    // offset 13 is its second byte.
    orvostl::vector<uint8_t> badMagic = Datagram(0, 1001, 1, 1, {1});
    badMagic[13] = 0xED;
    // A datagram without payload is exactly the 24 header bytes, so removing one leaves the
    // longest input that is still too short.
    orvostl::vector<uint8_t> cut = Datagram(0, 1001, 1, 1, {});
    cut.pop_back();
    const Case cases[] = {{"empty", {}}, {"23 bytes", cut}, {"bad magic", badMagic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 7 is set beforehand to show that a refused Parse leaves the packet's earlier
        // contents in place.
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
            // Each cut is its own vector of exactly that size, so the bytes missing from the
            // header are not simply sitting behind it.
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

namespace multiplayer {
namespace data {
namespace {

// Copies into a std::vector so that packed bytes can be compared with expected values of that
// type.
std::vector<uint8_t> Bytes(const orvostl::vector<uint8_t>& v)
{
    return std::vector<uint8_t>(v.begin(), v.end());
}

TEST(PacketHeaderTest, TheDefaultPacketPacksToTheBareMagic)
{
    // Only the magic is non-zero. The flags byte stays 0 too, so a default packet does not get the
    // header-only flag although it has no payload.
    std::vector<uint8_t> expected(24, 0);
    expected[12] = 0xAF;
    expected[13] = 0xEC;
    expected[14] = 0xAF;
    expected[15] = 0xEC;
    EXPECT_EQ(expected, Bytes(Packet().Pack()));
    EXPECT_EQ(nullptr, Packet().GetPayload());
    // No bytes at all read as the same default packet.
    const std::string log =
        qx::testsupport::CapturedStderr([&] { EXPECT_EQ(expected, Bytes(Packet(nullptr, 0).Pack())); });
    EXPECT_NE(std::string::npos, log.find("no whole header")) << log;
}

TEST(PacketHeaderTest, AHeaderAlonePacksTo24BytesWithTheHeaderOnlyFlag)
{
    Header header;
    header.flags = Header::kReliable;
    header.type = 9;
    header.sequence = 77;
    const Packet packet(header);
    const orvostl::vector<uint8_t> bytes = packet.Pack();
    ASSERT_EQ(24u, bytes.size());
    // 0x03 is the reliable flag, 0x02, with the header-only flag, 0x01, added by the constructor
    // that takes just a header.
    EXPECT_EQ(0x03, bytes[0]);
    EXPECT_EQ(Datagram(0x03, 9, 77, 0, {}), bytes);
    // The header is the packet's own, written in place.
    Packet stamped(header, 0, nullptr);
    // Values set after construction must appear in the packed bytes, so Pack has to write the
    // header as it stands when called.
    stamped.GetHeader().sequence = 5;
    stamped.GetHeader().timestamp = 0x0102030405060708ull;
    EXPECT_EQ(Datagram(0x02, 9, 5, 0x0102030405060708ull, {}), stamped.Pack()) << "no header-only flag added";
}

// The payload rule on received datagrams, whatever their magic.
TEST(PacketHeaderTest, ReceivedDatagramsKeepOneTo999PayloadBytes)
{
    // 999 is the largest payload kept. At 1000 the whole payload is dropped, not cut to 999, and
    // the header is still read.
    const struct {
        size_t payload;
        size_t kept;
    } cases[] = {{0, 0}, {1, 1}, {456, 456}, {999, 999}, {1000, 0}, {1500, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        std::vector<uint8_t> payload(c.payload);
        // Multiplying by 7 gives neighbouring bytes different values, so a payload copied from the
        // wrong offset is noticed.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7 + 1);
        orvostl::vector<uint8_t> bytes = Datagram(0x02, 1001, 3, 99, payload);
        bytes[1] = 0x55;  // padding, ignored
        bytes[13] = 0x00;  // the magic is the backend's to check
        std::string log;
        // The packet is made and assigned inside the capture, then returned, so it can be const
        // while its log is kept outside for the checks.
        const Packet packet = [&] {
            Packet made;
            log = qx::testsupport::CapturedStderr([&] { made = Packet(bytes.data(), bytes.size()); });
            return made;
        }();
        EXPECT_EQ(c.payload >= 1000, log.find("payload is dropped") != std::string::npos) << log;
        EXPECT_EQ(1001, packet.GetType());
        EXPECT_EQ(3u, packet.GetSequence());
        EXPECT_EQ(99u, packet.GetTimeStamp());
        // The magic bytes are now AF 00 AF EC, which read low byte first give 0xECAF00AF: the
        // header keeps what arrived.
        EXPECT_EQ(0xECAF00AFu, packet.GetHeader().magic);
        ASSERT_EQ(c.kept, packet.GetPayloadLength());
        EXPECT_EQ(c.kept == 0, packet.GetPayload() == nullptr);
        if (c.kept)
            EXPECT_EQ(0, std::memcmp(payload.data(), packet.GetPayload(), c.kept));
        // Packed again: the header (padding zeroed) and exactly the kept bytes.
        const orvostl::vector<uint8_t> packed = packet.Pack();
        ASSERT_EQ(24 + c.kept, packed.size());
        EXPECT_EQ(0, packed[1]);
        // Starting at offset 4 skips the flags and the altered padding. What remains is 20 header
        // bytes plus the kept payload.
        EXPECT_EQ(0, std::memcmp(bytes.data() + 4, packed.data() + 4, 20 + c.kept));
    }
}

TEST(PacketHeaderTest, ThePayloadRuleHoldsForMadeAndCopiedPackets)
{
    const std::vector<uint8_t> big(1000, 0x42);
    Header header;
    header.type = 1004;
    std::string log = qx::testsupport::CapturedStderr([&] {
        // This constructor takes the size before the bytes and the one below takes the bytes
        // first; both must apply the same limit.
        EXPECT_EQ(0u, Packet(header, 1000, big.data()).GetPayloadLength());
        EXPECT_EQ(0u, Packet(0, 1004, 0, 0, big.data(), big.size()).GetPayloadLength());
    });
    EXPECT_NE(std::string::npos, log.find("sent without them")) << log;
    EXPECT_EQ(0u, Packet(header, 5, nullptr).GetPayloadLength()) << "a size without bytes";
    EXPECT_EQ(999u, Packet(header, 999, big.data()).GetPayloadLength());

    Packet source(header, 3, big.data());
    Packet copy(source);
    // The source's header is changed and then the whole source is replaced, so anything the copy
    // still shared with it would show up below.
    source.GetHeader().sequence = 8;
    const uint8_t other[3] = {1, 2, 3};
    source = Packet(header, 3, other);
    EXPECT_EQ(0u, copy.GetSequence()) << "a copy owns its header";
    ASSERT_EQ(3u, copy.GetPayloadLength());
    EXPECT_EQ(0x42, copy.GetPayload()[0]) << "and its payload";
    EXPECT_NE(source.GetPayload(), copy.GetPayload());
    Packet empty;
    // Assigning an empty packet over one with three bytes must also clear the payload pointer.
    copy = empty;
    EXPECT_EQ(nullptr, copy.GetPayload());
}

TEST(PacketHeaderTest, GameTypesAreAbove1000TakenUnsigned)
{
    // Taken as unsigned, -1 is 4294967295 and INT32_MIN is 2147483648, so both count as above
    // 1000. The limit itself, 1000, does not.
    const struct {
        int32_t type;
        bool game;
    } cases[] = {{0, false}, {16, false}, {1000, false}, {1001, true}, {-1, true}, {INT32_MIN, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.game, Header::IsGameType(c.type)) << c.type;
}

}  // namespace
}  // namespace data
}  // namespace multiplayer
