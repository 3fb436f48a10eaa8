/*
 * Builds the multi-takedown events as lists of component records and appends their serialized
 * bytes to the caller's list. Each event joins a race description, a start line, a takedown
 * description and an opponent list, and the variants differ in track, clock and number of racers.
 * The last two records come from public functions, so other events can use them too.
 */
#include "SampleKitCrackdownEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

// RaceTime stays 0 here; the event's seconds go into TotalTime of the takedown description.
PrefabRecord CrackdownRace(const wchar_t* name, const wchar_t* track = kKitOvalTrackName)
{
    return PrefabRecord(L"RaceDescriptionComponent")
        .Text(L"TrackFilename", track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceName", name)
        .Text(L"RaceTypeFilename", L"/published/racetypes/kit_CrackdownComponent.prefabs.sb")
        .Int(L"GoldReward", 20000)
        .Int(L"SilverReward", 10000)
        .Int(L"BronzeReward", 4000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 0)
        .Int(L"RoadBlockEnabled", 1)
        .Int(L"SpikeStripEnabled", 1)
        .Int(L"EMPEnabled", 1);
}

PrefabRecord StartLine()
{
    return PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", kKitStartFinishLine);
}

}  // namespace

PrefabRecord KitCrackdownDescription(float seconds)
{
    return PrefabRecord(L"CrackdownDescriptionComponent")
        .Int(L"BronzeOpponentsToBeat", 1)
        .Int(L"SilverOpponentsToBeat", 2)
        .Int(L"GoldOpponentsToBeat", 3)
        .Float(L"TotalTime", seconds)
        .Text(L"IntroVO", L"crackdown");
}

namespace {

// Racer i: slower and gentler first, the last the hardest.
PrefabRecord Racer(int i)
{
    // Runs from 0 for the first racer to 1 for the last, so kKitCrackdownRacers must be at least
    // 2. Racer 1 of 3 has d = 0.5: difficulty 0.55, cornering 0.9, health 50, red 140, green 90.
    const float d = static_cast<float>(i) / static_cast<float>(kKitCrackdownRacers - 1);
    return PrefabRecord()
        .Text(L"DriverName", L"AI_CRACKDOWN_" + std::to_wstring(i))
        .Text(L"PrefabName", kKitRacerCarName)
        .Object(L"Color", PrefabRecord().Int(L"Red", 200 - 60 * i).Int(L"Green", 40 + 50 * i).Int(L"Blue", 30))
        .Float(L"Difficulty", 0.3f + 0.5f * d)
        .Float(L"CorneringSpeedScale", 0.8f + 0.2f * d)
        .Float(L"SpeedScaleOffset", 0.05f * d)
        .Float(L"Health", 40.0f + 20.0f * d)
        .Float(L"PowerupTimerMin", 8.0f)
        .Float(L"PowerupTimerMax", 14.0f);
}

}  // namespace

// A count of 0 still writes the component, with an empty list. Above kKitCrackdownRacers the
// values run past their range: i = 3 gives d = 1.5 and difficulty 1.05.
PrefabRecord KitCrackdownOpponents(int count)
{
    std::vector<PrefabRecord> racers;
    for (int i = 0; i < count; ++i)
        racers.push_back(Racer(i));
    return PrefabRecord(L"OpponentsComponent").List(L"OpponentArray", racers);
}

namespace {

bool AppendCrackdownFile(std::vector<SampleContentFile>& files, const char* path, const std::vector<PrefabRecord>& components)
{
    // Empty bytes count as failure, and nothing is appended for that event.
    const std::string bytes = WritePrefabFile(components);
    if (bytes.empty())
        return false;
    files.push_back(SampleContentFile{path, bytes});
    return true;
}

}  // namespace

bool AppendSampleKitCrackdownEvents(std::vector<SampleContentFile>& files)
{
    // The first failure skips the rest, but events appended before it stay in the list.
    return AppendCrackdownFile(files, kKitCrackdownOvalPath,
                  {CrackdownRace(L"EVENT_KIT_CRACKDOWN"), StartLine(), KitCrackdownDescription(kKitCrackdownOvalSeconds),
                   KitCrackdownOpponents(kKitCrackdownRacers)}) &&
           AppendCrackdownFile(files, kKitCrackdownEmptyPath,
                  {CrackdownRace(L"EVENT_KIT_CRACKDOWN_EMPTY"), StartLine(), KitCrackdownDescription(20.0f), KitCrackdownOpponents(0)}) &&
           AppendCrackdownFile(files, kKitCrackdownLoopPath,
                  {CrackdownRace(L"EVENT_KIT_CRACKDOWN", kKitLoopTrackName), StartLine(), KitCrackdownDescription(90.0f),
                   KitCrackdownOpponents(kKitCrackdownRacers)});
}

}  // namespace samplecontent
