/*
 * Tests how PNG and JPEG bytes become banner images, first by calling the decoding functions
 * directly and then through the whole module. The helpers build pictures in memory with colours
 * computed from the pixel's position, and two of them rewrite the size fields of a finished file
 * so that its header claims a size its data does not have. Accepted pictures must keep their own
 * size beside an image with power-of-two sides; refused ones must give no image, a zero size and a
 * log line. The module test raises an event on a fake library and must call DeliverAnswers before
 * it looks at the callback's result.
 */
#include "qx/pelio/BannerImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "FakeServiceLibrary.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/pelio/PELIO.h"
#include "support/Captured.h"
#include "support/PngBuilder.h"

namespace {

using qx::pelio::MakeBannerPicture;

// A w x h picture whose pixel (x, y) is (x, y, 7, 255), top row first.
std::vector<uint8_t> Pixels(int w, int h)
{
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(w) * h * 4);
    // The casts wrap at 256, so in a picture 300 wide the pixel at x = 299 has red 43.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    return px;
}

// JPEG files written by the system's JPEG library.
std::vector<uint8_t> BuildJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates one itself. Pointer and size are final after
    // jpeg_finish_compress, and the buffer is then the caller's to free, which is done below once
    // the bytes are copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above, and they include a quality, so the
    // quality of 95 has to be set after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which therefore serves as both loop counter and
    // row number.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<uint8_t>(x);
            row[x * 3 + 1] = static_cast<uint8_t>(info.next_scanline);
            row[x * 3 + 2] = 200;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The frame header's size fields (marker FFC0: length, precision, height,
// width) rewritten, the rest of the file as it was.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, int width, int height)
{
    // Starts behind the two-byte start marker, and the bound keeps i + 8, the last byte written,
    // inside the file. A size of 20000 is 0x4E20 and is stored high byte first as 4E 20.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
    }
    // Marks the test as failed but does not stop it, so the unchanged file is still returned.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A PNG header claiming the size, with a scrap of image data.
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    // Signature (8), IHDR length and type (8), then width and height.
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers high byte first: 20000 becomes 00 00 4E 20.
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // The header's checksum over type and data.
    uint32_t crc = 0xffffffffu;
    // Bytes 12 to 28 are the four type bytes and the 13 data bytes; the checksum follows at 29.
    // Without a matching one, a decoder could refuse the header for its checksum and the claimed
    // size would go untested.
    for (int i = 12; i < 29; ++i) {
        crc ^= png[i];
        // The term 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // constant is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST(BannerImageTest, PicturesBecomePowerOfTwoImagesKeepingTheirOwnSize)
{
    // Sides go up to the next power of two, so 300 x 100 needs 512 x 128, while sides that already
    // are powers, down to 1 and up to 2048, stay as they are.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height, imageWidth, imageHeight;
    } cases[] = {
        {"PNG 300 x 100", support::BuildPng(300, 100, Pixels(300, 100)), 300, 100, 512, 128},
        {"JPEG 300 x 100", BuildJpeg(300, 100), 300, 100, 512, 128},
        {"PNG 64 x 64", support::BuildPng(64, 64, Pixels(64, 64)), 64, 64, 64, 64},
        {"JPEG 1 x 1", BuildJpeg(1, 1), 1, 1, 1, 1},
        {"JPEG at the largest side", BuildJpeg(2048, 8), 2048, 8, 2048, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qx::pelio::BannerPicture picture = MakeBannerPicture(c.bytes.data(), c.bytes.size());
        // Guards the dereferences below. A failure here ends the whole test, so the remaining
        // cases do not run.
        ASSERT_TRUE(picture.image);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.image->GetWidth(), c.imageWidth);
        EXPECT_EQ(picture.image->GetHeight(), c.imageHeight);
    }
}

TEST(BannerImageTest, TheJpegsPixelsArriveUpright)
{
    const std::vector<uint8_t> jpeg = BuildJpeg(40, 20);
    qx::PlatformImage picture;
    ASSERT_TRUE(qx::pelio::DecodeJPEG(jpeg.data(), jpeg.size(), picture));
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 20);
    // Pixel (30, 10), top row first: red 30, green 10, blue 200 (within the
    // compression's error), opaque.
    const uint8_t* p = &picture.rgba[(10 * 40 + 30) * 4];
    // Red and blue lie 170 apart, so swapped channels would fail far outside the tolerance of 6.
    // Alpha is compared exactly because JPEG has none and the decoder must supply it.
    EXPECT_NEAR(p[0], 30, 6);
    EXPECT_NEAR(p[1], 10, 6);
    EXPECT_NEAR(p[2], 200, 6);
    EXPECT_EQ(p[3], 255);
}

