// An event put together from its files as the event loader does it: the
// event's description (loaded as a tier's list loads it) names the track,
// the environment variant and the race type, and the loader's first stages
// build the race scene from them (variant, track with the variant applied,
// race-type prefab with its race component). The input holds the four
// files, each after its length as 4 bytes, least significant first: the
// variant, the track, the race type and, last, the description, so that
// a cut input rarely gets as far as building a race scene. A length past
// the end takes what is left. The later stages
// load cars and build the race layer, which the other targets and the
// loader's tests cover.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "support/MemoryFileSystem.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/EventFileBuilder.h"
#include "zarn/event/RaceHostDouble.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/TrackSceneBuilder.h"

namespace {

using eventtest::EventFileBuilder;
using support::SceneActor;
using support::SceneRecord;
using zarn::event::EventLoaderTask;

constexpr size_t kFileCount = 4;
constexpr size_t kLengthBytes = 4;
using Files = std::array<std::string, kFileCount>;

const wchar_t kEventName[] = L"fuzz";
// Where the files go, in the input's order.
const wchar_t* const kPaths[kFileCount] = {
    L"/published/environments/fuzz_dusk.prefabs.sb",
    L"/published/tracks/fuzz.scene.sb",
    L"/published/racetypes/fuzz.prefabs.sb",
    L"/published/event/fuzz.prefabs.sb",
};
const EventFileBuilder::Files kNames{"/published/tracks/fuzz.scene.sb", "/published/environments/fuzz_dusk.prefabs.sb",
                                     "/published/racetypes/fuzz.prefabs.sb"};

Files Split(const uint8_t* data, size_t size)
{
    Files files;
    size_t at = 0;
    for (std::string& file : files) {
        if (size - at < kLengthBytes)
            break;
        size_t length = 0;
        for (size_t i = 0; i < kLengthBytes; ++i)
            length |= static_cast<size_t>(data[at + i]) << (8 * i);
        at += kLengthBytes;
        length = std::min(length, size - at);
        file.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return files;
}

qx::fuzz::Seed Join(const Files& files)
{
    qx::fuzz::Seed joined;
    for (const std::string& file : files) {
        for (size_t i = 0; i < kLengthBytes; ++i)
            joined.push_back(static_cast<uint8_t>(file.size() >> (8 * i)));
        // As bytes, not characters: one copy rather than one a byte.
        const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(file.data());
        joined.insert(joined.end(), bytes, bytes + file.size());
    }
    return joined;
}

// Each file with its sections' checksums made right.
qx::fuzz::Seed WithEachFilesChecksums(const uint8_t* data, size_t size)
{
    Files files = Split(data, size);
    for (std::string& file : files) {
        const qx::fuzz::Seed repaired =
            qx::fuzz::WithSbChecksums(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        // As characters in one copy rather than one a byte; an empty
        // vector's data may be null.
        if (repaired.empty())
            file.clear();
        else
            file.assign(reinterpret_cast<const char*>(repaired.data()), repaired.size());
    }
    return Join(files);
}

SceneRecord Transform(float x, float z)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", 0).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 0).Float("pitch", 0).Float("roll", 0))
        .Object("LocalScale", SceneRecord().Float("x", 1).Float("y", 1).Float("z", 1));
}

// Two pieces, the second the start, on a main path of two spline nodes,
// with a fog of its own and a start line.
std::string Track()
{
    const auto piece = [](const std::string& name, float minX, std::vector<SceneRecord> extra) {
        std::vector<SceneRecord> components = {
            Transform(0, 0),
            SceneRecord("TrackPieceComponent").Vector("MinBounds", minX, -1, -10).Vector("MaxBounds", minX + 100, 1, 10)};
        components.insert(components.end(), extra.begin(), extra.end());
        return SceneActor{name, components, {}};
    };
    const SceneActor track{"track",
                           {Transform(0, 0),
                            SceneRecord("TrackComponent")
                                .References("TrackPieces", {"/track/a", "/track/b"})
                                .Reference("MainPath", "/main")
                                .Int("Looped", 0),
                            SceneRecord("FogComponent").Float("Near", 5).Float("Far", 500)},
                           {piece("a", 0, {}), piece("b", 100, {SceneRecord("StartTrackPieceComponent")})}};
    return support::TrackSceneBuilder::Scene(
        {track,
         {"main",
          {SceneRecord("PathComponent")
               .References("PathNodesArray", {"/n0", "/n1"})
               .Float("StartDistance", 0)
               .Float("EndDistance", 200)},
          {}},
         support::TrackSceneBuilder::StraightPathNode("n0", "main", 0, 100, "/n1", ""),
         support::TrackSceneBuilder::StraightPathNode("n1", "main", 100, 100, "", "/n0"),
         {"start_finish", {SceneRecord("CheckLineComponent")}, {}}});
}

qx::fuzz::Seeds AssemblySeeds()
{
    qx::fuzz::Seeds seeds;
    const std::string track = Track();
    const std::string variant = EventFileBuilder::Variant("/published/textures/envmap.m3g");
    for (const std::string& mode : EventFileBuilder::Modes())
        seeds.push_back(Join({variant, track, EventFileBuilder::RaceType(mode),
                              EventFileBuilder::Event(EventFileBuilder::Description(mode, kNames))}));
    return seeds;
}

// The stages up to the race root; false when the loader refused the event
// or it has no race mode.
bool Assemble(eventtest::RaceHostDouble& host,
              const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent>& event)
{
    EventLoaderTask::Services services;
    services.m_RequireRaceType = true;
    services.m_RunTutorial = [] { return false; };
    EventLoaderTask task(host, EventLoaderTask::RacePointer(event.description.get()), services);
    task.LoadNext();
    task.LoadNext();
    const bool assembled = !task.HasFailed() && task.GetRaceModeComponent();
    // As the last stage does: the replacements are this load's only.
    const boost::shared_ptr<zarn::layers::ZARNScene>& scene = task.GetRaceScene();
    if (scene && scene->GetEnvironmentVariant())
        scene->GetEnvironmentVariant()->UninstallTextureFilter();
    return assembled;
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    static const bool registered = (zarn::RegisterComponentTypes(), true);
    (void)registered;
    const Files files = Split(data, size);
    qx::testsupport::MountedMemoryFileSystem mounted(L"/");
    for (size_t i = 0; i < kFileCount; ++i)
        mounted.Files().AddFile(kPaths[i], files[i]);
    eventtest::RaceHostDouble host;
    const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event =
        zarn::gamedata::LoadEventContent(kEventName);
    if (!event)
        return false;
    // A quick race: a career event would need its career's tier, which no
    // file of the event gives.
    event.description->SetCanChangeEnvironmentVariant(true);
    return Assemble(host, event);
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &WithEachFilesChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("eventassembly", ReadInput, AssemblySeeds);
