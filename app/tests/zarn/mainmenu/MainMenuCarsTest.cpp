// The menu backdrop's cars and road: the road's scroll and wrap, a car swap
// driving off and in with its loaded event, loads that bring no car, a
// change of the other career waiting for a running swap, one load at a time
// with the latest request winning, the tear-down with a load running, the
// repaint, and the still sway.

#include "zarn/mainmenu/MainMenuCars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Group.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Event.h"
#include "qx/IThread.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderTask.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/InterfaceEvents.h"

namespace zarn {
namespace mainmenu {
namespace {

namespace cs = qx::componentsold;
namespace vm = Vectormath::Aos;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using LocatorPtr = MainMenuCars::LocatorPtr;

// Tolerance for positions, offsets and amplitudes. The smallest step the road cases look for is
// 0.4 units, so 0.001 hides float rounding but no real movement.
constexpr float kNear = 1e-3f;

// The transform is added before the position is set, since the position lives in that component.
// Each actor built here can therefore be read back through PositionOf.
ActorPtr Placed(const wchar_t* name, const vm::Vector3& position)
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    return actor;
}

vm::Vector3 PositionOf(const ActorPtr& actor)
{
    return actor->GetTransformComponent()->GetLocalPosition();
}

// A car body with one axle and one wheel of radius 0.5, standing 0.7 high.
ActorPtr MakeCar(const wchar_t* name)
{
    // The body stands at y 0.7 while the marks of Mark lie at y 5. The two heights differ so that
    // a car taking its height from the mark would show up in the swap test.
    ActorPtr car = Placed(name, vm::Vector3(0.0f, 0.7f, 0.0f));
    car->AddComponent(car::RaycastCarComponent::Create());
    ActorPtr axle = Placed(L"axle", vm::Vector3(0.0f));
    axle->AddComponent(car::RaycastAxleComponent::Create());
    ActorPtr wheel = Placed(L"wheel", vm::Vector3(0.0f));
    const cs::component_ptr<car::RaycastWheelComponent> spinning =
        cs::component_ptr_cast<car::RaycastWheelComponent>(car::RaycastWheelComponent::Create());
    spinning->SetRadius(0.5f);
    wheel->AddComponent(spinning);
    axle->AddChild(wheel);
    car->AddChild(axle);
    // Runs last, once the wheel has its radius and hangs under the axle and the axle under the
    // car. WheelOf reads the axle list of this same component, so a car built in another order
    // could leave it nothing to find.
    car->FindComponent<car::RaycastCarComponent>()->FindRaycastWheelComponents();
    return car;
}

// Gives the first wheel of the first axle, the only one MakeCar builds, or an empty pointer if the
// car has none. Both lists are tested before index 0 is read.
cs::component_ptr<car::RaycastWheelComponent> WheelOf(const ActorPtr& car)
{
    const auto& axles = car->FindComponent<car::RaycastCarComponent>()->GetAxles();
    return axles.empty() || axles[0]->GetWheelAttachments().empty() ? cs::component_ptr<car::RaycastWheelComponent>()
                                                                     : axles[0]->GetWheelAttachments()[0].wheel;
}

LocatorPtr Mark(float x, float z)
{
    // Only x and z of the mark are expected to reach a car. The y of 5 is there to be ignored.
    LocatorPtr mark(new ::m3g::Group());
    mark->SetTranslation(x, 5.0f, z);
    return mark;
}

// A loader that hands over a prepared car (or none), optionally held at a
// gate until the test opens it; a stop request lets it go too.
class PreparedCarTask : public car::CarLoaderTask {
public:
    // The gate and the run counter are borrowed from the fixture, so they must outlive the task. A
    // null gate means that the run does not wait. The base class gets fixed arguments, because Run
    // is replaced and loads nothing from the path.
    PreparedCarTask(qx::m3g::ObjectCache& cache, const ActorPtr& car, const std::atomic<bool>* gate,
                    std::atomic<int>* runs)
        : CarLoaderTask(cache, L"prepared", true, false, false, qx::Color::WHITE, TexturePtr(), CameraManagerPtr()),
          m_Car(car), m_Gate(gate), m_Runs(runs)
    {
    }

