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
    return {qx::fuzz::ToSeed(ui.Text()), qx::fuzz::ToSeed(AudioProjectBuilder::EngineProject().Text())};
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::audio::ProjectData project(nullptr);
    // The size goes along with the pointer because the input has no terminating zero to stop at.
    // "fuzz.fev" is only a name handed to the reader; no such file is made here.
    return qx::audio::ReadProject(reinterpret_cast<const char*>(data), size, "fuzz.fev", &project);
}

}  // namespace

QX_FUZZ_TARGET("projectfile", ReadInput, ProjectSeeds);
