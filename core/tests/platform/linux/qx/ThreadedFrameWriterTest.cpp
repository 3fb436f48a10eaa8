/*
 * Checks a writer that takes frames on the calling thread and leaves the PNG work to its workers,
 * largely by sending the same frames through a plain sink and comparing the files byte for byte.
 * PatternFrame makes the pixels, so a seed gives the same frame wherever it is used. Tests that
 * look at finished files first wait for the workers, by Flush or by letting the writer go out of
 * scope. OnFrame numbers its files from zero, WriteNamed takes a name, and a failed write stops
 * both.
 */
#include "platform/linux/qx/ThreadedFrameWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/ImageConversion.h"
#include "support/CurrentFolder.h"
#include "support/TempDir.h"

namespace {

// At four bytes a pixel a default frame is 24 * 10 * 4 = 960 bytes.
constexpr int kWidth = 24;
constexpr int kHeight = 10;

// A frame as GL reads it back, different for every seed: a gradient with a
// band of noise, so that the encoder's filters and matches all have work.
std::vector<uint8_t> PatternFrame(int seed, int width = kWidth, int height = kHeight)
{
    std::vector<uint8_t> px;
    uint32_t noise = 2166136261u ^ static_cast<uint32_t>(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The generator steps on every pixel, not just in the band, so the noise depends on
            // the band's row as well as the seed. Unsigned overflow wraps, which keeps the
            // sequence the same on every run.
            noise = noise * 1664525u + 1013904223u;
            // With ten rows, seed 3 puts the noise in row 3 and seed 100 in row 0.
            const bool band = y == (seed % height);
            // The casts keep the low eight bits: at x = 23 and seed 100 the sum 330 is stored as
            // 74.
            px.push_back(static_cast<uint8_t>(x * 10 + seed));
            px.push_back(static_cast<uint8_t>(y * 25));
            px.push_back(band ? static_cast<uint8_t>(noise >> 24) : static_cast<uint8_t>(seed * 40));
            px.push_back(255);
        }
    }
    return px;
}

TEST(ThreadedFrameWriterTest, WritesTheFilesThePlainSinkWrites)
{
    constexpr int kFrames = 9;
    // Three workers may finish out of order, so a frame's number has to follow the order of the
    // calls, not of the writes.
    for (int workers : {1, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        qx::PngFrameSink plain(dir.Path("plain"));
        {
            qx::ThreadedFrameWriter writer(dir.Path("threaded"), workers);
            EXPECT_EQ(writer.GetWorkerCount(), workers);
            for (int i = 0; i < kFrames; ++i) {
                ASSERT_TRUE(writer.OnFrame(kWidth, kHeight, PatternFrame(i)));
                ASSERT_TRUE(plain.OnFrame(kWidth, kHeight, PatternFrame(i)));
            }
            ASSERT_TRUE(writer.WriteNamed("late", kWidth, kHeight, PatternFrame(100)));
            ASSERT_TRUE(plain.WriteNamed("late", kWidth, kHeight, PatternFrame(100)));
            // The snapshot taken just before is not counted, so this stays at 9.
            EXPECT_EQ(writer.GetFrameCount(), kFrames);
            EXPECT_EQ(writer.GetFramePath(3), dir.Path("threaded") + "/frame_00003.png");
            EXPECT_TRUE(writer.Flush());
        }
        EXPECT_EQ(dir.ListSorted("threaded"), dir.ListSorted("plain"));
        for (int i = 0; i < kFrames; ++i) {
            // Four fixed zeros and one digit match the five-digit names only while kFrames is at
            // most 10.
            const std::string name = "/frame_0000" + std::to_string(i) + ".png";
            SCOPED_TRACE(name);
            const std::string threaded = dir.ReadFile("threaded" + name);
            // Two absent files would both read as "<missing>" and compare equal, so absence is
            // ruled out first.
            EXPECT_NE(threaded, "<missing>");
            EXPECT_EQ(threaded, dir.ReadFile("plain" + name));
            EXPECT_EQ(dir.Permissions("threaded" + name), 0600);
        }
        EXPECT_EQ(dir.ReadFile("threaded/late.png"), dir.ReadFile("plain/late.png"));
    }
}

TEST(ThreadedFrameWriterTest, AFrameOfTheWrongSizeIsRefusedAtOnceAndTakesNoNumber)
{
    struct Case {
        const char* what;
        int width, height;
        std::vector<uint8_t> pixels;
    };
    // A frame must hold width * height * 4 bytes: the first case needs 24 * 11 * 4 = 1056 and has
    // 960. The empty one does match its size of 0, so only a check of the width itself can refuse
    // it.
    const Case cases[] = {
        {"too few bytes", kWidth, kHeight + 1, PatternFrame(0)},
        {"no width", 0, kHeight, {}},
        {"negative height", kWidth, -kHeight, PatternFrame(0)},
    };
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    qx::ThreadedFrameWriter writer(dir.Path("frames"), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(writer.OnFrame(c.width, c.height, c.pixels));
        EXPECT_FALSE(writer.WriteNamed("snap", c.width, c.height, c.pixels));
        EXPECT_EQ(writer.GetFrameCount(), 0);
    }
    // A refused frame is no failed write: the run goes on.
    ASSERT_TRUE(writer.OnFrame(kWidth, kHeight, PatternFrame(1)));
    EXPECT_TRUE(writer.Flush());
    // Six calls were refused before this, yet the accepted frame still gets number 0.
    EXPECT_EQ(dir.ListSorted("frames"), "frame_00000.png");
}

TEST(ThreadedFrameWriterTest, AFailedWriteFailsTheFlushAndEveryLaterFrame)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // With an ordinary file as its parent, the folder "taken/frames" cannot be made, whatever
    // rights the test runs with.
    ASSERT_TRUE(dir.WriteFile("taken", "a file where the folder would go"));
    qx::ThreadedFrameWriter writer(dir.Path("taken/frames"), 2);
    // Queued: the write fails later, on a worker.
    EXPECT_TRUE(writer.OnFrame(kWidth, kHeight, PatternFrame(0)));
    // Flush waits for the queued frame, so the failure is known from here on; that is why the
    // refusals are checked only after it.
    EXPECT_FALSE(writer.Flush());
    EXPECT_FALSE(writer.OnFrame(kWidth, kHeight, PatternFrame(1)));
    EXPECT_FALSE(writer.WriteNamed("late", kWidth, kHeight, PatternFrame(2)));
    EXPECT_FALSE(writer.Flush());
    // The first frame was counted when it was queued and stays counted though its write failed;
    // the refused ones add nothing.
    EXPECT_EQ(writer.GetFrameCount(), 1);
}

