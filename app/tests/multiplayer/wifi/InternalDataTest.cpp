/*
 * Checks the fixed 288-byte session-info record in both directions, from bytes to a SessionInfo
 * and back. Record builds the expected bytes by hand, apart from the code under test, so an offset
 * mistake shared by reader and writer still shows. Parsing refuses a count above four numbers or
 * two strings, while writing cuts the surplus off.
 */
#include "multiplayer/wifi/InternalData.h"

#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

using multiplayer::data::SessionInfo;
using multiplayer::wifi::InternalData;

namespace {

// A session-info record laid out by hand: counts, numbers, strings.
std::vector<uint8_t> Record(uint32_t numbers, std::vector<uint32_t> values, uint32_t strings,
                            std::vector<std::u32string> texts)
{
    // 288 = 24 + 2 * 132: the number count, four numbers and the string count take 24 bytes, then
    // two slots hold a 4-byte length and 32 four-byte characters.
    std::vector<uint8_t> b(288, 0);
    // Stores the low byte first whatever the machine's own byte order.
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, numbers);
    for (size_t i = 0; i < values.size(); ++i)
        put(4 + 4 * i, values[i]);
    // Both counts are written as given, independent of the vectors, so a record can claim more
    // than it holds.
    put(20, strings);
    for (size_t i = 0; i < texts.size(); ++i) {
        put(24 + 132 * i, static_cast<uint32_t>(texts[i].size()));
        for (size_t j = 0; j < texts[i].size(); ++j)
            put(24 + 132 * i + 4 + 4 * j, texts[i][j]);
    }
    return b;
}

}  // namespace

TEST(WifiInternalDataTest, SessionInfoRecordsAreReadByTheirCountsAndRefusedPastThem)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
        size_t numbers, strings;
    } cases[] = {
        {"the game's record", Record(2, {1200, 3400}, 0, {}), true, 2, 0},
        {"none", Record(0, {}, 0, {}), true, 0, 0},
        {"all four and two", Record(4, {1, 2, 3, 4}, 2, {U"ab", U"\u00e9"}), true, 4, 2},
        {"five numbers", Record(5, {1, 2, 3, 4}, 0, {}), false, 0, 0},
        {"three strings", Record(0, {}, 3, {U"a", U"b"}), false, 0, 0},
        {"a huge count", Record(0xFFFFFFFFu, {}, 0, {}), false, 0, 0},
    };
    for (const auto& c : cases) {
        boost::shared_ptr<SessionInfo> info = InternalData::ParseSessionInfoStruct(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(bool(info), c.taken) << c.what;
        if (!info)
            continue;
        EXPECT_EQ(info->GetNumberFieldCount(), c.numbers) << c.what;
        EXPECT_EQ(info->GetStringFieldCount(), c.strings) << c.what;
    }
    const std::vector<uint8_t> full = Record(4, {1, 2, 3, 4}, 2, {U"ab", U"\u00e9"});
    boost::shared_ptr<SessionInfo> info = InternalData::ParseSessionInfoStruct(full.data(), full.size());
    EXPECT_EQ(info->GetNumberField(3), 4u);
    EXPECT_EQ(info->GetStringField(1), L"\u00e9");
    // One byte short is refused although the counts inside are valid.
    EXPECT_FALSE(InternalData::ParseSessionInfoStruct(full.data(), 287));
    EXPECT_FALSE(InternalData::ParseSessionInfoStruct(nullptr, 288));
}

TEST(WifiInternalDataTest, ALocalRecordTravelsWithAtMostFourNumbersAndTwoStrings)
{
    // Three strings and six numbers, each one or two over what a record can carry.
    SessionInfo big(3, 6);
    for (int i = 0; i < 6; ++i)
        big.SetNumberField(i, 10u + i);
    for (int i = 0; i < 3; ++i)
        big.SetStringField(i, L"s");
    // The 0xEE fill exposes any byte the writer leaves untouched, unused places included.
    std::vector<uint8_t> out(288, 0xEE);
    InternalData::CreateSessionInfoStruct(&big, out.data());
    EXPECT_EQ(out, Record(4, {10, 11, 12, 13}, 2, {U"s", U"s"}));
    InternalData::CreateSessionInfoStruct(nullptr, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(288, 0));
}
