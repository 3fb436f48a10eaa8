#include "zarn/gamedata/ProgressionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "ContentFixture.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/Array.h"
#include "zarn/gamedata/CarProgression.h"
#include "zarn/gamedata/EventProgression.h"
#include "zarn/gamedata/SaveRecords.h"
#include "zarn/gamedata/TierProgression.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;
namespace Rating = event::Rating;

using IdSet = std::set<std::string>;

// Cop career: the second tier needs both events of the first with any
// medal, the third one gold in the second and the rank "c1" (100 points).
// Racer career: one tier, one event.
class ProgressionManagerTest : public ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        AddCareer({"cop", 1,
                   {{"c0", 0}, {"c1", 100}},
                   {{"cop_t1", {"cop_e1", "cop_e2"}}, {"cop_t2", {"cop_e3"}}, {"cop_t3", {"cop_e4"}}},
                   {{"cop_car0", "c0"}, {"cop_car1", "c1"}}});
        AddCareer({"racer", 0, {{"r0", 0}, {"r1", 20}}, {{"racer_t1", {"racer_e1"}}}, {{"racer_car0", "r0"}}});
        SetTier("cop_t2", {"cop_e3"}, 2, Rating::Bronze, "");
        SetTier("cop_t3", {"cop_e4"}, 1, Rating::Gold, "c1");
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        Start();
    }

    void SetTier(const std::string& name, const std::vector<std::string>& events, int required, int rating,
                 const std::string& rank)
    {
        const std::string path = "/published/tiers/" + name + ".prefabs.sb";
        m_Files->RemoveFile(W(path));
        AddPrefab(path, {Tier(events)
                             .Int("EventsRequiredToUnlock", required)
                             .Int("RatingRequiredToUnlock", rating)
                             .String("RankRequiredToUnlock", rank)});
    }

    // The application's start-up over the current save.
    void Start()
    {
        m_Manager.reset(new ProgressionManager(m_Game, m_Save.get()));
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
    }

    IdSet NewUnlocks(int types) const
    {
        ProgressionManager::UnlockList unlocks;
        m_Manager->GetNewUnlocks(unlocks, types);
        IdSet ids;
        for (const auto& unlock : unlocks) {
            EXPECT_TRUE(unlock->GetProgressionType() & types) << N(unlock->GetID());
            EXPECT_TRUE(ids.insert(N(unlock->GetID())).second) << "announced twice: " << N(unlock->GetID());
        }
        return ids;
    }

    IdSet Unlocked() const
    {
        IdSet ids;
        for (const char* tier : {"cop_t1", "cop_t2", "cop_t3", "racer_t1"}) {
            if (m_Manager->IsTierUnlocked(W(tier)))
                ids.insert(tier);
        }
        for (const char* event : {"cop_e1", "cop_e2", "cop_e3", "cop_e4", "racer_e1"}) {
            if (m_Manager->IsEventUnlocked(W(event)))
                ids.insert(event);
        }
        for (const char* car : {"cop_car0", "cop_car1", "racer_car0"}) {
            if (m_Manager->IsCarUnlocked(W(car)))
                ids.insert(car);
        }
        return ids;
    }

    static constexpr int kAll =
        ProgressionType::Events | ProgressionType::Tiers | ProgressionType::Ranks | ProgressionType::Cars;

    GameDescriptionComponent* m_Game = nullptr;
    std::unique_ptr<sb::Database> m_Save{new sb::Database};
    std::unique_ptr<ProgressionManager> m_Manager;
};

