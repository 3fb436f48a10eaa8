// The readers of image and texture records, with images fetched from
// external texture files through the object cache.

#include "microedition/qx/m3g/Loader.h"

#include <algorithm>
#include <memory>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryBuffer.h"
#include "qx/Path.h"

namespace qx {
namespace m3g {

namespace {

// Nesting of external-texture fetches on this thread (see
// kMaxExternalTextureNesting).
thread_local int s_ExternalNesting = 0;

struct NestingGuard {
    NestingGuard() { ++s_ExternalNesting; }
    ~NestingGuard() { --s_ExternalNesting; }
};

// Bytes an image commit reads from its source, by format, once Set has laid
// out the levels. Mirrors what the commit consumes so that a short pixel
// block is refused before the commit could read past it.
int64_t RequiredPixelBytes(const ::m3g::Image2D& image, bool palette)
{
    const int code = image.GetFormatCode();
    const int64_t pixels = static_cast<int64_t>(image.GetWidth()) * image.GetHeight();
    if (palette)
        return (code == ::m3g::Image2D::RGB || code == ::m3g::Image2D::RGBA) ? pixels : 0;
    switch (code) {
    case ::m3g::Image2D::RGB565:
        // Packed from 8-bit RGB source pixels.
        return 3 * pixels;
    case ::m3g::Image2D::ALPHA:
    case ::m3g::Image2D::LUMINANCE:
    case ::m3g::Image2D::LUMINANCE_ALPHA:
    case ::m3g::Image2D::RGB:
    case ::m3g::Image2D::RGBA:
    case ::m3g::Image2D::RGBA5551:
    case ::m3g::Image2D::RGBA4444:
        return image.GetMipMapDataSize(0);
    case ::m3g::Image2D::ATC_RGB:
    case ::m3g::Image2D::ATC_RGBA_EXPLICIT: {
        // Each level is preceded by a 12-byte header in the source.
        int64_t total = 0;
        for (int i = 0; i < image.GetNumMipMapLevels(); ++i)
            total += 12 + image.GetMipMapDataSize(i);
        return total;
    }
    case ::m3g::Image2D::PVRTC_RGB_4BPP:
    case ::m3g::Image2D::PVRTC_RGBA_4BPP: {
        // Levels of width 8 and below share one block of the source.
        int64_t offset = 0;
        int64_t needed = 0;
        for (int i = 0; i < image.GetNumMipMapLevels(); ++i) {
            const int size = image.GetMipMapDataSize(i);
            needed = std::max(needed, offset + size);
            if (image.GetMipMapWidth(i) > 8)
                offset += size;
        }
        return needed;
    }
    default:
        return 0;
    }
}

}  // namespace

boost::intrusive_ptr<::m3g::Image2D> Loader::LoadImage2D(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Image2D> image(new ::m3g::Image2D());
    LoadObject3D(image, in);

    boost::intrusive_ptr<::m3g::Image2D> external;
    const MemoryBuffer externalPath = image->GetUserData(kParamExternalTexture);
    if (m_ExternalTextures && externalPath.GetSize() > 0 && !m_RecordBroken) {
        String path = StringFromUTF8(externalPath.GetData(), static_cast<int32_t>(externalPath.GetSize()));
        if (path.empty() || path[0] != L'/')
            path = Path::Join(m_Folder, path);
        if (s_ExternalNesting >= kMaxExternalTextureNesting) {
            QX_LOG(warning) << "m3g::Loader: external texture " << path
                            << " is nested too deeply (files naming each other?); the embedded image is used\n";
        } else {
            NestingGuard guard;
            const ObjectCache::ObjectList objects = m_Cache.GetExternalTextureObjects(path);
            if (!objects.empty())
                external = dynamic_cast<::m3g::Image2D*>(objects[0].get());
        }
    }

    const uint8_t format = InternalU8(in);
    const bool isMutable = InternalBool(in);
    const int width = InternalToInt(InternalU32(in));
    const int height = InternalToInt(InternalU32(in));
    midp::array<signed char> palette;
    // Allocated with new[] because the image may take it over as level 0.
    std::unique_ptr<unsigned char[]> pixels;
    uint32_t pixelLength = 0;
    if (!isMutable) {
        const uint32_t paletteLength = InternalU32(in);
        if (!InternalReadArray(in, paletteLength, "palette bytes", palette))
            return nullptr;
        pixelLength = InternalU32(in);
        if (!InternalCheckCount(in, pixelLength, 1, "pixel bytes"))
            return nullptr;
        pixels.reset(new unsigned char[std::max<uint32_t>(pixelLength, 1)]);
        if (!InternalBytes(in, pixels.get(), pixelLength))
            return nullptr;
    }
    if (m_RecordBroken)
        return nullptr;
    if (external)
        return external;

    const bool compressed = image->IsCompressedFormat(format);
    const bool ownsLevel0 = !compressed;
    // Levels no pixel bytes back are capped, each and all of one file
    // together: a small file could otherwise name many of them.
    const auto unbackedTooLarge = [&](int64_t bytes, int64_t cap) {
        if (bytes <= cap && bytes <= kMaxUnbackedImageBytesPerFile - m_UnbackedImageBytes)
            return false;
        QX_LOG(warning) << "m3g::Loader: image of " << width << " x " << height << " without pixels refused ("
                        << m_UnbackedImageBytes << " bytes of such images made so far)\n";
        return true;
    };
    if (isMutable) {
        const int64_t bytes = ::m3g::Image2D::GetLevelDataSize(format, std::max(width, 0), std::max(height, 0));
        if (width > 0 && height > 0 && unbackedTooLarge(bytes, kMaxMutableImageBytes))
            return nullptr;
        if (image->Set(format, width, height, ownsLevel0))
            m_UnbackedImageBytes += bytes;
        return image;
    }
    const bool hasPalette = palette.length() > 0;
    // Set zero-fills the levels it makes, so level 0 must be backed by the
    // pixel bytes before it is laid out (the full need is checked after).
    // The 2-bit PVRTC levels are filled by the image itself and count as
    // made without pixels.
    const int code = static_cast<int>(format & ::m3g::Image2D::kFormatCodeMask);
    const bool indexed = code == ::m3g::Image2D::RGB || code == ::m3g::Image2D::RGBA;
    const bool selfFilled = !hasPalette && (code == ::m3g::Image2D::PVRTC_RGB_2BPP ||
                                            code == ::m3g::Image2D::PVRTC_RGBA_2BPP);
    const int64_t levelBytes = ::m3g::Image2D::GetLevelDataSize(format, width, height);
    const int64_t level0 = selfFilled  ? 0
                           : !hasPalette ? levelBytes
                           : indexed     ? static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0)
                                         : 0;
    if (selfFilled && unbackedTooLarge(levelBytes, kMaxUnbackedImageBytesPerFile))
        return nullptr;
    if (static_cast<int64_t>(pixelLength) < level0) {
        QX_LOG(warning) << "m3g::Loader: image of " << width << " x " << height << " has " << pixelLength
                        << " pixel bytes of at least " << level0 << " needed; dropped\n";
        return nullptr;
    }
    if (!image->Set(format, width, height, ownsLevel0))
        return image;  // refused by the image itself: an empty image
    if (selfFilled)
        m_UnbackedImageBytes += levelBytes;

