#pragma once
// The ".sb" description of a texture pack, written with the engine's own
// database: a struct "Rectangle" {x, y, width, height} and a root whose
// "boxes" array holds one object per image, with the fields the engine's
// texture-pack loader reads.

#include <string>
#include <vector>

#include "qx/BaseRectangle.h"

namespace samplecontent {

struct PackImage {
    std::string name;
    int page = 0;
    // In pixels of the full image.
    int sourceWidth = 0;
    int sourceHeight = 0;
    int contentScale = 1;
    // The part of the full image the atlas holds, in its pixels; where it
    // lies on its page, in the page's pixels (y down from the top row).
    qx::BaseRectangle<int> sourceRect;
    qx::BaseRectangle<int> destRect;
};

// The database image; empty when the database refuses something (which a
// few small records never make it do).
std::string WritePackDescription(const std::vector<PackImage>& images);

}  // namespace samplecontent
