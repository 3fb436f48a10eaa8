/*
 * Builds the sample road-race and eliminator events, plus one race type with named cinematic
 * states, as prefab bytes and appends them to the caller's file list. RoadRaceEvent puts the race
 * description in front of the records from KitRoadRaceRecords and serialises them together, while
 * RaceTypeWithStates writes a small actor tree. Each result passes through AppendRoadRaceFile,
 * where empty bytes mean failure, and the first failure ends the run. Track, race type, lines,
 * laps, opponents and grid vary by event; rewards, environment and gadget switches are fixed here.
 */
#include "SampleKitRoadRaceEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

// A trailing seconds figure keeps each placeholder outro short.
constexpr float kStateSeconds = 2.0f;
// The named intro is long enough for the HUD's whole start countdown: 3, 2,
// 1 from 3.25 s before the start, then GO.
constexpr float kIntroSeconds = 4.0f;

// Treats empty bytes as a failed write: the list is left as it was and the caller gets false.
bool AppendRoadRaceFile(std::vector<SampleContentFile>& files, const char* path, const std::string& bytes)
{
    if (bytes.empty())
        return false;
    files.push_back(SampleContentFile{path, bytes});
    return true;
}

// Wraps a component's name into the path of its race type: "EliminatorComponent" gives
// "/published/racetypes/kit_EliminatorComponent.prefabs.sb". This is a reference written inside an
// event, so it starts with a slash, unlike the paths in the file list.
std::wstring RaceType(const wchar_t* typeName)
{
    return std::wstring(L"/published/racetypes/kit_") + typeName + L".prefabs.sb";
}

PrefabRecord RoadRaceDescription(const wchar_t* track, const std::wstring& raceType)
{
    return PrefabRecord(L"RaceDescriptionComponent")
        .Text(L"TrackFilename", track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceName", L"EVENT_RACER_01")
        .Text(L"RaceTypeFilename", raceType)
        .Int(L"GoldReward", 10000)
        .Int(L"SilverReward", 5000)
        .Int(L"BronzeReward", 2000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 0)
        // Every gadget: the cars all drive on the player's side, and the
        // player's car (the selected career's) carries that side's three,
        // the racer's (overdrive, oil slick, jammer) or the cop's
        // (roadblock, spike strip, EMP).
        .Int(L"OverdriveEnabled", 1)
        .Int(L"OilSlickEnabled", 1)
        .Int(L"JammerEnabled", 1)
        .Int(L"RoadBlockEnabled", 1)
        .Int(L"SpikeStripEnabled", 1)
        .Int(L"EMPEnabled", 1);
}

// Derives each opponent from its index, so that the cars differ in name, colour and difficulty.
// With a count of 3 the reds are 60, 120 and 180, the blues 195, 135 and 75, and the difficulties
// 0.25, 0.5 and 0.75. Keep the count at 4 or below: a fifth car would get a red of 300 and a blue
// of -45, outside a colour byte.
PrefabRecord RoadRaceOpponents(int count)
{
    std::vector<PrefabRecord> opponents;
    for (int i = 0; i < count; ++i) {
        const int32_t shade = 60 + 60 * i;
        opponents.push_back(PrefabRecord()
                                .Text(L"DriverName", L"AI_KIT_" + std::to_wstring(i + 1))
                                .Text(L"PrefabName", kKitRacerCarName)
                                .Object(L"Color", PrefabRecord().Int(L"Red", shade).Int(L"Green", 30).Int(L"Blue",
                                                                                                         255 - shade))
                                .Float(L"Difficulty", 0.25f * static_cast<float>(i + 1))
                                .Float(L"Health", 50.0f));
    }
    return PrefabRecord(L"OpponentsComponent").List(L"OpponentArray", opponents);
}

PrefabRecord Grid()
{
    return PrefabRecord(L"StartingGridComponent")
        .Int(L"PlayerPosition", -1)
        .Float(L"GridRankOffset", 5.0f)
        .Float(L"GridLeftFrontOffset", 0.0f)
        .Float(L"GridRightFrontOffset", 0.0f)
        .Float(L"GridLeftFileOffset", -3.0f)
        .Float(L"GridRightFileOffset", 2.0f);
}

std::string RoadRaceEvent(const wchar_t* track, const std::wstring& raceType, const wchar_t* start,
                  const wchar_t* finish, int32_t laps, int opponents, bool grid)
{
    std::vector<PrefabRecord> components = {RoadRaceDescription(track, raceType)};
    // The loop keeps the returned vector alive until it ends, so its records can be moved out. The
    // description was placed first and stays there.
    for (PrefabRecord& record : KitRoadRaceRecords(start, finish, laps, opponents, grid))
        components.push_back(std::move(record));
    return WritePrefabFile(components);
}

// A state actor: the cinematic state with one timed step below it.
PrefabActor NamedState(const wchar_t* name, float seconds = kStateSeconds)
{
    PrefabActor step{L"step", {PrefabRecord(L"TimedCallbackComponent").Float(L"TriggerTime", seconds)}, {}};
    return PrefabActor{name, {PrefabRecord(L"CinematicStateComponent")}, {step}};
}

std::string RaceTypeWithStates()
{
    PrefabRecord race(L"RoadRaceComponent");
    // Each path is the name of one of the root's child actors below, so a name must be changed in
    // both places.
    race.Object(L"IntroState", PrefabRecord().Text(L"path", L"intro"))
        .Object(L"PlayerWinOutroState", PrefabRecord().Text(L"path", L"win"))
        .Object(L"PlayerLoseOutroState", PrefabRecord().Text(L"path", L"lose"))
        .Object(L"PlayerCrashOutroState", PrefabRecord().Text(L"path", L"crash"))
        .Float(L"MaxRaceTimeMinutes", 10.0f);
    return WritePrefabFile(PrefabActor{
        L"root", {race}, {NamedState(L"intro", kIntroSeconds), NamedState(L"win"), NamedState(L"lose"), NamedState(L"crash")}});
}

}  // namespace