    const int64_t required = RequiredPixelBytes(*image, hasPalette);
    if (static_cast<int64_t>(pixelLength) < required) {
        QX_LOG(warning) << "m3g::Loader: image of " << width << " x " << height << " has " << pixelLength
                        << " pixel bytes of " << required << " needed; dropped\n";
        return nullptr;
    }
    if (hasPalette) {
        // The palette commit expands the indices into its own levels and
        // keeps nothing of them, so they are released here.
        image->Commit(palette, reinterpret_cast<const signed char*>(pixels.get()));
        return image;
    }
    // The image takes over the pixels as its level 0 only for uncompressed
    // formats it knows; compressed levels are copied out and the block is
    // released here.
    const bool handOver = ownsLevel0 && ::m3g::Image2D::GetBitsPerPixel(format) != 0 && pixelLength > 0;
    if (image->Commit(pixels.get(), handOver) && handOver)
        pixels.release();
    return image;
}

boost::intrusive_ptr<::m3g::Texture2D> Loader::LoadTexture2D(DataInputStream& in)
{
    boost::intrusive_ptr<::m3g::Texture2D> texture(new ::m3g::Texture2D());
    LoadTransformable(texture, in);
    ::m3g::Image2D* image = InternalReadReference<::m3g::Image2D>(in);
    const uint32_t red = InternalU8(in);
    const uint32_t green = InternalU8(in);
    const uint32_t blue = InternalU8(in);
    const uint8_t blending = InternalU8(in);
    const uint8_t wrapS = InternalU8(in);
    const uint8_t wrapT = InternalU8(in);
    const uint8_t levelFilter = InternalU8(in);
    const uint8_t imageFilter = InternalU8(in);
    texture->SetImage(image);
    texture->SetBlendColor(static_cast<int>((red << 16) | (green << 8) | blue));
    texture->SetBlending(blending);
    texture->SetWrapping(wrapS, wrapT);
    texture->SetFiltering(levelFilter, imageFilter);
    return texture;
}

}  // namespace m3g
}  // namespace qx
