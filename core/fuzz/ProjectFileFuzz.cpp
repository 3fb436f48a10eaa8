// Audio project files (".fev" text): categories, events and their layers.

#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/audio/ProjectFile.h"
#include "support/AudioProjectBuilder.h"

namespace {

using qx::testsupport::AudioProjectBuilder;

qx::fuzz::Seeds ProjectSeeds()
{
    AudioProjectBuilder ui("ui");
    ui.Category("sounds/ui").Event("generic/back").Line("category sounds/ui").Line("layer ui.fsb back").End();
    AudioProjectBuilder engine("engine");
    engine.Line("# a comment line").Category("sounds/in_game/engine");
    engine.Event("car/v8/v8_engine")
        .Line("  category sounds/in_game/engine   # trailing comment")
        .Line("\tmode 3d")
        .Line("  distance 2 +5e1")
        .Line("  rolloff linear")
        .Line("  volume 0.8")
        .Line("  pitch -0.5")
        .Line("  loop on")
        .Line("  fadeout 0.25")
        .Line("  parameter rpm 0 8000")
        .Line("  parameter load -1 1 sustain 0 velocity 2")
        .Line("  layer v8.fsb idle")
        .Line("  curve rpm volume 0:0.5 4000:1 8000:0")
        .Line("  layer v8.fsb high")
        .End();
    engine.Event("car/horn").Line("layer v8.fsb horn").End();
    return {qx::fuzz::ToSeed(ui.Text()), qx::fuzz::ToSeed(engine.Text())};
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::audio::ProjectData project(nullptr);
    return qx::audio::ReadProject(reinterpret_cast<const char*>(data), size, "fuzz.fev", &project);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInput(data, size);
    return 0;
}

QX_FUZZ_TARGET("projectfile", ReadInput, ProjectSeeds);
