/*
 * Builds sample banks in memory with SampleBankBuilder, hands their bytes to ReadSampleBank and
 * checks the return value, the clips and the text on stderr. TwoClips is the shared good bank; the
 * refusal table breaks one thing in it, or in a smaller bank, per row, and the truncation test
 * cuts it at each length. A refused read has to return false and leave the caller's SampleBankData
 * without clips. A fresh SampleBankData is made for each read, so nothing carries over from one
 * case to the next.
 */
#include "platform/linux/audio/SampleBankFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/Captured.h"
#include "support/SampleBankBuilder.h"

namespace {

using qx::audio::ReadSampleBank;
using qx::audio::SampleBankData;
using qx::testsupport::SampleBankBuilder;
using Field = SampleBankBuilder::Field;

// The name "test.fsb" comes back in the log prefix "sample bank test.fsb: ", which the refusal
// test searches for, so the two have to change together.
bool Read(const std::string& bytes, SampleBankData* bank)
{
    return ReadSampleBank(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test.fsb", bank);
}

// "tap" has one channel, so its 3 values are 3 frames; "hum" has two, so its 8 values are 4
// frames. The clips differ in rate, channels and loop points, so a field read from the wrong clip
// shows up.
SampleBankBuilder TwoClips()
{
    SampleBankBuilder b;
    b.Clip("tap", 8000, 1, {100, -200, 300});
    b.Clip("hum", 22050, 2, {1, 2, 3, 4, -5, -6, 7, 8}).Loop(1, 3);
    return b;
}

TEST(SampleBankFileTest, ReadsClipsWithRatesChannelsLoopPointsAndSamples)
{
    SampleBankData bank(nullptr);
    ASSERT_TRUE(Read(TwoClips().Text(), &bank));
    ASSERT_EQ(2u, bank.m_Clips.size());

    const auto tap = bank.FindClip("tap");
    ASSERT_NE(nullptr, tap);
    EXPECT_EQ(8000, tap->m_SampleRate);
    EXPECT_EQ(1, tap->m_Channels);
    EXPECT_EQ(3u, tap->m_Frames);
    // Loop points 0 and 0 loop the whole clip.
    EXPECT_EQ(0u, tap->m_LoopStart);
    EXPECT_EQ(3u, tap->m_LoopEnd);
    EXPECT_EQ((std::vector<int16_t>{100, -200, 300}), std::vector<int16_t>(tap->m_Samples.begin(), tap->m_Samples.end()));

    const auto hum = bank.FindClip("hum");
    ASSERT_NE(nullptr, hum);
    EXPECT_EQ(22050, hum->m_SampleRate);
    EXPECT_EQ(2, hum->m_Channels);
    EXPECT_EQ(4u, hum->m_Frames);
    EXPECT_EQ(1u, hum->m_LoopStart);
    EXPECT_EQ(3u, hum->m_LoopEnd);
    // The samples of both channels keep the order given to the builder: index 5 is the sixth
    // value. Being negative, it also shows that the sign survives the trip through the bytes.
    EXPECT_EQ(-6, hum->m_Samples[5]);

    EXPECT_EQ(nullptr, bank.FindClip("missing"));
}

TEST(SampleBankFileTest, RefusesEachBrokenFieldWithALineNamingIt)
{
    // The bytes come from a function, so each bank is built when its case runs. The line is a
    // fragment to search for, which lets the message go on with an offset or other detail.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* line;
    };
    // Some rows pin down a limit or an order of checks. The good bank has a rate of 8000, so 7999
    // is the first value below the range. A declared count of 900 passes the range check and fails
    // on the bytes left, while 1025 already fails the range. The huge frame count, with 2 channels
    // of 2 bytes, asks for 17179869180 bytes, more than 32 bits can hold, and still has to be
    // reported as truncated data.
    const Case cases[] = {
        {"bad magic", [] { return TwoClips().Magic("QXAC").Text(); }, "bad magic at offset 0"},
        {"version 2", [] { return TwoClips().Version(2).Text(); }, "unknown version at offset 4"},
        {"no clips", [] { return SampleBankBuilder().Text(); }, "clip count out of range"},
        {"count beyond the bytes", [] { return TwoClips().DeclaredCount(900).Text(); }, "clip count exceeds the bytes left"},
        {"count 1025", [] { return TwoClips().DeclaredCount(1025).Text(); }, "clip count out of range"},
        {"empty name", [] { return SampleBankBuilder().Clip("", 8000, 1, {1}).Text(); }, "clip name length out of range"},
        {"name with slash", [] { return SampleBankBuilder().Clip("a/b", 8000, 1, {1}).Text(); }, "bad character in clip name"},
        {"duplicate name", [] { return SampleBankBuilder().Clip("a", 8000, 1, {1}).Clip("a", 8000, 1, {1}).Text(); },
         "duplicate clip name"},
        {"rate 7999", [] { return SampleBankBuilder().Clip("a", 7999, 1, {1}).Text(); }, "sample rate out of range"},
        {"rate 96001", [] { return SampleBankBuilder().Clip("a", 96001, 1, {1}).Text(); }, "sample rate out of range"},
        {"three channels", [] { return SampleBankBuilder().Clip("a", 8000, 3, {1, 2, 3}).Text(); }, "channel count"},
        {"no frames", [] { return SampleBankBuilder().Clip("a", 8000, 1, {}).Text(); }, "clip without frames"},
        {"loop end past the clip", [] { return SampleBankBuilder().Clip("a", 8000, 1, {1, 2}).Loop(0, 3).Text(); },
         "loop points out of range"},
        {"loop start at its end", [] { return SampleBankBuilder().Clip("a", 8000, 1, {1, 2}).Loop(1, 1).Text(); },
         "loop points out of range"},
        {"frames beyond the data", [] { return SampleBankBuilder().Clip("a", 8000, 1, {1, 2}).DeclaredFrames(3).Text(); },
         "sample data truncated"},
        {"huge frame count", [] { return SampleBankBuilder().Clip("a", 8000, 2, {1, 2}).DeclaredFrames(0xFFFFFFFFu).Text(); },
         "sample data truncated"},
        {"bytes after the last clip", [] { return TwoClips().Text() + "x"; }, "bytes after the last clip"},
        {"patched channel field", [] {
             // The builder is kept in a variable because the offset of the field is asked of the
             // same bank that made the bytes.
             SampleBankBuilder b = TwoClips();
             std::string bytes = b.Text();
             SampleBankBuilder::PatchU16(bytes, b.ClipFieldOffset(1, Field::Channels), 0);
             return bytes;
         }, "channel count not 1 or 2 at offset"},
    };
    for (const Case& c : cases) {
        SampleBankData bank(nullptr);
        // Starts as the opposite of the expected result, so a read that never ran cannot pass for
        // a refusal.
        bool ok = true;
        const std::string log = qx::testsupport::CapturedStderr([&] { ok = Read(c.bytes(), &bank); });
        EXPECT_FALSE(ok) << c.name;
        // This matters most for late failures: with one byte after the last clip both clips are
        // whole, and the bank still has to end up empty.
        EXPECT_TRUE(bank.m_Clips.empty()) << c.name;
        EXPECT_NE(std::string::npos, log.find("sample bank test.fsb: ")) << c.name << ": " << log;
        EXPECT_NE(std::string::npos, log.find(c.line)) << c.name << ": " << log;
    }
}

// No prefix of a good bank may pass for a smaller valid one, from 0 bytes up to one byte short of
// the whole.
TEST(SampleBankFileTest, EveryTruncationIsRefusedWholeAndNothingIsKept)
{
    const std::string whole = TwoClips().Text();
    for (size_t n = 0; n < whole.size(); ++n) {
        SampleBankData bank(nullptr);
        // Cut bytes are copied into a buffer of their own size, so reading
        // one byte past the end is a sanitizer error.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        bool ok = true;
        // At n = 0 the vector is empty and its data() may be null, so the reader also meets a size
        // of 0 with no usable pointer.
        qx::testsupport::CapturedStderr([&] { ok = ReadSampleBank(cut.data(), cut.size(), "cut.fsb", &bank); });
        EXPECT_FALSE(ok) << n;
        EXPECT_TRUE(bank.m_Clips.empty()) << n;
    }
    // The uncut bytes are accepted, which proves that the refusals above come from the cuts and
    // not from the bank itself.
    SampleBankData bank(nullptr);
    EXPECT_TRUE(Read(whole, &bank));
}

}  // namespace
