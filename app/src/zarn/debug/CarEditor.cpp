/*
 * Builds a debug menu branch for one car out of whichever components its actor has. Each value
 * becomes a menu item whose getter and setter reach the live component, while friction curves and
 * the rigid body get editors of their own, registered with the menu manager. Missing components
 * simply leave out their items. The editor remembers its items and the paths of those sub-editors,
 * because removal has to undo both.
 */
#include "zarn/debug/CarEditor.h"

#include <cstdint>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/RigidBodyEditor.h"
#include "zarn/debug/Spline2DEditor.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace debug {

namespace {

namespace cs = qx::componentsold;

// "Debug/CarEditor/warn", on: a driver without a car.
qx::log::LogBuffer g_CarEditorWarn("Debug/CarEditor/warn", &qx::log::warn, true, false);

// The upper end offered by the read-only "/Engine/RPM": the top of the
// range "/Engine/max RPM" offers.
constexpr float kRpmItemMaximum = 20000.0f;

// An object's name, or its address in lower-case hexadecimal when the name
// is empty, so that a path segment is never empty.
qx::String NameOrAddress(const qx::String& name, const void* object)
{
    if (!name.empty())
        return name;
    qx::String address;
    // The cast matches what %x expects, so only the low 32 bits of a wider pointer appear. A null
    // object gives "0".
    qx::append_sprintf(address, L"%x", static_cast<unsigned int>(reinterpret_cast<uintptr_t>(object)));
    return address;
}

}  // namespace

// The name is fixed here and not read again, so the branch keeps its path if the actor is renamed
// later. Without a driver or an actor it becomes "0".
CarEditor::CarEditor(const boost::shared_ptr<car::Driver>& driver) : m_Driver(driver)
{
    const cs::Actor* actor = driver ? driver->GetActor().get() : nullptr;
    m_CarName = NameOrAddress(actor ? actor->GetName() : qx::String(), actor);
}

CarEditor::~CarEditor() = default;

