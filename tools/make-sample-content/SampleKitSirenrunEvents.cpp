/*
 * Builds the Sirenrun chase's sample events and the tutorial's race type as prefab bytes and
 * appends them to the caller's file list. A table of SirenrunEvent rows drives it:
 * SirenrunEventFile turns a row into a race description, two line names and the chase description,
 * and serialises the four records. The tutorial race type is made first, by a writer of its own.
 * Empty bytes from either writer stop the run with false.
 */
#include "SampleKitSirenrunEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

// The tutorial intro's length, seconds.
constexpr float kTutorialIntroSeconds = 2.0f;
// The loader races the tutorial on the tutorial track whatever its event
// names: the event names that track, and its line, so that the event loads
// alike with the tutorial pending or done. The line is both start and
// finish, a lap as on the kit oval.
constexpr const wchar_t* kTutorialTrack = L"/published/tracks/mountain_07.scene.sb";
constexpr const wchar_t* kTutorialStartFinishLine = L"checkline0";

// A row of the event table, filled by position: the text pointers and the two flags at the end can
// be swapped without a compile error, so keep the field order. It holds bare pointers, here to
// constants and literals that outlive the table.
struct SirenrunEvent {
    const char* path;
    const wchar_t* raceName;
    const wchar_t* track;
    const wchar_t* raceType;
    const wchar_t* startLine;
    const wchar_t* finishLine;
    bool chopper;
    bool reverse;
};

PrefabRecord SirenrunRace(const SirenrunEvent& event)
{
    return PrefabRecord(L"RaceDescriptionComponent")
        .Text(L"TrackFilename", event.track)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceName", event.raceName)
        .Text(L"RaceTypeFilename", event.raceType)
        .Int(L"GoldReward", 20000)
        .Int(L"SilverReward", 10000)
        .Int(L"BronzeReward", 4000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 4);
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it for other callers;
// SirenrunEventFile below uses it too.
PrefabRecord KitSirenrunDescription(bool chopper, bool reverse)
{
    const PrefabRecord cop = PrefabRecord()
                                 .Text(L"DriverName", L"Officer Vance")
                                 .Text(L"PrefabName", kKitCopCarName)
                                 .Object(L"Color", PrefabRecord().Int(L"Red", 255).Int(L"Green", 255).Int(L"Blue", 255))
                                 .Float(L"Difficulty", 0.5f)
                                 .Float(L"CorneringSpeedScale", 1.0f)
                                 .Float(L"Health", 300.0f);
    // The medal times are seconds left, not seconds used: from 180 s on the clock, gold at 120 s
    // left means 60 s spent and silver at 60 s left means 120 s, if nothing else changes the
    // clock.
    return PrefabRecord(L"SirenrunDescriptionComponent")
        .Object(L"Opponent", cop)
        .Int(L"Chopper", chopper ? 1 : 0)
        .Float(L"GoldTimeRemaining", 120.0f)
        .Float(L"SilverTimeRemaining", 60.0f)
        .Float(L"InitialTime", 180.0f)
        .Int(L"ReverseTrack", reverse ? 1 : 0)
        .Float(L"PlayerHealth", 100.0f);
}

namespace {

std::string SirenrunEventFile(const SirenrunEvent& event)
{
    return WritePrefabFile({SirenrunRace(event), PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", event.startLine),
                            PrefabRecord(L"FinishLineNameComponent").Text(L"FinishLineName", event.finishLine),
                            KitSirenrunDescription(event.chopper, event.reverse)});
}

// The race type of the tutorial: the chase with a tutorial intro of its own.
std::string TutorialRaceType()
{
    const PrefabActor step{
        L"step", {PrefabRecord(L"TimedCallbackComponent").Float(L"TriggerTime", kTutorialIntroSeconds)}, {}};
    const PrefabActor intro{L"tutorial_intro", {PrefabRecord(L"CinematicStateComponent")}, {step}};
    // The path is the name of the intro actor, the root's child; the two texts must stay the same.
    const PrefabRecord chase = PrefabRecord(L"SirenrunComponent")
                                   .Object(L"TutorialIntroState", PrefabRecord().Text(L"path", L"tutorial_intro"));
    return WritePrefabFile(PrefabActor{L"root", {chase}, {intro}});
}

}  // namespace

bool AppendSampleKitSirenrunEvents(std::vector<SampleContentFile>& files)
{
    const std::string raceType = TutorialRaceType();
    if (raceType.empty())
        return false;
    // The path used here and kKitSirenrunTutorialRaceType, which the tutorial event refers to,
    // name the same file without and with a leading slash, so change them together.
    files.push_back(SampleContentFile{kKitSirenrunTutorialRaceTypePath, raceType});
    // The last two values of a row are the helicopter and the reversed track. The reverse event
    // sets both and takes the back version of the sprint track, with the same line names as the
    // forward one.
    const SirenrunEvent events[] = {
        {kKitSirenrunSprintEventPath, L"EVENT_KIT_SIRENRUN_SPRINT", kKitSprintTrackName, kKitSirenrunRaceType,
         kKitStartLine, kKitFinishLine, true, false},
        {kKitSirenrunReverseEventPath, L"EVENT_KIT_SIRENRUN_REVERSE", kKitSprintBackTrackName, kKitSirenrunRaceType,
         kKitStartLine, kKitFinishLine, true, true},
        {kKitSirenrunOvalEventPath, L"EVENT_KIT_SIRENRUN_OVAL", kKitOvalTrackName, kKitSirenrunRaceType,
         kKitStartFinishLine, kKitStartFinishLine, false, false},
        {kKitSirenrunTutorialEventPath, L"EVENT_KIT_SIRENRUN_TUTORIAL", kTutorialTrack, kKitSirenrunTutorialRaceType,
         kTutorialStartFinishLine, kTutorialStartFinishLine, true, false},
        {kKitSirenrunLoopEventPath, L"EVENT_KIT_SIRENRUN_LOOP", kKitLoopTrackName, kKitSirenrunRaceType,
         kKitStartFinishLine, kKitStartFinishLine, true, false},
    };
    for (const SirenrunEvent& event : events) {
        const std::string bytes = SirenrunEventFile(event);
        if (bytes.empty())
            return false;
        // Files are stored one at a time, so a later failure leaves the race type and the earlier
        // events in the list.
        files.push_back(SampleContentFile{event.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
