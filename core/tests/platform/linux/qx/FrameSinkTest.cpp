/*
 * Checks that frames handed over in GL's row order, bottom row first, come out upright both in
 * memory and as PNG files, and that the output folders are made as needed. Synthetic frames with
 * known colours go through OnFrame or WriteNamed, then are read back as pixels, decoded pictures
 * or raw bytes; the last test takes its pixels from a real GL context instead. Tests that touch
 * the disk work in a temporary folder, which has to exist before the sink or the current-folder
 * change that uses it.
 */
#include "platform/linux/qx/FrameSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/qx/ImageConversion.h"
#include "support/Captured.h"
#include "support/CurrentFolder.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

namespace {

// A 4 x 2 frame as GL reads it back: the bottom row red, the top row blue.
std::vector<uint8_t> BottomRedTopBlue()
{
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i)
        px.insert(px.end(), {255, 0, 0, 255});
    for (int i = 0; i < 4; ++i)
        px.insert(px.end(), {0, 0, 255, 255});
    return px;
}

TEST(FrameSinkTest, MemorySinkKeepsFramesUpright)
{
    qx::MemoryFrameSink sink;
    ASSERT_TRUE(sink.OnFrame(4, 2, BottomRedTopBlue()));
    ASSERT_EQ(sink.GetFrames().size(), 1u);
    // PixelAt packs a pixel as 0xRRGGBBAA and counts rows from the top, so (0, 0, 255, 255) reads
    // as 0x0000FFFF.
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(0, 0), 0x0000FFFFu);  // top row blue
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(3, 1), 0xFF0000FFu);  // bottom row red
    // The buffer holds 4 x 2 x 4 = 32 bytes while 4 x 3 needs 48, so a size that disagrees with
    // the data is refused.
    EXPECT_FALSE(sink.OnFrame(4, 3, BottomRedTopBlue()));
    // Here the empty buffer does match the size, yet a frame with no pixels is still refused.
    EXPECT_FALSE(sink.OnFrame(0, 0, {}));
}

TEST(FrameSinkTest, PngSinkWritesNumberedUprightFiles)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string folder = dir.Path("frames");
    qx::PngFrameSink sink(folder);
    ASSERT_TRUE(sink.OnFrame(4, 2, BottomRedTopBlue()));
    // Numbering starts at 0, so a second frame is needed to see the count reach 2 and the name
    // move on to 00001.
    ASSERT_TRUE(sink.OnFrame(4, 2, BottomRedTopBlue()));
    EXPECT_EQ(sink.GetFrameCount(), 2);
    EXPECT_EQ(sink.GetFramePath(1), folder + "/frame_00001.png");

    EXPECT_EQ(dir.Permissions("frames/frame_00000.png"), 0600);
    const std::string file = dir.ReadFile("frames/frame_00000.png");
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    qx::PlatformImage picture;
    ASSERT_TRUE(qx::DecodePNG(bytes.data(), bytes.size(), picture));
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 2);
    // Pixels are four bytes in RGBA order, so index 2 is the first pixel's blue; the second row
    // starts at 4 x 4 = 16, which is its red.
    EXPECT_EQ(picture.rgba[2], 255);   // first row of the file (the top) is blue
    EXPECT_EQ(picture.rgba[16], 255);  // the second is red
}

// The sink hands GL's rows to the encoder bottom row first; the file must
// be the very bytes of encoding the upright picture.
TEST(FrameSinkTest, PngSinkFileIsTheEncodingOfTheUprightRows)
{
    struct Case {
        const char* what;
        int width, height;
    };
    const Case cases[] = {{"one row", 5, 1}, {"square", 7, 7}, {"tall", 3, 40}, {"wide", 300, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgba;
        // Green depends on the row alone (0, 31, 62 and so on, modulo 256) and differs between any
        // two rows used here, so a swapped or repeated row changes the bytes. The casts are needed
        // because a braced list refuses to narrow an int to uint8_t.
        for (int i = 0; i < c.width * c.height; ++i)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / c.width * 31),
                                     static_cast<uint8_t>(i % 5 * 50), static_cast<uint8_t>(255 - i % 3)});
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        qx::PngFrameSink sink(dir.Path());
        ASSERT_TRUE(sink.WriteNamed("frame", c.width, c.height, rgba));
        const std::vector<uint8_t> expected =
            qx::PngFrameSink::EncodePNG(c.width, c.height, qx::FlipRows(c.width, c.height, rgba));
        // Without this, a failed encoding could compare equal to a file that read back empty.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(dir.ReadFile("frame.png"), std::string(expected.begin(), expected.end()));
    }
}