TEST_F(ProgressionManagerTest, AFreshSaveHoldsNoProgress)
{
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Cop), 0u);
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Racer), 0u);
    EXPECT_FALSE(m_Manager->HasDuelnetBonusBeenAwarded());
    const QuickRaceInfo info = m_Manager->GetQuickRaceInfo(CareerType::Racer);
    EXPECT_TRUE(info.m_Career.empty() && info.m_RaceType.empty() && info.m_Environment.empty() &&
                info.m_Condition.empty() && info.m_Car.empty());
    EXPECT_FALSE(m_Manager->IsTutorialComplete());
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"Tips"));
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TUTORIAL_FIRSTRANK_UNLOCKED"));
    const sb::Object tips = m_Save->GetRoot().Get<sb::Object>(L"Tips");
    ASSERT_FALSE(tips.IsNull());
    EXPECT_EQ(tips.GetFieldCount(), 0);
    // The starting state is derived, not announced.
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll));
    EXPECT_EQ(Unlocked(), (IdSet{"cop_t1", "racer_t1", "cop_e1", "cop_e2", "racer_e1", "cop_car0", "racer_car0"}));
}

TEST_F(ProgressionManagerTest, CareerValuesAreKeptPerCareerAndOtherCareersReadAsCop)
{
    m_Manager->SetCareerPoints(70, CareerType::Cop);
    m_Manager->SetCareerPoints(9, CareerType::Racer);
    for (int career : {0, 1, 3, 7})
        EXPECT_EQ(m_Manager->GetCareerPoints(static_cast<CareerType::CareerType>(career)), 70u) << career;
    EXPECT_EQ(m_Save->GetRoot().Get<unsigned int>(L"RacerCareerPoints", 0u), 9u);

    const QuickRaceInfo racer{L"racer", L"RACE", L"mountain", L"night", L"racer_car0"};
    m_Manager->SetQuickRaceInfo(racer, CareerType::Racer);
    EXPECT_EQ(m_Save->GetRoot().Get<qx::String>(L"RacerQuickRaceCondition", qx::String()), L"night");
    EXPECT_EQ(m_Manager->GetQuickRaceInfo(CareerType::Racer).m_Car, L"racer_car0");
    EXPECT_TRUE(m_Manager->GetQuickRaceInfo(CareerType::Both).m_Car.empty());

    m_Manager->MarkTipAsDisplayed(L"TIP_A");
    EXPECT_TRUE(m_Manager->HasTipBeenDisplayed(L"TIP_A"));
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TIP_B"));
    m_Manager->SetDuelnetBonusAwarded(true);
    EXPECT_TRUE(m_Manager->HasDuelnetBonusBeenAwarded());
}

TEST_F(ProgressionManagerTest, AMetTierRequirementGivesOneUnlockAndOpensItsEvents)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Bronze);
    m_Manager->UpdateProgression();
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll)) << "one of two required events";

    m_Manager->SetEventRating(L"cop_e2", Rating::Silver);
    m_Manager->UpdateProgression();
    EXPECT_EQ(NewUnlocks(ProgressionType::Tiers), IdSet{"cop_t2"});
    EXPECT_EQ(NewUnlocks(ProgressionType::Events), IdSet{"cop_e3"});
    EXPECT_EQ(NewUnlocks(kAll), (IdSet{"cop_t2", "cop_e3"}));
    EXPECT_EQ(m_Manager->GetTierProgression()->GetMaxTierUnlockIndex(CareerType::Cop), 1u);

    m_Manager->UpdateProgression();
    EXPECT_EQ(NewUnlocks(kAll), (IdSet{"cop_t2", "cop_e3"})) << "nothing is announced twice";
    m_Manager->ResetNewUnlocks(ProgressionType::Tiers);
    EXPECT_EQ(NewUnlocks(kAll), IdSet{"cop_e3"});
}

