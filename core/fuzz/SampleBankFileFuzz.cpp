// Sample bank files: clip records with their names, rates, loops and
// sample data.

#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/audio/SampleBankFile.h"
#include "support/SampleBankBuilder.h"

namespace {

using qx::testsupport::SampleBankBuilder;

qx::fuzz::Seeds SampleBankSeeds()
{
    return {
        SampleBankBuilder().Clip("back", 22050, 1, {0, 1000, -1000, 32767, -32768}).Clip("rev", 8000, 2, {1, 2, 3, 4}).Bytes(),
        SampleBankBuilder().ConstantClip("hum", 11025, 64, 100).Loop(8, 40).Bytes(),
    };
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::audio::SampleBankData bank(nullptr);
    return qx::audio::ReadSampleBank(data, size, "fuzz.fsb", &bank);
}

}  // namespace

QX_FUZZ_TARGET("samplebankfile", ReadInput, SampleBankSeeds);
