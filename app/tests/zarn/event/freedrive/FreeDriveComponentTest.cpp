/*
 * Checks a free-drive race from set-up to running: the cars it asks for, where it puts them, how
 * it finds its start line, and that it neither ends by itself nor alters a race update.
 * FreeDriveTest builds a straight road, a start-line actor and an event description, and hands the
 * race a CarLoader that records each request. A typical test shapes the description, session or
 * editor car first, because Load depends on them, and then checks the recorded calls, the drivers
 * and the log. The parameterised fixtures repeat this for host and side combinations and for start
 * lines that cannot be found.
 */
#include "zarn/event/freedrive/FreeDriveComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RaceDriversRig.h"
#include "TestRaceComponent.h"
#include "qx/componentsold/Scene.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/CarDescriptionEditor.h"
#include "zarn/event/description/FreeDriveDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/multiplayer/RaceUpdate.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

// Used both as the line actor's name and as the name written into the description; the race finds
// its line only when the two agree.
constexpr const wchar_t* kLineName = L"start_finish";
// The line's centre: path distance 150 of a straight road along +X from
// (10, 0, 5); a car's lateral offset shows in z.
constexpr float kLineZ = 5.0f;

// Every car the race asked the loader for, made in code.
struct CarLoader {
    // One request as the race made it. The shared controller is kept so that a test can still
    // check its concrete type after loading.
    struct Call {
        qx::String name;
        RaceComponent::CarDescriptionPtr car;
        boost::shared_ptr<car::Controller> controller;
        bool local;
        bool cop;
        qx::Color colour;
    };

    RaceComponent::DriverLoader Loader()
    {
        // Captures this, so the CarLoader must stay at the same address for as long as the race
        // can call the function. The unnamed bool is accepted but not recorded.
        return [this](EventLoaderTask&, const RaceComponent::CarDescriptionPtr& car,
                      const boost::shared_ptr<car::Controller>& controller, const qx::String& name, bool local,
                      bool cop, bool, const qx::Color& colour) {
            calls.push_back(Call{name, car, controller, local, cop, colour});
            // Built as a RaycastDriver, which is what lets the tests cast a race driver back to
            // that type and ask for its position and side.
            const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(name, cop);
            driver->SetVehicleActor(racetest::MakeCarActor(std::wstring(name.c_str())));
            driver->SetRaceController(controller);
            return driver;
        };
    }
    std::vector<Call> calls;
};

// A free-drive event on a straight road whose start line is the root actor
// "start_finish"; the race description names it unless told otherwise.
class FreeDriveTest : public ::testing::Test {
protected:
    // Builds everything up to, but not including, the race's own set-up, so a test can still add a
    // start-line name, an editor car or a session before it calls Load.
    FreeDriveTest()
        : m_Scene(boost::make_shared<layers::ZARNScene>()),
          m_TrackActor(boost::make_shared<cs::Actor>(L"track")),
          m_LineActor(boost::make_shared<cs::Actor>(kLineName)),
          m_RaceActor(boost::make_shared<cs::Actor>(L"race")),
          m_DescriptionActor(boost::make_shared<cs::Actor>(L"event")),
          m_Race(new FreeDriveComponent()),
          m_Description(new description::RaceDescriptionComponent()),
          m_CareerCar(new car::CarDescriptionComponent()),
          m_EditorCar(new car::CarDescriptionComponent())
    {
        m_Scene->SetScene(boost::make_shared<cs::Scene>());
        Road();
        m_Track = cs::component_ptr_cast<track::TrackComponent>(track::TrackComponent::Create());
        m_TrackActor->AddComponent(m_Track);
        m_Scene->SetTrackComponent(m_Track);
        m_Line = cs::component_ptr_cast<track::TrackFixedPositionComponent>(track::TrackFixedPositionComponent::Create());
        m_Line->path = cs::component_ptr<track::PathComponent>(&m_Path);
        // The road starts at path distance 100 and x = 10, so 150 is 50 m along it: the line's
        // centre is at (60, 0, 5).
        m_Line->distance = 150.0f;
        m_Line->offset = 0.0f;
        m_LineActor->AddComponent(m_Line);
        m_Scene->AddRootActor(m_LineActor);

        m_RaceActor->AddComponent(cs::component_ptr<cs::Component>(m_Race));
        RaceComponent::Services services = m_Recorder.RaceServices();
        // Looks the car up when the race asks, not now: m_CareerCarActor is only created further
        // down, so a pointer pair taken here would hold a null actor.
        services.m_GetCareerCar = [this]() { return CareerCar(); };
        m_Race->SetServices(services);
        m_Race->SetDriverLoader(m_Loader.Loader());
        // As the loader does before it initialises the race.
        m_Race->SetZARNScene(m_Scene);

        m_DescriptionActor->AddComponent(cs::component_ptr<cs::Component>(m_Description));
        m_DescriptionActor->AddComponent(description::FreeDriveDescriptionComponent::Create());
        m_CareerCarActor = boost::make_shared<cs::Actor>(L"career car");
        m_CareerCarActor->AddComponent(cs::component_ptr<cs::Component>(m_CareerCar));
        m_EditorCarActor = boost::make_shared<cs::Actor>(L"editor car");
        m_EditorCarActor->AddComponent(cs::component_ptr<cs::Component>(m_EditorCar));
        // The editor car is a static shared by the whole process. It is cleared here and again in
        // the destructor, so that a car set by one test cannot decide what another test's player
        // drives.
        debug::CarDescriptionEditor::s_CopCarDescription.reset();
    }
    ~FreeDriveTest() override { debug::CarDescriptionEditor::s_CopCarDescription.reset(); }

