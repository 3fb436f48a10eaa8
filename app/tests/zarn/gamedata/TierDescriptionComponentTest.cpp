/*
 * Loads tier and rank prefabs and checks the fields they fill, the events a tier loads, and the
 * debug menu items those events get. A tier reads its requirements and its listed events while
 * loading; its side is set afterwards through SetIsCopTier, which passes the side on to the events
 * and creates their menu items. Pressing an item hands the event to a launcher shared by the whole
 * class, so the menu tests install a recording one and remove it again.
 */
#include "zarn/gamedata/TierDescriptionComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentFixture.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"

namespace zarn {
namespace gamedata {
namespace {

using event::description::RaceDescriptionComponent;

class TierDescriptionTest : public ContentFixture {
protected:
    // The fixture's m_Roots keeps the loaded content alive, so the returned pointer holds until
    // that list is cleared.
    TierDescriptionComponent* LoadTier(const support::SceneRecord& record)
    {
        AddPrefab("/published/tiers/t.prefabs.sb", {record});
        return LoadRoot<TierDescriptionComponent>(L"/published/tiers/t.prefabs.sb");
    }
};

TEST_F(TierDescriptionTest, RequirementsReadTheirKeysAndAbsentOnesAskForGoldAndNoEvents)
{
    struct Case {
        const char* name;
        support::SceneRecord record;
        int events;
        event::Rating::Rating rating;
        const char* rank;
    };
    // The numbers in a prefab are values of the rating enumeration: 1 reads as Silver and 3 as
    // None.
    const Case cases[] = {
        {"all keys",
         support::SceneRecord("TierDescriptionComponent")
             .String("TierName", "TIER_2")
             .Int("EventsRequiredToUnlock", 3)
             .Int("RatingRequiredToUnlock", 1)
             .String("RankRequiredToUnlock", "cop_rank1"),
         3, event::Rating::Silver, "cop_rank1"},
        {"no keys", support::SceneRecord("TierDescriptionComponent"), 0, event::Rating::Gold, ""},
        {"the worst rating", support::SceneRecord("TierDescriptionComponent").Int("RatingRequiredToUnlock", 3), 0,
         event::Rating::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TierDescriptionComponent* tier = LoadTier(c.record);
        ASSERT_NE(tier, nullptr);
        EXPECT_EQ(tier->m_EventsRequiredToUnlock, c.events);
        // An absent key does not leave the constructed Bronze in place; loading puts Gold there.
        EXPECT_EQ(tier->m_RatingRequiredToUnlock, c.rating);
        EXPECT_EQ(N(tier->m_RankRequiredToUnlock), c.rank);
        EXPECT_TRUE(tier->m_RaceDescriptions.empty());
    }
    // A tier made in code keeps its constructed bronze.
    EXPECT_EQ(TierDescriptionComponent().m_RatingRequiredToUnlock, event::Rating::Bronze);
}

TEST_F(TierDescriptionTest, ARatingThatIsNoRatingIsReadAsGoldWithALogLine)
{
    // The test above still accepts 3, so 4 is the first value past the upper end, and -1 covers
    // the lower side.
    for (const int rating : {-1, 4, 1000}) {
        SCOPED_TRACE(rating);
        const TierDescriptionComponent* tier = nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            tier = LoadTier(support::SceneRecord("TierDescriptionComponent").Int("RatingRequiredToUnlock", rating));
        });
        ASSERT_NE(tier, nullptr);
        // A bad rating does not fail the load; the tier comes back with the same rating as one
        // without the key.
        EXPECT_EQ(tier->m_RatingRequiredToUnlock, event::Rating::Gold);
        EXPECT_NE(log.find("is no rating"), std::string::npos) << log;
    }
}

TEST_F(TierDescriptionTest, EventsLoadInListOrderLinkedToTheTierAndFoundByTheirFirstId)
{
    AddEvent("e1", "coast");
    AddEvent("e2", "desert");
    TierDescriptionComponent* tier = LoadTier(Tier({"e1", "e2", "e1"}));
    ASSERT_NE(tier, nullptr);
    ASSERT_EQ(tier->m_RaceDescriptions.size(), 3u);
    ASSERT_EQ(tier->m_EventActors.size(), 3u);
    EXPECT_EQ(Names(tier->m_EventIDs), std::vector<std::string>({"e1", "e2", "e1"}));
    // Listed twice: loaded twice, two instances.
    EXPECT_NE(tier->m_RaceDescriptions[0], tier->m_RaceDescriptions[2]);
    // The ids, events and actors are parallel lists: entry i in all three belongs to the same
    // event, which also points back to its tier.
    for (size_t i = 0; i < 3; ++i) {
        const RaceDescriptionComponent& race = *tier->m_RaceDescriptions[i];
        EXPECT_EQ(race.GetEventID(), tier->m_EventIDs[i]);
        EXPECT_EQ(race.GetEventPrefabFilename(), L"/published/event/" + tier->m_EventIDs[i] + L".prefabs.sb");
        EXPECT_EQ(race.GetTierDescription().get(), tier);
        EXPECT_EQ(race.GetActorPointer(), tier->m_EventActors[i].get());
    }
    EXPECT_EQ(N(tier->m_RaceDescriptions[1]->GetEnvironmentVariantFilename()), "desert_day.prefabs.sb");

    // The result is an iterator into m_RaceDescriptions. For e1, present at 0 and 2, it is the
    // first; a miss, be it wrong case or an empty id, gives end().
    EXPECT_EQ(tier->GetRaceDescription(W("e1")), tier->m_RaceDescriptions.begin());
    EXPECT_EQ(tier->GetRaceDescription(W("e2")), tier->m_RaceDescriptions.begin() + 1);
    EXPECT_EQ(tier->GetRaceDescription(W("E2")), tier->m_RaceDescriptions.end());
    EXPECT_EQ(tier->GetRaceDescription(W("")), tier->m_RaceDescriptions.end());
}

TEST_F(TierDescriptionTest, TheSideOfTheTierIsTheSideOfEveryEvent)
{
    AddEvent("e1");
    AddEvent("e2");
    TierDescriptionComponent* tier = LoadTier(Tier({"e1", "e2"}));
    ASSERT_NE(tier, nullptr);
    // True before SetIsCopTier has been called, so the false set below is a real change for the
    // tier and its events.
    EXPECT_TRUE(tier->m_IsCopTier);
    EXPECT_TRUE(tier->m_RaceDescriptions[0]->IsCopEvent());
    tier->SetIsCopTier(false);
    EXPECT_FALSE(tier->m_IsCopTier);
    for (const auto& race : tier->m_RaceDescriptions)
        EXPECT_FALSE(race->IsCopEvent());
}

TEST_F(TierDescriptionTest, RankDescriptionsReadTheirTitleAndPointsWithNoneWhenAbsent)
{
    AddPrefab("/published/ranks/a.prefabs.sb", {support::SceneRecord("RankDescriptionComponent")
                                                    .String("RankTitle", "RANK_SERGEANT")
                                                    .Int("CareerPointsRequired", -20)});
    AddPrefab("/published/ranks/b.prefabs.sb", {support::SceneRecord("RankDescriptionComponent")});
    const RankDescriptionComponent* a = LoadRoot<RankDescriptionComponent>(L"/published/ranks/a.prefabs.sb");
    const RankDescriptionComponent* b = LoadRoot<RankDescriptionComponent>(L"/published/ranks/b.prefabs.sb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(N(a->m_RankTitle), "RANK_SERGEANT");
    EXPECT_EQ(a->m_CareerPointsRequired, -20);
    EXPECT_TRUE(b->m_RankTitle.empty());
    EXPECT_EQ(b->m_CareerPointsRequired, 0);
    // Outside a career a rank has no id, no career and the constructed side.
    EXPECT_TRUE(b->m_RankID.empty());
    EXPECT_FALSE(b->m_Career);
    EXPECT_TRUE(b->m_IsCopRank);
}

// The debug menu's event items over a fresh menu tree and a recording
// launcher.
class TierDebugMenuTest : public TierDescriptionTest {
protected:
    void SetUp() override
    {
        TierDescriptionTest::SetUp();
        // The menu tree has to be there before SetIsCopTier adds items to it.
        qx::debug::ActionList::Init();
        TierDescriptionComponent::SetEventLauncher(
            [this](const TierDescriptionComponent::RacePtr& race, bool fromMenu) {
                // The suffix records the second argument, so the expected e2+menu also checks that
                // the start is marked as coming from the menu.
                m_Started.push_back(N(race->GetEventID()) + (fromMenu ? "+menu" : ""));
            });
    }
    void TearDown() override
    {
        // The launcher belongs to the class and not to a tier, so it outlives the test. Replacing
        // it with an empty one drops the captured this, which would otherwise dangle once the
        // fixture is gone.
        TierDescriptionComponent::SetEventLauncher(TierDescriptionComponent::EventLauncher());
        qx::debug::ActionList::Shutdown();
        TierDescriptionTest::TearDown();
    }

    std::vector<std::string> m_Started;
};

TEST_F(TierDebugMenuTest, EveryEventGetsAnItemUnderItsSideThatStartsIt)
{
    AddEvent("e1");
    AddEvent("e2");
    TierDescriptionComponent* tier = LoadTier(Tier({"e1", "e2"}));
    ASSERT_NE(tier, nullptr);
    // The side is not known while the tier loads: no items yet.
    EXPECT_FALSE(qx::debug::DebugMenuConsole::Press(L"Event/Cop/e1"));
    // Setting the side is what creates the items, at Event/Racer/ followed by the event id; no cop
    // items appear beside them.
    tier->SetIsCopTier(false);
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(L"Event/Racer/e2"));
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(L"Event/Racer/e1"));
    EXPECT_FALSE(qx::debug::DebugMenuConsole::Press(L"Event/Cop/e1"));
    EXPECT_EQ(m_Started, std::vector<std::string>({"e2+menu", "e1+menu"}));
}

TEST_F(TierDebugMenuTest, AnItemWhoseEventHasBeenReleasedStartsNothing)
{
    AddEvent("e1");
    TierDescriptionComponent* tier = LoadTier(Tier({"e1"}));
    ASSERT_NE(tier, nullptr);
    tier->SetIsCopTier(true);
    // Clearing the roots releases the tier and its event while the menu item stays. The item must
    // therefore not own the event, and tier must not be used from here on.
    m_Roots.clear();
    std::string log = qx::testsupport::CapturedStderr([] { qx::debug::DebugMenuConsole::Press(L"Event/Cop/e1"); });
    EXPECT_TRUE(m_Started.empty());
    EXPECT_NE(log.find("has been released"), std::string::npos) << log;
}

TEST_F(TierDebugMenuTest, WithoutALauncherAnItemOnlyWritesALogLine)
{
    AddEvent("e1");
    TierDescriptionComponent* tier = LoadTier(Tier({"e1"}));
    ASSERT_NE(tier, nullptr);
    tier->SetIsCopTier(true);
    // The item already exists at this point, so the launcher must be looked up when the item is
    // pressed and not stored when it is made.
    TierDescriptionComponent::SetEventLauncher(TierDescriptionComponent::EventLauncher());
    const std::string log =
        qx::testsupport::CapturedStderr([] { qx::debug::DebugMenuConsole::Press(L"Event/Cop/e1"); });
    EXPECT_TRUE(m_Started.empty());
    EXPECT_NE(log.find("no event launcher to start e1"), std::string::npos) << log;
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