// A 5 x 3 frame as GL reads it back after a fade: every pixel's colour its
// own, the alpha whatever the drawing left (0, 196, 1 ... and some 255).
std::vector<uint8_t> HalfFadedFrame()
{
    const uint8_t alphas[] = {196, 0, 1, 128, 255, 196, 254};
    std::vector<uint8_t> px;
    // Red peaks at 14 x 17 = 238 and green falls no lower than 250 - 126 = 124, so nothing wraps
    // and no two pixels share a colour.
    for (int i = 0; i < 5 * 3; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(250 - i * 9),
                             static_cast<uint8_t>(i * 5 + 3), alphas[i % 7]});
    return px;
}

// The file at path decoded as the engine reads pictures, top row first.
bool DecodeWrittenFrame(const qx::testsupport::TempDir& dir, const std::string& path, qx::PlatformImage& picture)
{
    const std::string file = dir.ReadFile(path);
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    return qx::DecodePNG(bytes.data(), bytes.size(), picture);
}

TEST(FrameSinkTest, WrittenFilesAreOpaqueWithTheFramesColoursAndMemoryKeepsTheAlpha)
{
    const std::vector<uint8_t> frame = HalfFadedFrame();
    const std::vector<uint8_t> upright = qx::FlipRows(5, 3, frame);
    struct Case {
        const char* what;
        const char* file;
        // A plain function pointer: the lambdas below convert to it only as long as they capture
        // nothing.
        bool (*write)(qx::PngFrameSink& sink, const std::vector<uint8_t>& frame);
    };
    const Case cases[] = {
        {"numbered frame", "frame_00000.png",
         [](qx::PngFrameSink& sink, const std::vector<uint8_t>& f) { return sink.OnFrame(5, 3, f); }},
        {"snapshot", "fade.png",
         [](qx::PngFrameSink& sink, const std::vector<uint8_t>& f) { return sink.WriteNamed("fade", 5, 3, f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        qx::PngFrameSink sink(dir.Path());
        ASSERT_TRUE(c.write(sink, frame));
        const std::string file = dir.ReadFile(c.file);
        // Guards the read of byte 25. In a PNG that offset follows the 8-byte signature, the
        // chunk's length and type (8), width and height (8) and the bit depth (1).
        ASSERT_GT(file.size(), 25u);
        EXPECT_EQ(file[25], 2) << "the header's colour type is RGB, with no alpha";
        qx::PlatformImage picture;
        ASSERT_TRUE(DecodeWrittenFrame(dir, c.file, picture));
        ASSERT_EQ(picture.width, 5);
        ASSERT_EQ(picture.height, 3);
        ASSERT_EQ(picture.rgba.size(), upright.size());
        for (size_t i = 0; i < upright.size(); i += 4) {
            SCOPED_TRACE("pixel " + std::to_string(i / 4));
            EXPECT_EQ(picture.rgba[i + 3], 255);
            // Colours must come through unscaled by the alpha dropped: the frame's second pixel,
            // (17, 241, 8) with alpha 0, is still (17, 241, 8) in the file, as pixel 11 counted
            // from the top.
            EXPECT_EQ(std::vector<uint8_t>(picture.rgba.begin() + i, picture.rgba.begin() + i + 3),
                      std::vector<uint8_t>(upright.begin() + i, upright.begin() + i + 3));
        }
    }
    qx::MemoryFrameSink memory;
    ASSERT_TRUE(memory.OnFrame(5, 3, frame));
    EXPECT_EQ(memory.GetFrames()[0].rgbaTopDown, upright) << "frames in memory keep the alpha GL read";
}

// Folders are made whole, relative ones in the current folder; a file
// where a folder would go is refused with a line naming it.
TEST(FrameSinkTest, MakeFolderMakesMissingFoldersAndRefusesFiles)
{
    struct Case {
        const char* folder;
        bool made;
        const char* logged;
    };
    // The cases share one folder and run in order: the second "frames" tests an existing folder
    // only because the first has made it.
    const Case cases[] = {
        {"frames", true, ""},
        {"frames", true, ""},  // there already
        {"out/run/frames", true, ""},
        {"./dotted/", true, ""},
        {"plain", false, "plain is a file, not a folder"},
        {"plain/frames", false, "plain is a file, not a folder"},
        {"", false, "no folder named"},
    };
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(dir.WriteFile("plain", "a file"));
    qx::testsupport::CurrentFolder here(dir.Path());
    ASSERT_TRUE(here.IsValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Starts as the wrong answer, so the check below passes only if the lambda has really
        // stored a result.
        bool made = !c.made;
        const std::string log = qx::testsupport::CapturedStderr([&] { made = qx::PngFrameSink::MakeFolder(c.folder); });
        EXPECT_EQ(made, c.made);
        // An empty expected text is found in any log, so for the folders that are made it is the
        // exact comparison below that demands silence.
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (c.made) {
            EXPECT_EQ(log, "");
            EXPECT_EQ(dir.ListSorted(c.folder), "");
            EXPECT_EQ(dir.Permissions(c.folder), 0700);
        }
    }
    // Absolute folders are made the same way.
    EXPECT_TRUE(qx::PngFrameSink::MakeFolder(dir.Path("deep/down")));
    EXPECT_EQ(dir.Permissions("deep/down"), 0700);
}

// A one-word relative folder and a nested one missing take frames as any.
TEST(FrameSinkTest, PngSinkWritesIntoMissingRelativeFolders)
{
    for (const char* folder : {"frames", "a/b"}) {
        SCOPED_TRACE(folder);
        // A new folder for each pass, so the sink has to make the relative one itself. It is
        // declared before the change of current folder and so outlives it.
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        qx::testsupport::CurrentFolder here(dir.Path());
        ASSERT_TRUE(here.IsValid());
        qx::PngFrameSink sink(folder);
        ASSERT_TRUE(sink.OnFrame(4, 2, BottomRedTopBlue()));
        ASSERT_TRUE(sink.WriteNamed("named", 4, 2, BottomRedTopBlue()));
        // Both ways of writing land in the same folder, and the named file leaves the numbering at
        // 0.
        EXPECT_EQ(dir.ListSorted(folder), "frame_00000.png named.png");
    }
}

TEST(FrameSinkTest, RealFrameFromGLReachesTheSinkUpright)
{
    auto gl = support::GLTestContext::Create(8, 4);
    ASSERT_NE(gl, nullptr);
    // Colours are 16.16 fixed point, 0x10000 being 1.0: this is opaque blue over the whole
    // surface.
    qx::gles::ClearColorx(0, 0, 0x10000, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    // Paint the bottom half red with a scissored clear.
    glEnable(GL_SCISSOR_TEST);
    // GL's window origin is the bottom left, so rows 0 and 1 are the lower half of the four, and
    // the clear below leaves the rest blue.
    glScissor(0, 0, 8, 2);
    qx::gles::ClearColorx(0x10000, 0, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    qx::MemoryFrameSink sink;
    ASSERT_TRUE(sink.OnFrame(8, 4, gl->ReadPixels()));
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(0, 0), 0x0000FFFFu);
    // The last row from the top is GL's row 0, inside the scissored half.
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(7, 3), 0xFF0000FFu);
}

}  // namespace
