/*
 * Checks the text by which a host advertises itself, written from one peer record by
 * ConstructHostNameFromInfo and read into another by ExtractInfoFromName. Commas separate the
 * version, the count of strings, the count of numbers, the strings, the numbers and the name. The
 * name comes last and takes all that remains, so it may contain commas. Text that does not fit
 * this form becomes the display name as a whole, with version 0 and no session info.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/bluetooth/PeerSession.h"
#include "multiplayer/data/SessionInfo.h"

namespace multiplayer {
namespace bluetooth {
namespace {

// A host record: version, session info (none when both lists are absent),
// device name.
boost::shared_ptr<Peer> HostRecord(int32_t version, const std::vector<qx::String>* strings,
                                   const std::vector<uint32_t>* numbers, const qx::String& name)
{
    const boost::shared_ptr<Peer> host = boost::make_shared<Peer>(qx::String(), Peer::kLocal | Peer::kHost);
    host->SetMultiplayerVersion(version);
    host->SetDisplayName(data::NetworkString(name));
    if (strings || numbers) {
        // A list that is absent beside one that is given counts as empty, so the record still gets
        // session info.
        const int s = strings ? static_cast<int>(strings->size()) : 0;
        const int n = numbers ? static_cast<int>(numbers->size()) : 0;
        const boost::shared_ptr<data::SessionInfo> info = boost::make_shared<data::SessionInfo>(s, n);
        for (int i = 0; i < s; ++i)
            info->SetStringField(i, (*strings)[i]);
        for (int i = 0; i < n; ++i)
            info->SetNumberField(i, (*numbers)[i]);
        host->SetSessionInfo(info);
    }
    return host;
}

TEST(PeerSessionNameTest, HostNamesAreWrittenAndReadBack)
{
    // An empty list, not an absent one: the host has session info with no string fields.
    const std::vector<qx::String> none;
    const std::vector<uint32_t> points = {120, 45};
    // Numbers are written as signed 32-bit values and read back to the same bits: 0xFFFFFFFF goes
    // out as -1 and returns as 0xFFFFFFFF.
    const std::vector<uint32_t> highBits = {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu};
    // The empty second word shows that an empty field still holds its place, as the two commas in
    // "oval,,Words".
    const std::vector<qx::String> words = {L"oval", L""};
    const struct {
        const char* label;
        int32_t version;
        const std::vector<qx::String>* strings;
        const std::vector<uint32_t>* numbers;
        qx::String name;
        qx::String advertised;
    } cases[] = {
        {"the game's host", 3, &none, &points, L"Player Two", L"3,0,2,120,45,Player Two"},
        {"a name with a comma", 3, &none, &points, L"Home, Team", L"3,0,2,120,45,Home, Team"},
        {"a name like earlier fields", 1, nullptr, nullptr, L"1,2", L"1,0,0,1,2"},
        {"no session info", 7, nullptr, nullptr, L"Solo", L"7,0,0,Solo"},
        {"numbers past the signed range", 2, nullptr, &highBits, L"Hi",
         L"2,0,3,-2147483648,-1,2147483647,Hi"},
        {"string fields", 4, &words, nullptr, L"Words", L"4,2,0,oval,,Words"},
        {"an empty name", 5, nullptr, nullptr, L"", L"5,0,0,"},
        {"a negative version", -3, nullptr, nullptr, L"Neg", L"-3,0,0,Neg"},
    };
    // In the row "1,0,0,1,2" both counts are zero, so nothing after them is taken as a field and
    // "1,2" is the name.
    for (const auto& c : cases) {
        const qx::String text =
            PeerSession::ConstructHostNameFromInfo(HostRecord(c.version, c.strings, c.numbers, c.name));
        EXPECT_EQ(c.advertised, text) << c.label;

        // The reader starts from a key and a flag alone; neither is part of the text.
        const boost::shared_ptr<Peer> read = boost::make_shared<Peer>(L"1001", Peer::kHost);
        ASSERT_TRUE(PeerSession::ExtractInfoFromName(text, read)) << c.label;
        EXPECT_EQ(c.version, read->GetMultiplayerVersion()) << c.label;
        EXPECT_EQ(c.name, read->GetDisplayName().GetText()) << c.label;
        // Always a record, an empty one when the host had none.
        ASSERT_TRUE(read->GetSessionInfo()) << c.label;
        const data::SessionInfo& info = *read->GetSessionInfo();
        ASSERT_EQ(c.strings ? c.strings->size() : 0u, info.GetStringFieldCount()) << c.label;
        ASSERT_EQ(c.numbers ? c.numbers->size() : 0u, info.GetNumberFieldCount()) << c.label;
        for (size_t i = 0; i < info.GetStringFieldCount(); ++i)
            EXPECT_EQ((*c.strings)[i], info.GetStringField(static_cast<unsigned int>(i))) << c.label;
        for (size_t i = 0; i < info.GetNumberFieldCount(); ++i)
            EXPECT_EQ((*c.numbers)[i], info.GetNumberField(static_cast<unsigned int>(i))) << c.label;
    }
}

TEST(PeerSessionNameTest, NamesOutsideTheGrammarGiveNoSessionInfo)
{
    // Counts are held to small limits even when the fields are there: three strings or five
    // numbers are refused, while the test above passes two strings and three numbers. "3,0,0"
    // lacks the name component, whereas "5,0,0," above has an empty one and is accepted.
    const struct {
        const char* label;
        qx::String text;
    } cases[] = {
        {"a million string fields", L"3,1000000,0,Bob"},
        {"two thousand million numbers", L"3,0,2000000000,Bob"},
        {"the largest count", L"3,2147483647,2147483647,Bob"},
        {"a negative count", L"3,-1,0,Bob"},
        {"three strings", L"3,3,0,a,b,c,Bob"},
        {"five numbers", L"3,0,5,1,2,3,4,5,Bob"},
        {"fewer fields than counted", L"3,0,2,120,45"},
        {"no name component", L"3,0,0"},
        {"only a version", L"3"},
        {"a plain name", L"Bob"},
        {"nothing", L""},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<Peer> read = boost::make_shared<Peer>(L"1001", Peer::kHost);
        // Set to 9 so that the 0 expected below proves a reset and not an untouched default.
        read->SetMultiplayerVersion(9);
        EXPECT_FALSE(PeerSession::ExtractInfoFromName(c.text, read)) << c.label;
        EXPECT_FALSE(read->GetSessionInfo()) << c.label;
        EXPECT_EQ(0, read->GetMultiplayerVersion()) << c.label << ": no version to trust";
        EXPECT_EQ(c.text, read->GetDisplayName().GetText()) << c.label;
    }
}

TEST(PeerSessionNameTest, TextThatIsNoNumberReadsAsZero)
{
    const boost::shared_ptr<Peer> read = boost::make_shared<Peer>(L"1001", Peer::kHost);
    // Leading digits count and the rest is ignored: "v3" and "x" have none and give 0, so there
    // are no strings, while "12b" gives 12. The text still fits the form, so the read succeeds.
    ASSERT_TRUE(PeerSession::ExtractInfoFromName(L"v3,x,1,12b,Name", read));
    EXPECT_EQ(0, read->GetMultiplayerVersion());
    ASSERT_TRUE(read->GetSessionInfo());
    EXPECT_EQ(0u, read->GetSessionInfo()->GetStringFieldCount());
    ASSERT_EQ(1u, read->GetSessionInfo()->GetNumberFieldCount());
    EXPECT_EQ(12u, read->GetSessionInfo()->GetNumberField(0));
    EXPECT_EQ(qx::String(L"Name"), read->GetDisplayName().GetText());
}

}  // namespace
}  // namespace bluetooth
}  // namespace multiplayer
