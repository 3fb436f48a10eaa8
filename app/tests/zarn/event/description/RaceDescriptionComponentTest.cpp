#include "zarn/event/description/RaceDescriptionComponent.h"

#include <gtest/gtest.h>

#include "qx/QXString.h"

namespace zarn {
namespace event {
namespace description {
namespace {

TEST(RaceDescriptionTest, TheEnvironmentIsTheFirstKeywordOfTheVariantNameInTestingOrder)
{
    const struct {
        const wchar_t* variant;
        const wchar_t* environment;
    } cases[] = {
        {L"mountain_day.prefabs.sb", L"UI_MOUNTAINS"},
        {L"desert_dusk.prefabs.sb", L"UI_DESERT"},
        {L"coast_storm.prefabs.sb", L"UI_COASTAL"},
        // "mountain" is tested before "coast", wherever each stands.
        {L"coast_to_mountain.prefabs.sb", L"UI_MOUNTAINS"},
        {L"desert_coast.prefabs.sb", L"UI_DESERT"},
        // Case-sensitive.
        {L"Mountain_day.prefabs.sb", L""},
        {L"city_night.prefabs.sb", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.variant));
        RaceDescriptionComponent race;
        race.SetCanChangeEnvironmentVariant(true);
        race.SetEnvironmentVariantFilename(c.variant);
        EXPECT_EQ(race.GetEnvironmentStringID(), c.environment);
    }
}

TEST(RaceDescriptionTest, OnlyAnEventWhoseEnvironmentMayChangeTakesANewVariant)
{
    RaceDescriptionComponent race;
    EXPECT_TRUE(race.IsCopEvent());
    EXPECT_FALSE(race.CanChangeEnvironmentVariant());
    EXPECT_FALSE(race.GetTierDescription());
    race.SetEnvironmentVariantFilename(L"coast_day.prefabs.sb");
    EXPECT_TRUE(race.GetEnvironmentVariantFilename().empty());
    race.SetCanChangeEnvironmentVariant(true);
    race.SetEnvironmentVariantFilename(L"coast_day.prefabs.sb");
    EXPECT_EQ(race.GetEnvironmentVariantFilename(), L"coast_day.prefabs.sb");
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
