/*
 * Checks a sixteen-byte record of four signed 32-bit words, low byte first: the host's result type
 * and rating, then the client's. HostResultBytes builds the reference bytes, so Read and Write are
 * each held against that table and not just against each other. Read fills the record passed in
 * when the length is right, and otherwise logs and leaves it alone.
 */
#include "zarn/multiplayer/HostResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RaceRecordBytes.h"
#include "support/Captured.h"

namespace zarn {
namespace multiplayer {
namespace {

using mptest::HostResultBytes;

TEST(HostResultTest, ReadsTheFourWordsInTheirOrder)
{
    const std::vector<uint8_t> bytes = HostResultBytes().Host(1, 3).Client(0, 2).Bytes();
    HostResult result;
    ASSERT_TRUE(HostResult::Read(bytes.data(), bytes.size(), result));
    EXPECT_EQ(1, result.GetHostResultType());
    EXPECT_EQ(3, result.GetHostRating());
    EXPECT_EQ(0, result.GetResultType());
    EXPECT_EQ(2, result.GetRating());
}

TEST(HostResultTest, WordsAreLittleEndianAndSigned)
{
    // The extremes show that no sign or range is lost. The host rating is the second word, so its
    // low byte 0x04 stands at offset 4.
    const std::vector<uint8_t> bytes = HostResultBytes().Host(-1, 0x01020304).Client(INT32_MIN, INT32_MAX).Bytes();
    EXPECT_EQ(0x04, bytes[4]) << "the low byte first";
    HostResult result;
    ASSERT_TRUE(HostResult::Read(bytes.data(), bytes.size(), result));
    EXPECT_EQ(-1, result.GetHostResultType());
    EXPECT_EQ(0x01020304, result.GetHostRating());
    EXPECT_EQ(INT32_MIN, result.GetResultType());
    EXPECT_EQ(INT32_MAX, result.GetRating());
}

TEST(HostResultTest, WritesTheBytesOfTheTable)
{
    HostResult result;
    result.SetHostResultType(0);
    result.SetHostRating(1);
    result.SetResultType(1);
    result.SetRating(-7);
    uint8_t written[HostResult::kSize];
    result.Write(written);
    EXPECT_EQ(HostResultBytes().Host(0, 1).Client(1, -7).Bytes(),
              std::vector<uint8_t>(written, written + HostResult::kSize));
}

TEST(HostResultTest, EveryLengthButSixteenIsRefusedWithALogLineAndLeavesTheRecord)
{
    std::vector<uint8_t> bytes = HostResultBytes().Host(1, 1).Client(1, 1).Bytes();
    // Real bytes back each length up to 33, so 32 is refused for its length and not for want of
    // data.
    bytes.resize(33, 0);
    for (size_t size = 0; size <= bytes.size(); ++size) {
        if (size == HostResult::kSize)
            continue;
        SCOPED_TRACE(size);
        HostResult result;
        // Marks in the first and last word would show a refused read that had begun to fill the
        // record.
        result.m_Words[0] = 11;
        result.m_Words[3] = 44;
        bool read = true;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { read = HostResult::Read(bytes.data(), size, result); });
        EXPECT_FALSE(read);
        EXPECT_NE(std::string::npos, log.find("Read: refused")) << log;
        EXPECT_EQ(11, result.m_Words[0]);
        EXPECT_EQ(44, result.m_Words[3]);
    }
    HostResult result;
    EXPECT_FALSE(HostResult::Read(nullptr, HostResult::kSize, result));
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
