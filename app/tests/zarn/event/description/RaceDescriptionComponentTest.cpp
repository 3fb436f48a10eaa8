#include "zarn/event/description/RaceDescriptionComponent.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qx/QXString.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"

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

// The description reads nothing through its lookup.
class UnusedLookup : public qx::componentsold::ISceneLookup {
public:
    qx::componentsold::AssetCollection& GetAssetCollection() override
    {
        ADD_FAILURE() << "the description asked for the asset collection";
        throw std::logic_error("unused lookup");
    }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String&, const qx::componentsold::ComponentType*) override
    {
        ADD_FAILURE() << "the description looked up a component";
        return qx::componentsold::component_ptr<qx::componentsold::Component>();
    }
};

TEST(RaceDescriptionTest, TheRaceTypeAndGadgetFlagsAreReadAndAnAbsentFlagAllowsTheGadget)
{
    qx::serialization::Database database;
    qx::serialization::Object record = database.GetRoot();
    ASSERT_TRUE(record.Set(qx::String(L"RaceTypeFilename"), qx::String(L"interceptor")));
    ASSERT_TRUE(record.Set(qx::String(L"OilSlickEnabled"), false));
    ASSERT_TRUE(record.Set(qx::String(L"EMPEnabled"), false));
    ASSERT_TRUE(record.Set(qx::String(L"JammerEnabled"), true));
    RaceDescriptionComponent race;
    UnusedLookup lookup;
    race.LoadData(lookup, record);
    EXPECT_EQ(race.GetRaceType(), L"interceptor");
    const RaceDescriptionComponent::Gadgets& gadgets = race.GetGadgets();
    EXPECT_TRUE(gadgets.m_Overdrive);
    EXPECT_FALSE(gadgets.m_OilSlick);
    EXPECT_TRUE(gadgets.m_Jammer);
    EXPECT_TRUE(gadgets.m_RoadBlock);
    EXPECT_TRUE(gadgets.m_SpikeStrip);
    EXPECT_FALSE(gadgets.m_EMP);

    RaceDescriptionComponent bare;
    bare.LoadData(lookup, qx::serialization::Database().GetRoot());
    EXPECT_TRUE(bare.GetRaceType().empty());
    EXPECT_TRUE(bare.GetGadgets().m_EMP);
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
