// Clip tables (the ".bin" beside a model): clips with their frame ranges,
// triggers and windows, and the nodes kept out of blending.

#include "fuzz/support/FuzzTarget.h"
#include "general/animation/AnimData3D.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"

namespace {

using qx::testsupport::OldFormatTree;

OldFormatTree Channel(const std::string& id, uint16_t start, uint16_t end)
{
    return OldFormatTree("channel")
        .Text("id", id)
        .U16("startframe", start)
        .U16("endframe", end)
        .Bool("loop", true)
        .U16("blendTime", 50)
        .Bool("blendSnap", true);
}

OldFormatTree Model(float fps, bool blended, const std::vector<OldFormatTree>& children)
{
    return OldFormatTree("model").F32("fps", fps).Bool("blended", blended).Children("Children", children);
}

qx::fuzz::Seeds ClipTableSeeds()
{
    const OldFormatTree car = Model(
        30.0f, true,
        {OldFormatTree("exclude").Text("id", "wheel_fl"),
         Channel("drive", 10, 40)
             .AddChild("Children", OldFormatTree("trigger").Text("id", "shift").U16("atframe", 20))
             .AddChild("Children", OldFormatTree("window").Text("id", "lean").U16("startframe", 12).U16("endframe", 30)),
         Channel("idle", 50, 80)});
    const OldFormatTree plain = Model(15.0f, false, {Channel("spin", 0, 10), Channel("rest", 0, 10)});
    return {OldFormatTree("root").Children("Children", {car}).BuildFile(),
            OldFormatTree("root").Children("Children", {plain}).BuildFile()};
}

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    files.Files().AddFile(L"/models/t.bin", qx::fuzz::ToText(data, size));
    AnimData3D table;
    if (!table.Load(L"/fuzz/models/t.bin"))
        return false;
    for (int i = 0; i < table.GetChannelCount(); ++i) {
        const AnimData3D::AnimChannel& clip = table.GetChannel(table.GetChannelAnimId(i));
        for (const auto& trigger : clip.triggers)
            (void)trigger->frame;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInput(data, size);
    return 0;
}

QX_FUZZ_TARGET("animdata3d", ReadInput, ClipTableSeeds);
