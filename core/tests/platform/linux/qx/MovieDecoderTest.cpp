// Movies made by the test's own encoder (support/ClipEncoder), read back
// picture by picture.

#include "platform/linux/qx/MovieDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Captured.h"
#include "support/ClipEncoder.h"
#include "support/TempDir.h"

namespace {

// Packed the way ColourAt returns them, so a decoded pixel can be compared directly with the
// clip's own colour.
constexpr uint32_t kRed = 0xE02010, kGreen = 0x20C040, kBlue = 0x3040D0;

// The colour at (x, y), y from the top, as 0xRRGGBB.
uint32_t ColourAt(const qx::MovieImage& image, int x, int y)
{
    // Rows are stored bottom first: at height 48, y = 0 is row 47. The size_t also makes the index
    // product below a size_t.
    const size_t row = static_cast<size_t>(image.pixelHeight - 1 - y);
    const uint8_t* p = &image.rgbaBottomUp[(row * image.pixelWidth + x) * 4];
    // Alpha is left out, so tests that care about it read the fourth byte themselves.
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// Gives each test a temporary directory of its own, where its clips are written before a decoder
// opens them.
class MovieDecoderTest : public ::testing::Test {
protected:
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; after a
    // failed write the path still comes back and the test goes on.
    std::string Clip(const support::ClipSpec& spec, const std::string& name = "clip.avi")
    {
        const std::string path = dir.Path(name);
        EXPECT_TRUE(support::WriteClip(path, spec));
        return path;
    }
    // Only the colours are set. The other fields keep their defaults, which the tests rely on for
    // pictures of 64 x 48 lasting 100 ms each.
    static support::ClipSpec ThreeColours()
    {
        support::ClipSpec spec;
        spec.colours = {kRed, kGreen, kBlue};
        return spec;
    }

    qx::testsupport::TempDir dir;
};

TEST_F(MovieDecoderTest, EachPictureComesWithItsColourAndTimeFromTheFirst)
{
    qx::MovieDecoder decoder;
    // 64:48 is the clip's own shape, so no bands are added and the pictures stay 64 x 48.
    ASSERT_TRUE(decoder.Open(Clip(ThreeColours()), 64.0f / 48.0f));
    const uint32_t colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        qx::MovieImage image;
        ASSERT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kPicture) << "picture " << i;
        EXPECT_EQ(image.startMilliseconds, 100 * i);
        EXPECT_EQ(image.durationMilliseconds, 100);
        ASSERT_EQ(image.pixelWidth, 64);
        ASSERT_EQ(image.pixelHeight, 48);
        EXPECT_TRUE(support::ColourNear(ColourAt(image, 32, 24), colours[i])) << "picture " << i;
        // Byte 3 is the alpha of the first stored pixel, the bottom left one.
        EXPECT_EQ(image.rgbaBottomUp[3], 255);
    }
    qx::MovieImage image;
    EXPECT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kEnd);
    // The end is lasting: asking again gives kEnd again, and neither call counts as a skipped
    // picture.
    EXPECT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kEnd);
    EXPECT_EQ(decoder.GetSkippedCount(), 0);
}

// The picture grows in one direction until it has the view's shape, with the movie centred. At
// aspect 2.0 the width becomes 48 * 2 = 96, leaving bands of 16 on the left and right, so x = 5 is
// in one. At 1.0 the height becomes 64, leaving bands of 8 above and below, so y = 3 is in one.
TEST_F(MovieDecoderTest, BlackBandsFillTheViewsShapeAroundTheMovie)
{
    const struct {
        const char* name;
        float aspect;
        int width, height;
        int bandX, bandY;  // a point in a band
    } cases[] = {
        {"wider view", 2.0f, 96, 48, 5, 24},
        {"taller view", 1.0f, 64, 64, 32, 3},
    };
    for (const auto& c : cases) {
        qx::MovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(Clip(ThreeColours()), c.aspect)) << c.name;
        qx::MovieImage image;
        ASSERT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kPicture) << c.name;
        EXPECT_EQ(image.pixelWidth, c.width) << c.name;
        EXPECT_EQ(image.pixelHeight, c.height) << c.name;
        // Bands must be exactly black, while the movie's colour has only to be near, since it has
        // been through an encoder.
        EXPECT_EQ(ColourAt(image, c.bandX, c.bandY), 0u) << c.name;
        EXPECT_TRUE(support::ColourNear(ColourAt(image, c.width / 2, c.height / 2), kRed)) << c.name;
    }
}

