/*
 * Writes a texture pack as raw bytes in two independent steps. Description turns boxes into a
 * database with one bag for each box; File writes the header and the pages and puts the
 * description string it is given into the first page. Neither step checks the other, so a test can
 * pass damaged description bytes or a box whose texture number has no page.
 */
#include "support/TexturePackFileBuilder.h"

#include "support/M3GBuilder.h"
#include "support/SbObjectBuilder.h"

namespace support {

namespace {

using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;

constexpr uint8_t kTypeImage = 10;
constexpr uint32_t kParamTexturePack = 500;
constexpr uint8_t kFormatAlpha = 96;

SbObjectBuilder::IntFields RectangleFields(const qx::BaseRectangle<int>& r)
{
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

}  // namespace

std::string TexturePackFileBuilder::Description(const std::vector<Box>& boxes)
{
    SbObjectBuilder db;
    std::vector<int> bags;
    for (const Box& box : boxes) {
        const int bag = db.Bag();
        db.String(bag, "name", box.name)
            .Int(bag, "texture", box.texture)
            .Int(bag, "source_width", box.sourceWidth)
            .Int(bag, "source_height", box.sourceHeight)
            .Int(bag, "content_scale", box.contentScale)
            .Embedded(bag, "source_rect", "Rectangle", RectangleFields(box.source))
            .Embedded(bag, "dest_rect", "Rectangle", RectangleFields(box.dest));
        bags.push_back(bag);
    }
    db.Ref(SbObjectBuilder::kRoot, "boxes", db.Array(bags));
    return db.BuildString();
}

std::string TexturePackFileBuilder::File(const std::vector<PageSize>& pages, const std::string& description)
{
    M3GBuilder file;
    file.AddHeader();
    for (size_t i = 0; i < pages.size(); ++i) {
        const uint32_t width = pages[i].first;
        const uint32_t height = pages[i].second;
        std::vector<M3GRecord::Parameter> parameters;
        // An empty description leaves the parameter out altogether instead of writing one of zero
        // length.
        if (i == 0 && !description.empty())
            parameters.push_back({kParamTexturePack, description});
        M3GRecord page;
        // The order of these calls is the byte layout of the image record, so it must not change;
        // the zero after the height is the length of an empty palette.
        page.Object3D(0, {}, parameters).U8(kFormatAlpha).Bool(false).U32(width).U32(height).U32(0);
        // The length prefix and the data use the same product and must stay in step: a 64 x 32
        // page has 2048 bytes.
        page.U32(width * height).Bytes(std::string(width * height, '\x7f'));
        file.Add(kTypeImage, page);
    }
    return file.Build();
}

}  // namespace support
