#pragma once
// Texture pack files (".m3g") built from the format tables: pages of one
// byte per pixel (M3GBuilder) and the description of the packed images
// (SbObjectBuilder) in user parameter 500 of the first page, every field of
// each record written. For readers' tests and fuzz seeds; nothing here goes
// through the game's own loaders.
//
//   const std::string description = TexturePackFileBuilder::Description({{"dot", 0, 4, 4, 1, {}, {0, 0, 4, 4}}});
//   const std::string file = TexturePackFileBuilder::File({{64, 32}}, description);

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qx/BaseRectangle.h"

namespace support {

class TexturePackFileBuilder {
public:
    // One record of the description's "boxes".
    struct Box {
        std::string name;
        int texture = 0;
        int sourceWidth = 0;
        int sourceHeight = 0;
        int contentScale = 1;
        qx::BaseRectangle<int> source;
        qx::BaseRectangle<int> dest;
    };
    using PageSize = std::pair<uint32_t, uint32_t>;

    // The description database of the boxes, as ".sb" bytes.
    static std::string Description(const std::vector<Box>& boxes);
    // A file of one image record a page, each of width x height alpha
    // texels and immutable; the description, when given, in user parameter
    // 500 of the first.
    static std::string File(const std::vector<PageSize>& pages, const std::string& description);
};

}  // namespace support