// Every pixel of the bands is opaque black, every pixel of the movie
// opaque and near its colour, in pictures of each shape decoded one after
// another into the same image (a smaller picture after a larger one).
TEST_F(MovieDecoderTest, EveryPixelIsABandsOpaqueBlackOrTheMoviesOwn)
{
    const struct {
        float aspect;
        // Measured from the top left, like the x and y of ColourAt.
        int left, top, width, height;  // the movie's place in the picture
    } cases[] = {{2.0f, 16, 0, 64, 48}, {1.0f, 0, 8, 64, 48}, {4.0f / 3.0f, 0, 0, 64, 48}};
    // Kept across the cases so that leftovers would show: the buffer has to go from 96 x 48 (18432
    // bytes) to 64 x 64 (16384) and then to 64 x 48 (12288).
    qx::MovieImage image;
    for (const auto& c : cases) {
        qx::MovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(Clip(ThreeColours()), c.aspect)) << c.aspect;
        ASSERT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kPicture) << c.aspect;
        // Must be exact, and it also keeps the indexing in the loops below inside the buffer.
        ASSERT_EQ(image.rgbaBottomUp.size(), static_cast<size_t>(image.pixelWidth) * image.pixelHeight * 4u);
        // Counted and checked once per shape, so a bad picture gives one failure and not
        // thousands.
        int wrong = 0;
        for (int y = 0; y < image.pixelHeight; ++y)
            for (int x = 0; x < image.pixelWidth; ++x) {
                const bool inMovie = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                const uint8_t alpha =
                    image.rgbaBottomUp[(static_cast<size_t>(image.pixelHeight - 1 - y) * image.pixelWidth + x) * 4 + 3];
                const uint32_t colour = ColourAt(image, x, y);
                // The whole condition is a bool, so each bad pixel adds one, however many ways it
                // is wrong.
                wrong += alpha != 255 || (inMovie ? !support::ColourNear(colour, kRed) : colour != 0u);
            }
        EXPECT_EQ(wrong, 0) << c.aspect;
    }
}

TEST_F(MovieDecoderTest, ADamagedPacketSkipsItsPictureAndTheRestPlays)
{
    support::ClipSpec spec = ThreeColours();
    // Counted from 0: this is the green picture, due at 100 ms.
    spec.damagedFrame = 1;
    qx::MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(Clip(spec), 64.0f / 48.0f));
    std::vector<int64_t> starts;
    std::vector<uint32_t> colours;
    qx::MovieImage image;
    qx::MovieDecoder::Result result;
    std::string log = qx::testsupport::CapturedStderr([&] {
        // Any result other than kEnd keeps the loop going, so a picture that cannot be decoded
        // does not end the reading.
        while ((result = decoder.DecodeNext(image)) != qx::MovieDecoder::kEnd) {
            if (result == qx::MovieDecoder::kPicture) {
                starts.push_back(image.startMilliseconds);
                colours.push_back(ColourAt(image, 32, 24));
            }
        }
    });
    // Blue keeps its start of 200 ms: times follow the place in the movie, not the number of
    // pictures decoded so far. An ASSERT, because the lines below index both entries of colours.
    ASSERT_EQ(starts, (std::vector<int64_t>{0, 200}));
    EXPECT_TRUE(support::ColourNear(colours[0], kRed));
    EXPECT_TRUE(support::ColourNear(colours[1], kBlue));
    EXPECT_EQ(decoder.GetSkippedCount(), 1);
    EXPECT_NE(log.find("skipped"), std::string::npos) << log;
}

