// The car editor on the box car of the car model's tests (the sample box
// car's engine: reverse and five gears, two axles with their grip curves, a
// body), attached by its driver: the item paths as the menu shows them,
// what the items read and write, a car that lacks parts, and detaching
// (every item that refers to the car goes, and the car with it).

#include "zarn/debug/CarEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "../car/CarRig.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/debug/FloatAction.h"
#include "support/Captured.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/RigidBodyEditor.h"
#include "zarn/debug/Spline2DEditor.h"

namespace zarn {
namespace debug {
namespace {

namespace cs = qx::componentsold;
using qx::debug::DebugMenuConsole;
using zarn::car::RaycastDriver;

qx::String CarWide(const std::string& text)
{
    return qx::StringFromStdString(text);
}

// The number item at path, null when there is none.
qx::debug::FloatAction* CarNumberItem(const std::string& path)
{
    qx::debug::ActionList* tree = qx::debug::ActionList::GetActionList();
    if (!tree)
        return nullptr;
    for (const qx::debug::NamedAction& entry : tree->GetEntries())
        if (entry.name == CarWide(path))
            return dynamic_cast<qx::debug::FloatAction*>(entry.action.get());
    return nullptr;
}

// The items (not branches) at or below path.
std::vector<std::string> CarItemsUnder(const std::string& path)
{
    std::vector<std::string> found;
    qx::debug::ActionList* tree = qx::debug::ActionList::GetActionList();
    if (!tree)
        return found;
    for (const qx::debug::NamedAction& entry : tree->GetEntries()) {
        const std::string name = qx::StringToStdString(entry.name);
        if (entry.action && entry.action->Actionable() && name.compare(0, path.size(), path) == 0)
            found.push_back(name);
    }
    return found;
}

float CarItemValue(const std::string& path)
{
    qx::debug::FloatAction* item = CarNumberItem(path);
    return item ? item->m_Getter() : -12345.0f;
}

class CarEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        DebugMenuManager::GetDebugMenuManager()->Clear();
    }
    void TearDown() override
    {
        DebugMenuManager::GetDebugMenuManager()->Clear();
        qx::debug::ActionList::Shutdown();
    }