TEST_F(ProgressionManagerTest, ATierNeedsItsMedalAndItsRank)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e2", Rating::Gold);
    m_Manager->UpdateProgression();
    m_Manager->ResetNewUnlocks(kAll);

    const struct {
        const char* name;
        int rating;
        uint32_t points;
        IdSet announced;
    } steps[] = {
        {"SilverIsNotGold", Rating::Silver, 0, {}},
        {"GoldWithoutTheRank", Rating::Gold, 0, {}},
        {"TheRankOpensTierEventAndCar", Rating::Gold, 100, {"c1", "cop_t3", "cop_e4", "cop_car1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_Manager->SetEventRating(L"cop_e3", step.rating);
        m_Manager->SetCareerPoints(step.points, CareerType::Cop);
        m_Manager->UpdateProgression();
        EXPECT_EQ(NewUnlocks(kAll), step.announced);
    }
    EXPECT_EQ(NewUnlocks(ProgressionType::Cars), IdSet{"cop_car1"});
    EXPECT_TRUE(m_Manager->HasNewUnlocks(ProgressionType::Cars));
    m_Manager->ResetNewUnlocks(ProgressionType::Cars);
    EXPECT_FALSE(m_Manager->HasNewUnlocks(ProgressionType::Cars));
    EXPECT_TRUE(m_Manager->HasNewUnlocks(ProgressionType::Tiers));
}

TEST_F(ProgressionManagerTest, GoldOnAnUnplayedEventEarnsEveryMedalOnce)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    const RatingPairList expected = {
        {Rating::None, Rating::Gold}, {Rating::None, Rating::Silver}, {Rating::None, Rating::Bronze}};
    EXPECT_EQ(m_Manager->GetEventNewRatingsAchieved(), expected);
    EXPECT_EQ(m_Manager->GetEventRating(L"cop_e1"), Rating::Gold);

    m_Manager->ResetEventNewRatingsAchieved();
    m_Manager->SetEventRating(L"cop_e1", Rating::Silver);
    EXPECT_TRUE(m_Manager->GetEventNewRatingsAchieved().empty());
    m_Manager->SetEventRating(L"cop_e2", Rating::Bronze);
    m_Manager->SetEventRating(L"cop_e2", Rating::Silver);
    EXPECT_EQ(m_Manager->GetEventNewRatingsAchieved(),
              (RatingPairList{{Rating::None, Rating::Bronze}, {Rating::Bronze, Rating::Silver}}));
}

TEST_F(ProgressionManagerTest, TheSaveReloadsWithTheSameUnlocksAndRatings)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e2", Rating::Bronze);
    m_Manager->SetEventRating(L"cop_e3", Rating::Gold);
    m_Manager->SetCareerPoints(150, CareerType::Cop);
    m_Manager->SetSelectedCar(L"cop_car1");
    m_Manager->SetSelectedEventID(L"cop_e3");
    m_Manager->UpdateProgression();
    const IdSet unlocked = Unlocked();
    ASSERT_TRUE(unlocked.count("cop_t3") && unlocked.count("cop_e4") && unlocked.count("cop_car1"));

    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    {
        qx::MemoryBufferStream out(buffer);
        ASSERT_TRUE(m_Save->Save(out));
    }
    m_Manager.reset();
    m_Save.reset(new sb::Database);
    ASSERT_TRUE(m_Save->LoadFromMemory(buffer.GetData(), static_cast<size_t>(buffer.GetSize())));
    Start();

    EXPECT_EQ(Unlocked(), unlocked);
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll));
    const struct {
        const char* id;
        Rating::Rating rating;
    } ratings[] = {{"cop_e1", Rating::Gold}, {"cop_e2", Rating::Bronze}, {"cop_e3", Rating::Gold},
                   {"cop_e4", Rating::None}};
    for (const auto& r : ratings)
        EXPECT_EQ(m_Manager->GetEventRating(W(r.id)), r.rating) << r.id;
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car1");
    EXPECT_EQ(m_Manager->GetSelectedEventIDInTier(L"cop_t2"), L"cop_e3");
    // The evaluation asks every event's medal; the reloaded records are
    // used again, not doubled.
    EXPECT_EQ(m_Save->GetRoot().Get<sb::Array>(L"Events").Size(), 5);
}

