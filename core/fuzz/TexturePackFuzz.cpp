// Texture packs as the layouts load them: a ".m3g" file of atlas pages read
// through the object cache, the description in its first object taken
// apart into images, and every image asked for by name and measured. Pages
// are only made into textures here, never uploaded, so no GL is needed.

#include <string>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "support/MemoryFileSystem.h"
#include "support/TexturePackFileBuilder.h"

namespace {

using support::TexturePackFileBuilder;
using Box = TexturePackFileBuilder::Box;

// The names the seeds use, and one none of them does.
const wchar_t* const kNames[] = {L"button", L"icon", L"trimmed", L"twice", L"", L"missing"};

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    files.Files().AddFile(L"/pack.m3g", qx::fuzz::ToText(data, size));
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
        (void)(image->GetSourceRect().width + image->GetSourceWidth() + image->GetSourceHeight());
    }
    return found;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithM3GChecksums, data, size);
}

qx::fuzz::Seeds TexturePackSeeds()
{
    const std::string twoPages = TexturePackFileBuilder::Description({
        {"button", 0, 32, 16, 1, {0, 0, 32, 16}, {0, 0, 32, 16}},
        {"icon", 1, 8, 8, 2, {0, 0, 8, 8}, {8, 8, 8, 8}},
        {"trimmed", 0, 40, 40, 1, {4, 4, 20, 10}, {32, 0, 20, 10}},
    });
    // A page out of range, a box off its page and a name given twice.
    const std::string faults = TexturePackFileBuilder::Description({
        {"twice", 0, 4, 4, 1, {0, 0, 4, 4}, {0, 0, 4, 4}},
        {"twice", 0, 4, 4, 1, {0, 0, 4, 4}, {4, 0, 4, 4}},
        {"icon", 3, 4, 4, 1, {0, 0, 4, 4}, {0, 0, 4, 4}},
        {"button", 0, 4, 4, 1, {0, 0, 4, 4}, {30, 0, 4, 4}},
    });
    return {
        qx::fuzz::ToSeed(TexturePackFileBuilder::File({{64, 32}, {16, 16}}, twoPages)),
        qx::fuzz::ToSeed(TexturePackFileBuilder::File({{32, 8}}, faults)),
    };
}

}  // namespace

QX_FUZZ_TARGET("texturepack", ReadInput, TexturePackSeeds);