    // Feeds the name through LoadData from an in-memory record, as loaded event data would be.
    // Call it before Load, and once per test, since each call adds another component to the
    // description's actor. A test that skips it has an event with no name component.
    void NameStartLine(const wchar_t* name)
    {
        const cs::component_ptr<description::StartLineNameComponent> line =
            cs::component_ptr_cast<description::StartLineNameComponent>(description::StartLineNameComponent::Create());
        m_DescriptionActor->AddComponent(line);
        qx::serialization::Database data;
        qx::serialization::Object record = data.GetRoot();
        record.Set(qx::String(L"StartLineName"), qx::String(name));
        racetest::TableLookup lookup;
        line->LoadData(lookup, record);
    }

    // A straight 200 m road along +X from (10, 0, 5), path distances 100 to 300.
    void Road()
    {
        m_Spline.startDistance = 100.0f;
        m_Spline.length = 200.0f;
        // Node distances count from the start of the spline, while path distances add its
        // startDistance of 100. The nodes at 0 and 200 are therefore at path distances 100 and
        // 300, with x = 10 and x = 210.
        for (float at : {0.0f, 200.0f}) {
            const boost::shared_ptr<track::TrackSplineNode> node = boost::make_shared<track::TrackSplineNode>();
            node->startDistance = at;
            node->length = at == 0.0f ? 200.0f : 0.0f;
            node->position = Vector3(10.0f + at, 0.0f, kLineZ);
            node->tangent = Vector3(1.0f, 0.0f, 0.0f);
            // Eight metres to either side of the centre, so the slot offsets of 2 and -2 lie well
            // within the road.
            node->maximumRoadWidth = node->maximumTrackWidth = 8.0f;
            node->minimumRoadWidth = node->minimumTrackWidth = -8.0f;
            // The second value is one over the node's length, 1/200 = 0.005 here. The last node
            // has length 0 and gets 0 instead of a division by zero.
            m_Spline.nodes.push_back(track::LoadedSplineNode{node, at == 0.0f ? 1.0f / 200.0f : 0.0f});
        }
        m_Node.parentSpline = cs::component_ptr<track::TrackSplineComponent>(&m_Spline);
        m_Node.parentPath = cs::component_ptr<track::PathComponent>(&m_Path);
        m_Path.pathNodes.push_back(cs::component_ptr<track::PathNodeComponent>(&m_Node));
        m_Path.startDistance = 100.0f;
        m_Path.endDistance = 300.0f;
    }

    RaceComponent::CarDescriptionPtr CareerCar() const { return RaceComponent::CarDescriptionPtr(m_CareerCar, m_CareerCarActor); }
    RaceComponent::CarDescriptionPtr EditorCar() const { return RaceComponent::CarDescriptionPtr(m_EditorCar, m_EditorCarActor); }

    EventLoaderTask::RacePointer RacePointer() const { return EventLoaderTask::RacePointer(m_Description, m_DescriptionActor); }

