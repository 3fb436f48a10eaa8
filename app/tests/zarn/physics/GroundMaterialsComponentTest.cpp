/*
 * Tests how a material name is parsed into a type and a material number, and how a table returns
 * such pairs by part index. Names without a known material and indices outside the table both give
 * material 7.
 */
#include "zarn/physics/GroundMaterialsComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zarn::physics::GroundMaterialDefinition;
using zarn::physics::GroundMaterialsComponent;

TEST(GroundMaterialNames, CarryTheirClassAndMaterialInTheLastTwoWords)
{
    // The two words are matched separately and by exact case: "a_Offroad_grass" loses its type but
    // keeps material 5, while "a_offroad_Grass" keeps type 1 and gets 7. An underscore must
    // precede the second-last word, so "_offroad_sand" parses and "road_asphalt" does not.
    struct Case {
        const wchar_t* name;
        int type;
        int material;
    } cases[] = {
        {L"trk_road_asphalt", 0, 0},      {L"trk_road_cement", 0, 1},        {L"shoulder_offroad_gravel", 1, 2},
        {L"x_road_dirt", 0, 3},           {L"x_road_cobblestone", 0, 3},     {L"_offroad_sand", 1, 4},
        {L"a_offroad_grass", 1, 5},       {L"a_Offroad_grass", 0, 5},        {L"a_mud_grass", 0, 5},
        {L"a_offroad_Grass", 1, 7},       {L"a_offroad_lava", 1, 7},         {L"road_asphalt", 0, 7},
        {L"a_road_asphalt_2", 0, 7},      {L"", 0, 7},                       {L"a__asphalt", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.name));
        const GroundMaterialDefinition ground = GroundMaterialsComponent::ParseMaterialName(c.name);
        EXPECT_EQ(c.type, ground.type);
        EXPECT_EQ(c.material, ground.material);
    }
}

TEST(GroundMaterials, EntriesArePositionalWithRoadWithoutMaterialOutside)
{
    GroundMaterialsComponent table;
    table.AddMaterial(0, 1, 4);
    table.AddMaterial(1, 0, 2);
    EXPECT_EQ(1, table.GetMaterialForPart(0).type);
    EXPECT_EQ(4, table.GetMaterialForPart(0).material);
    EXPECT_EQ(2, table.GetMaterialForPart(1).material);
    // With two entries stored, -1 and 2 are the nearest indices outside on either side.
    for (int outside : {-1, 2, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(0, table.GetMaterialForPart(outside).type);
        EXPECT_EQ(7, table.GetMaterialForPart(outside).material);
    }
    EXPECT_EQ(GroundMaterialsComponent::Type(), table.GetType());
    // Handles do not own; the component goes with its holder.
    std::unique_ptr<qx::componentsold::Component> made(GroundMaterialsComponent::Create().get());
    ASSERT_TRUE(made);
    EXPECT_EQ(GroundMaterialsComponent::Type(), made->GetType());
}

}  // namespace
