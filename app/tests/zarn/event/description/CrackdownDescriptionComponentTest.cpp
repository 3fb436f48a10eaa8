/*
 * Loads crackdown descriptions from records and checks the takedown targets, time limit and intro
 * voice line. Each row pairs a record with the values expected after loading, covering missing
 * keys, full data and values of the wrong kind.
 */
#include "zarn/event/description/CrackdownDescriptionComponent.h"

#include <gtest/gtest.h>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

TEST(CrackdownDescriptionTest, TheRecordGivesTheTakedownsTheClockAndTheVoiceLine)
{
    // Numbers convert between kinds: 6.9 for gold is cut to 6, not rounded to 7, and the whole
    // number 90 becomes 90.0. Text for gold or a number for IntroVO leaves the default, 3 or an
    // empty string.
    const struct {
        const char* name;
        SceneRecord record;
        int bronze, silver, gold;
        float total;
        const wchar_t* intro;
    } cases[] = {
        {"no keys", SceneRecord("CrackdownDescriptionComponent"), 1, 2, 3, 60.0f, L""},
        {"all keys",
         SceneRecord("CrackdownDescriptionComponent")
             .Int("BronzeOpponentsToBeat", 2)
             .Int("SilverOpponentsToBeat", 4)
             .Float("GoldOpponentsToBeat", 6.9f)
             .Int("TotalTime", 90)
             .String("IntroVO", "x"),
         2, 4, 6, 90.0f, L"x"},
        {"wrong kinds",
         SceneRecord("CrackdownDescriptionComponent").String("GoldOpponentsToBeat", "three").Int("IntroVO", 7), 1, 2,
         3, 60.0f, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new component for each row, so defaults cannot be hidden by values from the row
        // before.
        eventtest::LoadedComponent<CrackdownDescriptionComponent> crackdown;
        EXPECT_FALSE(crackdown->hasChopper);
        crackdown.Load(c.record);
        EXPECT_EQ(crackdown->m_BronzeOpponentsToBeat, c.bronze);
        EXPECT_EQ(crackdown->m_SilverOpponentsToBeat, c.silver);
        EXPECT_EQ(crackdown->m_GoldOpponentsToBeat, c.gold);
        EXPECT_EQ(crackdown->m_TotalTime, c.total);
        EXPECT_EQ(crackdown->m_IntroVO, c.intro);
        // Loading itself turns this on, since it holds even for the record with no keys.
        EXPECT_TRUE(crackdown->hasChopper);
    }
    EXPECT_EQ(CrackdownDescriptionComponent::Type()->GetName(), qx::String(L"CrackdownDescriptionComponent"));
    EXPECT_EQ(CrackdownDescriptionComponent::Type()->GetParent(), cs::Component::Type());
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
