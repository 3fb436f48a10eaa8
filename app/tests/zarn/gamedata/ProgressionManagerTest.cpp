/*
 * Checks how career points and event ratings turn into unlocked tiers, events, ranks and cars, and
 * how all of it is kept in a save database. Setters store the raw progress, and UpdateProgression
 * then derives the unlocks from it, so the tests call it before they look at new unlocks or
 * popups. The first group covers storing, reloading and resetting, and the second records the tips
 * the popup checks queue. The last group feeds finished races into the record of the selected
 * event.
 */
#include "zarn/gamedata/ProgressionManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <boost/make_shared.hpp>

#include "ProgressionFixture.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/Array.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;

class ProgressionManagerTest : public ProgressionFixture {};

TEST_F(ProgressionManagerTest, AFreshSaveHoldsNoProgress)
{
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Cop), 0u);
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Racer), 0u);
    EXPECT_FALSE(m_Manager->HasDuelnetBonusBeenAwarded());
    const QuickRaceInfo info = m_Manager->GetQuickRaceInfo(CareerType::Racer);
    EXPECT_TRUE(info.m_Career.empty() && info.m_RaceType.empty() && info.m_Environment.empty() &&
                info.m_Condition.empty() && info.m_Car.empty());
    EXPECT_FALSE(m_Manager->IsTutorialComplete());
    // This has to come before the tip query below: asking about a tip creates the empty "Tips"
    // object that is checked afterwards.
    EXPECT_FALSE(m_Save->GetRoot().HasField(L"Tips"));
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TUTORIAL_FIRSTRANK_UNLOCKED"));
    const sb::Object tips = m_Save->GetRoot().Get<sb::Object>(L"Tips");
    ASSERT_FALSE(tips.IsNull());
    EXPECT_EQ(tips.GetFieldCount(), 0);
    // The starting state is derived, not announced.
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll));
    // Each career starts with its first tier, the events in that tier, and the car whose rank
    // needs 0 points. cop_car1 waits for 100 points, and cop_t2 and cop_t3 for medals.
    EXPECT_EQ(Unlocked(), (IdSet{"cop_t1", "racer_t1", "cop_e1", "cop_e2", "racer_e1", "cop_car0", "racer_car0"}));
}


TEST_F(ProgressionManagerTest, CareerValuesAreKeptPerCareerAndOtherCareersReadAsCop)
{
    m_Manager->SetCareerPoints(70, CareerType::Cop);
    m_Manager->SetCareerPoints(9, CareerType::Racer);
    // None of these numbers stands for the racer, so each reads the cop's 70 and not the racer's
    // 9.
    for (int career : {0, 1, 3, 7})
        EXPECT_EQ(m_Manager->GetCareerPoints(static_cast<CareerType::CareerType>(career)), 70u) << career;
    // Read straight from the root, which ties the test to the field name used in the save.
    EXPECT_EQ(m_Save->GetRoot().Get<unsigned int>(L"RacerCareerPoints", 0u), 9u);

    const QuickRaceInfo racer{L"racer", L"RACE", L"mountain", L"night", L"racer_car0"};
    m_Manager->SetQuickRaceInfo(racer, CareerType::Racer);
    EXPECT_EQ(m_Save->GetRoot().Get<qx::String>(L"RacerQuickRaceCondition", qx::String()), L"night");
    EXPECT_EQ(m_Manager->GetQuickRaceInfo(CareerType::Racer).m_Car, L"racer_car0");
    // "Both" reads the cop's values here too, and those were never set, so the racer's car must
    // not show up.
    EXPECT_TRUE(m_Manager->GetQuickRaceInfo(CareerType::Both).m_Car.empty());

    m_Manager->MarkTipAsDisplayed(L"TIP_A");
    EXPECT_TRUE(m_Manager->HasTipBeenDisplayed(L"TIP_A"));
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TIP_B"));
    m_Manager->SetDuelnetBonusAwarded(true);
    EXPECT_TRUE(m_Manager->HasDuelnetBonusBeenAwarded());
}


