// The player's save as start-up takes it: the file (and, apart, its backup
// with no file beside it) is loaded, the options, the career progression
// and the achievements read what they keep in it, an option is changed and
// the save written again; a write that fails must leave the file as it was,
// and a reset must write a save that loads. A file that does not read must
// be set aside whole and never half-written over.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/FileInfo.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"
#include "support/SceneRecord.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/save/SaveGame.h"

namespace {

namespace cs = qx::componentsold;
namespace gd = zarn::gamedata;
using support::ContentPrefabBuilder;
using support::SbObjectBuilder;
using support::SceneRecord;

const wchar_t* const kSavePath = L"/var/zarn_save.sb";
const gd::DeviceLocale kEnglishDevice{{"en_GB"}, "en_GB.UTF-8"};

// Ids of the content below, which the progression is asked about whether or
// not the save names them.
const wchar_t* const kTiers[] = {L"cop_t1", L"cop_t2", L"racer_t1"};
const wchar_t* const kEvents[] = {L"cop_e1", L"cop_e2", L"cop_e3", L"racer_e1", L"unknown_event"};
const wchar_t* const kCars[] = {L"cop_car0", L"cop_car1", L"racer_car0", L"unknown_car"};
const wchar_t* const kRanks[] = {L"c0", L"c1", L"r0", L"r1"};

// A broken promise of the save game: the abort is a finding that libFuzzer
// keeps with its input.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "savegame: %s\n", what);
    std::abort();
}

// The in-memory files with the two calls a save makes of a real disk. A
// failing write changes nothing, as the crash-safe write of a full disk.
class WritableFiles : public qx::testsupport::MemoryFileSystem {
public:
    bool WriteFileAtomically(const qx::String& path, const void* bytes, int count) override
    {
        if (m_FailWrites || count < 0)
            return false;
        AddFile(path, std::string(static_cast<const char*>(bytes), static_cast<size_t>(count)));
        return true;
    }
    bool RenameFile(const qx::String& from, const qx::String& to) override
    {
        qx::InputStreamPtr stream = OpenInputStream(from);
        if (!stream)
            return false;
        std::vector<uint8_t> bytes;
        stream->Read(bytes);
        AddFile(to, std::string(bytes.begin(), bytes.end()));
        RemoveFile(from);
        return true;
    }

    bool m_FailWrites = false;
};

// The whole file at a path of the virtual file system; false when missing.
bool ReadWhole(const qx::String& path, std::string& bytes)
{
    qx::FileInfo info;
    if (!qx::VFS::GetVFS()->GetFileInfo(path, info))
        return false;
    qx::InputStreamPtr stream = qx::VFS::GetVFS()->OpenInputStream(path);
    if (!stream)
        return false;
    std::vector<uint8_t> raw;
    stream->Read(raw);
    bytes.assign(raw.begin(), raw.end());
    return true;
}

bool ReadsAsSave(const std::string& bytes)
{
    qx::serialization::Database database;
    return database.LoadFromMemory(bytes.data(), bytes.size());
}

