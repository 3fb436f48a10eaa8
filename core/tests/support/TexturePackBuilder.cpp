/*
 * Turns a list of test images into a texture pack by way of a description and the loader, instead
 * of filling in the pack directly. Solid and Quadrants compute their texels and pass them to
 * Image, which only stores an entry. Build makes one RGBA page and one description record from
 * each entry, attaches the finished description to the first page and hands the pages to Load.
 */
#include "support/TexturePackBuilder.h"

#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/qx/m3g/Loader.h"
#include "qx/MemoryBuffer.h"
#include "qx/TexturePack.h"
#include "support/SbObjectBuilder.h"

namespace support {

// Nothing is checked here: topRowFirst must hold at least width * height values, because Build
// reads that many.
TexturePackBuilder& TexturePackBuilder::Image(const std::string& name, int width, int height,
                                              const std::vector<uint32_t>& topRowFirst, int fullWidth, int fullHeight,
                                              const qx::BaseRectangle<int>& kept)
{
    m_Entries.push_back({name, width, height, topRowFirst, fullWidth, fullHeight, kept});
    return *this;
}

TexturePackBuilder& TexturePackBuilder::Solid(const std::string& name, int width, int height, uint32_t rgba)
{
    return Image(name, width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), rgba), width, height,
                 qx::BaseRectangle<int>(0, 0, width, height));
}

TexturePackBuilder& TexturePackBuilder::Quadrants(const std::string& name, int half, uint32_t topLeft,
                                                  uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight)
{
    const int side = 2 * half;
    std::vector<uint32_t> texels;
    // With half = 2 the square is 4 x 4: rows 0 and 1 hold two topLeft then two topRight texels,
    // rows 2 and 3 two bottomLeft then two bottomRight.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            texels.push_back(y < half ? (x < half ? topLeft : topRight) : (x < half ? bottomLeft : bottomRight));
    }
    return Image(name, side, side, texels, side, side, qx::BaseRectangle<int>(0, 0, side, side));
}

namespace {

SbObjectBuilder::IntFields RectangleFields(const qx::BaseRectangle<int>& r)
{
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

// RGBA bytes, bottom row first, as Image2D takes them.
std::vector<unsigned char> BottomRowFirst(int width, int height, const std::vector<uint32_t>& topRowFirst)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(width * height * 4));
    // Rows are taken from last to first while texels keep their order within a row, so a 2 x 2
    // image with texels 0, 1, 2, 3 comes out as 2, 3, 0, 1.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgba = topRowFirst[static_cast<size_t>(y * width + x)];
            // The shifts 24, 16, 8 and 0 give red, green, blue and alpha in turn whatever the
            // machine's byte order: 0xFF000080 becomes the bytes FF, 00, 00, 80.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<unsigned char>(rgba >> shift));
        }
    }
    return bytes;
}

}  // namespace

boost::shared_ptr<qx::TexturePack> TexturePackBuilder::Build() const
{
    SbObjectBuilder db;
    std::vector<int> boxes;
    std::vector<boost::intrusive_ptr<m3g::Object3D>> pages;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& e = m_Entries[i];
        const int box = db.Bag();
        // The entry's index doubles as its page number, which holds because each pass adds exactly
        // one page. source_rect places the texels within the full image, while dest_rect covers
        // the whole page: 4 x 4 texels kept at (2, 3) of a 10 x 10 image give (2, 3, 4, 4) and (0,
        // 0, 4, 4).
        db.String(box, "name", e.name)
            .Int(box, "texture", static_cast<int32_t>(i))
            .Int(box, "source_width", e.fullWidth)
            .Int(box, "source_height", e.fullHeight)
            .Int(box, "content_scale", 1)
            .Embedded(box, "source_rect", "Rectangle", RectangleFields(e.kept))
            .Embedded(box, "dest_rect", "Rectangle", RectangleFields(qx::BaseRectangle<int>(0, 0, e.width, e.height)));
        boxes.push_back(box);
        m3g::Image2D* page = new m3g::Image2D(m3g::Image2D::RGBA, e.width, e.height);
        page->Commit(BottomRowFirst(e.width, e.height, e.texels).data(), false);
        pages.emplace_back(page);
    }
    db.Ref(SbObjectBuilder::kRoot, "boxes", db.Array(boxes));
    // Without entries there is no page to carry the description, so Load receives an empty list.
    if (!pages.empty()) {
        const std::string description = db.BuildString();
        pages.front()->SetUserData(qx::m3g::Loader::kParamTexturePack,
                                   qx::MemoryBuffer(description.data(), description.size()));
    }
    return qx::TexturePack::Load(pages);
}

}  // namespace support
