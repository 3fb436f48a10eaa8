// The sample game content that start-up reads, made by the real tool and
// loaded through the description readers as the application loads it:
// both careers come complete (every rank, tier, event and car a list names
// loads, nothing is left out with a warning), every unlock names a rank of
// its own career, each career opens with its tutorial race, and the quick
// races and two-player races name events that load. Every text id the
// content names is in both string tables. The bundle's default save,
// read at "/var" as the engine mounts it, holds the options a first run
// starts with.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DuelnetUtilities.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/multiplayer/LobbyDataHelper.h"
#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"

#include "SampleContentTool.h"

namespace {

namespace cs = qx::componentsold;
using zarn::car::CarDescriptionComponent;
using zarn::event::description::RaceDescriptionComponent;
using zarn::gamedata::CareerDescriptionComponent;
using zarn::gamedata::GameDescriptionComponent;
using zarn::gamedata::MultiplayerEventsDescriptionComponent;
using zarn::gamedata::QuickRaceEventsDescriptionComponent;
using zarn::gamedata::RankDescriptionComponent;
using zarn::gamedata::TierDescriptionComponent;

std::string N(const qx::String& text)
{
    return qx::StringToStdString(text);
}

class SampleGameContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the application's start-up names them.
        for (const cs::ComponentType* type :
             {GameDescriptionComponent::Type(), CareerDescriptionComponent::Type(), TierDescriptionComponent::Type(),
              RankDescriptionComponent::Type(), MultiplayerEventsDescriptionComponent::Type(),
              QuickRaceEventsDescriptionComponent::Type(), RaceDescriptionComponent::Type(),
              CarDescriptionComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
    }
    void TearDown() override
    {
        m_Roots.clear();
        qx::VFS::GetVFS()->Clear();
    }

    // The description on the root actor of the file's prefab "root", loaded
    // as the application's description loaders do; the loading's log lines
    // go to `log`.
    template <class T>
    T* Load(const wchar_t* path, std::string& log)
    {
        boost::shared_ptr<cs::Actor> root;
        log = qx::testsupport::CapturedStderr([&] {
            root = cs::SceneDeserializer::DeserializePrefab(path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
        });
        if (!root)
            return nullptr;
        m_Roots.push_back(root);
        return cs::component_ptr_cast<T>(root->GetComponent(T::Type())).get();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    std::vector<boost::shared_ptr<cs::Actor>> m_Roots;
};

struct CareerCase {
    const char* name;
    zarn::gamedata::CareerType::CareerType career;
    bool cop;
    const char* id;
    std::vector<std::string> ranks;
    std::vector<std::string> tiers;
    std::vector<std::string> cars;
    size_t events;
    const char* tutorial;
};

const CareerCase kCareers[] = {
    {"cop", zarn::gamedata::CareerType::Cop, true, "career_cop",
     {"cop_rank_01", "cop_rank_02", "cop_rank_03", "cop_rank_04", "cop_rank_05", "cop_rank_06", "cop_rank_07", "cop_rank_08", "cop_rank_09", "cop_rank_10", "cop_rank_11", "cop_rank_12", "cop_rank_13", "cop_rank_14", "cop_rank_15"},
     {"cop_tier_01", "cop_tier_02", "cop_tier_03", "cop_tier_04"},
     {"cop_car_01", "cop_car_03", "cop_car_02", "cop_car_04"},
     24,
     "cop_tutorial"},
    {"racer", zarn::gamedata::CareerType::Racer, false, "career_racer",
     {"racer_rank_01", "racer_rank_02", "racer_rank_03", "racer_rank_04", "racer_rank_05", "racer_rank_06", "racer_rank_07", "racer_rank_08", "racer_rank_09", "racer_rank_10", "racer_rank_11", "racer_rank_12", "racer_rank_13", "racer_rank_14", "racer_rank_15"},
     {"racer_tier_01", "racer_tier_02", "racer_tier_03", "racer_tier_04"},
     {"racer_car_01", "racer_car_03", "racer_car_02", "racer_car_04"},
     24,
     "racer_tutorial"},
};

std::vector<std::string> Names(const orvostl::vector<qx::String>& ids)
{
    std::vector<std::string> names;
    for (const qx::String& id : ids)
        names.push_back(N(id));
    return names;
}

TEST_F(SampleGameContentTest, BothCareersLoadWithEveryRankTierEventAndCarTheyName)
{
    std::string log;
    GameDescriptionComponent* game = Load<GameDescriptionComponent>(L"/published/game/game.prefabs.sb", log);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("", log) << "nothing of the content is left out";
    for (const CareerCase& c : kCareers) {
        SCOPED_TRACE(c.name);
        const auto& career = game->GetCareerDescription(c.career);
        ASSERT_TRUE(career);
        EXPECT_EQ(c.id, N(career->m_CareerID));
        EXPECT_EQ(c.cop, career->m_IsCopCareer);
        EXPECT_EQ(c.ranks, Names(career->m_RankIDs));
        EXPECT_EQ(c.tiers, Names(career->m_TierIDs));
        EXPECT_EQ(c.cars, Names(career->m_CarIDs));

        // Ranks rise in points from a first rank that needs none.
        int32_t previous = -1;
        for (const auto& rank : career->m_RankDescriptions) {
            ASSERT_TRUE(rank);
            EXPECT_EQ(c.cop, rank->m_IsCopRank) << N(rank->m_RankID);
            EXPECT_GT(rank->m_CareerPointsRequired, previous) << N(rank->m_RankID);
            previous = rank->m_CareerPointsRequired;
        }
        EXPECT_EQ(0, career->m_RankDescriptions.front()->m_CareerPointsRequired);

        size_t events = 0;
        for (const auto& tier : career->m_TierDescriptions) {
            ASSERT_TRUE(tier);
            const std::string id = N(tier->m_TierID);
            EXPECT_EQ(c.cop, tier->m_IsCopTier) << id;
            EXPECT_FALSE(tier->m_RaceDescriptions.empty()) << id;
            ASSERT_EQ(tier->m_EventIDs.size(), tier->m_RaceDescriptions.size()) << id;
            if (!tier->m_RankRequiredToUnlock.empty()) {
                EXPECT_TRUE(career->GetRankDescription(tier->m_RankRequiredToUnlock)) << id;
            }
            for (size_t k = 0; k < tier->m_RaceDescriptions.size(); ++k) {
                const auto& race = tier->m_RaceDescriptions[k];
                ASSERT_TRUE(race) << id;
                EXPECT_EQ(tier->m_EventIDs[k], race->GetEventID());
                EXPECT_EQ(c.cop, race->IsCopEvent()) << N(race->GetEventID());
                EXPECT_EQ(tier.get(), race->GetTierDescription().get()) << N(race->GetEventID());
                EXPECT_EQ(
                    "/published/event/" + N(race->GetEventID()) + ".prefabs.sb", N(race->GetEventPrefabFilename()));
                // The tutorial on the track the loader races a pending
                // tutorial on, every other event on the kit oval.
                const bool tutorial = tier == career->m_TierDescriptions.front() && k == 0;
                EXPECT_EQ(tutorial ? "/published/tracks/mountain_07.scene.sb" : "/published/tracks/kit_oval.scene.sb",
                          N(race->GetTrackFilename()))
                    << N(race->GetEventID());
                // The same event is found again by its career, tier and id.
                EXPECT_EQ(race, game->GetRaceDescription(c.career, tier->m_TierID, race->GetEventID()));
            }
            events += tier->m_RaceDescriptions.size();
        }
        EXPECT_EQ(c.events, events);
        // The tutorial race is the first event of the career's list.
        EXPECT_EQ(c.tutorial, N(career->m_TierDescriptions.front()->m_EventIDs.front()));
        EXPECT_EQ(N(career->m_TierIDs.front()), N(game->GetStartingTierID(c.career)));

        for (const auto& car : career->m_CarDescriptions) {
            ASSERT_TRUE(car);
            EXPECT_EQ(c.cop, car->m_IsCop) << N(car->m_ID);
            // The last car names a rank the game lacks on purpose (the car
            // select screens' locked car without a rank).
            const bool rankless = car == career->m_CarDescriptions.back();
            EXPECT_EQ(!rankless, static_cast<bool>(career->GetRankDescription(car->m_RequiredRankPrefabFilename)))
                << N(car->m_ID);
            EXPECT_EQ("boxv8", N(car->m_SoundBaseName)) << N(car->m_ID);
        }
        // At least one car to start with: one needs a rank of no points. The
        // cars to start with are the box car, the content's one model, the
        // police career's with its light bar.
        EXPECT_FALSE(game->GetStartingCarIDs(c.career).empty());
        for (const qx::String& id : game->GetStartingCarIDs(c.career)) {
            const auto car = game->GetCarDescription(id, c.career);
            ASSERT_TRUE(car) << N(id);
            EXPECT_EQ(c.cop ? "/published/cars/models/box_cop_car.prefabs.sb" : "/published/cars/models/box_car.prefabs.sb",
                      N(car->m_PrefabFilename))
                << N(id);
        }
    }
}

// The comparison services' rows take the content's ids by one running index
// over the careers, the police career's tiers and events first.
TEST_F(SampleGameContentTest, TheComparisonRowsAreNamedInTheCareersOrder)
{
    using general::http::duelnet::DuelnetUtilities;
    std::string log;
    GameDescriptionComponent* game = Load<GameDescriptionComponent>(L"/published/game/game.prefabs.sb", log);
    ASSERT_NE(nullptr, game);
    std::vector<std::string> events;
    for (const auto career : {zarn::gamedata::CareerType::Cop, zarn::gamedata::CareerType::Racer})
        for (const auto& tier : game->GetCareerDescription(career)->m_TierDescriptions)
            for (const qx::String& id : tier->m_EventIDs)
                events.push_back(N(id));
    // Both careers' 24 events fill the 48 rows exactly.
    ASSERT_EQ(events.size(), 48u);
    EXPECT_EQ(events.front(), "cop_tutorial");
    EXPECT_EQ(events[24], "racer_tutorial");
    for (int row = 0; row < 48; ++row) {
        const int id = 2000001 + row;
        EXPECT_EQ(DuelnetUtilities::GetEventIDFromIndex(row), id);
        EXPECT_EQ(N(DuelnetUtilities::GetEventNameFromID(static_cast<general::http::duelnet::DuelnetEventID>(id))),
                  events[static_cast<size_t>(row)]);
        EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(qx::StringFromStdString(events[static_cast<size_t>(row)])), id);
    }
    // No row is left unnamed for an empty name to find.
    EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(L""), 0);

    // The four cars of each career in their lists' order, then unnamed rows.
    const std::pair<const char*, int> vehicles[] = {
        {"cop_car_01", 383627},   {"cop_car_03", 118530},   {"cop_car_02", 172714},   {"cop_car_04", 380329},
        {"racer_car_01", 383403}, {"racer_car_03", 292004}, {"racer_car_02", 380157}, {"racer_car_04", 529453}};
    for (const auto& v : vehicles) {
        EXPECT_EQ(DuelnetUtilities::GetVehicleIDFromName(qx::StringFromStdString(v.first)), v.second) << v.first;
        EXPECT_EQ(N(DuelnetUtilities::GetVehicleNameFromID(static_cast<general::http::duelnet::DuelnetVehicleID>(
                      v.second))),
                  v.first);
    }
    EXPECT_EQ(DuelnetUtilities::GetVehicleIDFromName(L""), 383693);
}

TEST_F(SampleGameContentTest, QuickRacesNameEventsOfBothSidesThatLoad)
{
    std::string log;
    QuickRaceEventsDescriptionComponent* quick =
        Load<QuickRaceEventsDescriptionComponent>(L"/published/quickrace/quickrace.prefabs.sb", log);
    ASSERT_NE(nullptr, quick);
    EXPECT_EQ("", log);
    std::vector<std::string> cop, racer;
    for (const auto& race : quick->m_RaceDescriptions) {
        ASSERT_TRUE(race);
        EXPECT_TRUE(race->CanChangeEnvironmentVariant()) << N(race->GetEventID());
        EXPECT_FALSE(race->GetTierDescription()) << N(race->GetEventID());
        (race->IsCopEvent() ? cop : racer).push_back(N(race->GetEventID()));
    }
    // The careers' events, then the set-up screen's own.
    EXPECT_EQ((std::vector<std::string>{"cop_01_interceptor", "cop_02_apb", "cop_04_speedtrap",
                                        "quick_cop_mountain_chase", "quick_cop_desert_chase", "quick_cop_coast_apb"}),
              cop);
    EXPECT_EQ((std::vector<std::string>{"racer_01_roadrace", "racer_02_timeattack", "racer_04_eliminator",
                                        "quick_racer_mountain_sprint", "quick_racer_mountain_oval",
                                        "quick_racer_desert_oval", "quick_racer_coast_eliminator"}),
              racer);
}

TEST_F(SampleGameContentTest, QuickRacesWithGadgetsAllowEveryGadgetOfBothSides)
{
    std::string log;
    QuickRaceEventsDescriptionComponent* quick =
        Load<QuickRaceEventsDescriptionComponent>(L"/published/quickrace/quickrace.prefabs.sb", log);
    ASSERT_NE(nullptr, quick);
    // The timed modes run without gadgets.
    const std::vector<std::string> withoutGadgets = {"cop_04_speedtrap", "racer_02_timeattack"};
    for (const auto& race : quick->m_RaceDescriptions) {
        ASSERT_TRUE(race);
        const std::string id = N(race->GetEventID());
        const bool expected = std::find(withoutGadgets.begin(), withoutGadgets.end(), id) == withoutGadgets.end();
        const RaceDescriptionComponent::Gadgets& gadgets = race->GetGadgets();
        for (bool allowed : {gadgets.m_Overdrive, gadgets.m_OilSlick, gadgets.m_Jammer, gadgets.m_RoadBlock,
                             gadgets.m_SpikeStrip, gadgets.m_EMP})
            EXPECT_EQ(expected, allowed) << id;
    }
}

TEST_F(SampleGameContentTest, TwoPlayerRacesNameEventsThatLoad)
{
    std::string log;
    MultiplayerEventsDescriptionComponent* multiplayer =
        Load<MultiplayerEventsDescriptionComponent>(L"/published/multiplayer/multiplayer.prefabs.sb", log);
    ASSERT_NE(nullptr, multiplayer);
    EXPECT_EQ("", log);
    EXPECT_EQ((std::vector<std::string>{"racer_05_interceptor", "racer_01_roadrace"}), Names(multiplayer->m_EventIDs));
    ASSERT_EQ(2u, multiplayer->m_RaceDescriptions.size());
    for (const auto& race : multiplayer->m_RaceDescriptions)
        EXPECT_TRUE(race);
}

TEST_F(SampleGameContentTest, OnAFreshSaveTheTwoPlayerLobbyOffersEachSideItsFirstCarOnly)
{
    std::string log;
    GameDescriptionComponent* game = Load<GameDescriptionComponent>(L"/published/game/game.prefabs.sb", log);
    ASSERT_NE(nullptr, game);
    qx::serialization::Database save;
    zarn::gamedata::ProgressionManager progression(game, &save);
    progression.LoadProgression();
    progression.InitProgression();
    // The lobby's car lists as the game fills them (the careers' cars, the
    // progression's unlock state); no session.
    zarn::multiplayer::LobbyDataHelper::Services services;
    services.m_GetCars = [game](int careerType) {
        zarn::multiplayer::LobbyDataHelper::CarList cars;
        for (const auto& car : game->GetCarDescriptions(careerType))
            cars.push_back(car);
        return cars;
    };
    services.m_IsCarUnlocked = [&progression](const qx::String& id) { return progression.IsCarUnlocked(id); };
    services.m_UpdatePlayerData = [](zarn::multiplayer::ZARNSessionData&) {};
    const struct {
        bool cop;
        std::vector<std::string> cars;
    } cases[] = {{true, {"cop_car_01"}}, {false, {"racer_car_01"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cop ? "cop" : "racer");
        zarn::multiplayer::ZARNSessionData session;
        session.m_LocalPlayer.m_IsCop = c.cop;
        zarn::multiplayer::LobbyDataHelper lobby(session, services);
        std::vector<std::string> offered;
        for (const auto& car : lobby.m_OfferedCars)
            offered.push_back(N(car->m_ID));
        EXPECT_EQ(c.cars, offered);
        // The rest of the side's cars are locked on a fresh save.
        for (const auto& car : game->GetCarDescriptions(c.cop ? zarn::gamedata::CareerType::Cop
                                                              : zarn::gamedata::CareerType::Racer))
            EXPECT_EQ(N(car->m_ID) == c.cars[0], progression.IsCarUnlocked(car->m_ID)) << N(car->m_ID);
    }
}

TEST_F(SampleGameContentTest, EveryTextIdOfTheContentIsInBothLanguages)
{
    std::string log;
    GameDescriptionComponent* game = Load<GameDescriptionComponent>(L"/published/game/game.prefabs.sb", log);
    ASSERT_NE(nullptr, game);
    std::vector<qx::String> ids;
    for (const auto& rank : game->GetRankDescriptions(zarn::gamedata::CareerType::Both))
        ids.push_back(rank->m_RankTitle);
    GameDescriptionComponent::TierList tiers;
    game->GetTierDescriptions(tiers, zarn::gamedata::CareerType::Both);
    for (const auto& tier : tiers)
        ids.push_back(tier->m_TierName);
    for (const auto& race : game->GetRaceDescriptions(zarn::gamedata::CareerType::Both))
        ids.push_back(race->GetRaceName());
    for (const auto& car : game->GetCarDescriptions(zarn::gamedata::CareerType::Both)) {
        ids.push_back(car->m_Manufacturer);
        ids.push_back(car->m_Model);
    }
    ASSERT_EQ(30u + 8u + 48u + 2u * 8u, ids.size());
    zarntest::ExpectTextInBothLanguages(ids);
}

// The career screens show each rank's insignia by a file name made from
// the rank's id: the main menu pack holds one for every rank, each its own.
TEST_F(SampleGameContentTest, EveryRankHasAnInsigniaOfItsOwnInTheMainMenuPack)
{
    std::string log;
    GameDescriptionComponent* game = Load<GameDescriptionComponent>(L"/published/game/game.prefabs.sb", log);
    ASSERT_NE(nullptr, game);
    m3g::Loader::SetDefaultObjectCache(&m_Cache);
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kMainMenuPackPath, m_Cache);
    m3g::Loader::SetDefaultObjectCache(nullptr);
    ASSERT_TRUE(pack);
    std::vector<std::string> files;
    for (const auto& rank : game->GetRankDescriptions(zarn::gamedata::CareerType::Both)) {
        const qx::String file = zarn::ui::CareerLayoutLayer::GetRankInsigniaFilename(rank->m_RankID);
        EXPECT_TRUE(pack->GetImage(file, qx::TexturePack::QUIET)) << N(file);
        EXPECT_EQ(rank->m_IsCopRank, N(file).find("_cop_") != std::string::npos) << N(file);
        files.push_back(N(file));
    }
    ASSERT_EQ(30u, files.size()) << "fifteen ranks a career";
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files.end(), std::adjacent_find(files.begin(), files.end())) << "two ranks share an insignia";
}

