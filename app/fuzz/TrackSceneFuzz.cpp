// Track scenes (".scene.sb") through the track loader, with the game's
// component types registered: the track and check lines among the root
// actors, the pieces and their height maps, the start piece and the
// collision bodies; the loaded track is asked for heights across its
// pieces. The same bytes are read as a menu scene as well.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "vectormath/Vectormath.h"
#include "zarn/ComponentTypes.h"
#include "zarn/track/HeightMapFileBuilder.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackSceneBuilder.h"

namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using support::TrackSceneBuilder;

const wchar_t kScenePath[] = L"/published/tracks/fuzz.scene.sb";
const wchar_t kHeightsPath[] = L"/published/tracks/heights.sb";

SceneRecord Transform(float x, float y, float z, float scale)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", y).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 0).Float("pitch", 0).Float("roll", 0))
        .Object("LocalScale", SceneRecord().Float("x", scale).Float("y", scale).Float("z", scale));
}

SceneActor Piece(const std::string& name, float minX, float minZ, float maxX, float maxZ,
                 std::vector<SceneRecord> extra = {})
{
    std::vector<SceneRecord> components = {
        Transform(0, 0, 0, 1),
        SceneRecord("TrackPieceComponent").Vector("MinBounds", minX, -1, minZ).Vector("MaxBounds", maxX, 1, maxZ)};
    components.insert(components.end(), extra.begin(), extra.end());
    return {name, components, {}};
}

SceneActor Body(const std::string& name)
{
    return {name, {Transform(1, 2, 3, 1), SceneRecord("RigidBodyComponent")}, {}};
}

// Four pieces round a square, the third the start, with height maps,
// bodies, check lines and a fog.
std::string LoopedTrack()
{
    const SceneRecord ramp = SceneRecord("HeightMapComponent")
                                 .String("Asset", "/published/tracks/heights.sb")
                                 .String("SectionPath", "ramp");
    const SceneActor track{
        "track",
        {Transform(5, 2, -3, 2),
         SceneRecord("TrackComponent")
             .References("TrackPieces", {"/track/north", "/track/east", "/track/south", "/track/west"})
             .Int("Looped", 1),
         SceneRecord("FogComponent").Float("Near", 10).Float("Far", 300)},
        {Piece("north", -20.4f, 10, 20.6f, 20, {ramp}), Piece("east", 10, -10, 20, 10, {ramp}),
         Piece("south", -20, -20, 20, -10, {SceneRecord("StartTrackPieceComponent")}),
         Piece("west", -20, -10, -10, 10.5f), Body("ground_collider"), Body("wall_collider")}};
    return TrackSceneBuilder::Scene(
        {track,
         {"start", {SceneRecord("CheckLineComponent").Float("SpeedRequirement", 15)}, {}},
         {"laps", {SceneRecord("CheckLineComponent"), SceneRecord("CheckLineListComponent")}, {}},
         {"scenery", {Transform(7, 8, 9, 3)}, {}}});
}

// A track whose main path runs through two spline nodes.
std::string PathTrack()
{
    const SceneActor track{"track",
                           {Transform(0, 0, 0, 1),
                            SceneRecord("TrackComponent")
                                .References("TrackPieces", {"/track/a"})
                                .Reference("MainPath", "/main")
                                .References("Paths", {"/main"})},
                           {Piece("a", 0, -10, 200, 10, {SceneRecord("StartTrackPieceComponent")})}};
    return TrackSceneBuilder::Scene(
        {track,
         {"main",
          {SceneRecord("PathComponent")
               .References("PathNodesArray", {"/n0", "/n1"})
               .Float("StartDistance", 0)
               .Float("EndDistance", 200)},
          {}},
         TrackSceneBuilder::StraightPathNode("n0", "main", 0, 100, "/n1", ""),
         TrackSceneBuilder::StraightPathNode("n1", "main", 100, 100, "", "/n0")});
}

// Three pieces in a row, the middle one's box inverted across x, z or
// both (as a hand-edited or corrupt file has it): it loads with its
// corners as given and holds no position.
std::string InvertedTrack(bool acrossX, bool acrossZ)
{
    const SceneRecord ramp = SceneRecord("HeightMapComponent")
                                 .String("Asset", "/published/tracks/heights.sb")
                                 .String("SectionPath", "ramp");
    const float minX = acrossX ? 10.0f : -10.0f, maxX = acrossX ? -10.0f : 10.0f;
    const float minZ = acrossZ ? 30.0f : -30.0f, maxZ = acrossZ ? -30.0f : 30.0f;
    const SceneActor track{"track",
                           {Transform(0, 0, 0, 1),
                            SceneRecord("TrackComponent").References("TrackPieces", {"/track/a", "/track/b", "/track/c"})},
                           {Piece("a", -30, -30, -10, 30, {ramp, SceneRecord("StartTrackPieceComponent")}),
                            Piece("b", minX, minZ, maxX, maxZ, {ramp}), Piece("c", 10, -30, 30, 30, {ramp})}};
    return TrackSceneBuilder::Scene({track});
}

std::string Heights()
{
    return zarn::track::testing::HeightMapFileBuilder()
        .Add({"ramp", 2, 2, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 1, {5, 6, 7, 8}}}})
        .BuildString();
}

bool LoadAsTrack(qx::m3g::ObjectCache& cache)
{
    std::unique_ptr<cs::SceneDeserializer> deserializer(cs::SceneDeserializer::NewInstance(kScenePath, cache));
    if (!deserializer)
        return false;
    const zarn::track::TrackLoader::Result result = zarn::track::TrackLoaderSB().Load(*deserializer);
    if (!result.track || !result.scene)
        return false;
    // Across the pieces' bounds and past them, where a height map may be
    // asked for a square it does not hold.
    float height = 0.0f;
    for (float x = -30.0f; x <= 30.0f; x += 7.5f) {
        for (float z = -30.0f; z <= 30.0f; z += 7.5f)
            result.track->GetHeight(Vectormath::Aos::Vector3(x, 0.0f, z), height);
    }
    return true;
}

bool LoadAsMenuScene(qx::m3g::ObjectCache& cache)
{
    std::unique_ptr<cs::SceneDeserializer> deserializer(cs::SceneDeserializer::NewInstance(kScenePath, cache));
    return deserializer && zarn::track::TrackLoaderSB().LoadFrontEndScene(*deserializer).scene;
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    static const bool registered = (zarn::RegisterComponentTypes(), true);
    (void)registered;
    qx::testsupport::MountedMemoryFileSystem files(L"/");
    files.Files().AddFile(kScenePath, qx::fuzz::ToText(data, size));
    files.Files().AddFile(kHeightsPath, Heights());
    qx::m3g::ObjectCache cache;
    const bool track = LoadAsTrack(cache);
    const bool menu = LoadAsMenuScene(cache);
    return track && menu;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

qx::fuzz::Seeds TrackSeeds()
{
    return {qx::fuzz::ToSeed(LoopedTrack()), qx::fuzz::ToSeed(PathTrack()),
            qx::fuzz::ToSeed(InvertedTrack(true, false)), qx::fuzz::ToSeed(InvertedTrack(false, true)),
            qx::fuzz::ToSeed(InvertedTrack(true, true))};
}

}  // namespace

QX_FUZZ_TARGET("trackscene", ReadInput, TrackSeeds);