    // A driver named Player on the rig's car, its editor attached.
    boost::shared_ptr<RaycastDriver> Attach(const cartest::ActorPtr& car)
    {
        const boost::shared_ptr<RaycastDriver> driver = boost::make_shared<RaycastDriver>(qx::String(L"Player"), false);
        driver->SetVehicleActor(car);
        driver->InitDebug(L"Player", driver);
        return driver;
    }
};

// The box car's actor is "box_car": its items sit under "Cars/Player" and
// the car's name with nothing between them.
const std::string kPrefix = "Cars/Playerbox_car";

TEST_F(CarEditorTest, ItemsSitUnderTheDriverAndCarNamesWithTheirRanges)
{
    cartest::CarRig rig;
    cartest::Add<car::HealthComponent>(rig.CarActor());
    const boost::shared_ptr<RaycastDriver> driver = Attach(rig.CarActor());
    const struct {
        const char* suffix;
        float min;
        float max;
    } cases[] = {
        {"/Controls/Throttle", 0.0f, 1.0f},
        {"/Controls/Brake", 0.0f, 1.0f},
        {"/Controls/HandBrake", 0.0f, 1.0f},
        {"/Controls/Reverse", 0.0f, 1.0f},
        {"/Controls/Steering", -90.0f, 90.0f},
        {"/Steering/max Turning Torque", 2500.0f, 6500.0f},
        {"/Steering/Angular Damping", 0.0f, 1.0f},
        {"/Engine/Speed Scale", 0.0f, 20.0f},
        {"/Engine/Accleration Scale", 0.0f, 20.0f},
        {"/Engine/min RPM", 0.0f, 10000.0f},
        {"/Engine/max RPM", 0.0f, 20000.0f},
        {"/Engine/Gears/0 gear/maxVelocity", 0.0f, 600.0f},
        {"/Engine/Gears/5 gear/acceleration", 0.0f, 600.0f},
        {"/Engine/Down Shift Ratio", 0.0f, 1.0f},
        {"/Engine/Current Gear", 0.0f, 6.0f},
        {"/Suspension/frontaxle/Stiffness", 0.0f, 80.0f},
        {"/Suspension/rearaxle/Dampening", 0.0f, 20.0f},
        {"/Suspension/rearaxle/Rest Length", 0.0f, 3.0f},
        {"/Suspension/frontaxle/Wheel Radius", 0.0f, 3.0f},
        {"/Grip Curve/frontaxle/Grip Factor", 0.0f, 2.0f},
        {"/Grip Curve/Global Grip Factor", 0.0f, 1.0f},
        {"/Suspension/Roll Damping", 0.0f, 1.0f},
        {"/Air/Drag", 0.0f, 3.5f},
        {"/Air/Downforce", 2.5f, 4.0f},
        {"/Health", 0.0f, 100.0f},
        // The body's editor, attached under the car's prefix.
        {"/Position/Y", -100.0f, 100.0f},
        {"/Angular Velocity/Z", -10.0f, 10.0f},
    };
    for (const auto& c : cases) {
        const qx::debug::FloatAction* item = CarNumberItem(kPrefix + c.suffix);
        ASSERT_NE(nullptr, item) << c.suffix;
        EXPECT_EQ(c.min, item->m_Min) << c.suffix;
        EXPECT_EQ(c.max, item->m_Max) << c.suffix;
    }
    // Six gears (reverse and five): "0 gear" to "5 gear", two items each.
    EXPECT_EQ(12u, CarItemsUnder(kPrefix + "/Engine/Gears/").size());
    EXPECT_TRUE(CarItemsUnder(kPrefix + "/Engine/Gears/6 gear").empty());
    qx::String annotation;
    EXPECT_TRUE(DebugMenuConsole::Read(CarWide(kPrefix + "/Engine/Up Gear"), annotation));
    EXPECT_TRUE(DebugMenuConsole::Read(CarWide(kPrefix + "/Engine/Down Gear"), annotation));
    // The registry holds a curve editor per axle, the body's editor and the
    // car's editor, which joins last: it attaches the others as it attaches.
    std::vector<std::string> paths;
    for (const DebugMenuManager::EditorPointer& editor : DebugMenuManager::GetDebugMenuManager()->GetEditors())
        paths.push_back(qx::StringToStdString(editor->GetMenuPath()));
    EXPECT_EQ((std::vector<std::string>{kPrefix + "/Grip Curve/frontaxle", kPrefix + "/Grip Curve/rearaxle", kPrefix,
                                        "Cars/Player"}),
              paths);
    EXPECT_FALSE(CarItemsUnder(kPrefix + "/Grip Curve/rearaxle/Node 0/").empty());
}

TEST_F(CarEditorTest, ItemsReadAndWriteTheCarsPartsAndReadOnlyItemsIgnoreEdits)
{
    cartest::CarRig rig;
    const cartest::ActorPtr& actor = rig.CarActor();
    const cs::component_ptr<car::HealthComponent> health = cartest::Add<car::HealthComponent>(actor);
    const boost::shared_ptr<RaycastDriver> driver = Attach(actor);
    car::EngineComponent& engine = *rig.Engine();

    rig.SetInput(car::VehicleInputStateComponent::kThrottle, 0.75f);
    EXPECT_TRUE(DebugMenuConsole::SetValue(CarWide(kPrefix + "/Controls/Throttle"), 0.1f));
    EXPECT_FLOAT_EQ(0.75f, CarItemValue(kPrefix + "/Controls/Throttle")) << "the live input, not the edit";
    EXPECT_FLOAT_EQ(0.75f, rig.Car().GetThrottlePosition());

    const struct {
        const char* suffix;
        float value;
        std::function<float()> read;
    } writes[] = {
        {"/Engine/max RPM", 8000.0f, [&] { return engine.GetMaxRpm(); }},
        {"/Engine/min RPM", 1200.0f, [&] { return engine.GetMinRpm(); }},
        {"/Engine/Accleration Scale", 2.5f, [&] { return engine.GetAccelerationScale(); }},
        {"/Engine/Down Shift Ratio", 0.6f, [&] { return engine.GetDownshiftFraction(); }},
        {"/Engine/Gears/3 gear/maxVelocity", 55.0f, [&] { return engine.GetGears()[3].maximumSpeed; }},
        {"/Engine/Gears/0 gear/acceleration", 4.0f, [&] { return engine.GetGears()[0].acceleration; }},
        {"/Air/Downforce", 3.0f, [&] { return rig.Car().GetDownForceCoefficient(); }},
        {"/Suspension/rearaxle/Stiffness", 40.0f, [&] { return rig.Car().GetAxles()[1]->GetSuspensionStiffness(); }},
        {"/Health", 42.0f, [&] { return health->GetHealth(); }},
    };
    for (const auto& w : writes) {
        EXPECT_TRUE(DebugMenuConsole::SetValue(CarWide(kPrefix + w.suffix), w.value)) << w.suffix;
        EXPECT_FLOAT_EQ(w.value, w.read()) << w.suffix;
        EXPECT_FLOAT_EQ(w.value, CarItemValue(kPrefix + w.suffix)) << w.suffix;
    }

    // The gear item truncates; a gear past the gearbox is refused by the
    // engine with a log line and the gear stays.
    EXPECT_TRUE(DebugMenuConsole::SetValue(CarWide(kPrefix + "/Engine/Current Gear"), 3.7f));
    EXPECT_EQ(3, engine.GetCurrentGear());
    const std::string logged = qx::testsupport::CapturedStderr(
        [&] { EXPECT_TRUE(DebugMenuConsole::SetValue(CarWide(kPrefix + "/Engine/Current Gear"), 6.0f)); });
    EXPECT_EQ(3, engine.GetCurrentGear());
    EXPECT_NE(std::string::npos, logged.find("gear 6")) << logged;
    EXPECT_TRUE(DebugMenuConsole::Press(CarWide(kPrefix + "/Engine/Up Gear")));
    EXPECT_EQ(4, engine.GetTargetGear());
}

TEST_F(CarEditorTest, APartTheCarLacksLeavesItsGroupOutAndTheOthersIn)
{
    cartest::BoxCarOptions options;
    options.engine = false;
    cartest::CarRig rig(options);
    const boost::shared_ptr<RaycastDriver> driver = Attach(rig.CarActor());
    EXPECT_TRUE(CarItemsUnder(kPrefix + "/Engine/").empty());
    EXPECT_TRUE(CarItemsUnder(kPrefix + "/Health").empty()) << "no health component";
    EXPECT_NE(nullptr, CarNumberItem(kPrefix + "/Controls/Throttle"));
    EXPECT_NE(nullptr, CarNumberItem(kPrefix + "/Suspension/frontaxle/Stiffness"));
    EXPECT_NE(nullptr, CarNumberItem(kPrefix + "/Air/Drag"));
    EXPECT_NE(nullptr, CarNumberItem(kPrefix + "/Position/X"));

    // A bare actor with neither car, engine nor body gets no items at all,
    // and its empty name shows as its address in lower-case hexadecimal.
    const cartest::ActorPtr bare = boost::make_shared<cs::Actor>(qx::String());
    const boost::shared_ptr<RaycastDriver> other = boost::make_shared<RaycastDriver>(qx::String(L"Other"), false);
    other->SetVehicleActor(bare);
    const boost::shared_ptr<CarEditor> editor = boost::make_shared<CarEditor>(other);
    qx::String address;
    qx::append_sprintf(address, L"%x", static_cast<unsigned int>(reinterpret_cast<uintptr_t>(bare.get())));
    EXPECT_EQ(address, editor->GetCarName());
    DebugMenuManager::GetDebugMenuManager()->Add(L"Cars/Other", editor);
    EXPECT_TRUE(CarItemsUnder("Cars/Other").empty());
}

TEST_F(CarEditorTest, DetachingTakesEveryItemThatRefersToTheCarAndLetsTheCarGo)
{
    boost::weak_ptr<RaycastDriver> gone;
    boost::weak_ptr<cs::Actor> actorGone;
    {
        cartest::CarRig rig;
        const boost::shared_ptr<RaycastDriver> driver = Attach(rig.CarActor());
        gone = driver;
        actorGone = rig.CarActor();
        ASSERT_FALSE(CarItemsUnder("Cars/").empty());
        // The car leaves the race while its editors are attached.
        driver->ReleaseDebug();
        EXPECT_EQ((std::vector<std::string>{}), CarItemsUnder("Cars/"));
        EXPECT_TRUE(DebugMenuManager::GetDebugMenuManager()->GetEditors().empty());
        driver->ReleaseDebug();  // again: nothing left to take
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(actorGone.expired());

    // Cleared with the registry, as between races: the same.
    cartest::CarRig rig;
    const boost::shared_ptr<RaycastDriver> driver = Attach(rig.CarActor());
    DebugMenuManager::GetDebugMenuManager()->Clear();
    EXPECT_TRUE(CarItemsUnder("Cars/").empty());
    // Another driver's editor is refused.
    const boost::shared_ptr<RaycastDriver> stranger = boost::make_shared<RaycastDriver>(qx::String(L"X"), false);
    const std::string logged = qx::testsupport::CapturedStderr([&] { driver->InitDebug(L"X", stranger); });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    EXPECT_TRUE(DebugMenuManager::GetDebugMenuManager()->GetEditors().empty());
}

}  // namespace
}  // namespace debug
}  // namespace zarn