TEST_F(ProgressionManagerTest, IdsTheContentDoesNotHoldReadAsLockedAndUnrated)
{
    // A save written by other content: an event and cars it no longer has,
    // and a racer car as the cop selection.
    const sb::Object stale = m_Save->CreateObject();
    stale.Set(L"EventID", qx::String(L"gone_event"));
    stale.Set(L"EventGoldRatingAchieved", true);
    sb::Array events = m_Save->CreateArray(sb::FieldType(sb::FieldType::ObjectRef, 0), 0);
    ASSERT_TRUE(m_Save->GetRoot().Set(L"Events", events));
    ASSERT_TRUE(AppendSaveRecord(*m_Save, L"Events", stale));
    Start();

    EXPECT_FALSE(m_Manager->IsEventUnlocked(L"gone_event"));
    EXPECT_EQ(m_Manager->GetEventRating(L"gone_event"), Rating::None);
    m_Manager->SetEventRating(L"gone_event", Rating::Silver);
    EXPECT_TRUE(m_Manager->GetEventNewRatingsAchieved().empty());
    EXPECT_TRUE(m_Manager->IsCareerComplete(CareerType::Racer, Rating::Bronze) == false);
    EXPECT_EQ(m_Manager->GetNumberOfEventsCompletedInTier(L"no_tier", Rating::None), 0);
    EXPECT_FALSE(m_Manager->IsTierUnlocked(L"no_tier"));

    const struct {
        const char* name;
        const wchar_t* key;
        const wchar_t* stored;
        CareerType::CareerType career;
        const wchar_t* selected;
    } cars[] = {
        {"UnknownCar", L"CarSelectedCop", L"gone_car", CareerType::Cop, L"cop_car0"},
        {"OtherCareersCar", L"CarSelectedCop", L"racer_car0", CareerType::Cop, L"cop_car0"},
        {"KnownCar", L"CarSelectedRacer", L"racer_car0", CareerType::Racer, L"racer_car0"},
    };
    for (const auto& car : cars) {
        SCOPED_TRACE(car.name);
        m_Save->GetRoot().Set(car.key, qx::String(car.stored));
        EXPECT_EQ(m_Manager->GetSelectedCar(car.career), car.selected);
    }
    EXPECT_FALSE(m_Manager->IsCarUnlocked(L"gone_car"));
    EXPECT_EQ(m_Manager->GetCarColor(L"gone_car").GetARGB(), 0u);
    m_Manager->SetSelectedCar(L"gone_car");
    EXPECT_EQ(m_Save->GetRoot().Get<qx::String>(L"CarSelectedCop", qx::String()), L"racer_car0");
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"Cars")) << "nothing is recorded for an unknown car";
}

TEST_F(ProgressionManagerTest, OutOfRangeSaveValuesAreHeldToTheirRanges)
{
    m_Save->GetRoot().Set(L"CopCareerPoints", 0xFFFFFFFFu);
    m_Manager->UpdateProgression();
    EXPECT_TRUE(m_Manager->IsRankUnlocked(L"c1")) << "the largest count reaches every rank";
    EXPECT_TRUE(m_Manager->IsCarUnlocked(L"cop_car1"));

    m_Manager->SetCarColorHSV(L"cop_car0", 0, 0, 0);
    const sb::Object car = m_Manager->GetCarProgression()->GetCarObject(L"cop_car0");
    ASSERT_FALSE(car.IsNull());
    car.Set(L"CarColorHue", 9000);
    car.Set(L"CarColorSat", -4);
    car.Set(L"CarColorValue", 101);
    int hsv[3] = {-1, -1, -1};
    m_Manager->GetCarColorHSV(L"cop_car0", hsv);
    EXPECT_TRUE(hsv[0] >= 0 && hsv[0] <= 359) << hsv[0];
    EXPECT_EQ(hsv[1], 0);
    EXPECT_EQ(hsv[2], 100);
}

