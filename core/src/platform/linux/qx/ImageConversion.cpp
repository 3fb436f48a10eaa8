#include "platform/linux/qx/ImageConversion.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "qx/IInputStream.h"
#include "qx/NextPowerOfTwo.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

struct PngReader {
    const uint8_t* bytes;
    size_t count;
    size_t offset;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    PngReader* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->count - r->offset)
        png_error(png, "truncated data");
    std::memcpy(out, r->bytes + r->offset, length);
    r->offset += length;
}

void OnError(png_structp png, png_const_charp message)
{
    QX_LOG(qx::log::warn) << "PNG: " << message << "\n";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Pictures become textures, and the renderer draws none wider or taller.
constexpr png_uint_32 kMaxPictureSide = ::m3g::OpenGLES11Renderer::kMaxTextureSide;
// Ancillary chunks (text, profiles) are read whole; none we use comes near
// this, in bytes.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
// Deflate expands its input at most about 1032 times, so a file can hold no
// more image data than this many times its own size.
constexpr uint64_t kMaxDeflateRatio = 1032;

}  // namespace

bool DecodePNG(const uint8_t* bytes, size_t count, PlatformImage& out)
{
    if (!bytes || count < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        QX_LOG(qx::log::warn) << "PNG: not a PNG file\n";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReader reader{bytes, count, 0};
    // Everything that libpng may jump out of lives outside this frame, so
    // nothing is left half-made when it does.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    // What libpng calls benign (a chunk too large among them) it would only
    // warn about and carry on; a file that bad is refused.
    png_set_benign_errors(png, 0);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The picture is allocated whole before its rows are read, so its size
    // must be one the bytes left could hold.
    const uint64_t imageBits =
        static_cast<uint64_t>(width) * height * png_get_channels(png, info) * static_cast<uint64_t>(depth);
    if (imageBits / 8 / kMaxDeflateRatio > count - reader.offset) {
        QX_LOG(qx::log::warn) << "PNG: " << width << " x " << height << " picture in " << count
                              << " bytes cannot be whole\n";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Whatever the file holds, read 8-bit RGBA.
    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4u)
        png_error(png, "unexpected row layout");
    pixels.resize(static_cast<size_t>(width) * height * 4u);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4u;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.swap(pixels);
    return true;
}

bool DecodePNG(IInputStream& stream, PlatformImage& out)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (;;) {
        const int n = stream.Read(chunk, static_cast<int>(sizeof chunk));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > (256u << 20)) {
            QX_LOG(qx::log::warn) << "PNG: refusing a file over 256 MiB\n";
            return false;
        }
    }
    return DecodePNG(bytes.data(), bytes.size(), out);
}

boost::intrusive_ptr<::m3g::Image2D> ImageToImage2D(const PlatformImage& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4u) {
        QX_LOG(qx::log::warn) << "ImageToImage2D: no picture to convert\n";
        return boost::intrusive_ptr<::m3g::Image2D>();
    }
    const int w = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(picture.width)));
    const int h = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(picture.height)));
    boost::intrusive_ptr<::m3g::Image2D> image(
        new ::m3g::Image2D(static_cast<int>(::m3g::Image2D::kSingleLevelFlag) | ::m3g::Image2D::RGBA, w, h));
    unsigned char* level = image->GetMipMapData(0);
    if (!level) {
        QX_LOG(qx::log::warn) << "ImageToImage2D: cannot make a " << w << " x " << h << " image\n";
        return boost::intrusive_ptr<::m3g::Image2D>();
    }
    // The padding is zero, never what the storage happened to hold.
    std::memset(level, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* src = picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4u;
        // The picture's top row goes to stored row height - 1.
        unsigned char* dst = level + static_cast<size_t>(picture.height - 1 - y) * w * 4u;
        for (int x = 0; x < picture.width; ++x, src += 4, dst += 4) {
            const unsigned a = src[3];
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<unsigned char>((src[c] * a + 127u) / 255u);
            dst[3] = static_cast<unsigned char>(a);
        }
    }
    image->Invalidate(::m3g::Image2D::Region{0, 0, w, h});
    return image;
}

std::u16string StringToUTF16(const String& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else if (c > 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xFFFD));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

String StringFromUTF16(const std::u16string& s)
{
    String out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const uint32_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            const uint32_t low = s[++i];
            out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

}  // namespace qx
