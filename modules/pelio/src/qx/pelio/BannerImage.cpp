/*
 * Turns the bytes of a PNG or JPEG picture into an engine image with its size, within limits on
 * bytes and side length. The leading bytes choose the decoder; either one yields RGBA pixels,
 * which are then converted to the image. JPEG errors leave libjpeg by a long jump, so the decode
 * state is owned by the caller of the function that sets the jump point. Each decode fills a local
 * picture first and moves it to the output only on success.
 */
#include "qx/pelio/BannerImage.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

const uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(const uint8_t* bytes, size_t count, const uint8_t* prefix, size_t length)
{
    if (count < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != prefix[i])
            return false;
    return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decode with the message kept.
struct JpegError {
    // Must stay the first member: the handlers cast libjpeg's pointer to the manager back to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a corrupt stretch that libjpeg would fill in grey) make the
// picture one we do not show.
void OnJpegMessage(j_common_ptr info, int level)
{
    // Negative levels are libjpeg's warnings; trace messages, at zero and above, are dropped.
    if (level < 0) {
        JpegError* error = reinterpret_cast<JpegError*>(info->err);
        (*info->err->format_message)(info, error->message);
        std::longjmp(error->jump, 1);
    }
}

// Everything the jump may leave behind lives outside the frame that
// calls setjmp, so nothing is half-made when it is taken.
struct JpegDecode {
    jpeg_decompress_struct info;
    JpegError error;
    std::vector<uint8_t> rgb;
    bool created = false;
};

bool InternalDecodeJPEG(JpegDecode& d, const uint8_t* bytes, size_t count, PlatformImage& out)
{
    d.info.err = jpeg_std_error(&d.error.manager);
    // The handlers go in after jpeg_std_error, which fills the manager with its defaults and would
    // overwrite them.
    d.error.manager.error_exit = OnJpegError;
    d.error.manager.emit_message = OnJpegMessage;
    d.error.message[0] = '\0';
    // Returns 0 when first called and 1 when a handler jumps back. It has to come before the first
    // libjpeg call that can fail.
    if (setjmp(d.error.jump)) {
        QX_LOG(g_PELIOWarn) << "JPEG: " << d.error.message << "\n";
        return false;
    }
    jpeg_create_decompress(&d.info);
    // Stays false if creation itself jumps out, so the caller does not destroy a decoder that was
    // never set up.
    d.created = true;
    // libjpeg reads straight from the caller's bytes, which must stay valid until decoding ends.
    jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(count));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        QX_LOG(g_PELIOWarn) << "JPEG: no picture in the data\n";
        return false;
    }
    // The header alone gives the size, so an oversized picture is refused before any pixel memory
    // is allocated.
    if (d.info.image_width == 0 || d.info.image_height == 0 || d.info.image_width > kMaxBannerSide ||
        d.info.image_height > kMaxBannerSide) {
        QX_LOG(g_PELIOWarn) << "JPEG: " << d.info.image_width << " x " << d.info.image_height
                            << " picture refused (at most " << kMaxBannerSide << " a side)\n";
        return false;
    }
    // Has to sit between reading the header, which sets the default output format, and starting
    // the decompression, which fixes it.
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 3) {
        QX_LOG(g_PELIOWarn) << "JPEG: unexpected " << d.info.output_components << " components\n";
        return false;
    }
    const size_t width = d.info.output_width;
    const size_t height = d.info.output_height;
    d.rgb.resize(width * height * 3u);
    while (d.info.output_scanline < d.info.output_height) {
        // Rows are packed without padding: at a width of 10, row 3 starts at byte 90. Reading a
        // row advances output_scanline, which ends the loop.
        JSAMPROW row = d.rgb.data() + static_cast<size_t>(d.info.output_scanline) * width * 3u;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
            QX_LOG(g_PELIOWarn) << "JPEG: truncated at row " << d.info.output_scanline << "\n";
            return false;
        }
    }
    jpeg_finish_decompress(&d.info);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.resize(width * height * 4u);
    // Widens RGB to opaque RGBA: pixel 2 is read from bytes 6 to 8 and written to bytes 8 to 11.
    for (size_t i = 0; i < width * height; ++i) {
        out.rgba[i * 4 + 0] = d.rgb[i * 3 + 0];
        out.rgba[i * 4 + 1] = d.rgb[i * 3 + 1];
        out.rgba[i * 4 + 2] = d.rgb[i * 3 + 2];
        out.rgba[i * 4 + 3] = 0xFF;
    }
    return true;
}

}  // namespace

bool DecodeJPEG(const uint8_t* bytes, size_t count, PlatformImage& out)
{
    if (!bytes || count < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        QX_LOG(g_PELIOWarn) << "JPEG: not a JPEG file\n";
        return false;
    }
    JpegDecode decode;
    PlatformImage picture;
    const bool ok = InternalDecodeJPEG(decode, bytes, count, picture);
    // Reached after success, refusal and jump alike, so libjpeg's memory is released on each path.
    if (decode.created)
        jpeg_destroy_decompress(&decode.info);
    if (ok)
        out = std::move(picture);
    return ok;
}

bool DecodeBannerPicture(const uint8_t* bytes, size_t count, PlatformImage& out)
{
    if (!bytes || count == 0) {
        QX_LOG(g_PELIOWarn) << "Banner: no picture data\n";
        return false;
    }
    if (count > kMaxBannerBytes) {
        QX_LOG(g_PELIOWarn) << "Banner: " << count << " bytes of picture refused (at most " << kMaxBannerBytes
                            << ")\n";
        return false;
    }
    PlatformImage picture;
    bool ok = false;
    if (StartsWith(bytes, count, kPNGSignature, sizeof kPNGSignature)) {
        ok = DecodePNG(bytes, count, picture);
        // A PNG's sides are checked once it is decoded, whereas the JPEG path checks them from the
        // header.
        if (ok && (picture.width > kMaxBannerSide || picture.height > kMaxBannerSide)) {
            QX_LOG(g_PELIOWarn) << "Banner: " << picture.width << " x " << picture.height
                                << " picture refused (at most " << kMaxBannerSide << " a side)\n";
            ok = false;
        }
    } else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        ok = DecodeJPEG(bytes, count, picture);
    } else {
        QX_LOG(g_PELIOWarn) << "Banner: the picture is neither PNG nor JPEG\n";
    }
    if (ok)
        out = std::move(picture);
    return ok;
}

BannerPicture MakeBannerPicture(const uint8_t* bytes, size_t count)
{
    BannerPicture banner;
    PlatformImage picture;
    if (!DecodeBannerPicture(bytes, count, picture))
        return banner;
    banner.image = ImageToImage2D(picture);
    // The size is filled in only along with an image, so a failure returns the banner as
    // default-constructed.
    if (!banner.image)
        return banner;
    banner.width = picture.width;
    banner.height = picture.height;
    return banner;
}

}  // namespace pelio
}  // namespace qx
