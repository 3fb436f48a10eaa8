#include "SampleKitTimeAttackEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

struct TimeAttackEvent {
    const char* path;
    const wchar_t* track;
    const wchar_t* startLine;
    const wchar_t* course;
    // Seconds: on the clock at the start, added per checkpoint, left for
    // gold and for silver.
    float initial;
    float perCheckpoint;
    float gold;
    float silver;
};

// Tuned for the kit's box car at about 25 m/s: gold asks for a clean run.
const TimeAttackEvent kTimeAttackEvents[] = {
    {kKitTimeAttackOvalEventPath, kKitOvalTrackName, kKitStartFinishLine, kKitCourse4, 25.0f, 15.0f, 20.0f, 10.0f},
    {kKitTimeAttackSprintEventPath, kKitSprintTrackName, kKitStartLine, kKitSprintOneLineCourse, 60.0f, 0.0f, 25.0f,
     12.0f},
    {kKitTimeAttackLoopEventPath, kKitLoopTrackName, kKitStartFinishLine, kKitCourse4, 25.0f, 15.0f, 20.0f, 10.0f},
};

std::string TimeAttackEventFile(const TimeAttackEvent& event)
{
    // The start line's name first: the description falls back to the one
    // on its own actor.
    const PrefabRecord start =
        PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", event.startLine);
    PrefabRecord race(L"RaceDescriptionComponent");
    race.Text(L"TrackFilename", event.track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceTypeFilename", kKitTimeAttackRaceType)
        .Int(L"GoldReward", 6000)
        .Int(L"SilverReward", 3000)
        .Int(L"BronzeReward", 1000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Int(L"TrafficPopulation", 0)
        .Int(L"OverdriveEnabled", 1);
    return WritePrefabFile(
        {start, race,
         KitTimeAttackDescription(event.course, event.initial, event.perCheckpoint, event.gold, event.silver)});
}

}  // namespace

PrefabRecord KitTimeAttackDescription(const wchar_t* course, float initial, float perCheckpoint, float gold,
                                      float silver)
{
    return PrefabRecord(L"TimeAttackDescriptionComponent")
        .Text(L"CheckpointSequenceName", course)
        .Float(L"TimePerCheckpoint", perCheckpoint)
        .Float(L"GoldTimeRemaining", gold)
        .Float(L"SilverTimeRemaining", silver)
        .Float(L"InitialTime", initial);
}

bool AppendSampleKitTimeAttackEvents(std::vector<SampleContentFile>& files)
{
    for (const TimeAttackEvent& event : kTimeAttackEvents) {
        const std::string bytes = TimeAttackEventFile(event);
        if (bytes.empty())
            return false;
        files.push_back(SampleContentFile{event.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
