/*
 * Lays pictures out on one square page and stores that page as a single image with the pack's
 * description attached. Each picture must arrive with its source rectangle and its place on the
 * page already set, since nothing here moves them or checks them for overlap. A caller can find a
 * free place beforehand with the search at the end, which reads the rectangles it is given and
 * leaves adding the new one to the caller.
 */
#include "TexturePackFile.h"

#include <algorithm>

#include "M3GWriter.h"
#include "SampleIcons.h"

namespace samplecontent {

namespace {

// The user parameter that carries a pack's description.
constexpr uint32_t kParamTexturePack = 500;

}  // namespace

std::string MakeTexturePackFile(int pageSize, const std::vector<PackPicture>& pictures)
{
    Canvas page(pageSize, pageSize);
    std::vector<PackImage> images;
    for (const PackPicture& p : pictures) {
        // An image that stands for a meaning is that meaning's glyph, the
        // same in every pack.
        SampleIconLook look;
        if (FindSampleIconLook(p.image.name, look)) {
            // Drawn on a copy, so that when drawing fails the picture's own pixels are still there
            // for the plain copy below.
            Canvas icon = p.full;
            if (DrawSampleIcon(icon, look)) {
                page.Copy(icon, p.image.sourceRect, p.image.destRect.x, p.image.destRect.y);
                images.push_back(p.image);
                continue;
            }
        }
        page.Copy(p.full, p.image.sourceRect, p.image.destRect.x, p.image.destRect.y);
        images.push_back(p.image);
    }
    const std::string description = WritePackDescription(images);
    if (description.empty())
        return std::string();
    M3GWriter file;
    if (!file.AddImage(page.GetWidth(), page.GetHeight(), page.GetBottomUpPremultipliedRGBA(),
                       {{kParamTexturePack, description}}))
        return std::string();
    return file.Build();
}

bool FindFreePackPlace(int pageSize, int width, int height, const std::vector<qx::BaseRectangle<int>>& taken,
                       qx::BaseRectangle<int>& place)
{
    const int gutter = 4;
    const auto clear = [&](int x, int y) {
        return std::all_of(taken.begin(), taken.end(), [&](const qx::BaseRectangle<int>& other) {
            // Clear of the other rectangle when a full gutter parts them along at least one axis:
            // beside one at x 0 and 16 wide, x 20 is the first that passes.
            return x >= other.x + other.width + gutter || other.x >= x + width + gutter ||
                   y >= other.y + other.height + gutter || other.y >= y + height + gutter;
        });
    };
    // For a page of 64 and a 16 x 16 picture, x runs from 44 down to 0. A picture too wide to
    // leave the gutter at the right skips the loop, and place stays as it was.
    for (int x = pageSize - width - gutter; x >= 0; x -= gutter)
        for (int y = 0; y + height <= pageSize; y += gutter)
            if (clear(x, y)) {
                place = qx::BaseRectangle<int>(x, y, width, height);
                return true;
            }
    return false;
}

}  // namespace samplecontent
