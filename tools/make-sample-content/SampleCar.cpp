#include "SampleCar.h"

#include <vector>

#include "PrefabFile.h"
#include "SampleCarEffects.h"
#include "SampleCarLighting.h"
#include "SampleCarModels.h"

namespace samplecontent {

const char kSampleBoxCarPath[] = "published/cars/models/box_car.prefabs.sb";
const char kSampleBoxCopCarPath[] = "published/cars/models/box_cop_car.prefabs.sb";
const wchar_t kSampleBoxCarAsset[] = L"/published/cars/models/box_car.prefabs.sb";
const wchar_t kSampleBoxCopCarAsset[] = L"/published/cars/models/box_cop_car.prefabs.sb";
const char kSampleTutorialCopCarPath[] = "published/cars/models/cop_car_03.prefabs.sb";

namespace {

constexpr float kWheelX = 0.8f;
constexpr float kAxleZ = 1.3f;

// A friction curve's nodes: slip angle (degrees) and the tyre's grip.
struct CurveNode {
    float slip;
    float grip;
};

// What tells one box car's handling from another's: each axle's friction
// curve, and the engine's gears' accelerations as multiples of the box
// car's, up to 25 m/s and above.
struct Handling {
    std::vector<CurveNode> front;
    std::vector<CurveNode> rear;
    float lowGearsScale;
    float highGearsScale;
};

// Full grip from 12 degrees of slip on: the car holds its line through a
// slide.
const std::vector<CurveNode> kBoxCarCurve = {{0.0f, 0.0f},   {2.0f, 90.0f},   {10.0f, 60.0f},
                                              {12.0f, 100.0f}, {32.0f, 100.0f}, {360.0f, 100.0f}};

Handling BoxCarHandling()
{
    return {kBoxCarCurve, kBoxCarCurve, 1.0f, 1.0f};
}

// The tutorial's police car: the box car's grip up to 10 degrees of slip,
// then a fall to a fiftieth of it past 20 degrees, and the front's to a
// tenth of that again past 60 (a car spun round by the handbrake slides on
// along its line, losing little speed, where the box car grips and stops);
// twice the box car's acceleration in the gears up to 25 m/s and four times
// in those above, so that the tutorial's short straights bring it past 30
// m/s before the handbrake turn. Round a bend on the autodrive's line it
// drives as the box car does.
Handling TutorialCopCarHandling()
{
    const std::vector<CurveNode> front = {{0.0f, 0.0f}, {2.0f, 90.0f}, {10.0f, 60.0f}, {14.0f, 10.0f},
                                          {20.0f, 2.0f}, {45.0f, 2.0f}, {60.0f, 0.2f}, {360.0f, 0.2f}};
    const std::vector<CurveNode> rear = {{0.0f, 0.0f},  {2.0f, 90.0f}, {10.0f, 60.0f},
                                         {14.0f, 10.0f}, {20.0f, 2.0f}, {360.0f, 2.0f}};
    return {front, rear, 2.0f, 4.0f};
}

PrefabRecord Gear(const Handling& handling, float maximumSpeed, float acceleration)
{
    const float scale = maximumSpeed > 25.0f ? handling.highGearsScale : handling.lowGearsScale;
    return PrefabRecord().Float(L"MaximumSpeed", maximumSpeed).Float(L"Acceleration", acceleration * scale);
}

PrefabRecord Node(float x, float y)
{
    return PrefabRecord().Float(L"X", x).Float(L"Y", y);
}

PrefabActor Wheel(const std::wstring& corner, float x, float z)
{
    PrefabActor mesh{L"mesh", {TransformRecord(0.0f, 0.0f, 0.0f)}, {}};
    PrefabActor pivot{L"MESH_wheel_" + corner, {TransformRecord(0.0f, 0.0f, 0.0f)}, {mesh}};
    return PrefabActor{L"Locator_suspension_" + corner,
                       {TransformRecord(x, 0.0f, z),
                        PrefabRecord(L"RaycastWheelComponent").Float(L"Radius", 0.33f).Float(L"RestLength", 0.3f)},
                       {pivot}};
}

PrefabActor Axle(const Handling& handling, bool front)
{
    std::vector<PrefabRecord> curve;
    for (const CurveNode& node : front ? handling.front : handling.rear)
        curve.push_back(Node(node.slip, node.grip));
    const float z = front ? -kAxleZ : kAxleZ;
    const PrefabRecord axle = PrefabRecord(L"RaycastAxleComponent")
                                  .Int(L"FrontAxle", front ? 1 : 0)
                                  .Int(L"Driven", front ? 0 : 1)
                                  .Int(L"Steerable", front ? 1 : 0)
                                  .Float(L"GripFactor", 1.0f)
                                  .Float(L"Dampening", 4.5f)
                                  .Float(L"Stiffness", 55.0f)
                                  .List(L"FrictionCurve", curve);
    return PrefabActor{front ? L"FrontAxle" : L"RearAxle",
                       {TransformRecord(0.0f, 0.0f, 0.0f), axle},
                       {Wheel(front ? L"front_left" : L"rear_left", -kWheelX, z),
                        Wheel(front ? L"front_right" : L"rear_right", kWheelX, z)}};
}

std::string MakeBoxCar(const BoxCarLook& look, const Handling& handling)
{
    const PrefabRecord engine =
        PrefabRecord(L"EngineComponent")
            .Float(L"MinRPM", 900.0f)
            .Float(L"MaxRPM", 7000.0f)
            .Float(L"ClutchTimeIn", 0.1f)
            .Float(L"ClutchTimeOut", 0.2f)
            .List(L"Gears", {Gear(handling, 8.0f, 6.0f), Gear(handling, 15.0f, 9.0f), Gear(handling, 25.0f, 7.5f),
                             Gear(handling, 35.0f, 6.0f), Gear(handling, 45.0f, 4.5f), Gear(handling, 55.0f, 3.0f)})
            .Float(L"MaxSpeed", 55.0f);
    const PrefabRecord car = PrefabRecord(L"RaycastCarComponent")
                                 .Float(L"GlobalGripFactor", 1.0f)
                                 .Float(L"DriftModeMaxTurningTorque", 4400.0f)
                                 .Float(L"ChassisRollDamping", 0.6f)
                                 .Float(L"DownForceCoefficient", 0.15f)
                                 .Float(L"ChassisRestHeight", 0.55f);
    PrefabActor root{L"root",
                     {TransformRecord(0.0f, 0.0f, 0.0f),
                      PrefabRecord(L"RigidBodyComponent").Float(L"Mass", 1200.0f).Int(L"CollisionGroup", 2),
                      PrefabRecord(L"BoxColliderComponent")
                          .Object(L"HalfExtents", PrefabRecord().Float(L"X", 0.9f).Float(L"Y", 0.5f).Float(L"Z", 2.2f)),
                      PrefabRecord(L"VehicleInputStateComponent"), engine, car,
                      PrefabRecord(L"TrackPositionComponent")},
                     {}};
    root.children.push_back(PrefabActor{L"Chassis", {TransformRecord(0.0f, 0.0f, 0.0f)}, {Axle(handling, true), Axle(handling, false)}});
    AddSampleBoxCarMeshes(root, look);
    AddSampleCarLighting(root);
    AddSampleBoxCarEffects(root);
    return WritePrefabFile(root);
}

}  // namespace

std::string MakeSampleBoxCar()
{
    return MakeBoxCar(BoxCarLook(), BoxCarHandling());
}

std::string MakeSampleBoxCopCar()
{
    BoxCarLook look;
    look.lightBar = true;
    return MakeBoxCar(look, BoxCarHandling());
}

std::string MakeSampleTutorialCopCar()
{
    BoxCarLook look;
    look.lightBar = true;
    return MakeBoxCar(look, TutorialCopCarHandling());
}

}  // namespace samplecontent
