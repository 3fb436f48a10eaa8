/*
 * Builds one free-drive event per track and appends its bytes to the caller's list. The events
 * share the race description from FreeDriveRace and differ only in path and track.
 */
#include "SampleKitFreeDriveEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

// Rewards are zero, and no RaceName is set.
PrefabRecord FreeDriveRace(const wchar_t* track)
{
    return PrefabRecord(L"RaceDescriptionComponent")
        .Text(L"TrackFilename", track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceTypeFilename", kKitFreeDriveRaceTypeName)
        .Int(L"GoldReward", 0)
        .Int(L"SilverReward", 0)
        .Int(L"BronzeReward", 0)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 0)
        .Float(L"MinRespawnDelay", 4.0f)
        .Float(L"MaxRespawnDelay", 10.0f);
}

}  // namespace

bool AppendSampleKitFreeDriveEvents(std::vector<SampleContentFile>& files)
{
    // Another track needs only another row here.
    const struct {
        const char* path;
        const wchar_t* track;
    } events[] = {{kKitFreeDriveOvalEventPath, kKitOvalTrackName}, {kKitFreeDriveLoopEventPath, kKitLoopTrackName}};
    for (const auto& event : events) {
        const std::string bytes = WritePrefabFile(
            {FreeDriveRace(event.track), PrefabRecord(L"FreeDriveDescriptionComponent"),
             PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", kKitStartFinishLine)});
        // Stops at the first event that yields no bytes; those already appended stay in the list.
        if (bytes.empty())
            return false;
        files.push_back(SampleContentFile{event.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
