/*
 * Writes the content of test event files as strings. Description gathers the component records of
 * an event and Event wraps them in a prefab through ContentPrefabBuilder. RaceType and Variant
 * describe a small actor tree instead, which RootPrefab turns into records with SbObjectBuilder.
 * The functions share no changing state, so they can be called in any order, but names and
 * reference paths inside one tree must agree.
 */
#include "EventFileBuilder.h"

#include "support/ContentPrefabBuilder.h"
#include "support/SbObjectBuilder.h"

namespace eventtest {

using support::SbObjectBuilder;
using support::SceneRecord;

namespace {

// Filled by position in RaceType and Variant, so the order name, components, children must not
// change without changing those lists.
struct Actor {
    std::string name;
    std::vector<SceneRecord> components;
    std::vector<Actor> children;
};

// Returns the number of the actor's record, which the caller needs to refer to it. Children are
// written by recursion first, and their numbers are collected into an array.
int WriteActor(SbObjectBuilder& db, const Actor& actor)
{
    const int record = db.Record("Actor");
    db.String(record, "name", actor.name);
    // An actor without children gets no "children" key at all, whereas "components" is written
    // even when the list is empty.
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const Actor& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    std::vector<int> components;
    for (const SceneRecord& component : actor.components)
        components.push_back(component.Write(db));
    db.Ref(record, "components", db.Array(components));
    return record;
}

// root {"asset": PrefabAsset {"children": [Prefab {"name": "root", "data": actor}]}}
std::string RootPrefab(const Actor& root)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    // The asset is linked before its own children are known. That works because a reference holds
    // only the record number, and the record can still be filled afterwards.
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", "root");
    db.Ref(prefab, "data", WriteActor(db, root));
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

// Nested as a value under the "Opponent" key of the Sirenrun and Interceptor descriptions, so it
// is created without a component name.
SceneRecord Opponent(const std::string& name)
{
    return SceneRecord()
        .String("DriverName", name)
        .String("Car", "racer_car")
        .Float("Difficulty", 0.5f)
        .Float("Health", 90.0f);
}

// The keys of each mode's own description; false for a mode without one.
bool AddModeKeys(const std::string& mode, SceneRecord& record)
{
    // Some optional-looking keys are left out: Crackdown writes bronze 2 and gold 6 but no silver.
    // Number kinds vary too, with GoldTimeRemaining an integer for TimeAttack and a float for
    // Sirenrun, so keep the kind when changing a value.
    if (mode == "RoadRace")
        record.Int("ReverseTrack", 1).Float("PlayerHealth", 150.0f);
    else if (mode == "CheckpointRace")
        record.String("CheckpointSequenceName", "course3");
    else if (mode == "TimeAttack")
        record.Float("TimePerCheckpoint", 7.5f).Int("GoldTimeRemaining", 30).Float("InitialTime", 25.0f);
    else if (mode == "SpeedTrap")
        record.Int("GoldSpeedScore", 180).Int("SilverSpeedScore", 150).Int("TimeLimit", 55);
    else if (mode == "Crackdown")
        record.Int("BronzeOpponentsToBeat", 2)
            .Int("GoldOpponentsToBeat", 6)
            .Int("TotalTime", 90)
            .String("IntroVO", "vo_1");
    else if (mode == "Sirenrun")
        record.Object("Opponent", Opponent("Sgt")).Int("Chopper", 1).Float("GoldTimeRemaining", 100.0f);
    else if (mode == "Interceptor")
        record.Object("Opponent", Opponent("Vera")).Float("GoldTime", 30.0f).Int("SilverTime", 45);
    else if (mode != "FreeDrive")
        return false;
    return true;
}

}  // namespace

const std::vector<std::string>& EventFileBuilder::Modes()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> modes = {"FreeDrive", "RoadRace",  "CheckpointRace", "TimeAttack", "SpeedTrap",
                                                   "Crackdown", "Sirenrun", "Interceptor",    "Eliminator"};
    return modes;
}

