#include "SampleKitSpeedTrapEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

struct SpeedTrapEvent {
    const char* path;
    const wchar_t* course;
    // The cop's car by file name; empty for an event without a cop.
    const wchar_t* copPrefab;
    // Whole miles per hour summed over the traps.
    int gold;
    int silver;
    int bronze;
    const wchar_t* track = kKitOvalTrackName;
};

// Tuned for the kit's box car at about 25 m/s (55 mph a trap): gold asks
// for the top speed at every trap.
const SpeedTrapEvent kSpeedTrapEvents[] = {
    {kKitSpeedTrapCourse3EventPath, kKitCourse3, kKitCopCarName, 180, 150, 100},
    {kKitSpeedTrapCourse4EventPath, kKitCourse4, kKitCopCarName, 240, 200, 140},
    {kKitSpeedTrapNoCopEventPath, kKitCourse3, L"", 180, 150, 100},
    {kKitSpeedTrapLoopEventPath, kKitCourse3, kKitCopCarName, 180, 150, 100, kKitLoopTrackName},
};

constexpr float kTimeLimitSeconds = 90.0f;
constexpr float kPlayerHealth = 100.0f;
constexpr float kCopHealth = 120.0f;

std::string SpeedTrapEventFile(const SpeedTrapEvent& event)
{
    // The start line's name first: the description falls back to the one
    // on its own actor.
    const PrefabRecord start = PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", kKitStartFinishLine);
    PrefabRecord race(L"RaceDescriptionComponent");
    race.Text(L"TrackFilename", event.track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceTypeFilename", kKitSpeedTrapRaceType)
        .Int(L"GoldReward", 6000)
        .Int(L"SilverReward", 3000)
        .Int(L"BronzeReward", 1000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Int(L"TrafficPopulation", 0)
        .Int(L"OverdriveEnabled", 1);
    return WritePrefabFile({start, race,
                            KitSpeedTrapDescription(event.course, event.copPrefab, event.gold, event.silver,
                                                    event.bronze, kTimeLimitSeconds)});
}

}  // namespace

PrefabRecord KitSpeedTrapDescription(const wchar_t* course, const wchar_t* copPrefab, int gold, int silver, int bronze,
                                     float timeLimit)
{
    PrefabRecord cop;
    cop.Text(L"DriverName", L"Trap Cop")
        .Text(L"PrefabName", copPrefab)
        .Float(L"Difficulty", 0.5f)
        .Float(L"Health", kCopHealth);
    return PrefabRecord(L"SpeedTrapDescriptionComponent")
        .Text(L"CheckpointSequenceName", course)
        .Int(L"GoldSpeedScore", gold)
        .Int(L"SilverSpeedScore", silver)
        .Int(L"BronzeSpeedScore", bronze)
        .Float(L"TimeLimit", timeLimit)
        .Float(L"PlayerHealth", kPlayerHealth)
        .Object(L"Opponent", cop);
}

bool AppendSampleKitSpeedTrapEvents(std::vector<SampleContentFile>& files)
{
    for (const SpeedTrapEvent& event : kSpeedTrapEvents) {
        const std::string bytes = SpeedTrapEventFile(event);
        if (bytes.empty())
            return false;
        files.push_back(SampleContentFile{event.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
