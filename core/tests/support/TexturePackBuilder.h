#pragma once
// Texture packs made in memory for tests that draw pack images on real
// pixels: each image gets a page of its own (so linear sampling never
// bleeds a neighbour in), and the pack's description is built from the
// format table (the "boxes" of user parameter 500) with SbObjectBuilder,
// then read by the real TexturePack::Load.
//
//   const auto pack = TexturePackBuilder()
//                         .Solid("dot", 4, 4, 0xFF0000FF)
//                         .Quadrants("tiles", 8, kRed, kGreen, kBlue, kWhite)
//                         .Build();

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"

namespace qx {
class TexturePack;
}  // namespace qx

namespace support {

class TexturePackBuilder {
public:
    // An image of width x height texels given top row first, packed
    // 0xRRGGBBAA. Its full size is fullWidth x fullHeight points, of which
    // the texels are the part at kept (the rest was trimmed transparent).
    TexturePackBuilder& Image(const std::string& name, int width, int height, const std::vector<uint32_t>& topRowFirst,
                              int fullWidth, int fullHeight, const qx::BaseRectangle<int>& kept);
    // An untrimmed image of one colour.
    TexturePackBuilder& Solid(const std::string& name, int width, int height, uint32_t rgba);
    // An untrimmed square of 2 x 2 quadrants, each half x half texels:
    // top-left, top-right, bottom-left, bottom-right.
    TexturePackBuilder& Quadrants(const std::string& name, int half, uint32_t topLeft, uint32_t topRight,
                                  uint32_t bottomLeft, uint32_t bottomRight);

    boost::shared_ptr<qx::TexturePack> Build() const;

private:
    struct Entry {
        std::string name;
        int width;
        int height;
        std::vector<uint32_t> texels;
        int fullWidth;
        int fullHeight;
        qx::BaseRectangle<int> kept;
    };
    std::vector<Entry> m_Entries;
};

}  // namespace support