TEST_F(ProgressionManagerTest, ResetLeavesAFreshSave)
{
    m_Manager->SetCareerPoints(500, CareerType::Racer);
    m_Manager->SetCareerPoints(500, CareerType::Cop);
    m_Manager->MarkTipAsDisplayed(L"TIP_A");
    m_Manager->SetDuelnetBonusAwarded(true);
    m_Manager->SetQuickRaceInfo({L"cop", L"RACE", L"coast", L"day", L"cop_car0"}, CareerType::Cop);
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e2", Rating::Gold);
    m_Manager->SetSelectedEventID(L"cop_e2");
    m_Manager->SetSelectedCar(L"cop_car1");
    m_Manager->SetTutorialComplete(true);
    m_Manager->SetSelectedTierID(L"cop_t2", CareerType::Cop);
    m_Manager->UpdateProgression();
    ASSERT_TRUE(m_Manager->HasNewUnlocks(kAll));

    m_Manager->ResetProgression();
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Racer), 0u);
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TIP_A"));
    EXPECT_FALSE(m_Manager->HasDuelnetBonusBeenAwarded());
    EXPECT_TRUE(m_Manager->GetQuickRaceInfo(CareerType::Cop).m_Car.empty());
    EXPECT_FALSE(m_Manager->IsTutorialComplete());
    EXPECT_TRUE(m_Manager->GetSelectedEventID().empty());
    EXPECT_TRUE(m_Manager->GetSelectedEventIDInTier(L"cop_t1").empty());
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car0");
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Cop), L"cop_t1");
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll));
    EXPECT_EQ(Unlocked(), (IdSet{"cop_t1", "racer_t1", "cop_e1", "cop_e2", "racer_e1", "cop_car0", "racer_car0"}));
    EXPECT_EQ(m_Manager->GetEventRating(L"cop_e1"), Rating::None);
    // The old records are gone; the evaluation made fresh ones, at most
    // one per event.
    const sb::Array records = m_Save->GetRoot().Get<sb::Array>(L"Events");
    EXPECT_LE(records.Size(), 5);
    for (int i = 0; i < records.Size(); ++i)
        EXPECT_FALSE(records.Get<sb::Object>(i).Get<bool>(L"EventBronzeRatingAchieved", false)) << i;
}

TEST_F(ProgressionManagerTest, EventQuestionsCountMedalsOfTheirOwnTierAndCareer)
{
    EXPECT_EQ(m_Manager->GetAdditionalRankRequiredToUnlockEvent(L"cop_e4"), L"");
    m_Manager->SetEventRating(L"cop_e1", Rating::Silver);
    const struct {
        int rating;
        int completed;
    } counts[] = {{Rating::Gold, 0}, {Rating::Silver, 1}, {Rating::Bronze, 1}, {Rating::None, 2}};
    for (const auto& c : counts)
        EXPECT_EQ(m_Manager->GetNumberOfEventsCompletedInTier(L"cop_t1", c.rating), c.completed) << c.rating;

    EXPECT_FALSE(m_Manager->IsCareerComplete(CareerType::Cop, Rating::Bronze));
    EXPECT_FALSE(m_Manager->IsCareerComplete(CareerType::Racer, Rating::Bronze));
    m_Manager->SetEventRating(L"racer_e1", Rating::Bronze);
    EXPECT_TRUE(m_Manager->IsCareerComplete(CareerType::Racer, Rating::Bronze)) << "cop events play no part";
    EXPECT_FALSE(m_Manager->IsCareerComplete(CareerType::Racer, Rating::Gold));

    EXPECT_FALSE(m_Manager->GetPowerupEventPlayed(3));
    m_Manager->SetPowerupEventPlayed(3, true);
    EXPECT_FALSE(m_Manager->GetPowerupEventPlayed(3));
    m_Manager->SetPowerupEventPlayed(6, true);
    EXPECT_TRUE(m_Manager->GetPowerupEventPlayed(6));
    EXPECT_TRUE(m_Save->GetRoot().Get<bool>(L"EMPEventPlayed", false));
}

