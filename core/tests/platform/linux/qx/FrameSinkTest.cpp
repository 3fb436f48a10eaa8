#include "platform/linux/qx/FrameSink.h"

#include <gtest/gtest.h>


#include "platform/linux/qx/ImageConversion.h"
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
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(0, 0), 0x0000FFFFu);  // top row blue
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(3, 1), 0xFF0000FFu);  // bottom row red
    EXPECT_FALSE(sink.OnFrame(4, 3, BottomRedTopBlue()));
    EXPECT_FALSE(sink.OnFrame(0, 0, {}));
}

TEST(FrameSinkTest, PngSinkWritesNumberedUprightFiles)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string folder = dir.Path("frames");
    qx::PngFrameSink sink(folder);
    ASSERT_TRUE(sink.OnFrame(4, 2, BottomRedTopBlue()));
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
        for (int i = 0; i < c.width * c.height; ++i)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / c.width * 31),
                                     static_cast<uint8_t>(i % 5 * 50), static_cast<uint8_t>(255 - i % 3)});
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        qx::PngFrameSink sink(dir.Path());
        ASSERT_TRUE(sink.WriteNamed("frame", c.width, c.height, rgba));
        const std::vector<uint8_t> expected =
            qx::PngFrameSink::EncodePNG(c.width, c.height, qx::FlipRows(c.width, c.height, rgba));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(dir.ReadFile("frame.png"), std::string(expected.begin(), expected.end()));
    }
}

TEST(FrameSinkTest, RealFrameFromGLReachesTheSinkUpright)
{
    auto gl = support::GLTestContext::Create(8, 4);
    ASSERT_NE(gl, nullptr);
    qx::gles::ClearColorx(0, 0, 0x10000, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    // Paint the bottom half red with a scissored clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 2);
    qx::gles::ClearColorx(0x10000, 0, 0, 0x10000);
    qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    qx::MemoryFrameSink sink;
    ASSERT_TRUE(sink.OnFrame(8, 4, gl->ReadPixels()));
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(0, 0), 0x0000FFFFu);
    EXPECT_EQ(sink.GetFrames()[0].PixelAt(7, 3), 0xFF0000FFu);
}

}  // namespace
