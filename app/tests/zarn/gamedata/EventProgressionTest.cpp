/*
 * Plays through the event side of the progression manager on a small set of cop and racer events:
 * medals earned, career swaps reported, completion counts and leftovers in a save. Tests that need
 * a particular save fill m_Save first and then call Start, while the others use the manager as the
 * fixture provides it. Results are read back through the manager, from the save root or from the
 * usage records.
 */
#include "zarn/gamedata/EventProgression.h"

#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "qx/pelio/PELIO.h"
#include "qx/serialization/Array.h"
#include "zarn/gamedata/SaveRecords.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;

class EventProgressionTest : public ProgressionFixture {};

// A better medal brings the lower ones with it, and each pair names the best rating before the
// call, so the three pairs start from None.
TEST_F(EventProgressionTest, GoldOnAnUnplayedEventEarnsEveryMedalOnce)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    const RatingPairList expected = {
        {Rating::None, Rating::Gold}, {Rating::None, Rating::Silver}, {Rating::None, Rating::Bronze}};
    EXPECT_EQ(m_Manager->GetEventNewRatingsAchieved(), expected);
    EXPECT_EQ(m_Manager->GetEventRating(L"cop_e1"), Rating::Gold);

    // New ratings pile up across calls until they are reset. Without this reset the Gold pairs
    // would still be in the list when the Silver call is checked.
    m_Manager->ResetEventNewRatingsAchieved();
    m_Manager->SetEventRating(L"cop_e1", Rating::Silver);
    EXPECT_TRUE(m_Manager->GetEventNewRatingsAchieved().empty());
    // Two calls without a reset between them leave two pairs, and the second starts from the
    // Bronze just earned.
    m_Manager->SetEventRating(L"cop_e2", Rating::Bronze);
    m_Manager->SetEventRating(L"cop_e2", Rating::Silver);
    EXPECT_EQ(m_Manager->GetEventNewRatingsAchieved(),
              (RatingPairList{{Rating::None, Rating::Bronze}, {Rating::Bronze, Rating::Silver}}));
}


// Each row races the careers in turn on a save that holds the first value
// (absent: none) and expects the analytics records of career swaps.
TEST_F(EventProgressionTest, RacingTheOtherCareerReportsTheSwapOnce)
{
    using qx::pelio::PELIO;
    // BackAndForth traced: the first Cop finds nothing stored and reports nothing, Racer and then
    // Cop each report a swap, and the last Cop repeats the stored career. Four races thus leave
    // two records. A stored 0 counts as no earlier career.
    const struct {
        const char* name;
        int saved;  // -1: no "LastCareerRaced"; -2: a text under the key
        std::vector<CareerType::CareerType> raced;
        std::vector<const wchar_t*> reports;
    } cases[] = {
        {"FreshSave", -1, {CareerType::Racer}, {}},
        {"UnreadableField", -2, {CareerType::Cop}, {}},
        {"ZeroSaved", 0, {CareerType::Racer}, {}},
        {"CopThenRacer", 1, {CareerType::Racer}, {L"Swapped to Racer"}},
        {"SameCareerAgain", 2, {CareerType::Racer, CareerType::Racer}, {}},
        {"BackAndForth", -1, {CareerType::Cop, CareerType::Racer, CareerType::Cop, CareerType::Cop},
         {L"Swapped to Racer", L"Swapped to Cop"}},
        {"NeitherCareer", 1, {CareerType::Both}, {L"Unknown"}},
    };
    const qx::String key(L"LastCareerRaced");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Save.reset(new qx::serialization::Database);
        if (c.saved >= 0)
            m_Save->GetRoot().Set(key, static_cast<int32_t>(c.saved));
        else if (c.saved == -2)
            m_Save->GetRoot().Set(key, qx::String(L"cop"));
        Start();
        // Usage recording starts afresh after Start, so the records counted below come from the
        // SetLastCareerRaced calls of this row.
        PELIO::Shutdown();
        ASSERT_TRUE(PELIO::Init(64));
        for (CareerType::CareerType career : c.raced)
            m_Manager->SetLastCareerRaced(career);
        // Taken as a copy, because the next line shuts down the recorder.
        const auto records = PELIO::GetPELIO().GetUsageRecords();
        PELIO::Shutdown();
        // Must stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(c.reports.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(1091, records[i].code);
            EXPECT_EQ(15, records[i].key1);
            EXPECT_EQ(qx::String(c.reports[i]), records[i].value1);
        }
        // The last career is stored even when no swap was reported, and it replaces a text found
        // under the key.
        EXPECT_EQ(static_cast<int32_t>(c.raced.back()), m_Save->GetRoot().Get<int32_t>(key, -1));
    }
}

TEST_F(EventProgressionTest, EventQuestionsCountMedalsOfTheirOwnTierAndCareer)
{
    EXPECT_EQ(m_Manager->GetAdditionalRankRequiredToUnlockEvent(L"cop_e4"), L"");
    m_Manager->SetEventRating(L"cop_e1", Rating::Silver);
    // One Silver medal also counts as Bronze but not as Gold. None asks for no medal, so the
    // unplayed event counts too and the answer is 2.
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
    // Setting 3 has no effect that can be read back, whereas 6 is kept and lands in the save under
    // its own field.
    EXPECT_FALSE(m_Manager->GetPowerupEventPlayed(3));
    m_Manager->SetPowerupEventPlayed(6, true);
    EXPECT_TRUE(m_Manager->GetPowerupEventPlayed(6));
    EXPECT_TRUE(m_Save->GetRoot().Get<bool>(L"EMPEventPlayed", false));
}


TEST_F(EventProgressionTest, EventsTheContentDoesNotHoldReadAsLockedAndUnrated)
{
    // A save written by other content: an event it no longer has.
    const sb::Object stale = m_Save->CreateObject();
    stale.Set(L"EventID", qx::String(L"gone_event"));
    stale.Set(L"EventGoldRatingAchieved", true);
    // The array has to be in the root under "Events" before the record is appended to that field.
    sb::Array events = m_Save->CreateArray(sb::FieldType(sb::FieldType::ObjectRef, 0), 0);
    ASSERT_TRUE(m_Save->GetRoot().Set(L"Events", events));
    ASSERT_TRUE(AppendSaveRecord(*m_Save, L"Events", stale));
    Start();

    EXPECT_FALSE(m_Manager->IsEventUnlocked(L"gone_event"));
    // The record's Gold flag does not show through: an event absent from the content reads None
    // whatever the save holds.
    EXPECT_EQ(m_Manager->GetEventRating(L"gone_event"), Rating::None);
    m_Manager->SetEventRating(L"gone_event", Rating::Silver);
    EXPECT_TRUE(m_Manager->GetEventNewRatingsAchieved().empty());
    EXPECT_TRUE(m_Manager->IsCareerComplete(CareerType::Racer, Rating::Bronze) == false);
    // Asking for None would count unplayed events too, so 0 here means that the unknown tier has
    // no events at all.
    EXPECT_EQ(m_Manager->GetNumberOfEventsCompletedInTier(L"no_tier", Rating::None), 0);
    EXPECT_FALSE(m_Manager->IsTierUnlocked(L"no_tier"));
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
