/*
 * Builds the one-on-one chase events from a small table and appends their bytes to the caller's
 * list. Each row gives the path, race name, opponent car and driver; InterceptorRace uses the race
 * name, KitInterceptorDescription the car and driver. Track, rewards and medal times are the same
 * for all of them.
 */
#include "SampleKitInterceptorEvents.h"

#include <string>

#include "PrefabFile.h"
#include "SampleRaceKit.h"

namespace samplecontent {

namespace {

// The table fills these by position, and the last three share one type, so the compiler does not
// notice a swapped pair.
struct InterceptorChase {
    const char* path;
    const wchar_t* raceName;
    const wchar_t* opponentCar;
    const wchar_t* driverName;
};

PrefabRecord InterceptorRace(const InterceptorChase& event)
{
    return PrefabRecord(L"RaceDescriptionComponent")
        .Text(L"TrackFilename", kKitOvalTrackName)
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceName", event.raceName)
        .Text(L"RaceTypeFilename", kKitInterceptorRaceType)
        .Int(L"GoldReward", 20000)
        .Int(L"SilverReward", 10000)
        .Int(L"BronzeReward", 4000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 0);
}

}  // namespace

PrefabRecord KitInterceptorDescription(const wchar_t* opponentCar, const wchar_t* driverName)
{
    // A nested record without a component name of its own, since it is the value of the
    // description's Opponent field. Strength and colour are fixed; only car and driver vary.
    const PrefabRecord opponent = PrefabRecord()
                                      .Text(L"DriverName", driverName)
                                      .Text(L"PrefabName", opponentCar)
                                      .Object(L"Color", PrefabRecord().Int(L"Red", 200).Int(L"Green", 40).Int(L"Blue", 30))
                                      .Float(L"Difficulty", 0.5f)
                                      .Float(L"CorneringSpeedScale", 1.0f)
                                      .Float(L"Health", 60.0f);
    return PrefabRecord(L"InterceptorDescriptionComponent")
        .Object(L"Opponent", opponent)
        .Float(L"GoldTime", 40.0f)
        .Float(L"SilverTime", 60.0f)
        .Float(L"BronzeTime", 90.0f);
}

bool AppendSampleKitInterceptorEvents(std::vector<SampleContentFile>& files)
{
    // The opponent drives for the other side: the racer's event names the police car, the police
    // event the racer car.
    const InterceptorChase events[] = {
        {kKitInterceptorRacerEventPath, L"EVENT_KIT_INTERCEPTOR_RACER", kKitCopCarName, L"Officer Vance"},
        {kKitInterceptorPoliceEventPath, L"EVENT_KIT_INTERCEPTOR_COP", kKitRacerCarName, L"Rook"},
        {kKitInterceptorFallbackEventPath, L"EVENT_KIT_INTERCEPTOR_FALLBACK", L"", L"Nobody"},
    };
    for (const InterceptorChase& event : events) {
        const PrefabRecord start = PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", kKitStartFinishLine);
        const std::string bytes = WritePrefabFile({InterceptorRace(event), start, KitInterceptorDescription(event.opponentCar, event.driverName)});
        // A failure ends the loop at once, leaving earlier events in the list, so a caller that
        // gets false holds an incomplete set.
        if (bytes.empty())
            return false;
        files.push_back(SampleContentFile{event.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
