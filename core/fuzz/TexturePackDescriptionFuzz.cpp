// The description of a texture pack alone: the ".sb" database of named
// image boxes, put on two fixed pages (64 x 32 and 16 x 16) of a pack file
// that is otherwise whole, so that mutations reach the boxes' fields rather
// than the pages. Every image is asked for by name and measured.

#include <string>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"
#include "support/TexturePackFileBuilder.h"

namespace {

using support::SbObjectBuilder;
using support::TexturePackFileBuilder;

const wchar_t* const kNames[] = {L"button", L"icon", L"edge", L"odd", L"", L"missing"};

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // An empty description is no description at all: the pack loads empty.
    if (size == 0)
        return false;
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    files.Files().AddFile(L"/pack.m3g",
                          TexturePackFileBuilder::File({{64, 32}, {16, 16}}, qx::fuzz::ToText(data, size)));
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<qx::TexturePack> pack = qx::TexturePack::Load(L"/fuzz/pack.m3g", cache);
    if (!pack)
        return false;
    bool found = false;
    for (const wchar_t* name : kNames) {
        const boost::shared_ptr<qx::TextureImage> image = pack->GetImage(name, qx::TexturePack::QUIET);
        if (!image)
            continue;
        found = true;
        (void)(image->GetRightU() - image->GetLeftU() + image->GetTopV() - image->GetBottomV());
        (void)(image->GetSourceRect().height + image->GetSourceWidth() + image->GetContentScale());
    }
    return found;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

qx::fuzz::Seeds DescriptionSeeds()
{
    // A box whose rectangles are records of their own and whose fields are
    // of other kinds than the reader takes.
    SbObjectBuilder odd;
    const int rect = odd.Record("Rectangle");
    odd.Int(rect, "x", 1).Int(rect, "y", 1).Int(rect, "width", 2).Int(rect, "height", 2);
    const int box = odd.Bag();
    odd.String(box, "name", "odd").String(box, "texture", "0").Ref(box, "dest_rect", rect);
    odd.Float(box, "content_scale", 2.5f).Ref(box, "source_rect", SbObjectBuilder::kNoObject);
    odd.Ref(SbObjectBuilder::kRoot, "boxes", odd.Array({box}));
    return {
        qx::fuzz::ToSeed(TexturePackFileBuilder::Description({
            {"button", 0, 32, 16, 1, {0, 0, 32, 16}, {0, 0, 32, 16}},
            {"icon", 1, 8, 8, 2, {0, 0, 8, 8}, {8, 8, 8, 8}},
            {"edge", 0, 64, 32, 1, {0, 0, 64, 32}, {0, 0, 64, 32}},
        })),
        odd.Build(),
    };
}

}  // namespace

QX_FUZZ_TARGET("texturepackdescription", ReadInput, DescriptionSeeds);