TEST_F(ProgressionManagerTest, TheSaveReloadsWithTheSameUnlocksAndRatings)
{
    // Two medals in cop_t1 meet the two events cop_t2 asks for. Gold in cop_e3 together with 150
    // points, above the 100 of rank "c1", then opens cop_t3, and the same rank opens cop_car1.
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e2", Rating::Bronze);
    m_Manager->SetEventRating(L"cop_e3", Rating::Gold);
    m_Manager->SetCareerPoints(150, CareerType::Cop);
    m_Manager->SetSelectedCar(L"cop_car1");
    m_Manager->SetSelectedEventID(L"cop_e3");
    m_Manager->UpdateProgression();
    const IdSet unlocked = Unlocked();
    // Makes sure the save holds more than the starting state, since otherwise comparing the
    // unlocks after the reload would prove little.
    ASSERT_TRUE(unlocked.count("cop_t3") && unlocked.count("cop_e4") && unlocked.count("cop_car1"));

    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    {
        // The stream lives only in this inner block, so it is finished before the buffer is read
        // back.
        qx::MemoryBufferStream out(buffer);
        ASSERT_TRUE(m_Save->Save(out));
    }
    // The manager was given a plain pointer to the database, so it has to go before the database
    // is replaced. Start() makes a new one over the loaded data.
    m_Manager.reset();
    m_Save.reset(new sb::Database);
    ASSERT_TRUE(m_Save->LoadFromMemory(buffer.GetData(), static_cast<size_t>(buffer.GetSize())));
    Start();

    EXPECT_EQ(Unlocked(), unlocked);
    // Unlocks that follow from a loaded save count as known and are not announced a second time.
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll));
    const struct {
        const char* id;
        Rating::Rating rating;
    } ratings[] = {{"cop_e1", Rating::Gold}, {"cop_e2", Rating::Bronze}, {"cop_e3", Rating::Gold},
                   {"cop_e4", Rating::None}};
    for (const auto& r : ratings)
        EXPECT_EQ(m_Manager->GetEventRating(W(r.id)), r.rating) << r.id;
    EXPECT_EQ(m_Manager->GetSelectedCar(CareerType::Cop), L"cop_car1");
    // The selected event is remembered for its own tier, cop_t2, without the tier being named when
    // it was set.
    EXPECT_EQ(m_Manager->GetSelectedEventIDInTier(L"cop_t2"), L"cop_e3");
    // The evaluation asks every event's medal; the reloaded records are
    // used again, not doubled.
    EXPECT_EQ(m_Save->GetRoot().Get<sb::Array>(L"Events").Size(), 5);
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
    // There must be something unannounced before the reset, or the check for no new unlocks after
    // it would pass without the reset doing anything.
    ASSERT_TRUE(m_Manager->HasNewUnlocks(kAll));

    m_Manager->ResetProgression();
    EXPECT_EQ(m_Manager->GetCareerPoints(CareerType::Racer), 0u);
    EXPECT_FALSE(m_Manager->HasTipBeenDisplayed(L"TIP_A"));
    EXPECT_FALSE(m_Manager->HasDuelnetBonusBeenAwarded());
    EXPECT_TRUE(m_Manager->GetQuickRaceInfo(CareerType::Cop).m_Car.empty());
    EXPECT_FALSE(m_Manager->IsTutorialComplete());
    EXPECT_TRUE(m_Manager->GetSelectedEventID().empty());
    EXPECT_TRUE(m_Manager->GetSelectedEventIDInTier(L"cop_t1").empty());
    // Unlike the selected events, which become empty, the car and tier selections fall back to the
    // first of the career.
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