    // Set up as the loader does it: the two-player set-up first, then the
    // race's own.
    void Load(EventLoaderTask& task, bool twoPlayer)
    {
        // The order matters: Initialize has to find what InitializeMultiplayer has already loaded,
        // or it would ask for a further car. The two-player test counts the calls to check this.
        if (twoPlayer)
            m_Race->InitializeMultiplayer(task);
        m_Race->Initialize(task);
    }

    static float LateralOffset(const RaceComponent::DriverPtr& driver)
    {
        // The road runs along x at z = 5, so only z shows the sideways shift: a car at z = 7 gives
        // 2, one at z = 3 gives -2. The driver must be one made by CarLoader, or the cast yields
        // null.
        return boost::dynamic_pointer_cast<car::RaycastDriver>(driver)->GetCarPosition().getZ() - kLineZ;
    }

    racetest::RaceRecorder m_Recorder;
    // Declared ahead of the race's actor and so destroyed after it, because the function given to
    // the race points back at this object.
    CarLoader m_Loader;
    qx::app::Application m_App;
    // Plain members that others reach by address. Members are destroyed in reverse order, so
    // keeping m_Path above m_Line means the path outlives the handle to the line that refers to
    // it.
    track::TrackSplineComponent m_Spline;
    track::PathNodeComponent m_Node;
    track::PathComponent m_Path;
    boost::shared_ptr<layers::ZARNScene> m_Scene;
    boost::shared_ptr<cs::Actor> m_TrackActor;
    cs::component_ptr<track::TrackComponent> m_Track;
    boost::shared_ptr<cs::Actor> m_LineActor;
    cs::component_ptr<track::TrackFixedPositionComponent> m_Line;
    boost::shared_ptr<cs::Actor> m_RaceActor;
    boost::shared_ptr<cs::Actor> m_DescriptionActor;
    // Raw pointers to components that the constructor hands to their actors. They are kept for
    // direct access and must not be deleted here.
    FreeDriveComponent* m_Race;
    description::RaceDescriptionComponent* m_Description;
    car::CarDescriptionComponent* m_CareerCar;
    car::CarDescriptionComponent* m_EditorCar;
    boost::shared_ptr<cs::Actor> m_CareerCarActor;
    boost::shared_ptr<cs::Actor> m_EditorCarActor;
};

TEST_F(FreeDriveTest, IsARaceModeOfItsOwnTypeThatStartsWithoutALine)
{
    EXPECT_EQ(FreeDriveComponent::Type(), FreeDriveComponent::Type()) << "registered once";
    EXPECT_TRUE(FreeDriveComponent::Type()->IsOfType(RaceComponent::Type()));
    EXPECT_EQ(FreeDriveComponent::Type(), m_Race->GetType());
    EXPECT_FALSE(m_Race->GetStartLine());
    // Sized by kSlotCount: a smaller count stops this from compiling, and a larger one fills the
    // extra entries with 0, which the loop then compares with the real offsets.
    const float offsets[FreeDriveComponent::kSlotCount] = {0.0f, 2.0f, -2.0f};
    for (int32_t slot = 0; slot < FreeDriveComponent::kSlotCount; ++slot)
        EXPECT_EQ(offsets[slot], FreeDriveComponent::GetSlotOffset(slot)) << slot;
}

TEST_F(FreeDriveTest, OnePlayerDrivesTheEditorsPoliceCarOnSlotOneAndTheRaceNeverEnds)
{
    NameStartLine(kLineName);
    // A different car from the one CareerCar returns, so the pointer check below can tell which of
    // the two the race chose.
    debug::CarDescriptionEditor::s_CopCarDescription = EditorCar();
    EventLoaderTask task(m_App, RacePointer());
    Load(task, false);

    EXPECT_FALSE(m_Race->IsInitializeRefused());
    ASSERT_EQ(1u, m_Loader.calls.size());
    const CarLoader::Call& call = m_Loader.calls[0];
    EXPECT_EQ(L"Driver", call.name);
    EXPECT_EQ(m_EditorCar, call.car.get());
    EXPECT_TRUE(call.cop);
    EXPECT_TRUE(call.local);
    EXPECT_TRUE(dynamic_cast<car::PlayerCarController*>(call.controller.get()));
    EXPECT_TRUE(call.colour == qx::Color::WHITE);
    ASSERT_EQ(1u, m_Race->GetDrivers().size());
    EXPECT_EQ(m_Race->GetDrivers()[0], m_Race->GetLocalDriver());
    // Slot 1 has the offset 2, so the car should stand at z = 7; the tolerance allows for rounding
    // in the placement.
    EXPECT_NEAR(2.0f, LateralOffset(m_Race->GetDrivers()[0]), 1e-4f);
    ASSERT_TRUE(m_Race->GetStartLine());
    EXPECT_EQ(m_Line, m_Race->GetStartLine()->position);
    EXPECT_EQ(track::CrossableLine::Default, m_Race->GetStartLine()->lineType);

    // No rule ever ends it: a minute of racing later it still runs.
    m_Race->StartRace();
    // 60 * 30 steps of 33 ms make 59.4 s. The ASSERT stops at the first step that completes the
    // race, so the message names that step.
    for (int i = 0; i < 60 * 30; ++i) {
        m_Race->FixedUpdate(qx::Timestep(33));
        m_Race->FrameUpdate(qx::Timestep(33));
        ASSERT_FALSE(m_Race->Completed()) << "step " << i;
    }
    EXPECT_FALSE(m_Race->IsRaceEnded());
    EXPECT_TRUE(m_Recorder.screensCreated.empty()) << "no results screen";
}