TEST(BannerImageTest, HostileOrBrokenPicturesGiveNoImage)
{
    const std::vector<uint8_t> png = support::BuildPng(300, 100, Pixels(300, 100));
    const std::vector<uint8_t> jpeg = BuildJpeg(300, 100);
    // One byte over the limit, led by the JPEG start bytes FF D8 so that the data is not plainly
    // of an unknown format.
    std::vector<uint8_t> tooLarge(qx::pelio::kMaxBannerBytes + 1, 0);
    tooLarge[0] = 0xFF;
    tooLarge[1] = 0xD8;
    std::vector<uint8_t> brokenJpeg = jpeg;
    // The first half and the last two bytes stay, so the file still begins and ends like a JPEG
    // and the damage lies in between.
    for (size_t i = brokenJpeg.size() / 2; i < brokenJpeg.size() - 2; ++i)
        brokenJpeg[i] = 0x00;
    // The width of 2049 is one more than the largest side accepted in the test above, which pins
    // the limit from both sides.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"PNG 20000 x 20000", WithPngSize(png, 20000, 20000)},
        {"JPEG 20000 x 20000", WithJpegSize(jpeg, 20000, 20000)},
        {"JPEG 2049 wide", WithJpegSize(jpeg, 2049, 100)},
        {"JPEG 0 high", WithJpegSize(jpeg, 300, 0)},
        {"PNG cut short", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"JPEG cut short", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4)},
        {"JPEG with a corrupt stretch", brokenJpeg},
        {"more than 4 MiB", tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::pelio::BannerPicture picture;
        // Empty input goes in as a null pointer with length 0, so that pair is covered too. The
        // log is captured because a refusal must also leave a message.
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { picture = MakeBannerPicture(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()); });
        EXPECT_FALSE(picture.image);
        EXPECT_EQ(picture.width, 0);
        EXPECT_EQ(picture.height, 0);
        EXPECT_NE(log, "");
    }
}

// A banner answer through the module: its picture is decoded where the
// answer arrives and reaches the game thread's callback with it.
TEST(BannerImageTest, ABannerAnswerCarriesItsPictureToTheCallback)
{
    using qx::pelio::PELIO;
    PELIO::Shutdown();
    qx::MainThreadQueue mainThread;
    auto library = std::make_shared<qx::pelio::testing::FakeServiceLibrary>();
    qx::pelio::ModuleSetup setup;
    setup.library = library;
    setup.mainThread = &mainThread;
    setup.version = L"1";
    qx::testsupport::CapturedStderr([&] { ASSERT_TRUE(PELIO::Init(100, setup)); });
    const std::vector<uint8_t> jpeg = BuildJpeg(300, 100);
    const struct {
        const char* name;
        // Built from iterators, so zero bytes inside the JPEG are kept; a plain C string would end
        // at the first one.
        std::string bytes;
        int width, height;
        bool image;
    } cases[] = {
        {"a JPEG", std::string(jpeg.begin(), jpeg.end()), 300, 100, true},
        {"broken bytes", "\xFF\xD8 not really", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::pelio::BannerList got;
        PELIO::GetPELIO().GetBanners(qx::StringFromStdString(c.name), 1, [&got](const qx::pelio::BannerList& list) { got = list; });
        qx::pelio::BannerAnswer answer;
        answer.id = 12;
        answer.url = L"https://example.invalid/cars";
        answer.imageBytes = c.bytes;
        qx::testsupport::CapturedStderr(
            [&] { library->Raise(qx::pelio::MTX_EVENT_BANNER_DONE, 1, &answer); });
        // The callback runs by way of this call, so the checks on the list come after it. The list
        // is captured by reference and must still exist here.
        PELIO::GetPELIO().DeliverAnswers();
        // Broken picture bytes do not drop the banner: its id and address still arrive, with size
        // 0 x 0 and no image.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, 12);
        EXPECT_EQ(got[0].url, L"https://example.invalid/cars");
        // The test sets no type on the answer, and the banner is then expected to carry this text.
        EXPECT_EQ(got[0].type, L"Type?");
        EXPECT_EQ(got[0].width, c.width);
        EXPECT_EQ(got[0].height, c.height);
        EXPECT_EQ(static_cast<bool>(got[0].image), c.image);
    }
    // The module was given a pointer to the local queue, so it is shut down before that queue goes
    // out of scope.
    PELIO::Shutdown();
}

}  // namespace
