// The checksum repairs give back the builders' own bytes for a file whose
// checksum was damaged, and leave whole files as they are.

#include "fuzz/support/Checksums.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/M3GBuilder.h"
#include "support/OldFormatTree.h"
#include "support/PngBuilder.h"
#include "support/SbBuilder.h"

namespace qx {
namespace fuzz {
namespace {

// One row of the table at the end: a builder for a file, the repair under test and the checksum
// byte to damage.
struct RepairCase {
    const char* name;
    std::function<Seed()> build;
    Repair repair;
    // Where the damaged byte of a checksum is, from the start (>= 0) or
    // the end (< 0).
    long damagedAt;
};

// GoogleTest calls this to print a row by its name rather than as raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChecksumRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(ChecksumRepair, RestoresADamagedChecksumAndKeepsAWholeFile)
{
    const RepairCase& c = GetParam();
    const Seed whole = c.build();
    ASSERT_GT(whole.size(), 24u);
    // ReadRepaired reads an input again only when the repair changed it, so a whole file must come
    // back byte for byte.
    EXPECT_EQ(whole, c.repair(whole.data(), whole.size()));

    Seed damaged = whole;
    // A negative offset counts back from the end: -1 becomes size - 1, the last byte.
    const size_t at = c.damagedAt >= 0 ? static_cast<size_t>(c.damagedAt) : whole.size() - static_cast<size_t>(-c.damagedAt);
    // Flipping one bit makes the byte differ whatever its value was.
    damaged[at] ^= 0x20;
    EXPECT_EQ(whole, c.repair(damaged.data(), damaged.size()));
}

Seed SbFile()
{
    return support::SbBuilder().Section("XTRA", {1, 2, 3, 4, 5}).Section("DATA", {9, 8, 7, 6}).Build();
}

Seed M3GFile()
{
    testsupport::M3GBuilder file;
    file.AddHeader();
    file.NewSection();
    file.AddHeader("second");
    return ToSeed(file.Build());
}

Seed OldFormatFile()
{
    return testsupport::OldFormatTree("Root").Text("Name", "root").F32s("Values", {1.0f, 2.0f}).BuildFile();
}

Seed PngFile()
{
    return support::BuildPng(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
}

// In the PNG header chunk, 8 signature bytes, 8 of length and type and 13 of data put the damage
// at byte 29, the first of the CRC; -2 falls within the four CRC bytes that end the file.
INSTANTIATE_TEST_SUITE_P(
    Formats, ChecksumRepair,
    ::testing::Values(RepairCase{"SbFirstSection", SbFile, WithSbChecksums, 8 + 8},
                      RepairCase{"SbLastSection", SbFile, WithSbChecksums, 8 + 20 + 8},
                      RepairCase{"M3GLastSection", M3GFile, WithM3GChecksums, -1},
                      RepairCase{"OldFormatFirstSum", OldFormatFile, WithOldFormatChecksums, 8 + 8 + 8},
                      RepairCase{"OldFormatLastSum", OldFormatFile, WithOldFormatChecksums, 8 + 8 + 24},
                      RepairCase{"PngHeaderChunk", PngFile, WithPngChecksums, 8 + 8 + 13},
                      RepairCase{"PngEndChunk", PngFile, WithPngChecksums, -2}),
    [](const ::testing::TestParamInfo<RepairCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace fuzz
}  // namespace qx
