// Clip tables (the ".bin" beside a model): clips with their frame ranges,
// triggers and windows, and the nodes kept out of blending.

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/ClipTableRecords.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"

namespace {

using namespace cliptable;

// The first table nests a trigger and a window in one clip, both inside its range: frame 20 and
// frames 12 to 30 within 10 to 40. The second has no excluded nodes and two clips over the same
// frames, 0 to 10.
qx::fuzz::Seeds ClipTableSeeds()
{
    const OldFormatTree car = Model(
        30.0f, true,
        {Exclude("wheel_fl"),
         Channel("drive", 10, 40).AddChild("Children", Trigger("shift", 20)).AddChild("Children", Window("lean", 12, 30)),
         Channel("idle", 50, 80)});
    const OldFormatTree plain = Model(15.0f, false, {Channel("spin", 0, 10), Channel("rest", 0, 10)});
    return {Root({car}).BuildFile(), Root({plain}).BuildFile()};
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    // The file is added by its path below the mount point, so the load asks for it with "/fuzz" in
    // front.
    files.Files().AddFile(L"/models/t.bin", qx::fuzz::ToText(data, size));
    AnimData3D table;
    if (!table.Load(L"/fuzz/models/t.bin"))
        return false;
    for (int i = 0; i < table.GetChannelCount(); ++i) {
        // Goes from index to id and back to the clip, so the lookup by id is exercised for every
        // clip loaded.
        const AnimData3D::AnimChannel& clip = table.GetChannel(table.GetChannelAnimId(i));
        for (const auto& trigger : clip.triggers)
            (void)trigger->frame;
    }
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithOldFormatChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("animdata3d", ReadInput, ClipTableSeeds);