    void Run() override
    {
        // Counted before the gate is looked at, so a test that sees the count rise knows that the
        // loader's thread is inside Run and held there.
        ++*m_Runs;
        // Polls the gate about once a millisecond. A stop request ends the wait through
        // SleepUnlessCancelled, and without that way out a task whose gate stays shut could never
        // be joined.
        while (m_Gate && !m_Gate->load()) {
            if (SleepUnlessCancelled(0.001f))
                break;
        }
        // The actor is stored before the progress reaches 1, so whoever takes full progress as the
        // end of the load finds the car in place. For the "broken" id this is a null actor: the
        // load ends normally but brings nothing.
        actor = m_Car;
        SetProgress(1.0f);
    }

private:
    ActorPtr m_Car;
    // Read on the loader's thread while the test's thread writes it, hence the atomic. The run
    // counter is shared in the same way.
    const std::atomic<bool>* m_Gate;
    std::atomic<int>* m_Runs;
};

// Holds all that the services and tasks point into: scene, prepared cars, gate, counters and
// records. Each test makes its MainMenuCars as a local, so that object goes before these members
// do. Keep that order, because the service lambdas capture the fixture and the tasks hold raw
// pointers to its atomics.
class MainMenuCarsTest : public ::testing::Test {
protected:
    MainMenuCarsTest()
    {
        m_Scene = boost::make_shared<cs::Scene>();
        m_Cars["cop_b"] = MakeCar(L"cop_b");
        m_Cars["racer_b"] = MakeCar(L"racer_b");
        m_Cars["cop_c"] = MakeCar(L"cop_c");
        m_Cars["broken"] = ActorPtr();  // loads, but brings no car
        m_Gate = true;
    }

    MainMenuCars::Services Services()
    {
        MainMenuCars::Services services;
        services.scene = m_Scene;
        // Fails only for an id that is not in the map. "broken" is in the map with a null actor,
        // so it passes here and fails later, when its task hands over no car. The two kinds of
        // failure stay apart this way.
        services.lookUp = [this](const qx::String& id, int career, MainMenuCars::CarRequest& out) {
            const std::string key(id.begin(), id.end());
            if (!m_Cars.count(key))
                return false;
            out.prefabPath = id;
            out.colour = career == MainMenuCars::kCopCareer ? qx::Color::WHITE : qx::Color::RED;
            return true;
        };
        // Records the id when the task is made, which is earlier than when it runs; m_Runs counts
        // the runs. The task gets the actor kept in m_Cars and not a copy, so tests can compare
        // pointers.
        services.makeTask = [this](const MainMenuCars::CarRequest& request) {
            const std::string key(request.prefabPath.begin(), request.prefabPath.end());
            m_Made.push_back(key);
            return MainMenuCars::TaskPtr(new PreparedCarTask(m_Cache, m_Cars[key], &m_Gate, &m_Runs));
        };
        services.post = [this](const qx::Event& event) { m_Posted.push_back(event.GetEventId()); };
        // Stores how many runs had begun when the cache was cleared. One entry of 2, for example,
        // means a single clear that came after the second load had started.
        services.clearCache = [this] { m_Clears.push_back(m_Runs.load()); };
        // At 40 units a second a step of 10 ms moves the road by 0.4, the figure behind the
        // expected values of the road cases.
        services.roadSpeed = [] { return 40.0f; };
        return services;
    }

    // A menu with both cars on their marks, holding still.
    void Stage(MainMenuCars& cars)
    {
        // New cars are built on each call, so a test that stages the menu twice compares against
        // the latest pair in m_Cop and m_Racer.
        m_Cop = MakeCar(L"cop_a");
        m_Racer = MakeCar(L"racer_a");
        m_Scene->AddRootActor(m_Cop);
        m_Scene->AddRootActor(m_Racer);
        cars.SetCopCar(m_Cop, Mark(-3.0f, 10.0f));
        cars.SetRacerCar(m_Racer, Mark(3.0f, 20.0f));
        cars.SetWobble(MainMenuCars::kStillWobble);
        // The still preset takes a full second to fade the sway out, and this one step of 1000 ms
        // completes it. With sway left over, the exact z values checked during a swap would not
        // hold.
        cars.Update(1000);
    }

