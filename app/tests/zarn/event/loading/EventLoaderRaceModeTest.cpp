// The loader with a race mode on the race-type prefab's root: the mode gets
// the scene, its initialisation (the kind of race first) loads its cars
// through the loader, the check lines watch its drivers, and the player's
// car names the race's start in the usage record.

#include "zarn/event/loading/EventLoaderTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "EventLoaderRig.h"
#include "qx/componentsold/ComponentType.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// A folder of its own: the memory files are not listed, so they cannot be
// merged into a folder the sample content already has.
const wchar_t* const kRaceTypeFolder = L"/published/loadertest";
// This file holds the whole prefab and the one below the first half of the same bytes, so a
// refusal of the second comes from the cut and not from what the prefab describes.
const wchar_t* const kRaceTypePath = L"/published/loadertest/loadertest.prefabs.sb";
const wchar_t* const kCutRaceTypePath = L"/published/loadertest/cut.prefabs.sb";

// What the mode was asked, in order; the scene deserializer makes the mode,
// so the record is shared.
std::vector<std::string>& RaceModeCalls()
{
    // The static outlives each test and each loaded mode, so SetUp and the loop over cases clear
    // it; otherwise calls from an earlier load would show up in the comparison.
    static std::vector<std::string> calls;
    return calls;
}

// A mode that races the player's box car alone.
class LoaderTestRaceMode : public RaceComponent {
public:
    static const cs::ComponentType* Type()
    {
        // The name must match the scene record written in SetUp, since the deserializer finds the
        // type by it. Reading the record is left to RaceComponent, as this class adds no fields.
        return cs::DefineComponentType<LoaderTestRaceMode>(L"LoaderTestRaceMode", RaceComponent::Type(), &Create,
                                                           &RaceComponent::Deserialize);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
    static cs::component_ptr<cs::Component> Create()
    {
        return cs::component_ptr<cs::Component>(new LoaderTestRaceMode());
    }

    void Initialize(EventLoaderTask& task) override
    {
        // The scene must already be set when Initialize runs. If it is missing or another one, a
        // different text is recorded and the test's comparison of calls fails, with no assertion
        // needed here.
        RaceModeCalls().push_back(GetZARNScene() == task.GetRaceScene() ? "Initialize"
                                                                        : "Initialize without the scene");
        RaceComponent::Initialize(task);
        car::CarDescriptionComponent car;
        car.m_PrefabFilename = L"/published/cars/models/box_car.prefabs.sb";
        // The usage record's label is made from these two values: "CAR_SOLANO" and "boxv8" give
        // "SOLANO boxv8", which the test expects.
        car.m_Manufacturer = L"CAR_SOLANO";
        car.m_SoundBaseName = L"boxv8";
        const boost::shared_ptr<car::RaycastDriver> player =
            task.LoadRaycastDriver(EventLoaderTask::CarDescriptionPointer(&car),
                                   boost::make_shared<car::PlayerCarController>(), qx::String(L"Player"), true,
                                   false, false, qx::Color(255, 255, 255, 255));
        // Without a driver nothing is registered, and the test then stops at its count of the
        // mode's drivers.
        if (!player)
            return;
        SetLocalDriver(player);
        // The driver goes to both the mode and the scene. The mode's list is the one the test
        // compares with the drivers of the check lines.
        AddDriver(player);
        task.GetRaceScene()->AddDriver(player);
        task.GetRaceScene()->SetPlayer(player);
    }
    void InitializeMultiplayer(EventLoaderTask& task) override
    {
        // Recorded so that a multiplayer call during a single-player load would break the expected
        // list.
        RaceModeCalls().push_back("InitializeMultiplayer");
        RaceComponent::InitializeMultiplayer(task);
    }
    void InitialiseQuickRace(EventLoaderTask& task) override
    {
        RaceModeCalls().push_back("InitialiseQuickRace");
        RaceComponent::InitialiseQuickRace(task);
    }
    // Neither test runs a multiplayer race, so there is no state to send or apply.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) override {}
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) override {}
};