// The order is race, start line, finish line, then the mode's own record. RoadRace gives four
// records and the race name "RACE_RoadRace"; Eliminator gives three.
std::vector<SceneRecord> EventFileBuilder::Description(const std::string& mode, const Files& files)
{
    SceneRecord race("RaceDescriptionComponent");
    race.String("TrackFilename", files.track)
        .String("EnvironmentVariantFilename", files.variant)
        .String("RaceTypeFilename", files.raceType)
        .String("RaceName", "RACE_" + mode)
        .Int("GoldReward", 9000)
        .Int("SilverReward", 5000)
        .Int("BronzeReward", 2000)
        .Float("RaceTime", 240.0f)
        .Int("EventsRequiredToUnlock", 1)
        .String("RankRequiredToUnlock", "rank1")
        .Int("TrafficPopulation", 3)
        .Float("MinRespawnDelay", 2.0f)
        .Float("MaxRespawnDelay", 6.0f)
        .Int("OilSlickEnabled", 0)
        .Int("EMPEnabled", 1);
    // The race record is copied into the list here, so keys added to race after this line would
    // not reach the file.
    std::vector<SceneRecord> records = {race, SceneRecord("StartLineNameComponent").String("StartLineName", "Start"),
                                        SceneRecord("FinishLineNameComponent")
                                            .String("FinishLineName", "start_finish")
                                            .Int("LapCount", 2)};
    // Built before it is known whether the mode has a description, and dropped when AddModeKeys
    // returns false.
    SceneRecord own(mode + "DescriptionComponent");
    if (AddModeKeys(mode, own))
        records.push_back(own);
    return records;
}

std::string EventFileBuilder::Event(const std::vector<SceneRecord>& records)
{
    return support::ContentPrefabBuilder::Prefab(records);
}

// The mode name is not checked. Any string gives a component named after it, with the same two
// states, grid and single opponent.
std::string EventFileBuilder::RaceType(const std::string& mode)
{
    // The actor names are the last parts of the reference paths below. Renaming "intro" without
    // changing "/root/intro" would leave that reference pointing at nothing.
    const Actor intro{"intro", {SceneRecord("CinematicStateComponent").Int("Target", 1)}, {}};
    const Actor outro{
        "outro", {SceneRecord("CinematicStateComponent").Int("Target", 2), SceneRecord("EscapeCarCinematicComponent")},
        {}};
    SceneRecord race(mode + "Component");
    // Both the win and the complete outro point to the one outro actor, so a reader should end up
    // with the same state twice.
    race.Reference("IntroState", "/root/intro")
        .Reference("PlayerWinOutroState", "/root/outro")
        .Reference("CompleteOutroState", "/root/outro")
        .String("CopIntroDescriptionStringID", "INTRO_COP")
        .String("RacerIntroDescriptionStringID", "INTRO_RACER")
        .Float("MaxRaceTimeMinutes", 4.0f);
    return RootPrefab(
        {"root",
         {race, SceneRecord("StartingGridComponent").Int("PlayerPosition", 2),
          SceneRecord("OpponentsComponent").Objects("OpponentArray", {SceneRecord()
                                                                          .String("PrefabName", "racer_car")
                                                                          .String("DriverName", "DRIVER_1")
                                                                          .Float("Difficulty", 0.5f)})},
         {intro, outro}});
}

std::string EventFileBuilder::Variant(const std::string& envMapFile)
{
    // The fog reference names the root itself, because the FogComponent sits on that actor. The
    // empty last list means no child actors, and both environment map keys receive the same file
    // name.
    return RootPrefab(
        {"root",
         {SceneRecord("EnvironmentVariantComponent")
              .String("VisibilityTag", "dusk")
              .String("TimeOfDay", "UI_DUSK")
              .Int("EnableRaycastCarLights", 1)
              .Int("EnableChopperSpotlights", 1)
              .Objects("TextureReplacements",
                       {SceneRecord().String("OriginalTextureName", "_day").String("ReplacementTextureName", "_dusk"),
                        SceneRecord().String("OriginalTextureName", "road").String("ReplacementTextureName", "mud")})
              .String("CopEnvMapFilename", envMapFile)
              .String("RacerEnvMapFilename", envMapFile)
              .Reference("FogReplacement", "/root")
              .Object("AmbientLightColour", SceneRecord().Int("Red", 40).Int("Green", 30).Int("Blue", 80)),
          SceneRecord("FogComponent").Float("Near", 20.0f).Float("Far", 250.0f)},
         {}});
}

}  // namespace eventtest