    // Steps of 10 ms until the loader has handed over (bounded).
    void UpdateUntilLoaded(MainMenuCars& cars)
    {
        // Each pass updates by 0 ms, so the loader gets real time while the menu's own clock
        // stands still. The drive in therefore still starts at t = 0 when this returns. The bound
        // of 20000 passes with a 1 ms sleep allows some 20 seconds or more before the test fails
        // instead of hanging.
        for (int i = 0; i < 20000 && cars.GetSwapState() == MainMenuCars::kLoading; ++i) {
            cars.Update(0);
            if (cars.GetSwapState() == MainMenuCars::kLoading)
                qx::IThread::Sleep(0.001f);
        }
        ASSERT_NE(MainMenuCars::kLoading, cars.GetSwapState());
    }

    // Updates until the cache has been cleared, which waits for the loader's
    // thread to have left its run (bounded).
    void UpdateUntilCleared(MainMenuCars& cars)
    {
        // Gives up quietly at the bound. Tests that depend on the clear check m_Clears themselves
        // afterwards.
        for (int i = 0; i < 20000 && m_Clears.empty(); ++i) {
            cars.Update(0);
            if (m_Clears.empty())
                qx::IThread::Sleep(0.001f);
        }
    }

    // Looks through the root actors only and compares pointers, so a car hanging below another
    // actor would not count.
    bool InScene(const ActorPtr& actor) const
    {
        const auto& roots = m_Scene->GetRootActors();
        return std::find(roots.begin(), roots.end(), actor) != roots.end();
    }

    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<cs::Scene> m_Scene;
    std::map<std::string, ActorPtr> m_Cars;
    // Open by default, so loads finish by themselves. A test that wants a load held shuts the gate
    // before the change that starts it.
    std::atomic<bool> m_Gate{true};
    std::atomic<int> m_Runs{0};
    std::vector<std::string> m_Made;
    std::vector<int32_t> m_Posted;
    std::vector<int> m_Clears;
    ActorPtr m_Cop;
    ActorPtr m_Racer;
};

struct RoadCase {
    const char* name;
    std::vector<float> z;  // NaN: an empty entry of the list
    int dt;
    // Matched to z by index. The value beside an empty entry is a filler that the test never
    // reads.
    std::vector<float> expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failures, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainMenuRoads : public MainMenuCarsTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(MainMenuRoads, ScrollBackAndWrapPastTheLastPiece)
{
    const RoadCase& c = GetParam();
    MainMenuCars cars(Services());
    std::vector<ActorPtr> roads;
    // z == z is false for NaN alone, so a gap becomes a null actor while real numbers become
    // pieces. The odd x and y of 7 and -1 reveal any scroll that touches more than z.
    for (float z : c.z)
        roads.push_back(z == z ? Placed(L"road", vm::Vector3(7.0f, -1.0f, z)) : ActorPtr());
    cars.SetRoads(roads);
    cars.Update(c.dt);
    for (size_t i = 0; i < roads.size(); ++i) {
        if (!roads[i])
            continue;
        EXPECT_NEAR(c.expected[i], PositionOf(roads[i]).getZ(), kNear) << "road " << i;
        EXPECT_EQ(7.0f, PositionOf(roads[i]).getX());
        EXPECT_EQ(-1.0f, PositionOf(roads[i]).getY());
    }
}

// NaN marks the gap because any ordinary number would be a valid position.
const float kGap = std::numeric_limits<float>::quiet_NaN();

// In "Three", -255.8 moves by 0.4 to -256.2, which is past -256, so it becomes 511.8. In "Four",
// -383.8 goes to -384.2 and then to 639.8, while -300.4 stays although it is past the edge for
// three pieces. The edge and the wrap thus follow the number of entries. The last lambda names the
// cases, and GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Pieces, MainMenuRoads,
    ::testing::Values(
        // Three pieces: at or below -256 a piece moves on by 768.
        RoadCase{"Three", {-250.0f, -255.8f, 0.0f}, 10, {-250.4f, 511.8f, -0.4f}},
        // Four pieces: the edge is -384 and the wrap 1024.
        RoadCase{"Four", {-383.8f, -300.0f, 0.0f, 256.0f}, 10, {639.8f, -300.4f, -0.4f, 255.6f}},
        // An empty entry is skipped but still counts: four entries, so the
        // edge stays -384.
        RoadCase{"ThreeAndAnEmptyEntry", {-383.8f, kGap, -300.0f, 0.0f}, 10, {639.8f, 0.0f, -300.4f, -0.4f}},
        RoadCase{"NoStep", {-250.0f, 0.0f, 256.0f}, 0, {-250.0f, 0.0f, 256.0f}}),
    [](const ::testing::TestParamInfo<RoadCase>& param) { return std::string(param.param.name); });

TEST_F(MainMenuCarsTest, TheRoadSpeedDefaultsToTheTuningTable)
{
    MainMenuCars::Services services = Services();
    // Emptying the function leaves the menu without a speed service, so it must fall back on its
    // own value. That value has to give the same 0.4 units in 10 ms.
    services.roadSpeed.clear();
    MainMenuCars cars(services);
    const ActorPtr road = Placed(L"road", vm::Vector3(0.0f, 0.0f, -250.0f));
    // Only the first piece is checked. The other two make the list three long, which puts the edge
    // at -256, and -250.4 stays clear of it.
    cars.SetRoads({road, Placed(L"road", vm::Vector3(0.0f)), Placed(L"road", vm::Vector3(0.0f))});
    cars.Update(10);
    EXPECT_NEAR(-250.4f, PositionOf(road).getZ(), kNear);
}

struct SwapCase {
    const char* name;
    int career;
    bool towardsPrevious;
    float sign;  // +1: drives off forwards, in from behind
    int32_t loadedEvent;
};

void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainMenuSwap : public MainMenuCarsTest, public ::testing::WithParamInterface<SwapCase> {};

// Follows a whole swap on the menu's own clock: 400 ms of leaving, a load that takes no menu time,
// 400 ms of arriving, then one event. The four cases cover both careers and both directions.
TEST_P(MainMenuSwap, DrivesTheOldCarOffAndTheNewOneInThenAnswersOnce)
{
    const SwapCase& c = GetParam();
    MainMenuCars cars(Services());
    Stage(cars);
    const bool cop = c.career == MainMenuCars::kCopCareer;
    const ActorPtr old = cop ? m_Cop : m_Racer;
    const ActorPtr other = cop ? m_Racer : m_Cop;
    const ActorPtr arriving = m_Cars[cop ? "cop_b" : "racer_b"];
    const float markZ = cop ? 10.0f : 20.0f;
    const vm::Vector3 otherAt = PositionOf(other);

    const bool consumed = cop ? cars.OnEvent(ui::PlayerCopCarChangedEvent(L"cop_b", c.towardsPrevious))
                              : cars.OnEvent(ui::PlayerRacerCarChangedEvent(L"racer_b", c.towardsPrevious));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(MainMenuCars::kLeaving, cars.GetSwapState());

    // Leaving: 16 (t / 400)^2.
    const float leaving[] = {1.0f, 4.0f, 9.0f};
    // At 100, 200 and 300 ms the formula gives 1, 4 and 9. The fourth step, after the loop,
    // completes the 400 ms and turns leaving into loading.
    for (float expected : leaving) {
        cars.Update(100);
        EXPECT_NEAR(c.sign * expected, cars.GetSwapOffset(), kNear);
        EXPECT_NEAR(markZ + c.sign * expected, PositionOf(old).getZ(), kNear);
        EXPECT_NEAR(0.7f, PositionOf(old).getY(), kNear) << "the car keeps its own height";
    }
    EXPECT_EQ(0, m_Runs.load()) << "nothing loads before the car has gone";
    cars.Update(100);
    EXPECT_EQ(MainMenuCars::kLoading, cars.GetSwapState());
    UpdateUntilLoaded(cars);
    EXPECT_EQ(MainMenuCars::kArriving, cars.GetSwapState());
    // The new car is already the career's current one, and in the scene, when the drive in begins.
    // The old car has left the scene by then, so the two are never both roots at this point.
    EXPECT_EQ(arriving, cop ? cars.GetCopCar() : cars.GetRacerCar());
    EXPECT_TRUE(InScene(arriving));
    EXPECT_FALSE(InScene(old));

    // Arriving: -16 ((400 - t) / 400)^2.
    const float arrivingAt[] = {-9.0f, -4.0f, -1.0f};
    // 100 ms in, 300 of 400 ms remain, so the offset is -16 x 0.75 x 0.75 = -9, then -4 and -1.
    // The sign is opposite to the leaving drive: a car that went off towards +z is followed by one
    // coming from -z. No event may be posted before the car stands on its mark.
    for (float expected : arrivingAt) {
        cars.Update(100);
        EXPECT_NEAR(c.sign * expected, cars.GetSwapOffset(), kNear);
        EXPECT_NEAR(markZ + c.sign * expected, PositionOf(arriving).getZ(), kNear);
        EXPECT_TRUE(m_Posted.empty());
    }
    cars.Update(100);
    EXPECT_EQ(MainMenuCars::kIdle, cars.GetSwapState());
    ASSERT_EQ(1u, m_Posted.size());
    EXPECT_EQ(c.loadedEvent, m_Posted[0]);
    // Two further steps after the swap is idle, so that an event posted again on a later frame
    // would be caught.
    cars.Update(100);
    cars.Update(100);
    EXPECT_EQ(1u, m_Posted.size()) << "answered once";
    EXPECT_NEAR(markZ, PositionOf(arriving).getZ(), kNear);
    EXPECT_FALSE(cop ? cars.IsCopCarPending() : cars.IsRacerCarPending());
    // The other career's car never moved off its mark.
    EXPECT_NEAR(otherAt.getZ(), PositionOf(other).getZ(), kNear);
    // One task for one change, and none for the other career.
    EXPECT_EQ(std::vector<std::string>{cop ? "cop_b" : "racer_b"}, m_Made);
    UpdateUntilCleared(cars);
    EXPECT_EQ(1u, m_Clears.size());
}

// Career 1 is the police side and 2 the racer side, each with a loaded event of its own. The
// direction only flips the sign of the drive.
INSTANTIATE_TEST_SUITE_P(
    Careers, MainMenuSwap,
    ::testing::Values(SwapCase{"CopTowardsPrevious", 1, true, 1.0f, ui::kPlayerCopCarLoadedEventId},
                      SwapCase{"CopTowardsNext", 1, false, -1.0f, ui::kPlayerCopCarLoadedEventId},
                      SwapCase{"RacerTowardsPrevious", 2, true, 1.0f, ui::kPlayerRacerCarLoadedEventId},
                      SwapCase{"RacerTowardsNext", 2, false, -1.0f, ui::kPlayerRacerCarLoadedEventId}),
    [](const ::testing::TestParamInfo<SwapCase>& param) { return std::string(param.param.name); });

TEST_F(MainMenuCarsTest, ACarThatDoesNotComeKeepsTheOldCarAndStillAnswers)
{
    const struct {
        const char* carId;
        bool loads;  // a task is made (the id is known)
    } cases[] = {{"broken", true}, {"no_such_car", false}};
    // The records are cleared for each id because the fixture is shared by both passes, while the
    // menu and the staged cars are made anew.
    for (const auto& c : cases) {
        m_Posted.clear();
        m_Made.clear();
        MainMenuCars cars(Services());
        Stage(cars);
        // Runs the whole swap with stderr captured. Both failures must leave a message there, as
        // the loaded event alone looks the same as after a success.
        const std::string logged = qx::testsupport::CapturedStderr([&] {
            cars.OnPlayerRacerCarChangedEvent(qx::String(c.carId, c.carId + std::strlen(c.carId)), false);
            for (int i = 0; i < 4; ++i)
                cars.Update(100);
            UpdateUntilLoaded(cars);
            // Four steps finish the drive in, here made by the old car. The fifth would expose a
            // second answer.
            for (int i = 0; i < 5; ++i)
                cars.Update(100);
        });
        EXPECT_FALSE(logged.empty()) << c.carId;
        EXPECT_EQ(m_Racer, cars.GetRacerCar()) << c.carId;
        EXPECT_TRUE(InScene(m_Racer)) << c.carId;
        EXPECT_EQ(MainMenuCars::kIdle, cars.GetSwapState()) << c.carId;
        EXPECT_EQ(std::vector<int32_t>{ui::kPlayerRacerCarLoadedEventId}, m_Posted) << c.carId;
        EXPECT_EQ(c.loads ? 1u : 0u, m_Made.size()) << c.carId;
        EXPECT_FALSE(cars.IsRacerCarPending()) << c.carId;
    }
}

TEST_F(MainMenuCarsTest, ARacerChangeWaitsForThePoliceSwapAndIsNotDropped)
{
    MainMenuCars cars(Services());
    Stage(cars);
    cars.OnPlayerCopCarChangedEvent(L"cop_b", true);
    // The police car is halfway through its 400 ms of leaving when the racer change comes in. The
    // event is still consumed, but the change is only kept as pending.
    cars.Update(200);
    EXPECT_TRUE(cars.OnPlayerRacerCarChangedEvent(L"racer_b", true));
    EXPECT_TRUE(cars.IsRacerCarPending());
    EXPECT_EQ(MainMenuCars::kCopCareer, cars.GetSwapCareer());
    // The police task is already in the list although it does not run until the car has gone:
    // tasks are made early and started late. A racer entry here would mean that two loads had been
    // prepared side by side.
    EXPECT_EQ(std::vector<std::string>{"cop_b"}, m_Made) << "no racer load while the police car is pending";
    for (int i = 0; i < 2; ++i)
        cars.Update(100);
    UpdateUntilLoaded(cars);
    for (int i = 0; i < 4; ++i)
        cars.Update(100);
    // The police swap has ended with its own event only. The waiting change starts on the next
    // update, not within the one that finished the swap.
    EXPECT_EQ(std::vector<int32_t>{ui::kPlayerCopCarLoadedEventId}, m_Posted);
    EXPECT_TRUE(cars.IsRacerCarPending());
    EXPECT_EQ(m_Cars["cop_b"], cars.GetCopCar());

    // Idle now: the racer change goes.
    cars.Update(10);
    EXPECT_EQ(MainMenuCars::kRacerCareer, cars.GetSwapCareer());
    EXPECT_EQ(MainMenuCars::kLeaving, cars.GetSwapState());
    for (int i = 0; i < 4; ++i)
        cars.Update(100);
    UpdateUntilLoaded(cars);
    for (int i = 0; i < 4; ++i)
        cars.Update(100);
    // The order matters as much as the count: each career is answered in turn, police first.
    EXPECT_EQ((std::vector<int32_t>{ui::kPlayerCopCarLoadedEventId, ui::kPlayerRacerCarLoadedEventId}), m_Posted);
    EXPECT_EQ(m_Cars["racer_b"], cars.GetRacerCar());
    EXPECT_EQ(m_Cars["cop_b"], cars.GetCopCar());
    EXPECT_FALSE(cars.IsRacerCarPending());
}

TEST_F(MainMenuCarsTest, OneLoadAtATimeAndTheLatestRequestWins)
{
    MainMenuCars cars(Services());
    Stage(cars);
    // Shut before the change, so the first load is sure to be caught inside its run.
    m_Gate = false;
    cars.OnPlayerCopCarChangedEvent(L"cop_b", true);
    cars.Update(400);
    ASSERT_EQ(MainMenuCars::kLoading, cars.GetSwapState());
    // Waits for the thread itself, without updates. Only a run that has really begun makes the
    // next request a test of overlapping loads.
    for (int i = 0; i < 2000 && m_Runs.load() == 0; ++i)
        qx::IThread::Sleep(0.001f);
    ASSERT_EQ(1, m_Runs.load());

    // Another car while the first still loads: it waits for that thread.
    cars.OnPlayerCopCarChangedEvent(L"cop_c", false);
    // Ten steps make 1000 ms, well over the 400 ms a car needs to leave. The state still has to be
    // leaving, because the new load may not start until the first thread has finished.
    for (int i = 0; i < 10; ++i)
        cars.Update(100);
    EXPECT_EQ(MainMenuCars::kLeaving, cars.GetSwapState());
    EXPECT_EQ(1, m_Runs.load()) << "a second load started beside the first";
    EXPECT_TRUE(m_Clears.empty()) << "the cache was cleared under a running load";

    m_Gate = true;
    // Updates of 0 ms again. The first run now ends, the second load can start, and the state
    // moves on without any further driving time.
    for (int i = 0; i < 20000 && cars.GetSwapState() == MainMenuCars::kLeaving; ++i) {
        cars.Update(0);
        qx::IThread::Sleep(0.001f);
    }
    UpdateUntilLoaded(cars);
    for (int i = 0; i < 5; ++i)
        cars.Update(100);
    // Both loads ran, but only the later car appears. The first result is dropped, and the two
    // requests together get one event.
    EXPECT_EQ(2, m_Runs.load());
    EXPECT_EQ(m_Cars["cop_c"], cars.GetCopCar());
    EXPECT_FALSE(InScene(m_Cars["cop_b"]));
    EXPECT_EQ(std::vector<int32_t>{ui::kPlayerCopCarLoadedEventId}, m_Posted);
    UpdateUntilCleared(cars);
    EXPECT_EQ(std::vector<int>{2}, m_Clears) << "cleared once, after the second load";
}

// In lockstep the first loading frame waits for the load, so the new car
// arrives in that frame however long the loader takes; out of lockstep the
// same frame leaves a held loader loading.
TEST_F(MainMenuCarsTest, InLockstepTheCarArrivesInTheFirstLoadingFrameHoweverSlowTheLoad)
{
    for (const bool lockstep : {true, false}) {
        SCOPED_TRACE(lockstep ? "in lockstep" : "out of lockstep");
        // Made in each pass because the lockstep answer is captured by value. The fixture behind
        // it is the same for both.
        MainMenuCars::Services services = Services();
        services.lockstep = [lockstep] { return lockstep; };
        MainMenuCars cars(services);
        Stage(cars);
        m_Gate = false;
        cars.OnPlayerCopCarChangedEvent(L"cop_b", true);
        cars.Update(400);
        ASSERT_EQ(MainMenuCars::kLoading, cars.GetSwapState());
        if (lockstep) {
            // The frame holds: the loader is let go from beside it, a while
            // after its run has begun.
            std::thread opener([this] {
                // Waits for the run to begin, then holds it for 50 ms more, so the frame below has
                // a load to wait for.
                for (int i = 0; i < 20000 && m_Runs.load() == 0; ++i)
                    qx::IThread::Sleep(0.001f);
                qx::IThread::Sleep(0.05f);
                m_Gate = true;
            });
            // Blocks until the load is done, which is why the gate is opened from a second thread.
            // Opened after this call, it would come too late and the test would hang.
            cars.Update(16);
            opener.join();
            EXPECT_EQ(MainMenuCars::kArriving, cars.GetSwapState());
        } else {
            cars.Update(16);
            EXPECT_EQ(MainMenuCars::kLoading, cars.GetSwapState()) << "the frame waited for the loader";
            m_Gate = true;
            UpdateUntilLoaded(cars);
        }
        EXPECT_EQ(m_Cars["cop_b"], cars.GetCopCar());
        UpdateUntilCleared(cars);
        // Prepares the second pass. The opener and UpdateUntilCleared test these two for zero and
        // empty, and cop_b has to leave the scene since the same actor arrives again.
        m_Runs = 0;
        m_Clears.clear();
        m_Scene->RemoveRootActor(m_Cars["cop_b"]);
    }
}

TEST_F(MainMenuCarsTest, GoingWhileALoadRunsStopsItFirst)
{
    {
        // The inner block destroys the menu while the load is held, so the checks after it see
        // what the tear-down left behind.
        MainMenuCars cars(Services());
        Stage(cars);
        // Never opened again in this test. Only a stop request can end the held run, so getting
        // past the closing brace at all shows that the tear-down asks for one.
        m_Gate = false;
        cars.OnPlayerRacerCarChangedEvent(L"racer_b", true);
        cars.Update(400);
        ASSERT_EQ(MainMenuCars::kLoading, cars.GetSwapState());
        for (int i = 0; i < 2000 && m_Runs.load() == 0; ++i)
            qx::IThread::Sleep(0.001f);
        // A second request retires the running task; both go with the menu.
        cars.OnPlayerRacerCarChangedEvent(L"cop_b", true);
    }
    // The second task was made but never ran, and neither request was answered with an event.
    EXPECT_EQ(1, m_Runs.load());
    EXPECT_TRUE(m_Posted.empty());
}

TEST_F(MainMenuCarsTest, ARepaintTakesAtOnceEvenMidSwap)
{
    MainMenuCars cars(Services());
    Stage(cars);
    cars.OnPlayerRacerCarChangedEvent(L"racer_b", true);
    cars.Update(200);
    const qx::Color paint(10, 200, 30, 255);
    EXPECT_TRUE(cars.OnEvent(ui::RacerCarColourChangedEvent(paint)));
    // Compared through the same scaling function, so this checks that the paint reaches the right
    // car and not what the scaled numbers are. The police car must keep its own.
    EXPECT_EQ(car::CarLoader::ScaleCarColour(paint), cars.GetRacerCarBody()->GetPaintColor());
    EXPECT_NE(car::CarLoader::ScaleCarColour(paint), cars.GetCopCarBody()->GetPaintColor());
    EXPECT_EQ(MainMenuCars::kLeaving, cars.GetSwapState()) << "the swap goes on";
    EXPECT_TRUE(m_Posted.empty());
    // An event that is not for the cars is left unconsumed for others.
    EXPECT_FALSE(cars.OnEvent(ui::TransitionToMainMenuEvent()));
}

TEST_F(MainMenuCarsTest, TheStillPresetStopsTheSwayWithinASecondWhileRoadAndWheelsMove)
{
    // Stage is not used here, because it would switch to the still preset. The three values read
    // below are therefore the ones a new menu starts with.
    MainMenuCars cars(Services());
    const ActorPtr cop = MakeCar(L"cop");
    cars.SetCopCar(cop, Mark(-3.0f, 10.0f));
    const ActorPtr road = Placed(L"road", vm::Vector3(0.0f, 0.0f, 0.0f));
    cars.SetRoads({road, Placed(L"road", vm::Vector3(0.0f)), Placed(L"road", vm::Vector3(0.0f))});
    EXPECT_NEAR(0.2f, cars.GetTimeScale().GetValue(), kNear);
    EXPECT_NEAR(0.3f, cars.GetSidewaysAmplitude().GetValue(), kNear);
    EXPECT_NEAR(1.0f, cars.GetForwardAmplitude().GetValue(), kNear);

    // The menu sway moves the car off its mark.
    float farthest = 0.0f;
    // Five seconds in steps of 50 ms. The largest distance is kept, since at a single moment the
    // sway may pass through the mark.
    for (int i = 0; i < 100; ++i) {
        cars.Update(50);
        farthest = std::max(farthest, std::abs(PositionOf(cop).getX() + 3.0f));
    }
    EXPECT_GT(farthest, 0.01f);

    cars.SetWobble(MainMenuCars::kStillWobble);
    // The amplitude falls in a straight line: 0.3 is 0.15 after half of the second and zero after
    // the next 500 ms.
    cars.Update(500);
    EXPECT_NEAR(0.15f, cars.GetSidewaysAmplitude().GetValue(), kNear) << "halfway down";
    cars.Update(500);
    const float spin = WheelOf(cop)->GetSpinAngle();
    road->GetTransformComponent()->SetLocalPosition(vm::Vector3(0.0f));  // clear of the wrap
    // Half a second at 40 units a second carries the road 20 units back, while the car has to stay
    // on its mark within a millionth. That tolerance is finer than kNear because nothing of the
    // sway may be left.
    for (int i = 0; i < 10; ++i) {
        cars.Update(50);
        EXPECT_NEAR(-3.0f, PositionOf(cop).getX(), 1e-6f);
        EXPECT_NEAR(10.0f, PositionOf(cop).getZ(), 1e-6f);
    }
    EXPECT_NEAR(-20.0f, PositionOf(road).getZ(), kNear);
    // 40 units a second on a wheel of circumference pi: 0.5 s turns it
    // back by 20 / pi radians (modulo a turn).
    const float turned = std::remainder(WheelOf(cop)->GetSpinAngle() - spin, 6.2831853f);
    // std::remainder brings both angles to within half a turn of zero, so the check holds whether
    // or not the wheel keeps its angle wrapped. -20 / pi is about -6.366 and becomes about -0.083.
    EXPECT_NEAR(std::remainder(-20.0f / 3.14159265f, 6.2831853f), turned, 1e-3f);
}

}  // namespace
}  // namespace mainmenu
}  // namespace zarn
