// The prefab files of one event, each as the game reads it: the event's
// description as a tier's list loads it from "/published/event/", the race
// type as the event loader reads it (its modes take the host while their
// data is read) with the kind of event the screens tell from its race
// component, and the environment variant with its texture replacements
// installed in the object cache and asked for a texture.

#include <string>

#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/CarPrefabFiles.h"
#include "zarn/event/EventFileBuilder.h"
#include "zarn/event/RaceHostDouble.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceHostScope.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/track/EnvironmentVariantComponent.h"

namespace {

namespace cs = qx::componentsold;
using eventtest::EventFileBuilder;
using zarn::event::EventStringDescription;

// The event "fuzz" of the content lists.
const wchar_t kEventName[] = L"fuzz";
// ReadEvent asks for the event by kEventName alone, so the file name here has to stay in step with
// it.
const wchar_t kEventPath[] = L"/published/event/fuzz.prefabs.sb";
const wchar_t kRaceTypePath[] = L"/published/racetypes/fuzz.prefabs.sb";
const wchar_t kVariantPath[] = L"/published/environments/fuzz_dusk.prefabs.sb";
// The same path twice: wide for mounting the file, narrow for writing it into the variant seed. If
// the two drift apart, the seed names a texture that is not mounted.
const wchar_t kEnvMapPath[] = L"/published/textures/envmap.m3g";
const char kEnvMapFile[] = "/published/textures/envmap.m3g";
// A texture the variant's replacements may rename.
const wchar_t kTrackTexture[] = L"/published/textures/road_day.m3g";

// Returns false when the content does not load. The getters are called only to run them on what
// the input holds, so their results are dropped.
bool ReadEvent()
{
    const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event =
        zarn::gamedata::LoadEventContent(kEventName);
    if (!event)
        return false;
    const zarn::event::description::RaceDescriptionComponent& race = *event.description;
    race.GetEnvironmentStringID();
    race.GetTimeOfDayStringID();
    // Nine calls, -1 to 7, so a negative index is asked for as well.
    for (int gadget = -1; gadget <= 7; ++gadget)
        race.IsPowerUpEnabled(gadget);
    EventStringDescription::GetEventTypeName(race.GetRaceTypeFilename(), zarn::gamedata::CareerType::Racer);
    return true;
}

bool ReadRaceType(eventtest::RaceHostDouble& host)
{
    // Declared outside the block so that the actor outlives the host scope, which covers only the
    // deserializing.
    boost::shared_ptr<cs::Actor> root;
    {
        const zarn::event::RaceHostScope building(host);
        root = cs::SceneDeserializer::DeserializePrefab(kRaceTypePath, L"root", host.GetObjectCache(),
                                                        cs::AssetCollection::AssetFilter());
    }
    const cs::component_ptr<zarn::event::RaceComponent> race =
        root ? root->FindComponent<zarn::event::RaceComponent>() : cs::component_ptr<zarn::event::RaceComponent>();
    // Reached with an empty pointer both when there is no root and when the root has no race
    // component.
    if (!race)
        return false;
    EventStringDescription::GetEventType(race);
    return true;
}

bool ReadVariant(qx::m3g::ObjectCache& cache)
{
    const boost::shared_ptr<cs::Actor> root =
        cs::SceneDeserializer::DeserializePrefab(kVariantPath, L"root", cache, cs::AssetCollection::AssetFilter());
    const cs::component_ptr<zarn::track::EnvironmentVariantComponent> variant =
        root ? root->FindComponent<zarn::track::EnvironmentVariantComponent>()
             : cs::component_ptr<zarn::track::EnvironmentVariantComponent>();
    if (!variant)
        return false;
    // The lookup has to fall between the two calls to meet the replacements. They are taken out
    // again while root still holds the actor.
    variant->InstallTextureFilter(cache);
    cache.GetExternalTextureObjects(kTrackTexture);
    variant->UninstallTextureFilter();
    return true;
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // A static's initializer runs once per process, so the types are registered on the first
    // input, before anything is deserialized.
    static const bool registered = (zarn::RegisterComponentTypes(), true);
    (void)registered;
    qx::testsupport::MountedMemoryFileSystem files(L"/");
    // The same bytes go under all three paths, so an input needs no mark of its kind: each reader
    // tries it as its own.
    const std::string text = qx::fuzz::ToText(data, size);
    for (const wchar_t* path : {kEventPath, kRaceTypePath, kVariantPath})
        files.Files().AddFile(path, text);
    // Does not depend on the input, so it is built once and kept for later runs.
    static const std::string envMap = cartest::TextureFile();
    files.Files().AddFile(kEnvMapPath, envMap);
    // Declared after the mounted files, so it is destroyed before them.
    eventtest::RaceHostDouble host;
    // Each result gets its own variable because calls joined by || would stop at the first
    // success: an input that loads as an event would never reach the other two readers.
    const bool event = ReadEvent();
    const bool raceType = ReadRaceType(host);
    const bool variant = ReadVariant(host.GetObjectCache());
    return event || raceType || variant;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    // The whole input is a single file, so the checksum function is passed as it is, with no
    // splitting first.
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

qx::fuzz::Seeds EventFileSeeds()
{
    // The variant and race type names match the mounted paths. The track is only named, as no
    // reader here opens it.
    const EventFileBuilder::Files names{"/published/tracks/oval.scene.sb", "/published/environments/fuzz_dusk.prefabs.sb",
                                        "/published/racetypes/fuzz.prefabs.sb"};
    qx::fuzz::Seeds seeds;
    // Two seeds for each mode, then one variant: three modes would give seven seeds.
    for (const std::string& mode : EventFileBuilder::Modes()) {
        seeds.push_back(qx::fuzz::ToSeed(EventFileBuilder::Event(EventFileBuilder::Description(mode, names))));
        seeds.push_back(qx::fuzz::ToSeed(EventFileBuilder::RaceType(mode)));
    }
    seeds.push_back(qx::fuzz::ToSeed(EventFileBuilder::Variant(kEnvMapFile)));
    return seeds;
}

}  // namespace

QX_FUZZ_TARGET("eventfiles", ReadInput, EventFileSeeds);