TEST_F(FreeDriveTest, AnEventThatNamesNoStartLineIsRefused)
{
    EventLoaderTask task(m_App, RacePointer());
    // The capture wraps only the set-up, so the text searched is what loading wrote to stderr.
    const std::string log = qx::testsupport::CapturedStderr([&] { Load(task, false); });
    EXPECT_NE(std::string::npos, log.find("names no start line")) << log;
    EXPECT_TRUE(m_Race->HasInitialisationFailed());
}

TEST_F(FreeDriveTest, AStartLineNotInTheSceneIsRefusedInBothSetUps)
{
    NameStartLine(L"nowhere");
    EventLoaderTask task(m_App, RacePointer());
    // Passing true runs InitializeMultiplayer and then Initialize against the same unknown name;
    // the log and the failure flag are read after both.
    const std::string log = qx::testsupport::CapturedStderr([&] { Load(task, true); });
    EXPECT_NE(std::string::npos, log.find("nowhere")) << log;
    EXPECT_TRUE(m_Race->HasInitialisationFailed());
}

TEST_F(FreeDriveTest, WithoutAnEditorCarThePlayerDrivesTheirOwnCar)
{
    NameStartLine(kLineName);
    EventLoaderTask task(m_App, RacePointer());
    Load(task, false);
    ASSERT_EQ(1u, m_Loader.calls.size());
    // The constructor cleared the editor car and this test sets none, so the race falls back to
    // the car from m_GetCareerCar.
    EXPECT_EQ(m_CareerCar, m_Loader.calls[0].car.get());
    EXPECT_TRUE(m_Loader.calls[0].cop) << "still on the police side of the line";
}

// One seat at a two-player race. The other player takes the opposite side, so localIsCop settles
// both roles, and the four pairs of flags cover each combination.
struct TwoPlayerCase {
    const char* name;
    bool host;
    bool localIsCop;
};

class FreeDriveTwoPlayerTest : public FreeDriveTest, public ::testing::WithParamInterface<TwoPlayerCase> {};

