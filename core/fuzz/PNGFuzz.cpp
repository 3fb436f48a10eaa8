// PNG decoding into the platform's picture and on into a 3D image.

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/qx/ImageConversion.h"
#include "support/PngBuilder.h"

namespace {

qx::fuzz::Seeds PngSeeds()
{
    std::vector<uint8_t> gradient;
    for (int i = 0; i < 4 * 4; ++i) {
        // i stops at 15, so v runs from 0 to 240 in steps of 16 and fits in a byte; the last pixel
        // is {240, 15, 40, 143}.
        const uint8_t v = static_cast<uint8_t>(i * 16);
        gradient.insert(gradient.end(), {v, static_cast<uint8_t>(255 - v), 40, static_cast<uint8_t>(128 + i)});
    }
    // Pixels take four bytes each, so the 3 x 1 picture needs the 12 bytes given here.
    return {support::BuildPng(4, 4, gradient), support::BuildPng(1, 1, {255, 0, 0, 255}),
            support::BuildPng(3, 1, std::vector<uint8_t>(12, 200))};
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::PlatformImage picture;
    if (!qx::DecodePNG(data, size, picture))
        return false;
    // A picture that decodes but does not convert counts as not read.
    return qx::ImageToImage2D(picture) != nullptr;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithPngChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("png", ReadInput, PngSeeds);
