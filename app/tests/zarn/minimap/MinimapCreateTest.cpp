// The icons a race's minimap is built with, in the order the map's update
// relies on, with their kinds, layers and colours.
#include "zarn/minimap/Minimap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "../event/CheckpointRaceRig.h"
#include "../event/InterceptorRig.h"
#include "../event/RoadRaceRig.h"
#include "MinimapIconFixture.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/Task.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"

namespace zarn {
namespace minimap {
namespace {

using minimaptest::MinimapFiles;

// Create on a worker for a race, run as the tutorial or not.
class RaceMapTask : public qx::Task {
public:
    // The map is held by reference and must outlive the task; CreateFor meets this by joining
    // before it returns to the test that owns the map.
    RaceMapTask(Minimap& map, const qx::componentsold::component_ptr<event::RaceComponent>& race, bool tutorial)
        : Task(0.0f), m_Map(map), m_Race(race), m_Tutorial(tutorial)
    {
    }
    // Create is handed this task, the same object CreateFor keeps calling UpdateRender on
    // meanwhile. The flag is set last, so the render calls go on until Create has returned.
    void Run() override
    {
        m_Map.Create(*this, m_Race, m_Tutorial);
        done = true;
    }
    // Atomic because the worker sets it while the starting thread polls it.
    std::atomic<bool> done{false};

private:
    Minimap& m_Map;
    qx::componentsold::component_ptr<event::RaceComponent> m_Race;
    bool m_Tutorial;
};

// Runs Create to its end before returning, pumping the task's render side from the calling thread.
// A failed ASSERT_TRUE leaves only this function, not the test that called it, so each test checks
// IsCreated itself before reading icons. It also keeps a task that did not start out of the loop
// below, which would then never end.
void CreateFor(Minimap& map, const qx::componentsold::component_ptr<event::RaceComponent>& race,
               bool tutorial = false)
{
    RaceMapTask task(map, race, tutorial);
    ASSERT_TRUE(task.Start());
    // Polls without sleeping and has no time limit: if Create never returned, the test would hang
    // here. The renderer passed is null, as nothing is drawn.
    while (!task.done)
        task.UpdateRender(boost::intrusive_ptr<m3g::Renderer>());
    // The flag is set inside Run, so the worker may still be on its way out when the loop ends.
    // The join keeps the task, a local, alive until then.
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
    // Fatal on a mismatch, since the loop below uses the list's size to index the table.
    ASSERT_EQ(map.GetIcons().size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < map.GetIcons().size(); ++i) {
        SCOPED_TRACE(i);
        const MinimapIcon& icon = *map.GetIcons()[i];
        EXPECT_EQ(icon.GetType(), expected[i].type);
        EXPECT_EQ(icon.GetLayer(), expected[i].layer);
        // Read straight after Create with no OnUpdate in between, so these are starting colours.
        EXPECT_EQ(icon.GetColourInterpolator().GetValue().GetARGB(), expected[i].argb);
        EXPECT_EQ(icon.GetIndicatorIconTextureImage() != nullptr, expected[i].indicator);
        // Child 0 is the camera, so icon i is child i + 1: the first car is child 1 and the second
        // line, icon 9, is child 10.
        EXPECT_EQ(map.GetWorld()->GetChild(static_cast<int>(i) + 1), icon.GetIconMesh()) << "in the world after the camera";
    }
}

// The icons of one kind, in list order.
std::vector<const MinimapIcon*> IconsOfType(const Minimap& map, MinimapIconType type)
{
    // The pointers are borrowed from the map's shared ones and hold only while the map keeps those
    // icons.
    std::vector<const MinimapIcon*> icons;
    for (const boost::shared_ptr<MinimapIcon>& icon : map.GetIcons())
        if (icon->GetType() == type)
            icons.push_back(icon.get());
    return icons;
}

TEST(MinimapCreateTest, CheckpointRaceGetsItsStartAndEachCheckpointAfterTheGadgets)
{
    MinimapFiles files;
    // The course runs along +x: start at 100 m, checkpoints at 200, 300 and
    // 400 m, the last of them the finish.
    checkpointtest::CheckpointRaceRig<event::TimeAttackComponent, event::description::TimeAttackDescriptionComponent>
        rig;
    rig.Build(checkpointtest::Course{false, 100.0f, {200.0f, 300.0f, 400.0f}});
    ASSERT_EQ(rig.race->GetNumCheckpoints(), 3);
    Minimap map{rig.scene};
    CreateFor(map, qx::componentsold::component_ptr<event::RaceComponent>(rig.race, rig.raceActor));
    ASSERT_TRUE(map.IsCreated());

    // The lines come last, after the gadgets and the roadblock's ring.
    std::vector<MinimapIconType> tail;
    // Cars are left out, so the check doesn't depend on how many the rig has. A cop's ring is not
    // left out and would show up in the tail.
    for (const boost::shared_ptr<MinimapIcon>& icon : map.GetIcons())
        if (icon->GetType() != kMinimapIconOwnCar && icon->GetType() != kMinimapIconOtherCar)
            tail.push_back(icon->GetType());
    EXPECT_EQ(tail, (std::vector<MinimapIconType>{kMinimapIconRoadblock, kMinimapIconRoadblockRing,
                                                  kMinimapIconOilSlick, kMinimapIconSpikeStrip,
                                                  kMinimapIconCheckLine, kMinimapIconCheckLine,
                                                  kMinimapIconCheckLine, kMinimapIconCheckLine}));
    EXPECT_TRUE(IconsOfType(map, kMinimapIconCarRing).empty()) << "a time attack has no cop to ring";

    const struct {
        const char* line;
        float x;
        uint32_t argb;
    } expected[] = {
        {"start", 100.0f, 0xFFFFFFFFu},
        {"checkpoint 0", 200.0f, minimaptest::kGreenARGB},
        {"checkpoint 1", 300.0f, minimaptest::kGreenARGB},
        {"checkpoint 2, the last", 400.0f, 0xFFFFFFFFu},
    };
    // List order is course order: the start at index 0, then checkpoint n at index n + 1, so the
    // finish, checkpoint 2, is at index 3.
    const std::vector<const MinimapIcon*> lines = IconsOfType(map, kMinimapIconCheckLine);
    ASSERT_EQ(lines.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].line);
        EXPECT_EQ(lines[i]->GetLayer(), Minimap::kIconsLayer);
        EXPECT_EQ(lines[i]->GetColourInterpolator().GetValue().GetARGB(), expected[i].argb);
        EXPECT_NEAR(lines[i]->GetWorldPosition().getX(), expected[i].x, 1e-3f);
        EXPECT_NEAR(lines[i]->GetWorldPosition().getZ(), 0.0f, 1e-3f);
        // Turned to the course's direction, +x.
        EXPECT_NEAR(lines[i]->GetYaw(), static_cast<float>(M_PI / 2.0), 1e-5f);
    }
}

TEST(MinimapCreateTest, ChaseRingsItsCopUnlessItRunsAsTheTutorial)
{
    MinimapFiles files;
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "the tutorial" : "a chase");
        pursuittest::InterceptorRig rig;
        rig.Load();
        // A cop is present in both passes, so the tutorial's missing ring comes from the flag and
        // not from having no car to ring.
        ASSERT_TRUE(rig.chase->GetCop());
        Minimap map{rig.scene.scene};
        CreateFor(map, qx::componentsold::component_ptr<event::RaceComponent>(rig.chase, rig.actor), tutorial);
        ASSERT_TRUE(map.IsCreated());
        const std::vector<const MinimapIcon*> rings = IconsOfType(map, kMinimapIconCarRing);
        // Fatal because rings[0] is read below.
        ASSERT_EQ(rings.size(), tutorial ? 0u : 1u);
        EXPECT_EQ(IconsOfType(map, kMinimapIconRoadblockRing).size(), 1u) << "the roadblock's ring either way";
        if (tutorial)
            continue;
        // The ring follows the cop's car, on the rings' layer, below the cars.
        EXPECT_EQ(rings[0]->GetLayer(), Minimap::kRingsLayer);
        // The cop is moved after Create, so the ring can reach x = 200 only through OnUpdate. A
        // single 33 ms step must bring it there within a millimetre, which a gradual glide would
        // fail.
        rig.PlaceCop(200.0f);
        map.OnUpdate(qx::Timestep(33));
        EXPECT_NEAR(rings[0]->GetWorldPosition().getX(), 200.0f, 1e-3f);
        EXPECT_NEAR(rings[0]->GetWorldPosition().getZ(), 0.0f, 1e-3f);
        EXPECT_EQ(map.GetIcons().back().get(), rings[0]) << "a chase's ring is the last icon";
    }
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