class EventLoaderRaceModeTest : public ::testing::Test {
protected:
    // The type is registered and the files are mounted before any test loads an event, because
    // loading the race type needs both.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.SetUp());
        cs::ComponentType::RegisterComponentType(LoaderTestRaceMode::Type());
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        const std::string prefab = support::ContentPrefabBuilder::Prefab({support::SceneRecord("LoaderTestRaceMode")});
        m_Files->AddFile(kRaceTypePath, prefab);
        // Half the bytes leave a file that can be found and opened but ends in the middle of its
        // data.
        m_Files->AddFile(kCutRaceTypePath, prefab.substr(0, prefab.size() / 2));
        qx::VFS::GetVFS()->Mount(m_Files, kRaceTypeFolder, kRaceTypeFolder, qx::VFS::ReadOnly);
        RaceModeCalls().clear();
    }

    eventtest::EventLoaderRig m_Rig;
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
};

TEST_F(EventLoaderRaceModeTest, TheModeIsInitialisedAfterItsKindOfRaceAndLoadsItsCarsThroughTheLoader)
{
    // The quick race expects two calls in this order: its kind of race is set up before the
    // general Initialize. The career event goes straight to Initialize.
    const struct {
        const char* name;
        bool quickRace;
        std::vector<std::string> calls;
        const wchar_t* mode;
    } cases[] = {
        {"a career event", false, {"Initialize"}, L"SinglePlayer Racer"},
        {"a quick race", true, {"InitialiseQuickRace", "Initialize"}, L"SinglePlayer QuickRace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceModeCalls().clear();
        const std::unique_ptr<description::RaceDescriptionComponent> race =
            eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant, kRaceTypePath, c.quickRace);
        if (!c.quickRace)
            m_Rig.AttachCareer(*race, false);
        // Declared before the services and the task, because the lambda keeps a reference to it
        // and must not outlive it.
        std::vector<std::wstring> usage;
        EventLoaderTask::Services services;
        // With a race type required, the load cannot fall back to racing without a mode.
        services.m_RequireRaceType = true;
        // Each record adds two entries, label then mode, so comparing with a list of two also
        // proves that the race start was recorded once.
        services.m_LogUsage = [&usage](int32_t, int32_t, const qx::String& label, int32_t, const qx::String& mode) {
            usage.push_back(std::wstring(label.c_str()));
            usage.push_back(std::wstring(mode.c_str()));
        };
        const std::unique_ptr<EventLoaderTask> task = m_Rig.Load(*race, services);
        ASSERT_FALSE(task->HasFailed());
        EXPECT_EQ(c.calls, RaceModeCalls());
        const EventLoaderTask::RaceComponentPointer& mode = task->GetRaceModeComponent();
        ASSERT_TRUE(mode);
        EXPECT_TRUE(task->GetRaceComponent()) << "the race layer gets no race";
        EXPECT_EQ(task->GetRaceScene(), mode->GetZARNScene());
        EXPECT_EQ(c.quickRace, mode->IsQuickRace());
        // These counts are asserted, not just expected, because the comparison below reads element
        // 0 of both lists.
        ASSERT_EQ(1u, mode->GetDrivers().size());
        const boost::shared_ptr<CheckLineManager>& lines = task->GetRaceScene()->GetCheckLineManager();
        ASSERT_TRUE(lines);
        ASSERT_EQ(1u, lines->GetDrivers().size()) << "the check lines watch the race's drivers, not the traffic";
        EXPECT_EQ(mode->GetDrivers()[0], lines->GetDrivers()[0].driver);
        EXPECT_EQ(std::vector<std::wstring>({L"SOLANO boxv8", c.mode}), usage);
        // Nine reports, as many as the stages test sees for an event without a race mode: the mode
        // adds no stage of its own.
        EXPECT_EQ(9u, m_Rig.progress.size());
    }
}

TEST_F(EventLoaderRaceModeTest, ARaceTypeThatIsThereButDoesNotLoadIsRefusedEvenWhileNotRequired)
{
    const std::unique_ptr<description::RaceDescriptionComponent> race =
        eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant, kCutRaceTypePath);
    // This is no quick race, so it needs a career; without one the load would be refused for that
    // reason instead of the cut file.
    m_Rig.AttachCareer(*race, false);
    std::unique_ptr<EventLoaderTask> task;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { task = m_Rig.Load(*race, EventLoaderTask::Services()); });
    EXPECT_TRUE(task->HasFailed());
    // The text names the file and says it does not load, which tells this refusal apart from the
    // one for a race type that is not in the content.
    EXPECT_NE(std::string::npos, log.find("cut.prefabs.sb does not load")) << log;
    EXPECT_FALSE(task->GetGameLayer());
    // The refusal comes before any of the mode's initialisers has run.
    EXPECT_TRUE(RaceModeCalls().empty());
}

}  // namespace
}  // namespace event
}  // namespace zarn