TEST_P(FreeDriveTwoPlayerTest, ThePoliceCarStartsToOneSideAndTheRacerToTheOtherWhoeverHosts)
{
    NameStartLine(kLineName);
    debug::CarDescriptionEditor::s_CopCarDescription = EditorCar();
    // Set before Load, and compared with IsHost afterwards.
    m_Recorder.host = GetParam().host;
    multiplayer::ZARNSessionData session;
    session.m_LocalPlayer.m_Name = L"me";
    // The local player brings the career car and the rival the editor's car, so each recorded call
    // shows whose description was used.
    session.m_LocalPlayer.m_CarDescription = CareerCar();
    session.m_LocalPlayer.m_IsCop = GetParam().localIsCop;
    multiplayer::Opponent other;
    other.m_Name = L"Rival";
    other.m_CarDescription = EditorCar();
    other.m_IsCop = !GetParam().localIsCop;
    session.m_RemotePlayers.push_back(other);
    EventLoaderTask task(m_App, RacePointer());
    task.SetSessionData(session);
    Load(task, true);

    ASSERT_EQ(2u, m_Loader.calls.size()) << "the race's own set-up loads no third car";
    // The session calls the local player "me", yet the race is expected to load them under its own
    // fixed name. The rival keeps the session's name.
    EXPECT_EQ(L"Player", m_Loader.calls[0].name);
    EXPECT_EQ(m_CareerCar, m_Loader.calls[0].car.get()) << "the session's car, not the editor's";
    EXPECT_TRUE(m_Loader.calls[0].local);
    EXPECT_EQ(GetParam().localIsCop, m_Loader.calls[0].cop);
    EXPECT_TRUE(dynamic_cast<car::PlayerCarController*>(m_Loader.calls[0].controller.get()));
    EXPECT_EQ(L"Rival", m_Loader.calls[1].name);
    EXPECT_EQ(m_EditorCar, m_Loader.calls[1].car.get());
    EXPECT_FALSE(m_Loader.calls[1].local);
    EXPECT_EQ(!GetParam().localIsCop, m_Loader.calls[1].cop);
    EXPECT_TRUE(dynamic_cast<car::MultiplayerCarController*>(m_Loader.calls[1].controller.get()));
    EXPECT_TRUE(m_Race->IsMultiplayer());
    EXPECT_EQ(GetParam().host, m_Race->IsHost());

    ASSERT_EQ(2u, m_Race->GetDrivers().size());
    for (const RaceComponent::DriverPtr& driver : m_Race->GetDrivers()) {
        const bool cop = boost::dynamic_pointer_cast<car::RaycastDriver>(driver)->IsCop();
        // The side alone decides the slot: police at 2 and racer at -2, whichever of them is local
        // or hosting. With localIsCop false, the local car is the one at z = 3.
        EXPECT_NEAR(cop ? 2.0f : -2.0f, LateralOffset(driver), 1e-4f) << (cop ? "police" : "racer");
    }
    EXPECT_EQ(m_Race->GetDrivers()[0], m_Race->GetLocalDriver());
}

// The last argument names each case by its label, which must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sides, FreeDriveTwoPlayerTest,
                         ::testing::Values(TwoPlayerCase{"HostIsPolice", true, true},
                                           TwoPlayerCase{"HostIsRacer", true, false},
                                           TwoPlayerCase{"ClientIsPolice", false, true},
                                           TwoPlayerCase{"ClientIsRacer", false, false}),
                         [](const ::testing::TestParamInfo<TwoPlayerCase>& param) { return param.param.name; });

TEST_F(FreeDriveTest, ATwoPlayerSessionWithoutTheOtherPlayerLoadsTheLocalOneAlone)
{
    NameStartLine(kLineName);
    multiplayer::ZARNSessionData session;
    // The side is left at its default, and m_RemotePlayers stays empty. The offset checked at the
    // end, -2, shows that the default side is the racer's.
    session.m_LocalPlayer.m_CarDescription = CareerCar();
    EventLoaderTask task(m_App, RacePointer());
    task.SetSessionData(session);
    const std::string log = qx::testsupport::CapturedStderr([&] { Load(task, true); });
    EXPECT_NE(std::string::npos, log.find("no other player")) << log;
    ASSERT_EQ(1u, m_Loader.calls.size());
    EXPECT_NEAR(-2.0f, LateralOffset(m_Race->GetDrivers()[0]), 1e-4f) << "a racer";
}