// The game's content: a cop career of two tiers (the second opened by one
// event of the first) and a racer career of one, written once as the
// description prefabs and loaded once; the descriptions stay for the run.
class Content {
public:
    Content() : m_Files(boost::make_shared<qx::testsupport::MemoryFileSystem>())
    {
        for (const cs::ComponentType* type :
             {gd::GameDescriptionComponent::Type(), gd::CareerDescriptionComponent::Type(),
              gd::RankDescriptionComponent::Type(), gd::TierDescriptionComponent::Type(),
              zarn::car::CarDescriptionComponent::Type(), zarn::event::description::RaceDescriptionComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        AddCareer("cop", 1, {{"c0", 0}, {"c1", 100}}, {{"cop_t1", {"cop_e1", "cop_e2"}}, {"cop_t2", {"cop_e3"}}},
                  {{"cop_car0", "c0"}, {"cop_car1", "c1"}});
        AddCareer("racer", 0, {{"r0", 0}, {"r1", 20}}, {{"racer_t1", {"racer_e1"}}}, {{"racer_car0", "r0"}});
        m_Files->RemoveFile(L"/published/tiers/cop_t2.prefabs.sb");
        Add("/published/tiers/cop_t2.prefabs.sb", SceneRecord("TierDescriptionComponent")
                                                      .Filenames("EventPrefabFilenames", {"cop_e3"})
                                                      .Int("EventsRequiredToUnlock", 1)
                                                      .Int("RatingRequiredToUnlock", 1)
                                                      .String("RankRequiredToUnlock", ""));
        Add("/published/game/game.prefabs.sb", SceneRecord("GameDescriptionComponent")
                                                   .String("CopCareerPrefabFilename", "cop")
                                                   .String("RacerCareerPrefabFilename", "racer"));
        Mount();
        m_Root = cs::SceneDeserializer::DeserializePrefab(L"/published/game/game.prefabs.sb", L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        if (m_Root)
            m_Game = cs::component_ptr_cast<gd::GameDescriptionComponent>(
                         m_Root->GetComponent(gd::GameDescriptionComponent::Type()))
                         .get();
        Require(m_Game != nullptr, "the content does not load");
        qx::VFS::GetVFS()->Clear();
    }

    // The in-memory files cannot be listed, so each content folder is its
    // own mount, beside the save's folder.
    void Mount() const
    {
        qx::VFS* vfs = qx::VFS::GetVFS();
        vfs->Clear();
        for (const wchar_t* folder : {L"/published/game", L"/published/careers", L"/published/ranks",
                                      L"/published/tiers", L"/published/cars", L"/published/event"})
            vfs->Mount(m_Files, folder, folder, qx::VFS::ReadOnly);
    }

    gd::GameDescriptionComponent* Game() const { return m_Game; }

private:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    void Add(const std::string& path, const SceneRecord& record)
    {
        m_Files->AddFile(qx::StringFromCString(path.c_str()), ContentPrefabBuilder::Prefab({record}));
    }

    void AddCareer(const std::string& name, int cop, const std::vector<std::pair<std::string, int>>& ranks,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& tiers, const Pairs& cars)
    {
        std::vector<std::string> rankNames, tierNames, carNames;
        for (const auto& rank : ranks) {
            Add("/published/ranks/" + rank.first + ".prefabs.sb",
                SceneRecord("RankDescriptionComponent").Int("CareerPointsRequired", rank.second));
            rankNames.push_back(rank.first);
        }
        for (const auto& tier : tiers) {
            for (const std::string& event : tier.second)
                Add("/published/event/" + event + ".prefabs.sb", SceneRecord("RaceDescriptionComponent")
                                                                     .String("RaceName", event)
                                                                     .String("EnvironmentVariantFilename",
                                                                             "mountain_day.prefabs.sb"));
            Add("/published/tiers/" + tier.first + ".prefabs.sb",
                SceneRecord("TierDescriptionComponent").Filenames("EventPrefabFilenames", tier.second));
            tierNames.push_back(tier.first);
        }
        for (const auto& car : cars) {
            Add("/published/cars/" + car.first + ".prefabs.sb",
                SceneRecord("CarDescriptionComponent").String("RequiredRankPrefabFilename", car.second));
            carNames.push_back(car.first);
        }
        Add("/published/careers/" + name + ".prefabs.sb", SceneRecord("CareerDescriptionComponent")
                                                              .Int("IsCopCareer", cop)
                                                              .Filenames("RankPrefabFilenames", rankNames)
                                                              .Filenames("TierPrefabFilenames", tierNames)
                                                              .Filenames("CarPrefabFilenames", carNames));
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Actor> m_Root;
    gd::GameDescriptionComponent* m_Game = nullptr;
};

// Made at the first input and kept (reachable) for the run.
const Content& TheContent()
{
    static const Content* const content = new Content;
    return *content;
}

// Everything start-up reads of the progression, for both careers.
void ReadProgression(gd::ProgressionManager& progression)
{
    for (gd::CareerType::CareerType career : {gd::CareerType::Cop, gd::CareerType::Racer}) {
        progression.SetSelectedCareer(career);
        progression.GetCareerPoints(career);
        progression.GetSelectedTierID(career);
        progression.GetSelectedCar(career);
        progression.GetQuickRaceInfo(career);
        for (int rating = 0; rating <= 4; ++rating)
            progression.IsCareerComplete(career, rating);
    }
    progression.GetSelectedEventID();
    progression.HasUnfinishedEvent();
    progression.HasDuelnetBonusBeenAwarded();
    for (int powerUp = -1; powerUp <= 7; ++powerUp)
        progression.GetPowerupEventPlayed(powerUp);
    for (const wchar_t* tier : kTiers) {
        progression.IsTierUnlocked(tier);
        progression.GetTierIndexInCareer(tier);
        progression.GetSelectedEventIDInTier(tier);
        for (int rating = 0; rating <= 4; ++rating)
            progression.GetNumberOfEventsCompletedInTier(tier, rating);
    }
    for (const wchar_t* event : kEvents) {
        progression.IsEventUnlocked(event);
        progression.GetEventRating(event);
        progression.GetAdditionalRankRequiredToUnlockEvent(event);
        progression.GetAdditionalEventsCompletedRequiredToUnlock(event);
    }
    for (const wchar_t* car : kCars) {
        progression.IsCarUnlocked(car);
        progression.GetCarColor(car);
        int hsv[3] = {0, 0, 0};
        progression.GetCarColorHSV(car, hsv);
    }
    for (const wchar_t* rank : kRanks) {
        progression.IsRankUnlocked(rank);
        progression.GetRankIndex(rank);
    }
    const int all = gd::ProgressionType::Events | gd::ProgressionType::Tiers | gd::ProgressionType::Ranks |
                    gd::ProgressionType::Cars;
    gd::ProgressionManager::UnlockList unlocks;
    progression.GetNewUnlocks(unlocks, all);
    progression.HasTipBeenDisplayed(L"TUTORIAL_FIRSTRANK_UNLOCKED");
    progression.CheckFirstRankUpPopup();
    progression.CheckRankUnlockedPopups();
    progression.CheckTierUnlockedPopups();
    progression.CheckAllAchievementsUnlockedPopup();
}

void ReadOptions(const gd::Options& options)
{
    options.m_MasterVolume.GetValue();
    options.m_MusicVolume.GetValue();
    options.m_SoundVolume.GetValue();
    options.m_AutoAccelerate.GetValue();
    options.m_UseKPH.GetValue();
    options.m_HorizonTilt.GetValue();
    options.m_TiltSensitivity.GetValue();
    options.m_CameraMode.GetValue();
    options.m_Locale.GetValue();
}

// The save game with the options, the progression and the achievements
// hooked to it as the application's start-up hooks them.
struct StartedGame {
    explicit StartedGame(const Content& content)
        : save(new zarn::save::SaveGame(qx::String(kSavePath))),
          options([this] { return save->GetDatabase(); }, kEnglishDevice),
          progression(content.Game(), save->GetDatabase())
    {
        zarn::save::SaveGameContext context;
        context.m_OnSaved = [this] { options.OnSaved(); };
        context.m_AreOptionsUnsaved = [this] { return options.AreAnyValuesUnsaved(); };
        context.m_ResetOptions = [this] { options.ResetToDefault(); };
        context.m_ResetProgression = [this] { progression.ResetProgression(); };
        context.m_EraseAchievements = [this] { achievements.Erase(); };
        context.m_InitializeAchievements = [this] { achievements.Initialize(); };
        save->SetContext(context);
        ReadOptions(options);
        progression.LoadProgression();
        progression.InitProgression();
        gd::AchievementsContext achieved;
        achieved.m_SaveDatabase = [this]() -> qx::serialization::Database* { return save->GetDatabase(); };
        achieved.m_SelectedCareer = [this] { return progression.GetSelectedCareer(); };
        achieved.m_UpdateProgression = [this] { progression.UpdateProgression(); };
        achievements.SetContext(achieved);
        achievements.Initialize();
        progression.SetAllAchievementsCheck([this] { return achievements.CheckAllAchievementsComplete(); });
        options.m_RunTutorial = !progression.IsTutorialComplete();
        achievements.UpdateProgression();
        progression.UpdateProgression();
    }

    boost::shared_ptr<zarn::save::SaveGame> save;
    gd::Options options;
    gd::ProgressionManager progression;
    gd::Achievements achievements;
};

// One start-up over the bytes as the save file: read, saved with a changed
// option, refused a save on a full disk, reset, and started again from
// what the reset wrote. True when the bytes were taken as the save.
bool StartUpFromFile(const Content& content, const std::string& bytes)
{
    content.Mount();
    const boost::shared_ptr<WritableFiles> files = boost::make_shared<WritableFiles>();
    qx::VFS::GetVFS()->Mount(files, L"/", L"/var", qx::VFS::ReadWrite);
    const qx::String path(kSavePath);
    files->AddFile(L"/zarn_save.sb", bytes);
    const bool readable = ReadsAsSave(bytes);

    bool taken = false;
    {
        StartedGame game(content);
        ReadProgression(game.progression);
        taken = game.save->WasLoaded();
        Require(taken == readable, "a save was taken that does not read, or one that reads was refused");
        Require(!game.save->WasBackupLoaded(), "a backup was loaded where there is none");
        std::string aside;
        if (!readable)
            Require(ReadWhole(path + zarn::save::SaveGame::kDamagedSuffix, aside) && aside == bytes,
                    "a refused save was not set aside whole");

        // The player moves a slider and the game saves as it does on leaving
        // the options screen.
        game.options.m_MusicVolume.SetValue(game.options.m_MusicVolume.GetValue() > 0.5f ? 0.25f : 0.75f);
        Require(game.save->SaveIfOptionsChanged(path), "the save of changed options failed");
        Require(!game.options.AreAnyValuesUnsaved(), "the options were not told they are saved");
        std::string written;
        Require(ReadWhole(path, written) && ReadsAsSave(written), "the written save does not read");
        std::string kept;
        if (readable)
            Require(ReadWhole(path + zarn::save::SaveGame::kBackupSuffix, kept) && kept == bytes,
                    "the loaded save was not kept as the backup");

        // A full disk: nothing is written and the file stays as it was.
        files->m_FailWrites = true;
        game.options.m_SoundVolume.SetValue(game.options.m_SoundVolume.GetValue() > 0.5f ? 0.25f : 0.75f);
        game.progression.SetCareerPoints(game.progression.GetCareerPoints(gd::CareerType::Cop) + 1,
                                         gd::CareerType::Cop);
        Require(!game.save->Save(path), "a save on a full disk reported success");
        std::string after;
        Require(ReadWhole(path, after) && after == written, "a failed save changed the file");
        Require(game.options.AreAnyValuesUnsaved(), "a failed save marked the options saved");
        files->m_FailWrites = false;

        Require(game.save->Reset(true, true), "the save after a reset failed");
    }
    {
        // The next start reads what the reset wrote.
        StartedGame again(content);
        Require(again.save->WasLoaded() && !again.save->WasBackupLoaded(), "the reset save does not load");
    }
    qx::VFS::GetVFS()->Clear();
    return taken;
}

// The bytes as the backup, with no file beside it: a readable backup is
// loaded in the file's place and the save then writes the file, leaving the
// backup as it was.
void StartUpFromBackup(const Content& content, const std::string& bytes)
{
    content.Mount();
    const boost::shared_ptr<WritableFiles> files = boost::make_shared<WritableFiles>();
    qx::VFS::GetVFS()->Mount(files, L"/", L"/var", qx::VFS::ReadWrite);
    const qx::String path(kSavePath);
    files->AddFile(L"/zarn_save.sb.bak", bytes);
    const bool readable = ReadsAsSave(bytes);
    {
        StartedGame game(content);
        Require(game.save->WasLoaded() == readable && game.save->WasBackupLoaded() == readable,
                "the backup was taken or refused in the wrong case");
        Require(game.save->Save(path), "the save after a backup failed");
        std::string written, kept;
        Require(ReadWhole(path, written) && ReadsAsSave(written), "the save written after a backup does not read");
        Require(ReadWhole(path + zarn::save::SaveGame::kBackupSuffix, kept) && kept == bytes,
                "the backup was changed");
    }
    qx::VFS::GetVFS()->Clear();
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    const Content& content = TheContent();
    const std::string bytes = qx::fuzz::ToText(data, size);
    const bool taken = StartUpFromFile(content, bytes);
    StartUpFromBackup(content, bytes);
    return taken;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

// A career under way: options, points, event and car records, tips and an
// achievement's committed level, in the fields the game keeps them in.
SbObjectBuilder::Bytes CareerSave()
{
    SbObjectBuilder save;
    const int root = SbObjectBuilder::kRoot;
    save.Float(root, "MasterVolume", 0.8f).Float(root, "MusicVolume", 0.5f).Int(root, "Locale", 1);
    save.Int(root, "CameraMode", 1).Int(root, "AutoAccelerate", 0).Float(root, "TiltSensitivity", 0.7f);
    save.Int(root, "CopCareerPoints", 150).Int(root, "RacerCareerPoints", 30);
    save.String(root, "SelectedEvent", "cop_e2").String(root, "CarSelectedCop", "cop_car1");
    save.String(root, "CopQuickRaceCar", "cop_car0").Int(root, "LastCareerRaced", 1);
    const int gold = save.Bag();
    save.String(gold, "EventID", "cop_e1").Int(gold, "EventResult", 3).Int(gold, "EventGoldRatingAchieved", 1);
    const int bronze = save.Bag();
    save.String(bronze, "EventID", "racer_e1").Int(bronze, "EventResult", 1);
    save.Ref(root, "Events", save.Array({gold, bronze}));
    const int paint = save.Bag();
    save.String(paint, "CarID", "cop_car0").Int(paint, "CarColorHue", 200).Int(paint, "CarColorSat", 50);
    save.Int(paint, "CarColorValue", 90).Int(paint, "CarHasChangedColor", 1);
    save.Ref(root, "Cars", save.Array({paint}));
    const int tips = save.Bag();
    save.Int(tips, "TUTORIAL_FIRSTRANK_UNLOCKED", 1);
    save.Ref(root, "Tips", tips);
    const int achievements = save.Bag();
    const int cop = save.Bag();
    const int nitrous = save.Bag();
    save.Int(nitrous, "AwardedLevel", 2).Int(nitrous, "Level", 2).Float(nitrous, "Value", 40.0f);
    save.Ref(cop, "NITROUS", nitrous);
    save.Ref(achievements, "Cop", cop).Ref(achievements, "Racer", save.Bag());
    save.Ref(root, "Achievements", achievements);
    const int account = save.Bag();
    save.String(account, "PCLoginToken", "secret");
    save.Ref(root, "CorvidPersistentData", account);
    return save.Build();
}

qx::fuzz::Seeds SaveGameSeeds()
{
    // A first start's save: the options alone.
    SbObjectBuilder options;
    options.Float(SbObjectBuilder::kRoot, "SoundVolume", 1.0f).Int(SbObjectBuilder::kRoot, "UseKPH", 1);
    // Records of the wrong kinds where the game keeps its arrays and objects.
    SbObjectBuilder odd;
    odd.Int(SbObjectBuilder::kRoot, "Events", 7).String(SbObjectBuilder::kRoot, "Achievements", "none");
    odd.Ref(SbObjectBuilder::kRoot, "Cars", odd.Array({odd.Record("Car")}));
    odd.Float(SbObjectBuilder::kRoot, "Locale", 3.5f).String(SbObjectBuilder::kRoot, "Tips", "x");
    return {CareerSave(), options.Build(), odd.Build()};
}

}  // namespace

QX_FUZZ_TARGET("savegame", ReadInput, SaveGameSeeds);
