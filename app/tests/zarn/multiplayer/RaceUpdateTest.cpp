/*
 * Checks the reading and writing of the 16-byte race update against records that RaceUpdateBytes
 * builds independently. Good records must give each field from its own offset, and written ones
 * must match the table byte for byte. Bad input, meaning a wrong length, a null pointer or a timer
 * that is not finite, must be refused without touching the target. For that the tests fill the
 * target with known values first and compare it with them after the refusal.
 */
#include "zarn/multiplayer/RaceUpdate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RaceRecordBytes.h"
#include "support/Captured.h"

namespace zarn {
namespace multiplayer {
namespace {

using mptest::RaceUpdateBytes;

// No field has the value of a fresh record, so an untouched record differs both from a reset one
// and from one filled out of the test bytes.
RaceUpdate Sentinel()
{
    RaceUpdate update;
    update.m_EscapeTimerSeconds = 99.0f;
    update.m_EscapeTimerRunning = true;
    update.m_RaceTimerSeconds = 77.0f;
    update.m_RacerOutsideEscapeDistance = true;
    update.m_FinalCountdown = true;
    return update;
}

// Checks all five fields, so a refusal that comes after some of them were already stored fails
// too.
void ExpectSentinel(const RaceUpdate& update)
{
    EXPECT_FLOAT_EQ(99.0f, update.m_EscapeTimerSeconds);
    EXPECT_TRUE(update.m_EscapeTimerRunning);
    EXPECT_FLOAT_EQ(77.0f, update.m_RaceTimerSeconds);
    EXPECT_TRUE(update.m_RacerOutsideEscapeDistance);
    EXPECT_TRUE(update.m_FinalCountdown);
}

TEST(RaceUpdateTest, ReadsEveryFieldFromItsOffset)
{
    const std::vector<uint8_t> bytes =
        RaceUpdateBytes().Escape(12.5f, true).Race(-3.25f).Outside(false).FinalCountdown(true).Bytes();
    // The sentinel has all flags true, so the false expected for byte 12 proves that Read stores
    // false flags as well.
    RaceUpdate update = Sentinel();
    update.m_RacerOutsideEscapeDistance = true;
    ASSERT_TRUE(RaceUpdate::Read(bytes.data(), bytes.size(), update));
    EXPECT_FLOAT_EQ(12.5f, update.m_EscapeTimerSeconds);
    EXPECT_TRUE(update.m_EscapeTimerRunning);
    EXPECT_FLOAT_EQ(-3.25f, update.m_RaceTimerSeconds);
    EXPECT_FALSE(update.m_RacerOutsideEscapeDistance);
    EXPECT_TRUE(update.m_FinalCountdown);

    // Each flag alone, so that no field is read from a neighbour's byte.
    struct Flag {
        size_t offset;
        // A pointer to member names the field that belongs to the offset, so one loop body serves
        // all three flags.
        bool RaceUpdate::*field;
    };
    for (const Flag& flag : {Flag{4, &RaceUpdate::m_EscapeTimerRunning}, Flag{12, &RaceUpdate::m_RacerOutsideEscapeDistance},
                             Flag{13, &RaceUpdate::m_FinalCountdown}}) {
        SCOPED_TRACE(flag.offset);
        const std::vector<uint8_t> one = RaceUpdateBytes().Byte(flag.offset, 1).Bytes();
        RaceUpdate read;
        ASSERT_TRUE(RaceUpdate::Read(one.data(), one.size(), read));
        // Each comparison is true for one flag only. With byte 12 set,
        // m_RacerOutsideEscapeDistance must be true and the other two false.
        EXPECT_EQ(flag.field == &RaceUpdate::m_EscapeTimerRunning, read.m_EscapeTimerRunning);
        EXPECT_EQ(flag.field == &RaceUpdate::m_RacerOutsideEscapeDistance, read.m_RacerOutsideEscapeDistance);
        EXPECT_EQ(flag.field == &RaceUpdate::m_FinalCountdown, read.m_FinalCountdown);
        EXPECT_FLOAT_EQ(0.0f, read.m_EscapeTimerSeconds);
        EXPECT_FLOAT_EQ(0.0f, read.m_RaceTimerSeconds);
    }
}

TEST(RaceUpdateTest, AnyNonZeroFlagByteIsTrueAndPaddingIsIgnored)
{
    // Bytes 4 and 13 hold 0xFF and 2, which both count as true, while bytes 5, 14 and 15 are
    // padding. Byte 12 stays zero beside them, so its flag must read false.
    const std::vector<uint8_t> bytes =
        RaceUpdateBytes().Byte(4, 0xFF).Byte(5, 0xAA).Byte(14, 7).Byte(15, 9).Byte(13, 2).Bytes();
    RaceUpdate update;
    ASSERT_TRUE(RaceUpdate::Read(bytes.data(), bytes.size(), update));
    EXPECT_TRUE(update.m_EscapeTimerRunning);
    EXPECT_TRUE(update.m_FinalCountdown);
    EXPECT_FALSE(update.m_RacerOutsideEscapeDistance);
}

TEST(RaceUpdateTest, WritesTheBytesOfTheTableWithZeroPadding)
{
    RaceUpdate update;
    update.m_EscapeTimerSeconds = 7.75f;
    update.m_EscapeTimerRunning = true;
    update.m_RaceTimerSeconds = 120.0f;
    update.m_RacerOutsideEscapeDistance = true;
    update.m_FinalCountdown = false;
    uint8_t written[RaceUpdate::kSize];
    // Filling the buffer first exposes padding that Write leaves alone: such a byte would stay
    // 0xCD where the table has zero.
    std::memset(written, 0xCD, sizeof written);
    update.Write(written);
    // The expected bytes come from the builder and not from Read, so one wrong offset shared by
    // Read and Write cannot hide.
    EXPECT_EQ(RaceUpdateBytes().Escape(7.75f, true).Race(120.0f).Outside(true).Bytes(),
              std::vector<uint8_t>(written, written + RaceUpdate::kSize));

    RaceUpdate back;
    ASSERT_TRUE(RaceUpdate::Read(written, sizeof written, back));
    EXPECT_FLOAT_EQ(7.75f, back.m_EscapeTimerSeconds);
    EXPECT_FLOAT_EQ(120.0f, back.m_RaceTimerSeconds);
    EXPECT_TRUE(back.m_RacerOutsideEscapeDistance);
}

TEST(RaceUpdateTest, EveryLengthButSixteenIsRefusedWithALogLineAndLeavesTheRecord)
{
    // The buffer is 40 bytes long, so every length tried from 17 up is really there. The first 16
    // bytes are a good record, which leaves the length as the only reason to refuse.
    std::vector<uint8_t> bytes = RaceUpdateBytes().Escape(1.0f, false).Bytes();
    bytes.resize(40, 0);
    for (size_t size = 0; size <= bytes.size(); ++size) {
        if (size == RaceUpdate::kSize)
            continue;
        SCOPED_TRACE(size);
        RaceUpdate update = Sentinel();
        // Starts as true so that the check below depends on Read having returned false.
        bool read = true;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { read = RaceUpdate::Read(bytes.data(), size, update); });
        EXPECT_FALSE(read);
        EXPECT_NE(std::string::npos, log.find("Read: refused")) << log;
        ExpectSentinel(update);
    }
    RaceUpdate update = Sentinel();
    // The length is right here, so the null pointer alone has to cause the refusal.
    EXPECT_FALSE(RaceUpdate::Read(nullptr, RaceUpdate::kSize, update));
    ExpectSentinel(update);
}

// NaN and both infinities are tried in each timer in turn, with the other timer at zero.
TEST(RaceUpdateTest, ATimerThatIsNotANumberIsRefused)
{
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (const float bad : kBad) {
        for (int field = 0; field < 2; ++field) {
            SCOPED_TRACE(std::to_string(bad) + (field == 0 ? " escape" : " race"));
            RaceUpdateBytes builder;
            if (field == 0)
                builder.Escape(bad, true);
            else
                builder.Race(bad);
            const std::vector<uint8_t> bytes = builder.Bytes();
            RaceUpdate update = Sentinel();
            bool read = true;
            const std::string log = qx::testsupport::CapturedStderr(
                [&] { read = RaceUpdate::Read(bytes.data(), bytes.size(), update); });
            EXPECT_FALSE(read);
            EXPECT_NE(std::string::npos, log.find("not finite")) << log;
            // With the bad value in the race timer, the escape timer before it is a good 0. It
            // must not be stored either, so both have to be checked before the record is changed.
            ExpectSentinel(update);
        }
    }
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