// Covers the hooks a race mode can answer but free drive leaves neutral: ranking, events and both
// directions of the multiplayer update.
TEST_F(FreeDriveTest, RanksEveryDriverEqualConsumesNoEventAndLeavesTheRaceUpdatesAlone)
{
    NameStartLine(kLineName);
    // Neither player gets a car description. CarLoader stores that pointer without using it and
    // names the car's actor after the driver, so two drivers still come out.
    multiplayer::ZARNSessionData session;
    session.m_LocalPlayer.m_IsCop = true;
    multiplayer::Opponent other;
    other.m_Name = L"Rival";
    session.m_RemotePlayers.push_back(other);
    EventLoaderTask task(m_App, RacePointer());
    task.SetSessionData(session);
    Load(task, true);
    ASSERT_EQ(2u, m_Race->GetDrivers().size());
    for (const RaceComponent::DriverPtr& driver : m_Race->GetDrivers())
        EXPECT_EQ(0, m_Race->GetRanking(driver));
    // A null driver is accepted too and ranks 0 like the others.
    EXPECT_EQ(0, m_Race->GetRanking(RaceComponent::DriverPtr()));

    EXPECT_FALSE(m_Race->Event(qx::Event(1080)));
    EXPECT_FALSE(m_Race->Event(qx::Event(1071)));

    multiplayer::RaceUpdate update;
    // Non-default values throughout, so that a hook which reset a field to zero or false would
    // show up in the bytes.
    update.m_EscapeTimerSeconds = 12.5f;
    update.m_EscapeTimerRunning = true;
    update.m_RaceTimerSeconds = 40.0f;
    update.m_FinalCountdown = true;
    uint8_t before[multiplayer::RaceUpdate::kSize];
    // Comparing the written form covers whatever Write puts into the kSize bytes, without listing
    // the fields one by one.
    update.Write(before);
    m_Race->PrepareMultiplayerUpdate(update);
    uint8_t after[multiplayer::RaceUpdate::kSize];
    update.Write(after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before)) << "nothing written";

    const Vector3 local = boost::dynamic_pointer_cast<car::RaycastDriver>(m_Race->GetDrivers()[0])->GetCarPosition();
    m_Race->ApplyMultiplayerUpdate(update, qx::Timestep(33));
    EXPECT_FALSE(m_Race->Completed());
    const Vector3 still = boost::dynamic_pointer_cast<car::RaycastDriver>(m_Race->GetDrivers()[0])->GetCarPosition();
    // Compared exactly, without a tolerance: the update must not move the car at all, and no
    // FixedUpdate runs in between.
    EXPECT_EQ(local.getX(), still.getX());
    EXPECT_EQ(local.getZ(), still.getZ());
}

// One way for the start line to be missing, with the part of the log message that tells it from
// the others.
struct MissingLineCase {
    const char* name;
    const wchar_t* startLineName;  // null: no name component
    const char* log;
};

class FreeDriveMissingLineTest : public FreeDriveTest, public ::testing::WithParamInterface<MissingLineCase> {};

// A missing line marks the set-up as failed, but the driver is still loaded and is still the local
// one. Code that runs after a failed set-up can therefore meet drivers together with a null start
// line.
TEST_P(FreeDriveMissingLineTest, TheDriverStillLoadsAndTheLogSaysWhy)
{
    if (GetParam().startLineName)
        NameStartLine(GetParam().startLineName);
    EventLoaderTask task(m_App, RacePointer());
    const std::string log = qx::testsupport::CapturedStderr([&] { Load(task, false); });
    EXPECT_NE(std::string::npos, log.find(GetParam().log)) << log;
    EXPECT_FALSE(m_Race->GetStartLine());
    ASSERT_EQ(1u, m_Race->GetDrivers().size());
    EXPECT_EQ(m_Race->GetDrivers()[0], m_Race->GetLocalDriver());
    EXPECT_FALSE(m_Race->Completed());
}

// An empty name counts as no name and gives the same message. "finish" is the tail of the real
// actor's name, so a lookup that accepted partial matches would wrongly find a line.
INSTANTIATE_TEST_SUITE_P(Events, FreeDriveMissingLineTest,
                         ::testing::Values(MissingLineCase{"NoNameComponent", nullptr, "names no start line"},
                                           MissingLineCase{"EmptyName", L"", "names no start line"},
                                           MissingLineCase{"NoSuchLine", L"finish", "is not in the scene"}),
                         [](const ::testing::TestParamInfo<MissingLineCase>& param) { return param.param.name; });

// Calls InitializeMultiplayer directly, twice, and leaves out Initialize, so that only the
// repeated set-up can account for the new line.
TEST_F(FreeDriveTest, ANewSetUpReplacesTheStartLine)
{
    NameStartLine(kLineName);
    EventLoaderTask task(m_App, RacePointer());
    m_Race->InitializeMultiplayer(task);
    // Holding the first line keeps it alive, so its address cannot be reused and the later
    // inequality really means a second object.
    const boost::shared_ptr<track::CrossableLine> first = m_Race->GetStartLine();
    ASSERT_TRUE(first);
    m_Race->SetZARNScene(m_Scene);
    m_Race->InitializeMultiplayer(task);
    ASSERT_TRUE(m_Race->GetStartLine());
    EXPECT_NE(first, m_Race->GetStartLine());
    EXPECT_EQ(m_Line, m_Race->GetStartLine()->position);
}

}  // namespace
}  // namespace event
}  // namespace zarn
