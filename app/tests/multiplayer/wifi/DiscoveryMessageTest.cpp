/*
 * Checks the discovery message's wire format and the numbering of colliding names. Expected bytes
 * are built by a small encoder of the test's own, so a mistake shared by the parser and the writer
 * still shows. Good messages go through Parse and back through Write and must come out byte for
 * byte the same. Bad ones must be refused with the result object untouched. The last test pins how
 * a name is cut and numbered so that it fits in 63 bytes and stays valid UTF-8.
 */
#include "multiplayer/wifi/DiscoveryMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using multiplayer::wifi::DiscoveryMessage;

namespace {

// A message laid out byte by byte, as another implementation would.
std::vector<uint8_t> Bytes(uint8_t kind, uint16_t port, uint32_t ttl, uint32_t age, const std::string& type,
                           const std::string& domain, const std::string& name)
{
    // The fixed part is 16 bytes: four of magic, a version, the kind, then port, TTL and age with
    // the low byte first. Port 50123 is 0xC3CB and goes out as CB C3.
    std::vector<uint8_t> b = {'Q', 'X', 'S', 'D', 1, kind, uint8_t(port), uint8_t(port >> 8)};
    for (uint32_t v : {ttl, age})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    for (const std::string* text : {&type, &domain, &name}) {
        // Each text has a one-byte length and no terminator. The length is not checked here, which
        // lets a test write a 64-byte name that the parser must refuse.
        b.push_back(uint8_t(text->size()));
        b.insert(b.end(), text->begin(), text->end());
    }
    return b;
}

const char* const kType = "_QXGame-wifi._udp.";

}  // namespace

TEST(WifiDiscoveryMessageTest, ReadsAndWritesTheLayout)
{
    // The name is four bytes long but three characters, so its length byte counts bytes. The whole
    // message is 16 + 19 + 6 + 5 = 46 bytes.
    const std::vector<uint8_t> announce = Bytes(2, 50123, 1000, 4500, kType, "local", "Zo\xC3\xAB");
    DiscoveryMessage m;
    ASSERT_TRUE(DiscoveryMessage::Parse(announce.data(), announce.size(), m));
    EXPECT_EQ(m.kind, DiscoveryMessage::kAnnounce);
    EXPECT_EQ(m.port, 50123);
    EXPECT_EQ(m.ttl, 1000u);
    EXPECT_EQ(m.age, 4500u);
    EXPECT_EQ(m.serviceType, kType);
    EXPECT_EQ(m.domain, "local");
    EXPECT_EQ(m.instance, "Zo\xC3\xAB");
    EXPECT_EQ(m.Write(), announce);

    // A query has no port and no name. The same object is parsed into again, so Write would differ
    // if anything of the announcement stayed behind.
    const std::vector<uint8_t> query = Bytes(1, 0, 0, 0, kType, "local", "");
    ASSERT_TRUE(DiscoveryMessage::Parse(query.data(), query.size(), m));
    EXPECT_EQ(m.kind, DiscoveryMessage::kQuery);
    EXPECT_EQ(m.Write(), query);
}

TEST(WifiDiscoveryMessageTest, MalformedMessagesAreRefusedAndLeaveTheResultAlone)
{
    const std::string name63(63, 'n');
    std::vector<uint8_t> wrongMagic = Bytes(2, 1, 1000, 0, kType, "local", "a");
    wrongMagic[0] = 'X';
    std::vector<uint8_t> wrongVersion = Bytes(2, 1, 1000, 0, kType, "local", "a");
    wrongVersion[4] = 2;
    std::vector<uint8_t> trailing = Bytes(2, 1, 1000, 0, kType, "local", "a");
    trailing.push_back(0);
    std::vector<uint8_t> truncated = Bytes(2, 1, 1000, 0, kType, "local", "abc");
    truncated.pop_back();
    // The cases with kind 3 can have a TTL of 0, which that kind allows, so it is their text alone
    // that gets them refused.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short", {'Q', 'X', 'S', 'D', 1, 2}},
        {"wrong magic", wrongMagic},
        {"wrong version", wrongVersion},
        {"bytes after the end", trailing},
        {"a name past the end", truncated},
        {"unknown kind", Bytes(4, 1, 1000, 0, kType, "local", "a")},
        {"a query with a name", Bytes(1, 0, 0, 0, kType, "local", "a")},
        {"a query with a port", Bytes(1, 9, 0, 0, kType, "local", "")},
        {"an announcement without a name", Bytes(2, 1, 1000, 0, kType, "local", "")},
        {"an announcement without a port", Bytes(2, 0, 1000, 0, kType, "local", "a")},
        {"a TTL too short", Bytes(2, 1, 99, 0, kType, "local", "a")},
        {"a TTL too long", Bytes(2, 1, 60001, 0, kType, "local", "a")},
        {"a name of 64 bytes", Bytes(2, 1, 1000, 0, kType, "local", name63 + "n")},
        {"no type", Bytes(2, 1, 1000, 0, "", "local", "a")},
        {"a type with a blank", Bytes(2, 1, 1000, 0, "_a b", "local", "a")},
        {"no domain", Bytes(2, 1, 1000, 0, kType, "", "a")},
        {"a name with a control", Bytes(2, 1, 1000, 0, kType, "local", "a\nb")},
        {"a name of broken UTF-8", Bytes(3, 1, 0, 0, kType, "local", "a\xC3")},
        {"an overlong form", Bytes(3, 1, 0, 0, kType, "local", "\xC0\xAF")},
        {"a surrogate", Bytes(3, 1, 0, 0, kType, "local", "\xED\xA0\x80")},
    };
    // The marker in the instance field shows that a refused message writes nothing to the result,
    // even when the fault lies in the last text.
    for (const auto& c : cases) {
        DiscoveryMessage m;
        m.instance = "kept";
        EXPECT_FALSE(DiscoveryMessage::Parse(c.bytes.data(), c.bytes.size(), m)) << c.what;
        EXPECT_EQ(m.instance, "kept") << c.what;
    }
    // The longest name travels; the writer refuses what the reader would.
    DiscoveryMessage m;
    const std::vector<uint8_t> longest = Bytes(3, 7, 0, 0, kType, "local", name63);
    EXPECT_TRUE(DiscoveryMessage::Parse(longest.data(), longest.size(), m));
    // One more byte makes the name 64 long. Write reports that by returning no bytes at all.
    m.instance += "n";
    EXPECT_TRUE(m.Write().empty());
}

TEST(WifiDiscoveryMessageTest, CollidingNamesGetANumberAndStayWithin63Bytes)
{
    // The suffix is paid for out of the 63 bytes: " (2)" takes four, leaving 59 for the base. In
    // the last case byte 59 would be the first of a three-byte character, so the cut falls back to
    // 58 and the result is 62 bytes long.
    const struct {
        std::string base;
        int attempt;
        std::string name;
    } cases[] = {
        {"Player", 1, "Player"},
        {"Player", 2, "Player (2)"},
        {"Player", 12, "Player (12)"},
        {std::string(70, 'a'), 1, std::string(63, 'a')},
        {std::string(70, 'a'), 2, std::string(59, 'a') + " (2)"},
        // Cut at a character's start, never inside it.
        {std::string(58, 'a') + "\xE2\x82\xAC", 2, std::string(58, 'a') + " (2)"},
    };
    for (const auto& c : cases) {
        const std::string name = multiplayer::wifi::InstanceNameForAttempt(c.base, c.attempt);
        EXPECT_EQ(name, c.name);
        EXPECT_LE(name.size(), 63u);
        EXPECT_TRUE(multiplayer::wifi::IsCleanUtf8(name));
    }
}