TEST_F(ProgressionManagerTest, TierAndCarSelectionsFollowTheirCareer)
{
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Cop), L"cop_t1");
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Racer), L"racer_t1");
    m_Manager->SetSelectedTierID(L"cop_t2", CareerType::Cop);
    m_Manager->SetSelectedTierID(L"cop_t3", CareerType::Both);
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Cop), L"cop_t2");
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Racer), L"racer_t1");
    EXPECT_EQ(m_Manager->GetTierIndexInCareer(L"cop_t3"), 2);
    EXPECT_EQ(m_Manager->GetTierIndexInCareer(L"racer_t1"), 0);

    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car0");
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Racer), L"racer_car0");
    m_Manager->SetSelectedCareer(CareerType::Cop);
    m_Manager->SetSelectedCar(L"racer_car0");
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"CarSelectedCop"));
    m_Manager->SetSelectedCar(L"cop_car1");
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car1");

    const qx::Color red(255, 0, 0, 255);
    m_Manager->SetCarColor(L"cop_car0", red);
    EXPECT_EQ(m_Manager->GetCarColor(L"cop_car0").GetARGB(), red.GetARGB());
    EXPECT_EQ(m_Manager->GetCarColor(L"cop_car0").GetARGB(), red.GetARGB());
}

// Fifteen ranks in each career (10 points apart) and four cop tiers, each
// after the first opened by one medal in the tier before.
class ProgressionManagerTipsTest : public ContentFixture {
protected:
    struct RecordingTips : ProgressTips {
        void Queue(const qx::String& key, int instance) override
        {
            queued.push_back(N(key) + "#" + std::to_string(instance));
        }
        void Reset() override { ++resets; }
        std::vector<std::string> queued;
        int resets = 0;
    };

    void SetUp() override
    {
        ContentFixture::SetUp();
        CareerContent cop{"cop", 1, {}, {}, {{"cop_car0", "c0"}}};
        CareerContent racer{"racer", 0, {}, {{"racer_t1", {"racer_e1"}}}, {{"racer_car0", "r0"}}};
        for (int i = 0; i < 15; ++i) {
            cop.ranks.push_back({"c" + std::to_string(i), 10 * i});
            racer.ranks.push_back({"r" + std::to_string(i), 10 * i});
        }
        for (int i = 1; i <= 4; ++i)
            cop.tiers.push_back({"cop_t" + std::to_string(i), {"cop_e" + std::to_string(i)}});
        AddCareer(cop);
        AddCareer(racer);
        for (int i = 2; i <= 4; ++i) {
            const std::string path = "/published/tiers/cop_t" + std::to_string(i) + ".prefabs.sb";
            m_Files->RemoveFile(W(path));
            AddPrefab(path, {Tier({"cop_e" + std::to_string(i)})
                                 .Int("EventsRequiredToUnlock", 1)
                                 .Int("RatingRequiredToUnlock", Rating::Bronze)});
        }
        AddGame("cop", "racer");
        GameDescriptionComponent* game = LoadGame();
        ASSERT_NE(game, nullptr);
        m_Manager.reset(new ProgressionManager(game, &m_Save));
        m_Manager->SetProgressTips(&m_Tips);
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
    }

    sb::Database m_Save;
    RecordingTips m_Tips;
    std::unique_ptr<ProgressionManager> m_Manager;
};

