// Prefab files as the game reads them: every component type the game
// registers may be named, so that each type's reader (and the look-ups it
// makes of other actors' components) is reached; the prefab "root" is
// instantiated and its tree walked.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "zarn/ComponentTypes.h"
#include "zarn/track/TrackSceneBuilder.h"

namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using support::TrackSceneBuilder;

// The names the game registers (zarn::RegisterComponentTypes), each given a
// bare record in the first seed so that every type's reader starts from a
// record of its own.
const char* const kGameTypes[] = {
    "TransformComponent", "ResettableComponent", "NodeComponent", "GroupComponent", "MeshComponent",
    "M3GAnimatorComponent", "TextureSwapComponent", "TrackSplineComponent", "TrafficLaneComponent",
    "PathComponent", "PathNodeComponent", "AmbientLightNodeComponent", "RigidBodyComponent",
    "BoxColliderComponent", "MeshColliderComponent", "MeshShapeComponent", "GameDescriptionComponent",
    "CareerDescriptionComponent", "RankDescriptionComponent", "TierDescriptionComponent",
    "QuickRaceEventsDescriptionComponent", "MultiplayerEventsDescriptionComponent", "CarDescriptionComponent",
    "RaceDescriptionComponent", "PositionalSoundComponent", "RepeatingSoundComponent", "TrackPositionComponent",
    "TrackFixedPositionComponent", "TrackFollowingComponent", "CheckLineComponent", "CheckLineListComponent",
    "HeightMapComponent", "TrackPieceComponent", "StartTrackPieceComponent", "GroundColliderComponent",
    "TrackComponent", "SpecialObjectComponent", "TrackCollidableComponent", "WallShapeComponent",
    "ParticleInstanceComponent", "AnimationComponent", "AnimatedMeshComponent", "AmbientLightingComponent",
    "SkydomeComponent", "FogComponent", "EnvironmentVariantComponent", "HemisphereMapComponent",
    "VehicleInputStateComponent", "EngineComponent", "RaycastWheelComponent", "RaycastAxleComponent",
    "RaycastCarComponent", "CameraCarComponent", "NitroComponent", "CarBonnetComponent", "WheelEffectsComponent",
    "GearChangeFlareComponent", "OverdriveComponent", "ShadowComponent", "LightsComponent", "BrakelightComponent",
    "HealthComponent", "StartLineNameComponent", "FinishLineNameComponent", "FreeDriveDescriptionComponent",
    "InterceptorDescriptionComponent", "CheckpointRaceDescriptionComponent", "StartingGridComponent",
    "OpponentsComponent", "TimerComponent", "RaceComponent", "RaceState", "InRaceStateComponent",
    "ResultStateComponent", "TrafficDriverWheelComponent", "TrafficDescriptionComponent", "ChopperComponent",
    "InterceptorBaseComponent", "CinematicStateComponent", "CinematicComponent", "TimedCallbackComponent",
    "FixedUpdateTimedCallbackComponent", "ExplodeCarCinematicComponent", "EscapeCarCinematicComponent",
    "AnimatedCutsceneComponent", "AnimatedIntroComponent", "RoadRaceDescriptionComponent",
    "TimeAttackDescriptionComponent", "SpeedTrapDescriptionComponent", "CrackdownDescriptionComponent",
    "SirenrunDescriptionComponent", "EventObjectivesComponent", "ValueBasedObjectivesComponent",
    "CheckpointRaceComponent", "TimeAttackComponent", "TutorialStateComponent", "FreeDriveComponent",
    "SpawnOpponentCinematicComponent", "SpawnCrackdownOpponentCinematicComponent", "InterceptorComponent",
    "CrackdownComponent", "RoadRaceComponent", "EliminatorComponent", "SpeedTrapComponent", "SirenrunComponent",
};

// Only the translation varies between callers. The yaw stays 30 and the scale (1, 2, 1), so every
// actor given this record has a turned and unevenly scaled frame. The three nested records carry
// no type name because they are field values of the component, not components themselves.
SceneRecord Transform(float x, float y, float z)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", y).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 30).Float("pitch", 0).Float("roll", 0))
        .Object("LocalScale", SceneRecord().Float("x", 1).Float("y", 2).Float("z", 1));
}

// Every type on an actor of its own below the root.
std::string EveryTypePrefab()
{
    // The root takes a filled-in transform, while kGameTypes also starts with TransformComponent,
    // so a0 carries the same type again with no fields. One prefab thus holds both the complete
    // and the bare form of that record.
    SceneActor root{"root", {Transform(0, 0, 0)}, {}};
    // The counter keeps sibling names distinct: a0 for TransformComponent, a1 for
    // ResettableComponent and so on in table order. A type appended to kGameTypes gets its actor
    // with no other change, while one inserted in the middle shifts the names after it.
    int i = 0;
    for (const char* type : kGameTypes)
        root.children.push_back({"a" + std::to_string(i++), {SceneRecord(type)}, {}});
    return TrackSceneBuilder::Prefab(root);
}