// Fifteen ranks in each career (10 points apart) and four cop tiers, each
// after the first opened by one medal in the tier before.
class ProgressionManagerTipsTest : public ContentFixture {
protected:
    // Writes each queued tip as "KEY#instance", so one comparison of string lists covers the key,
    // the instance and the order.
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
        // Rank i needs 10 * i points, so the fifteenth, number 14, is reached at 140.
        for (int i = 0; i < 15; ++i) {
            cop.ranks.push_back({"c" + std::to_string(i), 10 * i});
            racer.ranks.push_back({"r" + std::to_string(i), 10 * i});
        }
        for (int i = 1; i <= 4; ++i)
            cop.tiers.push_back({"cop_t" + std::to_string(i), {"cop_e" + std::to_string(i)}});
        AddCareer(cop);
        AddCareer(racer);
        // Replaces the tier prefabs AddCareer wrote with ones that carry an unlock condition. It
        // starts at 2 because the first tier is to be open from the beginning, and it has to
        // happen before LoadGame reads the tiers.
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
        // Set before the start-up, so a tip queued while progress is loaded would be recorded too.
        m_Manager->SetProgressTips(&m_Tips);
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
    }

    sb::Database m_Save;
    RecordingTips m_Tips;
    // Declared last and so destroyed first, while the save and the tips it was given pointers to
    // still exist.
    std::unique_ptr<ProgressionManager> m_Manager;
};

TEST_F(ProgressionManagerTipsTest, TopRankTipsDependOnBothCareersAndTheirCompletion)
{
    // The top rank tips carry instance 1 only when both careers are at 140 or more and both are
    // complete. CopAtTop has both complete but the racer at 50, and BothAtTopNeitherComplete lacks
    // the medals, so both of these stay at instance 0. The first rank tip comes last in every row
    // that has one.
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
        // Puts points, medals and unlocks back to the start, so a row does not inherit rank-ups
        // from the one before it.
        m_Manager->ResetProgression();
        m_Tips.queued.clear();
        m_Manager->SetCareerPoints(c.cop, CareerType::Cop);
        m_Manager->SetCareerPoints(c.racer, CareerType::Racer);
        if (c.copComplete) {
            // A bronze medal in each of the four cop events completes that career; the racer
            // career needs just its single event.
            for (int i = 1; i <= 4; ++i)
                m_Manager->SetEventRating(W("cop_e" + std::to_string(i)), Rating::Bronze);
        }
        if (c.racerComplete)
            m_Manager->SetEventRating(L"racer_e1", Rating::Bronze);
        // The popup check works on newly unlocked ranks, so the points have to be evaluated first.
        m_Manager->UpdateProgression();
        m_Manager->CheckRankUnlockedPopups();
        EXPECT_EQ(m_Tips.queued, c.queued);
    }
    // One reset of the tips for each of the six rows, so the start-up in SetUp caused none.
    EXPECT_EQ(m_Tips.resets, 6);
}


TEST_F(ProgressionManagerTipsTest, TierTipsFollowTheSelectedCareersHighestTier)
{
    m_Manager->CheckTierUnlockedPopups();
    EXPECT_TRUE(m_Tips.queued.empty()) << "only the first tier is open";
    // A medal in event i opens tier i + 1, so the rounds open tiers 2, 3 and 4. The queue is not
    // cleared in between, which also shows that a later round does not repeat an earlier tip.
    for (int i = 1; i <= 3; ++i) {
        m_Manager->SetEventRating(W("cop_e" + std::to_string(i)), Rating::Bronze);
        m_Manager->UpdateProgression();
        m_Manager->CheckTierUnlockedPopups();
    }
    EXPECT_EQ(m_Tips.queued, (std::vector<std::string>{"TUTORIAL_TIER2_UNLOCKED_COP#0", "TUTORIAL_TIER3_UNLOCKED_COP#0",
                                                        "TUTORIAL_TIER4_UNLOCKED_COP#0"}));
    m_Tips.queued.clear();
    // The racer has a single tier, and with "Both" selected nothing is queued even though the
    // cop's fourth tier is open.
    for (int career : {CareerType::Racer, CareerType::Both}) {
        m_Manager->SetSelectedCareer(static_cast<CareerType::CareerType>(career));
        m_Manager->CheckTierUnlockedPopups();
    }
    EXPECT_TRUE(m_Tips.queued.empty());
}