void CarEditor::OnAddedToDebugMenu(const qx::String& path)
{
    // The actor is asked for again at each add, unlike the name, and everything below relies on it
    // being present.
    const boost::shared_ptr<cs::Actor> actor = m_Driver ? m_Driver->GetActor() : boost::shared_ptr<cs::Actor>();
    QX_FAIL_COND(!actor, g_CarEditorWarn, "no car to edit under \"" << path << "\"");
    // Joined without a separator, so any slash before the car's name has to be part of the path
    // passed in.
    const qx::String prefix = path + m_CarName;
    DebugMenuManager* registry = DebugMenuManager::GetDebugMenuManager();

    const cs::component_ptr<car::RaycastCarComponent> carComponent = actor->FindComponent<car::RaycastCarComponent>();
    const HeldComponent<car::RaycastCarComponent> car(carComponent);
    typedef car::RaycastCarComponent Car;
    if (car) {
        // Called before the axle loop further down reads GetAxles; keep that order.
        car->FindRaycastAxleComponents();
        const struct {
            const wchar_t* suffix;
            float (Car::*getter)() const;
        } controls[] = {
            {L"/Controls/Throttle", &Car::GetThrottlePosition},
            {L"/Controls/Brake", &Car::GetBrakePosition},
            {L"/Controls/HandBrake", &Car::GetHandBrakePosition},
            {L"/Controls/Reverse", &Car::GetReversePosition},
        };
        // The driver's inputs are shown but not editable: DoNothing takes the place of a setter,
        // here and for the steering angle.
        for (const auto& control : controls)
            m_Items.AddNumber(prefix + control.suffix, car.Getter(control.getter), &DoNothing, 0.0f, 1.0f);
        m_Items.AddNumber(prefix + L"/Controls/Steering", car.Getter(&Car::GetSteeringAngle), &DoNothing, -90.0f,
                          90.0f);
        m_Items.AddNumber(prefix + L"/Steering/max Turning Torque", car.Getter(&Car::GetDriftModeMaxTurningTorque),
                          car.Setter(&Car::SetDriftModeMaxTurningTorque), 2500.0f, 6500.0f);
        m_Items.AddNumber(prefix + L"/Steering/Angular Damping", car.Getter(&Car::GetAngularDamping),
                          car.Setter(&Car::SetAngularDamping), 0.0f, 1.0f);
    }

    typedef car::EngineComponent Engine;
    const HeldComponent<Engine> engine(actor->FindComponent<Engine>());
    if (engine) {
        m_Items.AddNumber(prefix + L"/Engine/Speed Scale", engine.Getter(&Engine::GetSpeedScale),
                          engine.Setter(&Engine::SetSpeedScale), 0.0f, 20.0f);
        m_Items.AddNumber(prefix + L"/Engine/Accleration Scale", engine.Getter(&Engine::GetAccelerationScale),
                          engine.Setter(&Engine::SetAccelerationScale), 0.0f, 20.0f);
        // SetRpmRange takes both ends at once, so each of these two setters reads the other end at
        // the moment of the change. Editing the minimum therefore keeps a maximum that was changed
        // after the menu was built.
        m_Items.AddNumber(prefix + L"/Engine/min RPM", engine.Getter(&Engine::GetMinRpm),
                          [engine](float rpm) { engine->SetRpmRange(rpm, engine->GetMaxRpm()); }, 0.0f, 10000.0f);
        m_Items.AddNumber(prefix + L"/Engine/max RPM", engine.Getter(&Engine::GetMaxRpm),
                          [engine](float rpm) { engine->SetRpmRange(engine->GetMinRpm(), rpm); }, 0.0f, 20000.0f);
        m_Items.AddNumber(prefix + L"/Engine/RPM", engine.Getter(&Engine::GetRpm), &DoNothing, 0.0f,
                          kRpmItemMaximum);
        // Each gear item names its gear by index and finds it when used: a
        // gearbox rebuilt smaller meanwhile has no such gear, and the item
        // then reads 0 and writes nothing.
        const int gearCount = engine->GetGearCount();
        // The number of items is settled now. With five gears, branches "0 gear" to "4 gear" are
        // made, and they stay at five if the gearbox changes.
        for (int gear = 0; gear < gearCount; ++gear) {
            qx::String branch = prefix;
            qx::append_sprintf(branch, L"/Engine/Gears/%d gear", gear);
            const struct {
                const wchar_t* suffix;
                float Engine::Gear::*field;
            } values[] = {
                {L"/maxVelocity", &Engine::Gear::maximumSpeed},
                {L"/acceleration", &Engine::Gear::acceleration},
            };
            for (const auto& value : values) {
                // A pointer to member, copied into a local so that the functions below can capture
                // it by value; the table it comes from is gone after this pass of the loop.
                float Engine::Gear::*field = value.field;
                m_Items.AddNumber(
                    branch + value.suffix,
                    [engine, gear, field] {
                        // If five gears have become four, the item for gear 4 fails the test 4 < 4
                        // and reads 0.
                        const Engine::GearList& gears = engine->GetGears();
                        return gear < static_cast<int>(gears.size()) ? gears[gear].*field : 0.0f;
                    },
                    [engine, gear, field](float v) {
                        // Works on a copy of the whole list, changes one field and hands the list
                        // back through SetGears, so the engine receives every gear change through
                        // its own setter.
                        Engine::GearList gears = engine->GetGears();
                        if (gear >= static_cast<int>(gears.size()))
                            return;
                        gears[gear].*field = v;
                        engine->SetGears(gears);
                    },
                    0.0f, 600.0f);
            }
        }
        m_Items.AddNumber(prefix + L"/Engine/Down Shift Ratio", engine.Getter(&Engine::GetDownshiftFraction),
                          engine.Setter(&Engine::SetDownshiftFraction), 0.0f, 1.0f);
        m_Items.AddFunction(prefix + L"/Engine/Up Gear", [engine] { engine->UpGear(); });
        m_Items.AddFunction(prefix + L"/Engine/Down Gear", [engine] { engine->DownGear(); });
        m_Items.AddNumber(prefix + L"/Engine/Current Gear", engine.Getter(&Engine::GetCurrentGear),
                          [engine](float value) {
                              // The menu supplies a float but a gear is a whole number. When the
                              // conversion reports failure, the current gear is left as it is.
                              int gear = 0;
                              if (TruncateMenuValue(value, gear, "current gear"))
                                  engine->SetCurrentGear(gear);
                          },
                          0.0f, static_cast<float>(gearCount));
    }

    if (car) {
        typedef car::RaycastAxleComponent Axle;
        for (const cs::component_ptr<Axle>& axlePointer : carComponent->GetAxles()) {
            // Axles are checked one by one, so an empty entry is skipped without losing the
            // others.
            const HeldComponent<Axle> axle(axlePointer);
            if (!axle)
                continue;
            const cs::Actor* axleActor = axlePointer->GetActorPointer();
            // The fallback is the address of the axle component, not of its actor, so an axle
            // without an actor still gets a segment of its own.
            const qx::String name = NameOrAddress(axleActor ? axleActor->GetName() : qx::String(), axlePointer.get());
            const qx::String suspension = prefix + L"/Suspension/" + name;
            m_Items.AddNumber(suspension + L"/Stiffness", axle.Getter(&Axle::GetSuspensionStiffness),
                              axle.Setter(&Axle::SetSuspensionStiffness), 0.0f, 80.0f);
            m_Items.AddNumber(suspension + L"/Dampening", axle.Getter(&Axle::GetSuspensionDampening),
                              axle.Setter(&Axle::SetSuspensionDampening), 0.0f, 20.0f);
            m_Items.AddNumber(suspension + L"/Rest Length", axle.Getter(&Axle::GetRestLength),
                              axle.Setter(&Axle::SetRestLength), 0.0f, 3.0f);
            m_Items.AddNumber(suspension + L"/Wheel Radius", axle.Getter(&Axle::GetRadius),
                              axle.Setter(&Axle::SetRadius), 0.0f, 3.0f);
            // The same axle name is used under two branches, one for suspension and one for grip.
            const qx::String grip = prefix + L"/Grip Curve/" + name;
            m_Items.AddNumber(grip + L"/Grip Factor", axle.Getter(&Axle::GetGripFactor),
                              axle.Setter(&Axle::SetGripFactor), 0.0f, 2.0f);
            // The curve is optional. Its editor is registered at the axle's grip path, beside the
            // "/Grip Factor" item, and the path is noted because m_Items does not cover editors
            // added through the registry.
            if (axlePointer->GetFrictionCurve()) {
                registry->Add(grip, boost::make_shared<Spline2DEditor>(axlePointer->GetFrictionCurve()));
                m_SubEditorPaths.push_back(grip);
            }
        }
        // These values belong to the whole car, so they are added once, outside the axle loop, and
        // sit beside the per-axle branches.
        m_Items.AddNumber(prefix + L"/Grip Curve/Global Grip Factor", car.Getter(&Car::GetGripFactor),
                          car.Setter(&Car::SetGripFactor), 0.0f, 1.0f);
        m_Items.AddNumber(prefix + L"/Suspension/Roll Damping", car.Getter(&Car::GetRollDamping),
                          car.Setter(&Car::SetRollDamping), 0.0f, 1.0f);
        m_Items.AddNumber(prefix + L"/Air/Drag", car.Getter(&Car::GetDragCoefficient),
                          car.Setter(&Car::SetDragCoefficient), 0.0f, 3.5f);
        m_Items.AddNumber(prefix + L"/Air/Downforce", car.Getter(&Car::GetDownForceCoefficient),
                          car.Setter(&Car::SetDownForceCoefficient), 2.5f, 4.0f);
    }

    typedef car::HealthComponent Health;
    const HeldComponent<Health> health(actor->FindComponent<Health>());
    // Both ways pass through the component's own accessors, with 0 to 100 as the range offered.
    if (health)
        m_Items.AddNumber(prefix + L"/Health", health.Getter(&Health::GetHealth), health.Setter(&Health::SetHealth),
                          0.0f, 100.0f);

    const cs::component_ptr<physics::RigidBodyComponent> body = actor->FindComponent<physics::RigidBodyComponent>();
    if (body) {
        // Registered at the car's own prefix, so the body's entries share the branch with the
        // items above. The path is stored for removal like those of the curves.
        registry->Add(prefix, boost::make_shared<RigidBodyEditor>(body));
        m_SubEditorPaths.push_back(prefix);
    }
}

// The path argument is not needed: the items and the stored paths already say what was added.
void CarEditor::OnRemovedFromDebugMenu(const qx::String&)
{
    m_Items.RemoveAll();
    // The sub-editors' items refer to the car's parts too: they go with it.
    orvostl::vector<qx::String> paths;
    // The swap leaves the member empty before any removal starts, so no path is removed twice and
    // a later add begins with a clean list.
    paths.swap(m_SubEditorPaths);
    DebugMenuManager* registry = DebugMenuManager::GetDebugMenuManager();
    for (const qx::String& path : paths)
        registry->Remove(path);
}

}  // namespace debug
}  // namespace zarn
