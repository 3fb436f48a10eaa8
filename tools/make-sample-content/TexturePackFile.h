#pragma once
// A texture pack's ".m3g" file: the images copied to their places on one
// square RGBA atlas page, and the pack's description in user parameter 500
// of the page, as the engine's texture-pack loader reads it.

#include <string>
#include <vector>

#include "Canvas.h"
#include "PackDescription.h"

namespace samplecontent {

struct PackPicture {
    PackImage image;
    // The full image, at its content scale.
    Canvas full;
};

// Empty when the file cannot be made.
std::string MakeTexturePackFile(int pageSize, const std::vector<PackPicture>& pictures);

// The first place of a width x height picture on the page that keeps a
// gutter of 4 clear of every rectangle taken, searched column by column
// from the page's right edge, each from the top; false when there is none.
bool FindFreePackPlace(int pageSize, int width, int height, const std::vector<qx::BaseRectangle<int>>& taken,
                       qx::BaseRectangle<int>& place);

}  // namespace samplecontent