// A race type with its states on child actors, found by reference.
std::string RacePrefab()
{
    const SceneActor intro{"intro", {SceneRecord("CinematicStateComponent").Int("Target", 1)}, {}};
    // State and cinematic sit on the same actor, so the one reference to /root/win leads to an
    // actor carrying both.
    const SceneActor win{"win", {SceneRecord("CinematicStateComponent"), SceneRecord("EscapeCarCinematicComponent")}, {}};
    // This reference points up at the root, while the root's references point down at intro and
    // win. Read parent first or children first, one of them names an actor that is still to come.
    const SceneActor timer{"timer",
                           {SceneRecord("TimedCallbackComponent").Float("TriggerTime", 2.5f),
                            SceneRecord("TimerComponent").Reference("RaceRuleChecker", "/root")},
                           {}};
    // The paths are absolute and repeat the actor names above, so renaming intro or win means
    // changing its path here too. The timer is a child that the root does not reference. The four
    // actors carry 3 + 1 + 2 + 2 = 8 components.
    return TrackSceneBuilder::Prefab(
        {"root",
         {SceneRecord("RoadRaceComponent")
              .Reference("IntroState", "/root/intro")
              .Reference("PlayerWinOutroState", "/root/win")
              .String("CopIntroDescriptionStringID", "INTRO_COP")
              .Float("MaxRaceTimeMinutes", 4.0f),
          SceneRecord("StartingGridComponent").Int("PlayerPosition", 3),
          SceneRecord("OpponentsComponent")
              .Objects("OpponentArray", {SceneRecord()
                                             .String("PrefabName", "racer_car")
                                             .String("DriverName", "DRIVER_1")
                                             .Float("Difficulty", 0.5f)
                                             .Float("Health", 80.0f)})},
         {intro, win, timer}});
}

// Descriptions and track pieces with their fields and cross references.
std::string ContentPrefab()
{
    // The name has to stay in step with /root/piece in the track's list below. The bounds span 10
    // by 2 by 10 around zero, each minimum below its maximum.
    const SceneActor piece{
        "piece",
        {Transform(1, 0, 2), SceneRecord("TrackPieceComponent").Vector("MinBounds", -5, -1, -5).Vector("MaxBounds", 5, 1, 5),
         SceneRecord("CheckLineComponent").Float("SpeedRequirement", 20.0f)},
        {}};
    // Five components share the root actor. The scene and environment paths are only text in this
    // seed: ReadAsItCame adds a single file, the prefab itself, and nothing at either path.
    return TrackSceneBuilder::Prefab(
        {"root",
         {Transform(0, 0, 0),
          SceneRecord("RoadRaceDescriptionComponent")
              .String("TrackFilename", "/published/tracks/oval.scene.sb")
              .String("EnvironmentVariantFilename", "/published/environments/dusk.prefabs.sb")
              .String("RaceName", "RACE_1")
              .Int("GoldReward", 900)
              .Float("RaceTime", 120.0f)
              .Int("LapCount", 3)
              .Int("OilSlickEnabled", 0)
              .Objects("Opponent", {SceneRecord().String("Car", "racer_car").Float("PlayerHealth", 50.0f)}),
          SceneRecord("TierDescriptionComponent").String("TierName", "TIER_1").Filenames("EventPrefabFilenames", {"e1"}),
          SceneRecord("TrackComponent").References("TrackPieces", {"/root/piece"}).Int("Looped", 1),
          SceneRecord("FogComponent").Float("Near", 10.0f).Float("Far", 400.0f)},
         {piece}});
}

// True means that a root actor came out of the file. Locals go in reverse order of declaration, so
// the root pointer is released while the cache and the mounted files still stand; keep that order
// when adding to this function.
bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // As the initialiser of a static, the registration runs on the first input alone. It has to
    // come before DeserializePrefab, since the type names in a prefab mean something only once
    // they are registered.
    static const bool registered = (zarn::RegisterComponentTypes(), true);
    (void)registered;
    qx::testsupport::MountedMemoryFileSystem files(L"/");
    files.Files().AddFile(L"/published/fuzz/a.prefabs.sb", qx::fuzz::ToText(data, size));
    // A new cache for each call keeps one input's loaded objects from reaching the next through
    // it, so a result depends on the input's own bytes.
    qx::m3g::ObjectCache cache;
    // The second argument picks the prefab by name, which is why each seed calls its top actor
    // root.
    const boost::shared_ptr<cs::Actor> root = cs::SceneDeserializer::DeserializePrefab(
        L"/published/fuzz/a.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    if (!root)
        return false;
    size_t components = 0;
    // The walk uses the finished tree, asking actors for their component lists after loading has
    // returned. Empty pointers are passed over.
    root->ForEachActor([&components](const boost::shared_ptr<cs::Actor>& actor) {
        if (actor)
            components += actor->GetComponents().size();
    });
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    // ReadAsItCame does nothing about checksums; that step is handed over separately. Apart from
    // the one-time registration it keeps no state of its own, so it can be run again on altered
    // bytes.
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

qx::fuzz::Seeds GamePrefabSeeds()
{
    // The first seed goes wide, with many types and almost no fields; the other two go deep, with
    // few types but filled fields, nested arrays and references.
    return {qx::fuzz::ToSeed(EveryTypePrefab()), qx::fuzz::ToSeed(RacePrefab()), qx::fuzz::ToSeed(ContentPrefab())};
}

}  // namespace

QX_FUZZ_TARGET("gameprefab", ReadInput, GamePrefabSeeds);
