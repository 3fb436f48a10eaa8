// The icons a race's minimap is built with, in the order the map's update
// relies on, with their kinds, layers and colours.
#include "zarn/minimap/Minimap.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../event/RoadRaceRig.h"
#include "MinimapIconFixture.h"
#include "qx/Task.h"

namespace zarn {
namespace minimap {
namespace {

using minimaptest::MinimapFiles;

// Create on a worker for a race.
class RaceMapTask : public qx::Task {
public:
    RaceMapTask(Minimap& map, const qx::componentsold::component_ptr<event::RaceComponent>& race)
        : Task(0.0f), m_Map(map), m_Race(race)
    {
    }
    void Run() override
    {
        m_Map.Create(*this, m_Race, false);
        done = true;
    }
    std::atomic<bool> done{false};

private:
    Minimap& m_Map;
    qx::componentsold::component_ptr<event::RaceComponent> m_Race;
};

void CreateFor(Minimap& map, const qx::componentsold::component_ptr<event::RaceComponent>& race)
{
    RaceMapTask task(map, race);
    ASSERT_TRUE(task.Start());
    while (!task.done)
        task.UpdateRender(boost::intrusive_ptr<m3g::Renderer>());
    task.Join();
}

TEST(MinimapCreateTest, RoadRaceGetsCarsThenGadgetsThenItsTwoLines)
{
    MinimapFiles files;
    roadracetest::ModeRaceRig<roadracetest::TestRoadRace> rig(roadracetest::Course{100, 900, 1200, false, 1}, 3);
    Minimap map{boost::shared_ptr<layers::ZARNScene>()};
    CreateFor(map, qx::componentsold::component_ptr<event::RaceComponent>(rig.race, rig.actor));
    ASSERT_TRUE(map.IsCreated());

    // Without a race scene no car is told apart as the player's own: every
    // car is another car's arrow, the local driver's in its side's colour.
    const struct {
        MinimapIconType type;
        int layer;
        uint32_t argb;
        bool indicator;
    } expected[] = {
        {kMinimapIconOtherCar, 4, minimaptest::kRacerARGB, true},
        {kMinimapIconOtherCar, 4, minimaptest::kRedARGB, true},
        {kMinimapIconOtherCar, 4, minimaptest::kRedARGB, true},
        {kMinimapIconOtherCar, 4, minimaptest::kRedARGB, true},
        {kMinimapIconRoadblock, 4, 0xFFFFFFFFu, false},
        {kMinimapIconRoadblockRing, 1, qx::Color::RED.GetARGB(), false},  // the pulse starts red
        {kMinimapIconOilSlick, 4, 0xFFFFFFFFu, false},
        {kMinimapIconSpikeStrip, 4, 0xFFFFFFFFu, false},
        {kMinimapIconCheckLine, 2, 0xFFFFFF00u, false},
        {kMinimapIconCheckLine, 2, 0xFFFFFF00u, false},
    };
    ASSERT_EQ(map.GetIcons().size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < map.GetIcons().size(); ++i) {
        SCOPED_TRACE(i);
        const MinimapIcon& icon = *map.GetIcons()[i];
        EXPECT_EQ(icon.GetType(), expected[i].type);
        EXPECT_EQ(icon.GetLayer(), expected[i].layer);
        EXPECT_EQ(icon.GetColourInterpolator().GetValue().GetARGB(), expected[i].argb);
        EXPECT_EQ(icon.GetIndicatorIconTextureImage() != nullptr, expected[i].indicator);
        EXPECT_EQ(map.GetWorld()->GetChild(static_cast<int>(i) + 1), icon.GetIconMesh()) << "in the world after the camera";
    }
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