// The engine's two "/var" mounts: the bundle's defaults, then the
// documents folder (empty: a first run) laid over them.
TEST(SampleSaveDefaultsTest, AFirstRunReadsTheOptionsFromTheBundlesDefaultSave)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    ASSERT_TRUE(dir.MakeDirectory("documents/var"));
    qx::VFS* vfs = qx::VFS::GetVFS();
    vfs->Clear();
    const auto fs = boost::make_shared<qx::PosixFileSystem>();
    vfs->Mount(fs, dir.WidePath("content/published/var"), L"/var", qx::VFS::ReadOnly);
    vfs->Mount(fs, dir.WidePath("documents/var"), L"/var", qx::VFS::ReadWrite);
    qx::serialization::Database save;
    {
        const qx::InputStreamPtr stream = vfs->OpenInputStream(L"/var/zarn_save.sb");
        ASSERT_TRUE(stream);
        ASSERT_TRUE(save.Load(*stream));
    }
    vfs->Clear();

    namespace sb = qx::serialization;
    struct Case {
        const wchar_t* key;
        int kind;  // as the options write it
    };
    const Case cases[] = {
        {L"MasterVolume", sb::FieldType::Float}, {L"MusicVolume", sb::FieldType::Float},
        {L"SoundVolume", sb::FieldType::Float},  {L"AutoAccelerate", sb::FieldType::Bool},
        {L"UseKPH", sb::FieldType::Bool},        {L"HorizonTilt", sb::FieldType::Bool},
        {L"TiltSensitivity", sb::FieldType::Float}, {L"CameraMode", sb::FieldType::Int32},
        {L"Locale", sb::FieldType::Int32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, save.GetRoot().GetFieldType(c.key).m_Kind) << N(c.key);

    // The language is left to the device: French here.
    zarn::gamedata::Options options([&save] { return &save; }, zarn::gamedata::DeviceLocale{{"fr_FR"}, ""});
    EXPECT_EQ(1.0f, options.m_MasterVolume.GetValue());
    EXPECT_EQ(0.75f, options.m_MusicVolume.GetValue());
    EXPECT_EQ(1.0f, options.m_SoundVolume.GetValue());
    EXPECT_TRUE(options.m_AutoAccelerate.GetValue());
    EXPECT_FALSE(options.m_UseKPH.GetValue());
    EXPECT_TRUE(options.m_HorizonTilt.GetValue());
    EXPECT_EQ(0.9f, options.m_TiltSensitivity.GetValue());
    EXPECT_EQ(2, options.m_CameraMode.GetValue());
    EXPECT_EQ(2, options.m_Locale.GetValue());
}

}  // namespace