TEST(ThreadedFrameWriterTest, MoreFramesThanTheQueueHoldsAllReachTheDiskByTheEnd)
{
    // One worker: its queue holds two, so most of these wait for room, and
    // the writer is dropped without a flush.
    constexpr int kFrames = 12;
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    std::vector<uint8_t> frame = PatternFrame(5, 64, 48);
    {
        // Leaving this block must write out what is still queued, as the files are read straight
        // after it.
        qx::ThreadedFrameWriter writer(dir.Path("frames"), 1);
        for (int i = 0; i < kFrames; ++i) {
            // The flips below hit the red byte of pixel i and add up: frame 3 goes in with pixels
            // 0, 1 and 2 inverted. A writer that kept a reference instead of a copy would let
            // later flips into earlier files.
            ASSERT_TRUE(writer.OnFrame(64, 48, frame));
            // The caller's buffer is its own again as soon as the call ends.
            frame[static_cast<size_t>(i) * 4u] ^= 0xFFu;
        }
    }
    std::vector<uint8_t> expected = PatternFrame(5, 64, 48);
    qx::PngFrameSink plain(dir.Path("plain"));
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(plain.OnFrame(64, 48, expected));
        // The same flip, again after the frame is written, keeps this buffer in step with what the
        // writer was given.
        expected[static_cast<size_t>(i) * 4u] ^= 0xFFu;
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", i);
        SCOPED_TRACE(name);
        EXPECT_EQ(dir.ReadFile(std::string("frames") + name), dir.ReadFile(std::string("plain") + name));
    }
}

// What the framebuffer's alpha holds never reaches the files: frames and
// snapshots decode opaque, with the frame's colours, the rows upright.
TEST(ThreadedFrameWriterTest, FilesAreOpaqueWhateverTheFramesAlpha)
{
    std::vector<uint8_t> translucent = PatternFrame(3);
    // Visits the alpha bytes only. Every fifth one, from i = 15, becomes 255 and the others fall
    // between 100 and 196: i = 3 gives 193.
    for (size_t i = 3; i < translucent.size(); i += 4)
        translucent[i] = static_cast<uint8_t>(i % 5 == 0 ? 255 : 196 - i % 97);
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    {
        qx::ThreadedFrameWriter writer(dir.Path("frames"), 2);
        ASSERT_TRUE(writer.OnFrame(kWidth, kHeight, translucent));
        ASSERT_TRUE(writer.WriteNamed("fade", kWidth, kHeight, translucent));
        ASSERT_TRUE(writer.Flush());
    }
    for (const char* name : {"frames/frame_00000.png", "frames/fade.png"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.ReadFile(name);
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        qx::PlatformImage picture;
        ASSERT_TRUE(qx::DecodePNG(bytes.data(), bytes.size(), picture));
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        int translucentPixels = 0;
        int wrongColours = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* got = &picture.rgba[(static_cast<size_t>(y) * kWidth + x) * 4u];
                // GL's first row is the bottom one and a PNG's is the top, so picture row 0 is
                // compared with frame row 9. Exact equality also rules out colours scaled by
                // alpha.
                const uint8_t* sent = &translucent[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4u];
                translucentPixels += got[3] != 255;
                wrongColours += got[0] != sent[0] || got[1] != sent[1] || got[2] != sent[2];
            }
        }
        EXPECT_EQ(translucentPixels, 0);
        EXPECT_EQ(wrongColours, 0);
    }
}

TEST(ThreadedFrameWriterTest, WorkersMakeAMissingRelativeFolderTogether)
{
    // Several workers find the nested folder missing at once: each makes
    // what is left of it, and no write fails for another's folder.
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // The writer's relative path resolves against the process's current folder, so this must be in
    // place before any worker makes a folder.
    qx::testsupport::CurrentFolder here(dir.Path());
    ASSERT_TRUE(here.IsValid());
    {
        qx::ThreadedFrameWriter writer("out/run", 4);
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(writer.OnFrame(kWidth, kHeight, PatternFrame(i)));
        EXPECT_TRUE(writer.Flush());
    }
    EXPECT_EQ(dir.ListSorted("out/run"), "frame_00000.png frame_00001.png frame_00002.png frame_00003.png "
                                         "frame_00004.png frame_00005.png frame_00006.png frame_00007.png");
}

TEST(ThreadedFrameWriterTest, DefaultWorkersAreBetweenOneAndFour)
{
    const int workers = qx::ThreadedFrameWriter::GetDefaultWorkerCount();
    // Only the bounds are checked, so any default from 1 to 4 passes.
    EXPECT_GE(workers, 1);
    EXPECT_LE(workers, 4);
}

}  // namespace
