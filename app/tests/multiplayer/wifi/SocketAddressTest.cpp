/*
 * Checks the two forms an address takes: the text key "a.b.c.d:port" and the 16-byte binary
 * record. Addresses and ports are given in host order, so 0x7F000001 is 127.0.0.1. Each form is
 * tested in both directions, with refused input for the record.
 */
#include "multiplayer/wifi/SocketAddress.h"

#include <gtest/gtest.h>

#include <map>

using multiplayer::wifi::SocketAddress;

TEST(WifiSocketAddressTest, KeysAreDottedAddressColonPort)
{
    const struct {
        uint32_t address;
        uint16_t port;
        const wchar_t* key;
    } cases[] = {
        {0x7F000001u, 50123, L"127.0.0.1:50123"},
        {0xC0A8010Au, 1, L"192.168.1.10:1"},
        {0, 0, L"0.0.0.0:0"},
        {0xFFFFFFFFu, 65535, L"255.255.255.255:65535"},
    };
    for (const auto& c : cases) {
        const SocketAddress a(c.address, c.port);
        EXPECT_EQ(multiplayer::wifi::ToString(a), c.key);
        SocketAddress back;
        // Parsing the key must give back the same address and port, even at the extremes.
        ASSERT_TRUE(multiplayer::wifi::ParseAddressText(multiplayer::wifi::ToString(a), back));
        EXPECT_EQ(back, a);
    }
}

TEST(WifiSocketAddressTest, EqualIgnoresThePortButKeysDoNot)
{
    const SocketAddress a(0x7F000001u, 4000), b(0x7F000001u, 4001), c(0x7F000002u, 4000);
    EXPECT_TRUE(multiplayer::wifi::Equal(a, b));
    EXPECT_FALSE(multiplayer::wifi::Equal(a, c));
    EXPECT_NE(multiplayer::wifi::ToString(a), multiplayer::wifi::ToString(b));
    // The map's ordering has to look at the port too, or a and b would fall together and leave two
    // entries.
    std::map<SocketAddress, int> keys = {{a, 1}, {b, 2}, {c, 3}};
    EXPECT_EQ(keys.size(), 3u);
}

// The record as the wire has it, built byte by byte here.
TEST(WifiSocketAddressTest, TheRecordIsLengthFamilyPortAddressAndZeros)
{
    uint8_t record[16];
    multiplayer::wifi::WriteAddressRecord(SocketAddress(0x7F000001u, 0x1234), record);
    const uint8_t expected[16] = {16, 2, 0x12, 0x34, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(record, expected, 16));

    // Bytes not listed in a row are zero. The port bytes 0xC3 0x50 are high byte first: 0xC350 is
    // 50000.
    const struct {
        uint8_t bytes[17];
        size_t size;
        bool accepted;
    } cases[] = {
        {{16, 2, 0xC3, 0x50, 10, 0, 0, 7}, 16, true},
        {{16, 2, 0xC3, 0x50, 10, 0, 0, 7, 1, 2, 3}, 17, true},  // the tail is not looked at
        {{16, 2, 0xC3, 0x50, 10, 0, 0, 7}, 15, false},
        {{0, 2, 0xC3, 0x50, 10, 0, 0, 7}, 16, false},   // no length byte (a Linux structure)
        {{16, 10, 0xC3, 0x50, 10, 0, 0, 7}, 16, false},  // IPv6
    };
    for (const auto& c : cases) {
        // Starts as 1 and 1 so that a refused record can be seen to leave the output untouched.
        SocketAddress out(1, 1);
        EXPECT_EQ(multiplayer::wifi::ReadAddressRecord(c.bytes, c.size, out), c.accepted);
        EXPECT_EQ(out, c.accepted ? SocketAddress(0x0A000007u, 50000) : SocketAddress(1, 1));
    }
    SocketAddress out;
    EXPECT_FALSE(multiplayer::wifi::ReadAddressRecord(nullptr, 16, out));
}
