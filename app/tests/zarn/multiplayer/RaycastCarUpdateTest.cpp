/*
 * Checks the 220-byte car state record: reading it, writing it, the offsets of its parts and the
 * refusal of other lengths. One builder function supplies a record with known values in every
 * part, and the tests compare fields or whole byte arrays with it. The writing test reads that
 * record first and writes it back, so it relies on the reading test for its input. The last test
 * covers the mapping from gadget ids to the four gadget records.
 */
#include "zarn/multiplayer/records/RaycastCarUpdate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CarStateRecordBuilder.h"
#include "support/Captured.h"

namespace zarn {
namespace multiplayer {
namespace {

using mptest::CarStateRecordBuilder;

// Every field a different value, so that a field read from a neighbour's
// place shows.
CarStateRecordBuilder EveryFieldDistinct()
{
    // Negative and fractional values are mixed in, so a lost sign or a conversion to integer shows
    // as well.
    CarStateRecordBuilder builder;
    builder.TimeStamp(-123456)
        .Input(0, -12.5f)
        .Input(1, 0.75f)
        .Input(2, 0.25f)
        .Input(3, 1.0f)
        .Input(4, 0.125f)
        .Input(5, 0.5f)
        .Position(10.0f, 1.5f, -30.0f)
        .Rotation(0.1f, 0.2f, 0.3f, 0.9f)
        .LinearVelocity(4.0f, -0.5f, -20.0f)
        .AngularVelocity(0.01f, 0.02f, -0.03f)
        .GravityForce(0.0f, -12000.0f, 0.5f)
        .AngularDamping(0.6f)
        .Clutch(2, 0.4f, 0.05f, 0.2f)
        .Gears(3, 4)
        .Health(87.5f);
    for (int record = 0; record < 4; ++record) {
        // The base repeats one byte, 0x01010101 for record 0 and 0x04040404 for record 3, and the
        // words count up from it. A word read from another record or another position then has a
        // different value.
        const uint32_t base = 0x01010101u * static_cast<uint32_t>(record + 1);
        // The record's state is its own index, and the fifth word lies outside the run of the
        // first four: record 1 has 0xDEADBEF0 there.
        builder.Gadget(record, record, {base, base + 1, base + 2, base + 3, 0xDEADBEEFu + static_cast<uint32_t>(record)});
    }
    return builder;
}

TEST(RaycastCarUpdateTest, ReadsEveryFieldFromItsPlaceInTheTable)
{
    const std::vector<uint8_t> bytes = EveryFieldDistinct().Bytes();
    RaycastCarUpdate record;
    ASSERT_TRUE(ReadRaycastCarUpdate(bytes.data(), bytes.size(), record));

    EXPECT_EQ(-123456, record.timeStamp);
    // The floats are compared exactly, since their bits are only copied and no arithmetic is done
    // on them.
    EXPECT_EQ(-12.5f, record.input.steering);
    EXPECT_EQ(0.75f, record.input.throttle);
    EXPECT_EQ(0.25f, record.input.brake);
    EXPECT_EQ(1.0f, record.input.handbrake);
    EXPECT_EQ(0.125f, record.input.reverse);
    EXPECT_EQ(0.5f, record.input.driftFactor);

    const PhysicsState& physics = record.physics;
    EXPECT_EQ(10.0f, physics.position[0]);
    EXPECT_EQ(1.5f, physics.position[1]);
    EXPECT_EQ(-30.0f, physics.position[2]);
    EXPECT_EQ(0.1f, physics.rotation[0]);
    EXPECT_EQ(0.9f, physics.rotation[3]);
    EXPECT_EQ(4.0f, physics.linearVelocity[0]);
    EXPECT_EQ(-20.0f, physics.linearVelocity[2]);
    EXPECT_EQ(0.01f, physics.angularVelocity[0]);
    EXPECT_EQ(-0.03f, physics.angularVelocity[2]);
    EXPECT_EQ(-12000.0f, physics.gravityForce[1]);
    EXPECT_EQ(0.5f, physics.gravityForce[2]);
    EXPECT_EQ(0.6f, physics.angularDamping);

    EXPECT_EQ(2, record.engine.clutch.state);
    EXPECT_EQ(0.4f, record.engine.clutch.value);
    EXPECT_EQ(0.05f, record.engine.clutch.releaseDelay);
    EXPECT_EQ(0.2f, record.engine.clutch.duration);
    EXPECT_EQ(3, record.engine.currentGear);
    EXPECT_EQ(4, record.engine.targetGear);
    EXPECT_EQ(87.5f, record.scoring.health);

    for (int i = 0; i < PowerupManagerUpdate::kRecordCount; ++i) {
        SCOPED_TRACE("gadget record " + std::to_string(i));
        const PowerupStateUpdate& gadget = record.powerups.records[i];
        const uint32_t base = 0x01010101u * static_cast<uint32_t>(i + 1);
        EXPECT_EQ(i, gadget.state);
        // The activation count is the first of the words that travel, so it equals the base.
        EXPECT_EQ(static_cast<int32_t>(base), gadget.update.GetActivationCount());
        EXPECT_EQ(base + 3, gadget.update.words[3]);
        EXPECT_EQ(0xDEADBEEFu + static_cast<uint32_t>(i), gadget.update.words[4]);
        // The last two words do not travel.
        EXPECT_EQ(0u, gadget.update.words[5]);
        // The record was fresh before the read, so zero here means that Read puts nothing into the
        // words that have no bytes.
        EXPECT_EQ(0u, gadget.update.words[6]);
    }
}

// The bytes are read into a record and written out again, and the result must equal the builder's
// bytes, not just read back the same.
TEST(RaycastCarUpdateTest, WritesTheBytesOfTheTable)
{
    const std::vector<uint8_t> expected = EveryFieldDistinct().Bytes();
    RaycastCarUpdate record;
    ASSERT_TRUE(ReadRaycastCarUpdate(expected.data(), expected.size(), record));
    // Words that do not travel are not written either.
    record.powerups.records[1].update.words[6] = 0xFFFFFFFFu;

    // Four spare bytes follow the record and everything starts as 0xAB. A write past the end
    // changes the spare bytes, and a skipped byte inside the record breaks the comparison with the
    // expected bytes.
    std::vector<uint8_t> written(RaycastCarUpdate::kSize + 4, 0xAB);
    WriteRaycastCarUpdate(record, written.data());
    EXPECT_EQ(expected, std::vector<uint8_t>(written.begin(), written.begin() + RaycastCarUpdate::kSize));
    // Nothing past the record.
    for (size_t i = RaycastCarUpdate::kSize; i < written.size(); ++i)
        EXPECT_EQ(0xAB, written[i]) << "byte " << i;
}

TEST(RaycastCarUpdateTest, OffsetsOfTheParts)
{
    // Each offset is the sum of the parts before it: 4 for the time stamp, 24 for six inputs, 68
    // for seventeen physics floats, 24 for six engine values and 4 for health make 124. Adding a
    // field to one part moves all the parts after it.
    EXPECT_EQ(4u, RaycastCarUpdate::kInputOffset);
    EXPECT_EQ(28u, RaycastCarUpdate::kPhysicsOffset);
    EXPECT_EQ(96u, RaycastCarUpdate::kEngineOffset);
    EXPECT_EQ(120u, RaycastCarUpdate::kScoringOffset);
    EXPECT_EQ(124u, RaycastCarUpdate::kPowerupOffset);
    EXPECT_EQ(220u, RaycastCarUpdate::kSize);
    // Four gadget records fill the remaining 96 bytes, 24 each: the state and the five words that
    // travel.
    EXPECT_EQ(RaycastCarUpdate::kSize,
              RaycastCarUpdate::kPowerupOffset + 4 * RaycastCarUpdate::kPowerupRecordSize);
}

TEST(RaycastCarUpdateTest, EveryLengthButTheRecordsIsRefusedAndLeavesTheRecord)
{
    const CarStateRecordBuilder builder = EveryFieldDistinct();
    // The lengths include one byte short of the gadget part, one byte either side of the full 220,
    // and two whole records. A longer buffer is refused too, not read as far as needed.
    for (size_t size : {size_t(0), size_t(4), size_t(123), size_t(219), size_t(221), size_t(440)}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::vector<uint8_t> bytes = builder.Resized(size);
        RaycastCarUpdate record;
        // The 77 differs from the 0 of a fresh record and from the time stamp in the bytes, so
        // both a reset and a partial read would show.
        record.timeStamp = 77;
        bool read = true;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { read = ReadRaycastCarUpdate(bytes.empty() ? nullptr : bytes.data(), bytes.size(), record); });
        EXPECT_FALSE(read);
        EXPECT_EQ(77, record.timeStamp);
        // The log line has to name the length that was received.
        EXPECT_NE(std::string::npos, log.find(std::to_string(size) + " bytes")) << log;
    }
}

TEST(RaycastCarUpdateTest, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> bytes = EveryFieldDistinct().Bytes();
    // One capture around the whole loop keeps the log lines of 220 refusals out of the test
    // output.
    qx::testsupport::CapturedStderr([&] {
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A copy of exactly that length, so that a read past it shows
            // under the address sanitizer.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            RaycastCarUpdate record;
            EXPECT_FALSE(ReadRaycastCarUpdate(cut.data(), cut.size(), record)) << size << " bytes";
            // From a length of 4 on, the time stamp is complete in the cut bytes. It must still
            // stay 0, so the length has to be checked before the first field is stored.
            EXPECT_EQ(0, record.timeStamp);
        }
    });
}

TEST(RaycastCarUpdateTest, GadgetRecordsCoverBothSidesGadgets)
{
    // Overdrive, oil, jammer, nitro, roadblock, spikes, EMP.
    const int expected[7] = {0, 1, 2, 3, 0, 1, 2};
    // Ids 0 to 3 use the record of their own number, and ids 4 to 6 start again at 0, so roadblock
    // shares record 0 with overdrive. A record index alone therefore does not tell which gadget it
    // describes.
    for (int id = 0; id < 7; ++id)
        EXPECT_EQ(expected[id], PowerupManagerUpdate::GetRecordIndex(id)) << "gadget " << id;
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
