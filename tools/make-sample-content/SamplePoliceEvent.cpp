/*
 * Builds a police car's description and a one-on-one chase event as prefab files in memory and
 * adds them to the caller's list. The two record builders only describe the contents;
 * WritePrefabFile turns records into bytes, and empty bytes count as failure. The list gains both
 * files or neither, because each result is checked before anything is pushed.
 */
#include "SamplePoliceEvent.h"

#include <string>

#include "PrefabFile.h"
#include "SampleKitInterceptorEvents.h"
#include "SampleRaceKit.h"
#include "SampleSoundBank.h"

namespace samplecontent {

namespace {

bool AppendPoliceFile(std::vector<SampleContentFile>& files, const char* path, const PrefabRecord& component)
{
    const std::string bytes = WritePrefabFile({component});
    if (bytes.empty())
        return false;
    files.push_back(SampleContentFile{path, bytes});
    return true;
}

PrefabRecord PoliceCar()
{
    // The record takes wide text, so the narrow engine name is widened char by char, which keeps
    // the name intact only while it is plain ASCII.
    const std::string engine(kSampleEngineName);
    return PrefabRecord(L"CarDescriptionComponent")
        .Text(L"Manufacturer", L"CAR_MAKER_ARROWOOD")
        .Text(L"Model", L"CAR_MODEL_WARDEN")
        .Text(L"PrefabFilename", L"/published/cars/models/box_cop_car.prefabs.sb")
        .Text(L"SoundBaseName", std::wstring(engine.begin(), engine.end()))
        .Float(L"Acceleration", 6.0f)
        .Float(L"Handling", 6.0f)
        .Float(L"Nitro", 5.0f)
        .Float(L"Speed", 6.5f)
        .Object(L"DefaultCarColor", PrefabRecord().Int(L"Red", 20).Int(L"Green", 20).Int(L"Blue", 24));
}

PrefabRecord PoliceChaseEvent()
{
    PrefabRecord record(L"RaceDescriptionComponent");
    record.Text(L"TrackFilename", L"/published/tracks/oval.scene.sb")
        .Text(L"EnvironmentVariantFilename", L"/published/environments/dusk.prefabs.sb")
        .Text(L"RaceName", L"EVENT_COP_01")
        .Text(L"RaceTypeFilename", L"/published/racetypes/interceptor.prefabs.sb")
        .Int(L"GoldReward", 20000)
        .Int(L"SilverReward", 10000)
        .Int(L"BronzeReward", 4000)
        .Int(L"EventsRequiredToUnlock", 0)
        .Float(L"RaceTime", 0.0f)
        .Int(L"TrafficPopulation", 3)
        .Float(L"MinRespawnDelay", 4.0f)
        .Float(L"MaxRespawnDelay", 10.0f);
    // Each gadget is an integer field of its own on the race record, so allowing another one means
    // adding its field name here.
    const wchar_t* const gadgets[] = {L"OverdriveEnabled",  L"OilSlickEnabled",   L"JammerEnabled",
                                      L"RoadBlockEnabled", L"SpikeStripEnabled", L"EMPEnabled"};
    for (const wchar_t* gadget : gadgets)
        record.Int(gadget, 1);
    return record;
}

std::string PoliceChaseEventFile()
{
    // From the oval's first line, after the kit's racer car.
    return WritePrefabFile({PoliceChaseEvent(), PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", L"checkline0"),
                            KitInterceptorDescription(kKitRacerCarName, L"Rook")});
}

}  // namespace

bool AppendSamplePoliceEvent(std::vector<SampleContentFile>& files)
{
    // The event is made before the car is appended, so an empty event leaves files untouched. On
    // success the car comes first in the list.
    const std::string event = PoliceChaseEventFile();
    if (event.empty() || !AppendPoliceFile(files, kSamplePoliceCarPath, PoliceCar()))
        return false;
    files.push_back(SampleContentFile{kSamplePoliceEventPath, event});
    return true;
}

}  // namespace samplecontent