TEST_F(MovieDecoderTest, FilesThatAreNoMoviesAreRefusedWithALogLine)
{
    // The lambda is called on the spot, so the bytes of a good clip can be held in a const string;
    // some cases cut it, others use it whole.
    const std::string whole = [&] {
        Clip(ThreeColours(), "whole.avi");
        return dir.ReadFile("whole.avi");
    }();
    const struct {
        const char* name;
        // When false the file is never created, which is what sets the missing file apart from the
        // empty one.
        bool write;
        std::string bytes;
        float aspect;
    } cases[] = {
        {"missing", false, "", 1.0f},
        {"empty", true, "", 1.0f},
        {"text", true, "this is not a movie at all\n", 1.0f},
        {"header cut short", true, whole.substr(0, 40), 1.0f},
        {"no usable aspect", true, whole, 0.0f},
        {"aspect not a number", true, whole, std::nanf("")},
    };
    for (const auto& c : cases) {
        // Since c refers into the array, &c - cases is its index, and each case gets a file name
        // of its own.
        const std::string name = std::string("case_") + std::to_string(&c - cases) + ".avi";
        if (c.write) {
            ASSERT_TRUE(dir.WriteFile(name, c.bytes)) << c.name;
        }
        qx::MovieDecoder decoder;
        // Starts as true, so the check below passes only if Open itself returned false.
        bool opened = true;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { opened = decoder.Open(dir.Path(name), c.aspect); });
        EXPECT_FALSE(opened) << c.name;
        EXPECT_FALSE(decoder.IsOpen()) << c.name;
        EXPECT_FALSE(log.empty()) << c.name;
        qx::MovieImage image;
        // A decoder that failed to open may still be asked for pictures and reports the end at
        // once.
        EXPECT_EQ(decoder.DecodeNext(image), qx::MovieDecoder::kEnd) << c.name;
    }
}

// Every cut of the file either refuses to open or gives whole pictures in
// time order, then ends.
TEST_F(MovieDecoderTest, EveryTruncationReadsConsistently)
{
    support::ClipSpec spec = ThreeColours();
    spec.colours = support::ColourRun({kRed, kGreen, kBlue}, 2);
    Clip(spec, "whole.avi");
    const std::string whole = dir.ReadFile("whole.avi");
    ASSERT_GT(whole.size(), 200u);
    // The step grows with the file: 15000 bytes give a step of 100 and so 150 cuts. It must not be
    // 0, or the loop would never advance.
    const size_t step = std::max<size_t>(1, whole.size() / 150);
    // Capturing keeps the log lines of the refused cuts out of the test output. An ASSERT that
    // fails inside leaves this lambda, and with it the loop over all further cuts.
    qx::testsupport::CapturedStderr([&] {
        for (size_t cut = 0; cut < whole.size(); cut += step) {
            ASSERT_TRUE(dir.WriteFile("cut.avi", whole.substr(0, cut)));
            qx::MovieDecoder decoder;
            if (!decoder.Open(dir.Path("cut.avi"), 4.0f / 3.0f))
                continue;
            // Below any valid start, so a first picture at 0 passes the strict comparison.
            int64_t last = -1;
            int pictures = 0;
            qx::MovieImage image;
            qx::MovieDecoder::Result result;
            while ((result = decoder.DecodeNext(image)) != qx::MovieDecoder::kEnd) {
                // Stops a decoder that never reports its end. The counter grows with each result,
                // whether or not it carries a picture.
                ASSERT_LE(++pictures + decoder.GetSkippedCount(), 64) << "cut at " << cut;
                if (result != qx::MovieDecoder::kPicture)
                    continue;
                EXPECT_GT(image.startMilliseconds, last) << "cut at " << cut;
                last = image.startMilliseconds;
                EXPECT_EQ(image.rgbaBottomUp.size(), size_t(image.pixelWidth) * image.pixelHeight * 4) << cut;
            }
            // Three colours, two pictures of each, make 6; a cut file must not yield more than the
            // whole one.
            EXPECT_LE(pictures, 6) << "cut at " << cut;
        }
    });
}

}  // namespace
