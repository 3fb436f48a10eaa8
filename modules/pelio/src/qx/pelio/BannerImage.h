#pragma once
// The picture of a promotion banner: the bytes the service sent, PNG or
// JPEG, decoded into an engine image of power-of-two size with the picture
// in its top-left corner (the banner keeps the picture's own size).
//
// The bytes come from the maker's server and are not trusted: anything
// that is not a whole PNG or JPEG, more than kMaxBannerBytes of it, or a
// picture wider or taller than kMaxBannerSide, gives no image, with a log
// line.
//
// Threads: any; nothing is shared.

#include <cstddef>
#include <cstdint>

#include "platform/linux/qx/ImageConversion.h"

namespace qx {
namespace pelio {

// Larger pictures become no texture the renderer draws.
constexpr int kMaxBannerSide = 2048;
constexpr size_t kMaxBannerBytes = 4u * 1024u * 1024u;

// Straight RGBA, top row first. False, with a log line, for bytes that are
// not a picture within the limits; `out` is then untouched.
bool DecodeBannerPicture(const uint8_t* bytes, size_t count, PlatformImage& out);
// The JPEG half of it, for JPEG bytes alone.
bool DecodeJPEG(const uint8_t* bytes, size_t count, PlatformImage& out);

struct BannerPicture {
    boost::intrusive_ptr<::m3g::Image2D> image;
    // The picture's own size, 0 x 0 without one.
    int32_t width = 0;
    int32_t height = 0;
};
// The decoded picture as an engine image (qx::ImageToImage2D); no image and
// 0 x 0 for bytes DecodeBannerPicture refuses.
BannerPicture MakeBannerPicture(const uint8_t* bytes, size_t count);

}  // namespace pelio
}  // namespace qx