TEST_F(ProgressionManagerTipsTest, TopRankTipsDependOnBothCareersAndTheirCompletion)
{
    const struct {
        const char* name;
        uint32_t cop, racer;
        bool copComplete, racerComplete;
        std::vector<std::string> queued;
    } cases[] = {
        {"NoRankUp", 0, 0, false, false, {}},
        {"FirstRankUp", 10, 0, false, false, {"TUTORIAL_FIRSTRANK_UNLOCKED#0"}},
        {"CopAtTop", 140, 50, true, true, {"TUTORIAL_COP_RANK15_ACHIEVED_01#0", "TUTORIAL_FIRSTRANK_UNLOCKED#0"}},
        {"RacerAtTop", 0, 150, false, false,
         {"TUTORIAL_RACER_RANK15_ACHIEVED_01#0", "TUTORIAL_FIRSTRANK_UNLOCKED#0"}},
        {"BothAtTopNeitherComplete", 140, 140, false, false,
         {"TUTORIAL_COP_RANK15_ACHIEVED_01#0", "TUTORIAL_RACER_RANK15_ACHIEVED_01#0",
          "TUTORIAL_FIRSTRANK_UNLOCKED#0"}},
        {"BothAtTopBothComplete", 140, 140, true, true,
         {"TUTORIAL_COP_RANK15_ACHIEVED_01#1", "TUTORIAL_RACER_RANK15_ACHIEVED_01#1",
          "TUTORIAL_FIRSTRANK_UNLOCKED#0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Manager->ResetProgression();
        m_Tips.queued.clear();
        m_Manager->SetCareerPoints(c.cop, CareerType::Cop);
        m_Manager->SetCareerPoints(c.racer, CareerType::Racer);
        if (c.copComplete) {
            for (int i = 1; i <= 4; ++i)
                m_Manager->SetEventRating(W("cop_e" + std::to_string(i)), Rating::Bronze);
        }
        if (c.racerComplete)
            m_Manager->SetEventRating(L"racer_e1", Rating::Bronze);
        m_Manager->UpdateProgression();
        m_Manager->CheckRankUnlockedPopups();
        EXPECT_EQ(m_Tips.queued, c.queued);
    }
    EXPECT_EQ(m_Tips.resets, 6);
}

TEST_F(ProgressionManagerTipsTest, TierTipsFollowTheSelectedCareersHighestTier)
{
    m_Manager->CheckTierUnlockedPopups();
    EXPECT_TRUE(m_Tips.queued.empty()) << "only the first tier is open";
    for (int i = 1; i <= 3; ++i) {
        m_Manager->SetEventRating(W("cop_e" + std::to_string(i)), Rating::Bronze);
        m_Manager->UpdateProgression();
        m_Manager->CheckTierUnlockedPopups();
    }
    EXPECT_EQ(m_Tips.queued, (std::vector<std::string>{"TUTORIAL_TIER2_UNLOCKED_COP#0", "TUTORIAL_TIER3_UNLOCKED_COP#0",
                                                        "TUTORIAL_TIER4_UNLOCKED_COP#0"}));
    m_Tips.queued.clear();
    for (int career : {CareerType::Racer, CareerType::Both}) {
        m_Manager->SetSelectedCareer(static_cast<CareerType::CareerType>(career));
        m_Manager->CheckTierUnlockedPopups();
    }
    EXPECT_TRUE(m_Tips.queued.empty());
}

TEST_F(ProgressionManagerTipsTest, AllAchievementsTipNamesTheCompletedCareers)
{
    const struct {
        int result;
        std::vector<std::string> queued;
    } cases[] = {{0, {}},
                 {1, {"UI_ACHIEVEMENTS_UNLOCKED_COP_01#0"}},
                 {2, {"UI_ACHIEVEMENTS_UNLOCKED_RACER_01#0"}},
                 {3, {"UI_ACHIEVEMENTS_UNLOCKED_ALL#0"}},
                 {4, {}}};
    for (const auto& c : cases) {
        m_Tips.queued.clear();
        m_Manager->SetAllAchievementsCheck([&c] { return c.result; });
        m_Manager->CheckAllAchievementsUnlockedPopup();
        EXPECT_EQ(m_Tips.queued, c.queued) << c.result;
    }
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
