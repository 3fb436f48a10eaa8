/*
 * Checks the byte form of the messages peers exchange, with Read turning bytes into a PeerMessage
 * and Write turning it back. Expected bytes are built by hand, so a mistake made alike in Read and
 * Write would still show. The other tests cover what Read must refuse, including every shortened
 * form of the messages with a name, and how Write cuts a name that is too long.
 */
#include "multiplayer/bluetooth/PeerMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace multiplayer {
namespace bluetooth {
namespace {

using Bytes = std::vector<uint8_t>;

// Messages as the table of kinds lays them out, built by hand.
TEST(PeerMessageTest, MessagesAreReadFromTheirBytes)
{
    // The first byte is the kind. An info goes on with mode, available, the name's length and the
    // name, so {2, 0, 1, 3, 'B', 'o', 'b'} is mode 0, available, three bytes of name. A connect
    // request has just the length and the name. The length counts UTF-8 bytes, not characters: the
    // single character U+2026 takes 3.
    const struct {
        const char* label;
        Bytes bytes;
        PeerMessage::Kind kind;
        uint8_t mode;
        bool available;
        qx::String name;
        size_t dataSize;
    } cases[] = {
        {"hello", {1}, PeerMessage::kHello, 0, false, L"", 0},
        {"info", {2, 0, 1, 3, 'B', 'o', 'b'}, PeerMessage::kInfo, 0, true, L"Bob", 0},
        {"info of a client, unavailable, unnamed", {2, 1, 0, 0}, PeerMessage::kInfo, 1, false, L"", 0},
        {"info with UTF-8", {2, 0, 1, 3, 0xE2, 0x80, 0xA6}, PeerMessage::kInfo, 0, true, qx::String(1, wchar_t(0x2026)),
         0},
        {"connect request", {3, 2, 'J', 'o'}, PeerMessage::kConnectRequest, 0, false, L"Jo", 0},
        {"accept", {4}, PeerMessage::kAccept, 0, false, L"", 0},
        {"deny", {5}, PeerMessage::kDeny, 0, false, L"", 0},
        {"cancel", {6}, PeerMessage::kCancel, 0, false, L"", 0},
        {"disconnect", {7}, PeerMessage::kDisconnect, 0, false, L"", 0},
        {"data", {8, 0xAA, 0xBB}, PeerMessage::kData, 0, false, L"", 2},
    };
    for (const auto& c : cases) {
        // A new message for each row, so fields that a kind does not carry are compared with their
        // defaults.
        PeerMessage message;
        ASSERT_TRUE(PeerMessage::Read(c.bytes.data(), c.bytes.size(), message)) << c.label;
        EXPECT_EQ(c.kind, message.kind) << c.label;
        EXPECT_EQ(c.mode, message.mode) << c.label;
        EXPECT_EQ(c.available, message.available) << c.label;
        EXPECT_EQ(c.name, message.name) << c.label;
        EXPECT_EQ(c.dataSize, message.dataSize) << c.label;
        // The data is not copied: it points into the bytes given, just past the kind, so those
        // bytes must outlive the message.
        if (c.dataSize) {
            EXPECT_EQ(c.bytes.data() + 1, message.data) << c.label;
        }
        // Written back, the same bytes.
        const orvostl::vector<uint8_t> written = message.Write();
        EXPECT_EQ(c.bytes, Bytes(written.begin(), written.end())) << c.label;
    }
}

TEST(PeerMessageTest, BadMessagesAreRefusedAndLeaveTheMessageAlone)
{
    // The first 8 is the data kind and the other 1024 bytes are its content, one more than the
    // limit of 1023.
    const Bytes bigData(1 + 1024, 8);
    const struct {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown kind 0", {0}},
        {"unknown kind 9", {9}},
        {"unknown kind 255", {255, 0, 0}},
        {"hello with a tail", {1, 0}},
        {"accept with a tail", {4, 1}},
        {"data of nothing", {8}},
        {"data over 1023 bytes", bigData},
        {"info without its fields", {2, 0}},
        {"info of mode 2", {2, 2, 1, 0}},
        {"info with available 7", {2, 0, 7, 0}},
        {"info naming more bytes than sent", {2, 0, 1, 5, 'a'}},
        {"info with bytes past its name", {2, 0, 1, 1, 'a', 'b'}},
        {"request without a count", {3}},
        {"request of a count of 255 and one byte", {3, 255, 'a'}},
    };
    for (const auto& c : cases) {
        PeerMessage message;
        // Set beforehand to show that a refused read leaves the message as it was, not half
        // filled.
        message.name = L"kept";
        EXPECT_FALSE(PeerMessage::Read(c.bytes.data(), c.bytes.size(), message)) << c.label;
        EXPECT_EQ(PeerMessage::kHello, message.kind) << c.label;
        EXPECT_EQ(qx::String(L"kept"), message.name) << c.label;
    }
    PeerMessage none;
    EXPECT_FALSE(PeerMessage::Read(nullptr, 4, none)) << "no bytes at all";
}

TEST(PeerMessageTest, EveryTruncationIsRefused)
{
    // An info and a request state the length of their name, so a cut anywhere can be noticed. Data
    // has no length byte, which is why it is not tried here.
    PeerMessage info;
    info.kind = PeerMessage::kInfo;
    info.available = true;
    info.name = L"3,0,2,120,45,Player Two";
    PeerMessage request;
    request.kind = PeerMessage::kConnectRequest;
    request.name = L"Joiner";
    for (const PeerMessage* whole : {&info, &request}) {
        const orvostl::vector<uint8_t> bytes = whole->Write();
        // Starts at no bytes and stops one short of the whole message, which is the one size that
        // would be read.
        for (size_t size = 0; size < bytes.size(); ++size) {
            PeerMessage read;
            EXPECT_FALSE(PeerMessage::Read(bytes.data(), size, read)) << int(whole->kind) << " cut to " << size;
        }
    }
}

TEST(PeerMessageTest, NamesAreCutToTheLimitAtAWholeCharacter)
{
    // The length is a single byte, so a name takes at most 255 bytes. The last row counts on a
    // 32-bit wchar_t, as on Linux, where U+1F697 is one unit.
    const struct {
        const char* label;
        qx::String name;
        size_t bytes;
    } cases[] = {
        {"255 ASCII", qx::String(255, L'a'), 255},
        {"300 ASCII", qx::String(300, L'a'), 255},
        // 85 three-byte characters fill 255 bytes; 86 do not fit.
        {"86 ellipses", qx::String(86, wchar_t(0x2026)), 255},
        // 63 four-byte characters are 252 bytes; the 64th would pass 255.
        {"70 four-byte characters", qx::String(70, wchar_t(0x1F697)), 252},
    };
    for (const auto& c : cases) {
        PeerMessage request;
        request.kind = PeerMessage::kConnectRequest;
        request.name = c.name;
        const orvostl::vector<uint8_t> bytes = request.Write();
        // The 2 is the kind and the length byte in front of the name.
        ASSERT_EQ(2 + c.bytes, bytes.size()) << c.label;
        EXPECT_EQ(c.bytes, bytes[1]) << c.label;
        PeerMessage read;
        ASSERT_TRUE(PeerMessage::Read(bytes.data(), bytes.size(), read)) << c.label;
        // The name read back must equal the start of the original, so the cut may drop whole
        // characters but not change or split one.
        EXPECT_EQ(c.name.substr(0, read.name.size()), read.name) << c.label << ": a whole prefix";
    }
}

}  // namespace
}  // namespace bluetooth
}  // namespace multiplayer