// Leaves out the race description, which RoadRaceEvent puts in front. A circuit passes one line
// name as both start and finish; the sprint passes two different names and a single lap.
std::vector<PrefabRecord> KitRoadRaceRecords(const wchar_t* start, const wchar_t* finish, int32_t laps, int opponents,
                                             bool grid)
{
    std::vector<PrefabRecord> records = {
        PrefabRecord(L"RoadRaceDescriptionComponent").Int(L"ReverseTrack", 0).Float(L"PlayerHealth", 100.0f),
        PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", start),
        PrefabRecord(L"FinishLineNameComponent").Text(L"FinishLineName", finish).Int(L"LapCount", laps),
        RoadRaceOpponents(opponents),
    };
    // Without a grid no StartingGridComponent is written at all, as for the sprint.
    if (grid)
        records.push_back(Grid());
    return records;
}

bool AppendSampleKitRoadRaceEvents(std::vector<SampleContentFile>& files)
{
    // The && chain builds an event only after the one before it was stored. On a failure the files
    // already appended stay in the list, so a caller that gets false holds a partial set. The
    // states event spells out its race type's path, which must match kKitRoadStatesRaceTypePath
    // apart from the leading slash.
    return AppendRoadRaceFile(files, kKitRoadStatesRaceTypePath, RaceTypeWithStates()) &&
           AppendRoadRaceFile(files, kKitRoadOvalEventPath,
                  RoadRaceEvent(kKitOvalTrackName, RaceType(L"RoadRaceComponent"), kKitStartFinishLine,
                        kKitStartFinishLine, 2, 3, true)) &&
           AppendRoadRaceFile(files, kKitRoadOvalStatesEventPath,
                  RoadRaceEvent(kKitOvalTrackName, L"/published/kit/racetypes/kit_RoadRaceComponent_states.prefabs.sb",
                        kKitStartFinishLine, kKitStartFinishLine, 2, 3, true)) &&
           AppendRoadRaceFile(files, kKitRoadSprintEventPath,
                  RoadRaceEvent(kKitSprintTrackName, RaceType(L"RoadRaceComponent"), kKitStartLine,
                        kKitFinishLine, 1, 2, false)) &&
           AppendRoadRaceFile(files, kKitEliminatorOvalEventPath,
                  RoadRaceEvent(kKitOvalTrackName, RaceType(L"EliminatorComponent"),
                        kKitStartFinishLine, kKitStartFinishLine, 2, 2, true)) &&
           AppendRoadRaceFile(files, kKitRoadLoopEventPath,
                  RoadRaceEvent(kKitLoopTrackName, RaceType(L"RoadRaceComponent"), kKitStartFinishLine,
                        kKitStartFinishLine, 2, 3, true));
}

}  // namespace samplecontent
