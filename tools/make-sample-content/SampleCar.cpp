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

namespace {

constexpr float kWheelX = 0.8f;
constexpr float kAxleZ = 1.3f;

PrefabRecord Gear(float maximumSpeed, float acceleration)
{
    return PrefabRecord().Float(L"MaximumSpeed", maximumSpeed).Float(L"Acceleration", acceleration);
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

PrefabActor Axle(bool front)
{
    const float z = front ? -kAxleZ : kAxleZ;
    const PrefabRecord axle = PrefabRecord(L"RaycastAxleComponent")
                                  .Int(L"FrontAxle", front ? 1 : 0)
                                  .Int(L"Driven", front ? 0 : 1)
                                  .Int(L"Steerable", front ? 1 : 0)
                                  .Float(L"GripFactor", 1.0f)
                                  .Float(L"Dampening", 4.5f)
                                  .Float(L"Stiffness", 55.0f)
                                  .List(L"FrictionCurve", {Node(0.0f, 0.0f), Node(2.0f, 90.0f), Node(10.0f, 60.0f),
                                                           Node(12.0f, 100.0f), Node(32.0f, 100.0f),
                                                           Node(360.0f, 100.0f)});
    return PrefabActor{front ? L"FrontAxle" : L"RearAxle",
                       {TransformRecord(0.0f, 0.0f, 0.0f), axle},
                       {Wheel(front ? L"front_left" : L"rear_left", -kWheelX, z),
                        Wheel(front ? L"front_right" : L"rear_right", kWheelX, z)}};
}

std::string MakeBoxCar(const BoxCarLook& look)
{
    const PrefabRecord engine =
        PrefabRecord(L"EngineComponent")
            .Float(L"MinRPM", 900.0f)
            .Float(L"MaxRPM", 7000.0f)
            .Float(L"ClutchTimeIn", 0.1f)
            .Float(L"ClutchTimeOut", 0.2f)
            .List(L"Gears", {Gear(8.0f, 6.0f), Gear(15.0f, 9.0f), Gear(25.0f, 7.5f), Gear(35.0f, 6.0f),
                             Gear(45.0f, 4.5f), Gear(55.0f, 3.0f)})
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
    root.children.push_back(PrefabActor{L"Chassis", {TransformRecord(0.0f, 0.0f, 0.0f)}, {Axle(true), Axle(false)}});
    AddSampleBoxCarMeshes(root, look);
    AddSampleCarLighting(root);
    AddSampleBoxCarEffects(root);
    return WritePrefabFile(root);
}

}  // namespace

std::string MakeSampleBoxCar()
{
    return MakeBoxCar(BoxCarLook());
}

std::string MakeSampleBoxCopCar()
{
    BoxCarLook look;
    look.lightBar = true;
    return MakeBoxCar(look);
}

}  // namespace samplecontent
