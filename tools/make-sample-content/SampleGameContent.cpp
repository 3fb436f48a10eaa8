#include "SampleGameContent.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "PrefabFile.h"
#include "SampleKitCrackdownEvents.h"
#include "SampleKitInterceptorEvents.h"
#include "SampleKitRoadRaceEvents.h"
#include "SampleKitSirenrunEvents.h"
#include "SampleKitSpeedTrapEvents.h"
#include "SampleKitTimeAttackEvents.h"
#include "SampleQuickRace.h"
#include "SampleRaceKit.h"
#include "SampleSoundBank.h"

namespace samplecontent {

namespace {

// The careers race on the kit oval, from its "start_finish". A tutorial
// names the track the loader races every pending tutorial on, and its
// line, so that it loads alike with the tutorial pending or done.
const wchar_t kCareerTutorialTrack[] = L"/published/tracks/mountain_07.scene.sb";
const wchar_t kCareerTutorialLine[] = L"checkline0";
const wchar_t kEnvironment[] = L"/published/environments/dusk.prefabs.sb";

// A time attack over the kit oval's "course4" and a speed trap over its
// "course3", each about one lap: some 35 s for a player who keeps the box
// car on the road, and over within a minute of the start whatever happens.
constexpr float kTimeAttackInitialSeconds = 30.0f;
constexpr float kTimeAttackSecondsPerCheckpoint = 10.0f;
constexpr float kTimeAttackGoldSeconds = 25.0f;
constexpr float kTimeAttackSilverSeconds = 15.0f;
constexpr float kSpeedTrapTimeLimitSeconds = 45.0f;
// Whole miles per hour summed over the three traps.
constexpr int kSpeedTrapGold = 180;
constexpr int kSpeedTrapSilver = 150;
constexpr int kSpeedTrapBronze = 100;
// Laps of a career's road race and eliminator, and their opponents.
constexpr int32_t kRoadRaceLaps = 2;
constexpr int kRoadRaceOpponents = 3;
constexpr int kEliminatorOpponents = 2;
constexpr float kCrackdownSeconds = 90.0f;

// The gadgets an event allows, by the key of each.
enum Gadgets : unsigned {
    kOverdrive = 1u << 0,
    kOilSlick = 1u << 1,
    kJammer = 1u << 2,
    kRoadBlock = 1u << 3,
    kSpikeStrip = 1u << 4,
    kEMP = 1u << 5,
    kRacerGadgets = kOverdrive | kOilSlick | kJammer,
    kCopGadgets = kRoadBlock | kSpikeStrip | kEMP,
    // Both sides': the player's gadgets and the opponents' (the quick
    // races' events with gadgets).
    kAllGadgets = kRacerGadgets | kCopGadgets,
};

struct GameEvent {
    const wchar_t* id;
    const wchar_t* raceName;  // string id
    const wchar_t* typeWord;  // the mode, as the race type's file names it
    int32_t goldReward;       // bounty
    float raceTime;           // seconds; 0 for a race without a clock
    unsigned gadgets;
    int32_t traffic;  // cars
    // A speed trap's own time limit in seconds; 0 for the careers' usual
    // kSpeedTrapTimeLimitSeconds.
    float trapSeconds = 0.0f;
};

struct Tier {
    const wchar_t* id;
    const wchar_t* name;  // string id
    int32_t eventsRequired;
    int32_t ratingRequired;  // 0 gold, 1 silver, 2 bronze
    const wchar_t* rankRequired;
    std::vector<GameEvent> events;
};

struct Rank {
    const wchar_t* id;
    const wchar_t* title;  // string id
    int32_t points;
};

struct Car {
    const wchar_t* id;
    const wchar_t* maker;  // string id
    const wchar_t* model;  // string id
    const wchar_t* rank;   // the rank that unlocks it
    float acceleration, handling, nitro, speed;  // out of 10
    int32_t red, green, blue;
};

struct Career {
    const wchar_t* id;
    bool cop;
    std::vector<Rank> ranks;
    std::vector<Tier> tiers;
    std::vector<Car> cars;
};

// The tutorial race opens each career (the first event of its list).
const Career kCop = {
    L"career_cop",
    true,
    {{L"cop_rank_01", L"RANK_COP_01", 0},
     {L"cop_rank_02", L"RANK_COP_02", 2000},
     {L"cop_rank_03", L"RANK_COP_03", 8000},
     // The car select screens' far rank.
     {L"cop_rank_04", L"RANK_COP_04", 50000},
     // Fifteen ranks a career, as the career screens show them.
     {L"cop_rank_05", L"RANK_COP_05", 65000},
     {L"cop_rank_06", L"RANK_COP_06", 80000},
     {L"cop_rank_07", L"RANK_COP_07", 100000},
     {L"cop_rank_08", L"RANK_COP_08", 125000},
     {L"cop_rank_09", L"RANK_COP_09", 150000},
     {L"cop_rank_10", L"RANK_COP_10", 180000},
     {L"cop_rank_11", L"RANK_COP_11", 215000},
     {L"cop_rank_12", L"RANK_COP_12", 255000},
     {L"cop_rank_13", L"RANK_COP_13", 300000},
     {L"cop_rank_14", L"RANK_COP_14", 350000},
     {L"cop_rank_15", L"RANK_COP_15", 400000}},
    {{L"cop_tier_01",
      L"TIER_COP_01",
      0,
      2,
      L"",
      {{L"cop_tutorial", L"EVENT_COP_TUTORIAL", L"interceptor", 5000, 0.0f, kEMP, 0},
       {L"cop_01_interceptor", L"EVENT_COP_01", L"interceptor", 20000, 0.0f, kAllGadgets, 2},
       {L"cop_02_apb", L"EVENT_COP_02", L"apb", 25000, 120.0f, kAllGadgets, 3},
       // The event maps show six events a tier.
       {L"cop_05_crackdown", L"EVENT_COP_05", L"crackdown", 22000, 150.0f, kCopGadgets, 3},
       // The police career's first speed trap gives a player who takes the
       // bends slowly (the game's autodrive passes its last trap after some
       // 65 s) time to pass every trap, so that they, not its clock, end it.
       {L"cop_06_speedtrap", L"EVENT_COP_06", L"speedtrap", 24000, 90.0f, 0, 3, 75.0f},
       {L"cop_07_roadrace", L"EVENT_COP_07", L"roadrace", 26000, 0.0f, kAllGadgets, 2}}},
     {L"cop_tier_02",
      L"TIER_COP_02",
      2,
      2,
      L"cop_rank_02",
      {{L"cop_03_crackdown", L"EVENT_COP_03", L"crackdown", 40000, 150.0f, kCopGadgets, 3},
       {L"cop_04_speedtrap", L"EVENT_COP_04", L"speedtrap", 35000, 90.0f, 0, 4},
       {L"cop_08_interceptor", L"EVENT_COP_08", L"interceptor", 38000, 0.0f, kAllGadgets, 3},
       {L"cop_09_apb", L"EVENT_COP_09", L"apb", 40000, 120.0f, kAllGadgets, 3},
       {L"cop_10_timeattack", L"EVENT_COP_10", L"timeattack", 42000, 75.0f, 0, 2},
       {L"cop_11_crackdown", L"EVENT_COP_11", L"crackdown", 45000, 150.0f, kCopGadgets, 4}}},
     {L"cop_tier_03",
      L"TIER_COP_03",
      4,
      2,
      L"cop_rank_03",
      {{L"cop_12_interceptor", L"EVENT_COP_12", L"interceptor", 50000, 0.0f, kAllGadgets, 3},
       {L"cop_13_speedtrap", L"EVENT_COP_13", L"speedtrap", 52000, 90.0f, 0, 4},
       {L"cop_14_apb", L"EVENT_COP_14", L"apb", 54000, 120.0f, kAllGadgets, 3},
       {L"cop_15_crackdown", L"EVENT_COP_15", L"crackdown", 56000, 150.0f, kCopGadgets, 3},
       {L"cop_16_eliminator", L"EVENT_COP_16", L"eliminator", 58000, 0.0f, kAllGadgets, 2},
       {L"cop_17_timeattack", L"EVENT_COP_17", L"timeattack", 60000, 75.0f, 0, 2}}},
     {L"cop_tier_04",
      L"TIER_COP_04",
      4,
      1,
      L"cop_rank_03",
      {{L"cop_18_interceptor", L"EVENT_COP_18", L"interceptor", 70000, 0.0f, kAllGadgets, 3},
       {L"cop_19_crackdown", L"EVENT_COP_19", L"crackdown", 72000, 150.0f, kCopGadgets, 4},
       {L"cop_20_speedtrap", L"EVENT_COP_20", L"speedtrap", 74000, 90.0f, 0, 4},
       {L"cop_21_apb", L"EVENT_COP_21", L"apb", 76000, 120.0f, kAllGadgets, 3},
       {L"cop_22_roadrace", L"EVENT_COP_22", L"roadrace", 78000, 0.0f, kAllGadgets, 3},
       {L"cop_23_interceptor", L"EVENT_COP_23", L"interceptor", 80000, 0.0f, kAllGadgets, 3}}}},
    {{L"cop_car_01", L"CAR_MAKER_ARROWOOD", L"CAR_MODEL_WARDEN", L"cop_rank_01", 5.0f, 6.0f, 4.0f, 5.5f, 20, 24, 32},
     // The car select screens' locked cars: one behind the far rank (the
     // tutorial's car, on a model of its own: SampleCar.h), one naming a
     // rank the game does not have (kLockedSampleCars).
     {L"cop_car_03", L"CAR_MAKER_HALVARD", L"CAR_MODEL_SENTINEL", L"cop_rank_04", 9.0f, 8.0f, 8.5f, 9.5f, 20, 20, 24},
     {L"cop_car_02", L"CAR_MAKER_KESTREL", L"CAR_MODEL_MARSHAL", L"cop_rank_02", 7.0f, 6.5f, 6.0f, 7.5f, 240, 240,
      245},
     {L"cop_car_04", L"CAR_MAKER_SOLANO", L"CAR_MODEL_VIGIL", L"cop_rank_unknown", 6.5f, 9.0f, 7.0f, 6.5f, 230, 230,
      235}},
};

// The cars beyond the starting ones drive the box car too: the locked cars
// of the car select screens, so that stepping to one shows it, and the
// cars the second ranks unlock, which the new-car showroom shows; the
// police career's top car has the tutorial's model of its own (the box
// car's look).
const wchar_t* const kLockedSampleCars[] = {L"cop_car_02", L"cop_car_04", L"racer_car_02", L"racer_car_03",
                                            L"racer_car_04"};

const Career kRacer = {
    L"career_racer",
    false,
    {{L"racer_rank_01", L"RANK_RACER_01", 0},
     {L"racer_rank_02", L"RANK_RACER_02", 1500},
     {L"racer_rank_03", L"RANK_RACER_03", 6000},
     {L"racer_rank_04", L"RANK_RACER_04", 50000},
     {L"racer_rank_05", L"RANK_RACER_05", 65000},
     {L"racer_rank_06", L"RANK_RACER_06", 80000},
     {L"racer_rank_07", L"RANK_RACER_07", 100000},
     {L"racer_rank_08", L"RANK_RACER_08", 125000},
     {L"racer_rank_09", L"RANK_RACER_09", 150000},
     {L"racer_rank_10", L"RANK_RACER_10", 180000},
     {L"racer_rank_11", L"RANK_RACER_11", 215000},
     {L"racer_rank_12", L"RANK_RACER_12", 255000},
     {L"racer_rank_13", L"RANK_RACER_13", 300000},
     {L"racer_rank_14", L"RANK_RACER_14", 350000},
     {L"racer_rank_15", L"RANK_RACER_15", 400000}},
    {{L"racer_tier_01",
      L"TIER_RACER_01",
      0,
      2,
      L"",
      {{L"racer_tutorial", L"EVENT_RACER_TUTORIAL", L"sirenrun", 5000, 0.0f, kOverdrive, 0},
       {L"racer_01_roadrace", L"EVENT_RACER_01", L"roadrace", 20000, 0.0f, kAllGadgets, 2},
       {L"racer_02_timeattack", L"EVENT_RACER_02", L"timeattack", 22000, 75.0f, 0, 2},
       // The event maps show six events a tier.
       {L"racer_06_eliminator", L"EVENT_RACER_06", L"eliminator", 23000, 0.0f, kAllGadgets, 2},
       {L"racer_07_speedtrap", L"EVENT_RACER_07", L"speedtrap", 24000, 90.0f, 0, 3},
       {L"racer_08_interceptor", L"EVENT_RACER_08", L"interceptor", 26000, 0.0f, kRacerGadgets, 2}}},
     {L"racer_tier_02",
      L"TIER_RACER_02",
      2,
      1,
      L"racer_rank_02",
      {{L"racer_03_sirenrun", L"EVENT_RACER_03", L"sirenrun", 30000, 0.0f, kRacerGadgets, 3},
       {L"racer_04_eliminator", L"EVENT_RACER_04", L"eliminator", 35000, 0.0f, kAllGadgets, 2},
       {L"racer_05_interceptor", L"EVENT_RACER_05", L"interceptor", 45000, 0.0f, kRacerGadgets, 3},
       {L"racer_09_roadrace", L"EVENT_RACER_09", L"roadrace", 46000, 0.0f, kAllGadgets, 3},
       {L"racer_10_timeattack", L"EVENT_RACER_10", L"timeattack", 47000, 75.0f, 0, 2},
       {L"racer_11_speedtrap", L"EVENT_RACER_11", L"speedtrap", 48000, 90.0f, 0, 3}}},
     {L"racer_tier_03",
      L"TIER_RACER_03",
      4,
      2,
      L"racer_rank_03",
      {{L"racer_12_sirenrun", L"EVENT_RACER_12", L"sirenrun", 50000, 0.0f, kRacerGadgets, 3},
       {L"racer_13_roadrace", L"EVENT_RACER_13", L"roadrace", 52000, 0.0f, kAllGadgets, 3},
       {L"racer_14_eliminator", L"EVENT_RACER_14", L"eliminator", 54000, 0.0f, kAllGadgets, 2},
       {L"racer_15_interceptor", L"EVENT_RACER_15", L"interceptor", 56000, 0.0f, kRacerGadgets, 3},
       {L"racer_16_timeattack", L"EVENT_RACER_16", L"timeattack", 58000, 75.0f, 0, 2},
       {L"racer_17_apb", L"EVENT_RACER_17", L"apb", 60000, 120.0f, kAllGadgets, 3}}},
     {L"racer_tier_04",
      L"TIER_RACER_04",
      4,
      1,
      L"racer_rank_03",
      {{L"racer_18_sirenrun", L"EVENT_RACER_18", L"sirenrun", 70000, 0.0f, kRacerGadgets, 3},
       {L"racer_19_speedtrap", L"EVENT_RACER_19", L"speedtrap", 72000, 90.0f, 0, 4},
       {L"racer_20_roadrace", L"EVENT_RACER_20", L"roadrace", 74000, 0.0f, kAllGadgets, 3},
       {L"racer_21_eliminator", L"EVENT_RACER_21", L"eliminator", 76000, 0.0f, kAllGadgets, 2},
       {L"racer_22_interceptor", L"EVENT_RACER_22", L"interceptor", 78000, 0.0f, kRacerGadgets, 3},
       {L"racer_23_timeattack", L"EVENT_RACER_23", L"timeattack", 80000, 75.0f, 0, 2}}}},
    {{L"racer_car_01", L"CAR_MAKER_SOLANO", L"CAR_MODEL_VESPER", L"racer_rank_01", 6.0f, 5.0f, 5.0f, 6.0f, 200, 40,
      30},
     {L"racer_car_03", L"CAR_MAKER_HALVARD", L"CAR_MODEL_NOCTURNE", L"racer_rank_04", 9.5f, 8.5f, 9.0f, 10.0f, 250,
      200, 20},
     {L"racer_car_02", L"CAR_MAKER_ARROWOOD", L"CAR_MODEL_TEMPEST", L"racer_rank_03", 8.5f, 7.0f, 7.5f, 9.0f, 30,
      110, 210},
     {L"racer_car_04", L"CAR_MAKER_KESTREL", L"CAR_MODEL_MIRAGE", L"racer_rank_unknown", 7.0f, 9.5f, 6.5f, 7.0f, 120,
      30, 160}},
};

// Quick races offer events of both careers again, as instances of their
// own; the two-player list takes one mode of each side.
const wchar_t* const kQuickRaceCopEvents[] = {L"cop_01_interceptor", L"cop_02_apb", L"cop_04_speedtrap"};
const wchar_t* const kQuickRaceRacerEvents[] = {L"racer_01_roadrace", L"racer_02_timeattack", L"racer_04_eliminator"};
const wchar_t* const kMultiplayerEvents[] = {L"racer_05_interceptor", L"racer_01_roadrace"};

std::string Path(const char* folder, const std::wstring& id)
{
    return std::string("published/") + folder + "/" + std::string(id.begin(), id.end()) + ".prefabs.sb";
}

PrefabRecord EventRecord(const GameEvent& event, const wchar_t* rankRequired, bool tutorial)
{
    PrefabRecord record(L"RaceDescriptionComponent");
    record.Text(L"TrackFilename", tutorial ? kCareerTutorialTrack : kKitOvalTrackName)
        .Text(L"EnvironmentVariantFilename", kEnvironment)
        .Text(L"RaceName", event.raceName)
        .Text(L"RaceTypeFilename", std::wstring(L"/published/racetypes/") + event.typeWord + L".prefabs.sb")
        .Int(L"GoldReward", event.goldReward)
        .Int(L"SilverReward", event.goldReward / 2)
        .Int(L"BronzeReward", event.goldReward / 5)
        .Int(L"EventsRequiredToUnlock", 0)
        .Text(L"RankRequiredToUnlock", rankRequired)
        .Float(L"RaceTime", event.raceTime)
        .Int(L"TrafficPopulation", event.traffic)
        .Float(L"MinRespawnDelay", 4.0f)
        .Float(L"MaxRespawnDelay", 10.0f);
    const struct {
        const wchar_t* key;
        unsigned bit;
    } gadgets[] = {{L"OverdriveEnabled", kOverdrive}, {L"OilSlickEnabled", kOilSlick},
                   {L"JammerEnabled", kJammer},       {L"RoadBlockEnabled", kRoadBlock},
                   {L"SpikeStripEnabled", kSpikeStrip}, {L"EMPEnabled", kEMP}};
    for (const auto& gadget : gadgets)
        record.Int(gadget.key, (event.gadgets & gadget.bit) ? 1 : 0);
    return record;
}

PrefabRecord StartLineName(const wchar_t* line)
{
    return PrefabRecord(L"StartLineNameComponent").Text(L"StartLineName", line);
}

// What the event's mode reads beside its description, by the event's type
// word: the lines, the course and the opponents, as the race kit's events
// of that mode carry them. Empty for a word no mode has.
std::vector<PrefabRecord> ModeRecords(const GameEvent& event, bool cop, bool tutorial)
{
    const std::wstring word = event.typeWord;
    const wchar_t* const line = tutorial ? kCareerTutorialLine : kKitStartFinishLine;
    if (word == L"interceptor")
        return {StartLineName(line), cop ? KitInterceptorDescription(kKitRacerCarName, L"Rook")
                                         : KitInterceptorDescription(kKitCopCarName, L"Officer Vance")};
    if (word == L"sirenrun")
        return {StartLineName(line), PrefabRecord(L"FinishLineNameComponent").Text(L"FinishLineName", line),
                KitSirenrunDescription(tutorial, false)};
    if (word == L"roadrace" || word == L"apb" || word == L"eliminator")
        return KitRoadRaceRecords(line, line, kRoadRaceLaps,
                                  word == L"eliminator" ? kEliminatorOpponents : kRoadRaceOpponents, true);
    if (word == L"crackdown")
        return {StartLineName(line), KitCrackdownDescription(kCrackdownSeconds),
                KitCrackdownOpponents(kKitCrackdownRacers)};
    if (word == L"timeattack")
        return {StartLineName(line),
                KitTimeAttackDescription(kKitCourse4, kTimeAttackInitialSeconds, kTimeAttackSecondsPerCheckpoint,
                                         kTimeAttackGoldSeconds, kTimeAttackSilverSeconds)};
    if (word == L"speedtrap")
        return {StartLineName(line), KitSpeedTrapDescription(kKitCourse3, kKitCopCarName, kSpeedTrapGold,
                                                             kSpeedTrapSilver, kSpeedTrapBronze,
                                                             event.trapSeconds > 0.0f ? event.trapSeconds
                                                                                      : kSpeedTrapTimeLimitSeconds)};
    return {};
}

// Appends the file of the records; false (and the list then stops growing)
// when the prefab cannot be made.
bool AddGameFile(std::vector<SampleContentFile>& files, const std::string& path,
                 const std::vector<PrefabRecord>& components)
{
    std::string bytes = WritePrefabFile(components);
    if (bytes.empty())
        return false;
    files.push_back({path, std::move(bytes)});
    return true;
}

bool AddGameFile(std::vector<SampleContentFile>& files, const std::string& path, const PrefabRecord& component)
{
    return AddGameFile(files, path, std::vector<PrefabRecord>{component});
}

bool AddCareer(std::vector<SampleContentFile>& files, const Career& career)
{
    std::vector<std::wstring> ranks, tiers, cars;
    for (const Rank& rank : career.ranks) {
        if (!AddGameFile(files, Path("ranks", rank.id),
                 PrefabRecord(L"RankDescriptionComponent")
                     .Text(L"RankTitle", rank.title)
                     .Int(L"CareerPointsRequired", rank.points)))
            return false;
        ranks.push_back(rank.id);
    }
    for (const Tier& tier : career.tiers) {
        std::vector<std::wstring> events;
        for (const GameEvent& event : tier.events) {
            // The career's first event is its tutorial.
            const bool tutorial = &event == &career.tiers.front().events.front();
            std::vector<PrefabRecord> records = {EventRecord(event, tier.rankRequired, tutorial)};
            for (PrefabRecord& record : ModeRecords(event, career.cop, tutorial))
                records.push_back(std::move(record));
            if (!AddGameFile(files, Path("event", event.id), records))
                return false;
            events.push_back(event.id);
        }
        if (!AddGameFile(files, Path("tiers", tier.id),
                 PrefabRecord(L"TierDescriptionComponent")
                     .Text(L"TierName", tier.name)
                     .Int(L"EventsRequiredToUnlock", tier.eventsRequired)
                     .Int(L"RatingRequiredToUnlock", tier.ratingRequired)
                     .Text(L"RankRequiredToUnlock", tier.rankRequired)
                     .Filenames(L"EventPrefabFilenames", events)))
            return false;
        tiers.push_back(tier.id);
    }
    const std::string engine(kSampleEngineName);
    // The content has one car model, the box car: the cars a career starts
    // with (the player's in the tutorial and the quick races) drive it, the
    // police career's with its light bar; the others name models of their
    // own, made for the police career's top car (the tutorial's) alone.
    const wchar_t* const startingRank = career.ranks.front().id;
    const wchar_t* const startingModel =
        career.cop ? L"/published/cars/models/box_cop_car.prefabs.sb" : L"/published/cars/models/box_car.prefabs.sb";
    for (const Car& car : career.cars) {
        const bool boxCar = std::wstring(car.rank) == startingRank ||
                            std::find_if(std::begin(kLockedSampleCars), std::end(kLockedSampleCars), [&](const wchar_t* id) {
                                return std::wstring(id) == car.id;
                            }) != std::end(kLockedSampleCars);
        const std::wstring prefab = boxCar
                                        ? std::wstring(startingModel)
                                        : std::wstring(L"/published/cars/models/") + car.id + L".prefabs.sb";
        if (!AddGameFile(files, Path("cars", car.id),
                 PrefabRecord(L"CarDescriptionComponent")
                     .Text(L"Manufacturer", car.maker)
                     .Text(L"Model", car.model)
                     .Text(L"PrefabFilename", prefab)
                     .Text(L"SoundBaseName", std::wstring(engine.begin(), engine.end()))
                     .Float(L"Acceleration", car.acceleration)
                     .Float(L"Handling", car.handling)
                     .Float(L"Nitro", car.nitro)
                     .Float(L"Speed", car.speed)
                     .Text(L"RequiredRankPrefabFilename", car.rank)
                     .Object(L"DefaultCarColor", PrefabRecord()
                                                     .Int(L"Red", car.red)
                                                     .Int(L"Green", car.green)
                                                     .Int(L"Blue", car.blue))))
            return false;
        cars.push_back(car.id);
    }
    return AddGameFile(files, Path("careers", career.id),
               PrefabRecord(L"CareerDescriptionComponent")
                   .Int(L"IsCopCareer", career.cop ? 1 : 0)
                   .Filenames(L"RankPrefabFilenames", ranks)
                   .Filenames(L"TierPrefabFilenames", tiers)
                   .Filenames(L"CarPrefabFilenames", cars));
}

template <size_t N>
std::vector<std::wstring> Names(const wchar_t* const (&ids)[N])
{
    return std::vector<std::wstring>(ids, ids + N);
}

// The careers' events, then the quick-race set-up's own (SampleQuickRace.h).
std::vector<std::wstring> Joined(std::vector<std::wstring> first, const std::vector<std::wstring>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The race type each type word of the careers' events names: the mode's
// race component alone, every state a placeholder, as the race kit's. A
// police road race ("apb") is a road race. Each names the descriptions the
// intro shows the police and the racer (SampleRaceStrings.cpp).
const struct {
    const wchar_t* word;
    const wchar_t* component;
    const wchar_t* copIntro;
    const wchar_t* racerIntro;
} kCareerRaceTypes[] = {
    {L"apb", L"RoadRaceComponent", L"INTRO_APB_COP", L"INTRO_APB_RACER"},
    {L"crackdown", L"CrackdownComponent", L"INTRO_CRACKDOWN_COP", L"INTRO_CRACKDOWN_RACER"},
    {L"eliminator", L"EliminatorComponent", L"INTRO_ELIMINATOR_COP", L"INTRO_ELIMINATOR_RACER"},
    {L"interceptor", L"InterceptorComponent", L"INTRO_INTERCEPTOR_COP", L"INTRO_INTERCEPTOR_RACER"},
    {L"roadrace", L"RoadRaceComponent", L"INTRO_ROADRACE_COP", L"INTRO_ROADRACE_RACER"},
    {L"sirenrun", L"SirenrunComponent", L"INTRO_SIRENRUN_COP", L"INTRO_SIRENRUN_RACER"},
    {L"speedtrap", L"SpeedTrapComponent", L"INTRO_SPEEDTRAP_COP", L"INTRO_SPEEDTRAP_RACER"},
    {L"timeattack", L"TimeAttackComponent", L"INTRO_TIMEATTACK_COP", L"INTRO_TIMEATTACK_RACER"},
};

// The eliminator's intro is a state of its own that lasts long enough for
// the description the race shows two seconds in; every other intro is the
// placeholder, over before then.
const wchar_t kIntroDescriptionRaceType[] = L"eliminator";
constexpr float kDescribedIntroSeconds = 3.5f;

bool AddCareerRaceTypes(std::vector<SampleContentFile>& files)
{
    for (const auto& type : kCareerRaceTypes) {
        PrefabRecord race = PrefabRecord(type.component)
                                .Text(L"CopIntroDescriptionStringID", type.copIntro)
                                .Text(L"RacerIntroDescriptionStringID", type.racerIntro);
        PrefabActor root{L"root", {}, {}};
        if (std::wstring(type.word) == kIntroDescriptionRaceType) {
            race.Object(L"IntroState", PrefabRecord().Text(L"path", L"intro"));
            const PrefabActor step{
                L"step", {PrefabRecord(L"TimedCallbackComponent").Float(L"TriggerTime", kDescribedIntroSeconds)}, {}};
            root.children.push_back(PrefabActor{L"intro", {PrefabRecord(L"CinematicStateComponent")}, {step}});
        }
        root.components.push_back(race);
        std::string bytes = WritePrefabFile(root);
        if (bytes.empty())
            return false;
        files.push_back({Path("racetypes", type.word), std::move(bytes)});
    }
    return true;
}

}  // namespace

std::vector<SampleContentFile> MakeSampleGameContent()
{
    std::vector<SampleContentFile> files;
    const bool ok =
        AddCareer(files, kCop) && AddCareer(files, kRacer) && AddCareerRaceTypes(files) &&
        AddGameFile(files, "published/game/game.prefabs.sb",
            PrefabRecord(L"GameDescriptionComponent")
                .Text(L"CopCareerPrefabFilename", kCop.id)
                .Text(L"RacerCareerPrefabFilename", kRacer.id)) &&
        AddGameFile(files, "published/quickrace/quickrace.prefabs.sb",
            PrefabRecord(L"QuickRaceEventsDescriptionComponent")
                .Filenames(L"CopEventPrefabFilenames", Joined(Names(kQuickRaceCopEvents), SampleQuickRaceCopEvents()))
                .Filenames(L"RacerEventPrefabFilenames",
                           Joined(Names(kQuickRaceRacerEvents), SampleQuickRaceRacerEvents()))) &&
        AddGameFile(files, "published/multiplayer/multiplayer.prefabs.sb",
            PrefabRecord(L"MultiplayerEventsDescriptionComponent")
                .Filenames(L"EventPrefabFilenames", Names(kMultiplayerEvents)));
    if (!ok)
        return {};
    return files;
}

std::vector<std::wstring> GetSampleCareerEventIds()
{
    std::vector<std::wstring> ids;
    for (const Career* career : {&kCop, &kRacer})
        for (const Tier& tier : career->tiers)
            for (const GameEvent& event : tier.events)
                ids.push_back(event.id);
    return ids;
}

}  // namespace samplecontent