TEST_F(ProgressionManagerTipsTest, AllAchievementsTipNamesTheCompletedCareers)
{
    // 1 names the cop, 2 the racer and 3 both together. 0 and the out-of-range 4 queue nothing.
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

namespace zarn {
namespace gamedata {
namespace {

namespace duelnet = general::http::duelnet;

// Gives the selected event and car an entry in the id tables and puts the cop at exactly the 100
// points of rank "c1".
class ProgressionComparisonTest : public ProgressionFixture {
protected:
    void SetUp() override
    {
        ProgressionFixture::SetUp();
        duelnet::DuelnetUtilities::PopulateEventIDs();
        duelnet::DuelnetUtilities::PopulateVehicleIDs();
        // The tables are filled first and then changed in one place each, so the test's own names
        // can be looked up as ids.
        duelnet::DuelnetUtilities::SetEventIDString(2, L"cop_e1");
        duelnet::DuelnetUtilities::SetVehicleIDString(4, L"cop_car0");
        m_Manager->SetSelectedCareer(CareerType::Cop);
        m_Manager->SetSelectedTierID(L"cop_t1", CareerType::Cop);
        m_Manager->SetSelectedEventID(L"cop_e1");
        m_Manager->SetSelectedCar(L"cop_car0");
        m_Manager->SetCareerPoints(100, CareerType::Cop);
    }
    void TearDown() override
    {
        // The id tables are static and outlive the fixture, so they are filled again to remove the
        // names this test put in.
        duelnet::DuelnetUtilities::PopulateEventIDs();
        duelnet::DuelnetUtilities::PopulateVehicleIDs();
        ProgressionFixture::TearDown();
    }
};

// After a race the selected event's record counts the attempt and keeps
// the better time (lower) or speed-trap score (higher) with the car that
// set it, to be uploaded; the driver's ranks follow both careers' points.
TEST_F(ProgressionComparisonTest, TheRaceJustDrivenUpdatesTheSelectedEventsRecord)
{
    const duelnet::DuelnetEventID event = duelnet::DuelnetUtilities::GetEventIDFromName(L"cop_e1");
    const duelnet::DuelnetVehicleID car = duelnet::DuelnetUtilities::GetVehicleIDFromName(L"cop_car0");
    // The rows tell a new car from an unchanged one by comparing with NONE, which works only if
    // the selected car has a real id.
    ASSERT_NE(duelnet::DUELNET_EVENT_NONE, event);
    ASSERT_NE(duelnet::DUELNET_VEHICLE_NONE, car);
    // `value` is a time in milliseconds or a speed-trap score, and -1 stands for no result so far.
    struct Record {
        int32_t value;
        int32_t attempts;
        bool uploaded;
        bool speedtrap;
        bool newCar;  // the record names the selected car
    };
    struct Case {
        const char* name;
        int32_t eventType;
        float time;
        int32_t resultType;
        bool ratedZero;
        int32_t trapValue;
        Record before;
        Record after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Types 6 and 8 keep the lower time: 61.25 s becomes 61250, and 70 s does not replace it. Type
    // 7 ignores the time and keeps the higher score, so 450 beats 300 but 200 does not. Type 2
    // takes its time only when rated 0. In every row the attempts rise by one, even for a failed
    // race or a time that is no number, while the car and the upload flag change only along with
    // the value.
    const Case cases[] = {
        {"a first time", 6, 61.25f, 0, false, 0, {-1, 0, true, false, false}, {61250, 1, false, false, true}},
        {"a slower time keeps the best", 6, 70.0f, 0, false, 0, {61250, 3, true, false, false},
         {61250, 4, true, false, false}},
        {"a faster time", 8, 59.999f, 0, false, 0, {61250, 3, true, false, false}, {59999, 4, false, false, true}},
        {"a failed race counts an attempt only", 6, 10.0f, 1, false, 0, {-1, 0, true, false, false},
         {-1, 1, true, false, false}},
        {"a first speed-trap score of 0 is taken", 7, 80.0f, 0, false, 0, {-1, 2, true, false, false},
         {0, 3, false, true, true}},
        {"a higher score", 7, 80.0f, 0, false, 450, {300, 2, true, true, false}, {450, 3, false, true, true}},
        {"a lower score keeps the best", 7, 80.0f, 0, false, 200, {300, 2, true, true, false},
         {300, 3, true, true, false}},
        {"a multi-takedown not rated 0", 2, 40.0f, 0, false, 0, {-1, 0, true, false, false},
         {-1, 1, true, false, false}},
        {"a multi-takedown rated 0 keeps its time", 2, 40.0f, 0, true, 0, {-1, 0, true, false, false},
         {40000, 1, false, false, true}},
        {"a time that is no number", 6, nan, 0, false, 0, {61250, 0, true, false, false},
         {61250, 1, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record starts without a car, so any car found in it later was set by this race.
        auto record = boost::make_shared<duelnet::EventDetails>(event, duelnet::DUELNET_VEHICLE_NONE,
                                                                c.before.value, c.before.attempts, -1,
                                                                c.before.uploaded);
        record->m_IsSpeedtrap = c.before.speedtrap;
        std::vector<duelnet::DuelnetEventID> asked;
        // Notes each id it is asked for and always hands back the row's record, which the manager
        // changes in place.
        const auto lookup = [&](duelnet::DuelnetEventID id) {
            asked.push_back(id);
            return record;
        };
        FinishedRaceSummary race;
        race.m_EventType = c.eventType;
        race.m_PlayingTime = c.time;
        race.m_ResultType = c.resultType;
        race.m_RatedZero = c.ratedZero;
        race.m_SpeedtrapValue = c.trapValue;
        duelnet::DriverDetails driver;
        m_Manager->UpdateCurrentEventDetails(&race, lookup, driver);
        // The record is asked for exactly once, and only for the selected event.
        EXPECT_EQ(std::vector<duelnet::DuelnetEventID>{event}, asked);
        EXPECT_EQ(c.after.value, record->m_RaceValue);
        EXPECT_EQ(c.after.attempts, record->m_Attempts);
        EXPECT_EQ(c.after.uploaded, record->m_Uploaded);
        EXPECT_EQ(c.after.speedtrap, record->m_IsSpeedtrap);
        EXPECT_EQ(c.after.newCar ? car : duelnet::DUELNET_VEHICLE_NONE, record->m_VehicleID);
        // Cop at "c1" (100 points), racer at "r0": numbers from 1.
        EXPECT_EQ(2, driver.m_CopRank);
        EXPECT_EQ(1, driver.m_RacerRank);
    }
}

TEST_F(ProgressionComparisonTest, WithoutARaceNothingChangesAndWithoutARecordOnlyTheRanks)
{
    FinishedRaceSummary race;
    race.m_ResultType = 0;
    race.m_PlayingTime = 30.0f;
    int asked = 0;
    // Counts the requests and answers each with a null record.
    const ProgressionManager::EventDetailsLookup none = [&](duelnet::DuelnetEventID) {
        ++asked;
        return boost::shared_ptr<duelnet::EventDetails>();
    };
    duelnet::DriverDetails driver;
    m_Manager->UpdateCurrentEventDetails(nullptr, none, driver);
    // Without a race the call ends before it asks for a record or sets the ranks, so the driver
    // keeps the initial zeros.
    EXPECT_EQ(0, asked);
    EXPECT_EQ(0, driver.m_CopRank);
    EXPECT_EQ(0, driver.m_RacerRank);
    m_Manager->UpdateCurrentEventDetails(&race, none, driver);
    // The record is asked for and found missing, which skips the record update but not the ranks.
    EXPECT_EQ(1, asked);
    EXPECT_EQ(2, driver.m_CopRank);
    EXPECT_EQ(1, driver.m_RacerRank);
    // An empty lookup is no record either.
    m_Manager->UpdateCurrentEventDetails(&race, ProgressionManager::EventDetailsLookup(), driver);
    // Calling an empty function object would throw, so getting here shows the lookup is tested
    // before it is used.
    EXPECT_EQ(2, driver.m_CopRank);
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
