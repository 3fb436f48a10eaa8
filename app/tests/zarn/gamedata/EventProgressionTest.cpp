#include "zarn/gamedata/EventProgression.h"

#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "qx/serialization/Array.h"
#include "zarn/gamedata/SaveRecords.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;

class EventProgressionTest : public ProgressionFixture {};

TEST_F(EventProgressionTest, GoldOnAnUnplayedEventEarnsEveryMedalOnce)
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


TEST_F(EventProgressionTest, EventQuestionsCountMedalsOfTheirOwnTierAndCareer)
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


TEST_F(EventProgressionTest, EventsTheContentDoesNotHoldReadAsLockedAndUnrated)
{
    // A save written by other content: an event it no longer has.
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
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
