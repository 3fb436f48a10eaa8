/*
 * Builds one prefab per row of a size table and appends the finished bytes to the caller's file
 * list. For each row a tree of actors is put together in memory: a root with the physics and
 * traffic components, a scaled chassis below it, and two axles with two wheels each below that.
 * The box car's meshes and lamps are then added to the tree, which is serialised last. Nothing is
 * kept between cars except the running index that picks the next paint.
 */
#include "SampleTrafficCars.h"

#include <string>

#include "PrefabFile.h"
#include "SampleCarLighting.h"
#include "SampleCarModels.h"

namespace samplecontent {

namespace {

// One car's size: the chassis scale the box car's look is drawn at, the
// body's half extents, the radius other cars keep clear of, the body's
// height above the road line and the wheels' radius (metres).
struct TrafficShape {
    const char* name;
    float scaleX, scaleY, scaleZ;
    float halfX, halfY, halfZ;
    // In the table this is 0.1 to 0.15 m more than halfZ, so it follows the car's half length, not
    // its width.
    float radius;
    float restHeight;
    float wheelRadius;
    // The body of the box car's model it wears (empty: the box car's own).
    const wchar_t* body;
};

// Row order matters: it picks the paint, so inserting or moving a row repaints the cars after it.
const TrafficShape kShapes[] = {
    {"hatch", 0.95f, 0.95f, 0.85f, 0.85f, 0.5f, 1.85f, 2.0f, 0.5f, 0.3f, L"hatch"},
    {"sedan", 1.0f, 1.0f, 1.0f, 0.9f, 0.5f, 2.2f, 2.3f, 0.55f, 0.33f, L""},
    {"suv", 1.05f, 1.2f, 1.05f, 0.95f, 0.65f, 2.3f, 2.4f, 0.65f, 0.38f, L"hatch"},
    {"truck", 1.2f, 1.5f, 1.5f, 1.1f, 0.8f, 3.3f, 3.4f, 0.8f, 0.45f, L"pickup"},
    {"van", 1.1f, 1.35f, 1.15f, 1.0f, 0.7f, 2.5f, 2.6f, 0.7f, 0.36f, L"van"},
    {"wagon", 1.0f, 1.0f, 1.1f, 0.9f, 0.55f, 2.4f, 2.5f, 0.55f, 0.33f, L"hatch"},
    {"taxi", 1.0f, 1.0f, 1.0f, 0.9f, 0.5f, 2.2f, 2.3f, 0.55f, 0.33f, L""},
};

// In the chassis' own (unscaled) frame, as the box car has them.
constexpr float kTrafficWheelX = 0.8f;
constexpr float kTrafficAxleZ = 1.3f;

// The key names are parameters because the records differ in case: transforms use x, y, z, while
// the collider's HalfExtents uses X, Y, Z.
PrefabRecord AxisVector(const wchar_t* x, const wchar_t* y, const wchar_t* z, float a, float b, float c)
{
    return PrefabRecord().Float(x, a).Float(y, b).Float(z, c);
}

PrefabRecord ScaledTransform(float sx, float sy, float sz)
{
    return PrefabRecord(L"TransformComponent")
        .Object(L"LocalTranslation", AxisVector(L"x", L"y", L"z", 0.0f, 0.0f, 0.0f))
        .Object(L"LocalRotation", PrefabRecord().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f))
        .Object(L"LocalScale", AxisVector(L"x", L"y", L"z", sx, sy, sz));
}

// The locator alone holds the wheel's offset. The pivot stays at the locator's origin, so turning
// it spins the mesh below it about the wheel's own centre.
PrefabActor TrafficWheel(const std::wstring& corner, float x, float z, float radius)
{
    PrefabActor mesh{L"mesh", {TransformRecord(0.0f, 0.0f, 0.0f)}, {}};
    PrefabActor pivot{L"MESH_wheel_" + corner,
                      {TransformRecord(0.0f, 0.0f, 0.0f),
                       PrefabRecord(L"TrafficDriverWheelComponent").Float(L"Radius", radius)},
                      {mesh}};
    return PrefabActor{L"Locator_suspension_" + corner, {TransformRecord(x, 0.0f, z)}, {pivot}};
}

PrefabActor TrafficAxle(bool front, float wheelRadius)
{
    // The car faces -Z, so the front axle takes the negative offset. The chassis scale applies on
    // top: the truck's front right wheel, at (0.8, -1.3) here, ends up at (0.96, -1.95) from the
    // root.
    const float z = front ? -kTrafficAxleZ : kTrafficAxleZ;
    return PrefabActor{front ? L"FrontAxle" : L"RearAxle",
                       {TransformRecord(0.0f, 0.0f, 0.0f)},
                       {TrafficWheel(front ? L"front_left" : L"rear_left", -kTrafficWheelX, z, wheelRadius),
                        TrafficWheel(front ? L"front_right" : L"rear_right", kTrafficWheelX, z, wheelRadius)}};
}

std::string MakeTrafficCar(const TrafficShape& shape, const SamplePaint& paint)
{
    // The root keeps unit scale, so the collider's half extents are plain metres; only the chassis
    // below it is stretched.
    PrefabActor root{L"root",
                     {TransformRecord(0.0f, 0.0f, 0.0f),
                      PrefabRecord(L"RigidBodyComponent").Float(L"Mass", 600.0f).Int(L"CollisionGroup", 4),
                      PrefabRecord(L"BoxColliderComponent")
                          .Object(L"HalfExtents", AxisVector(L"X", L"Y", L"Z", shape.halfX, shape.halfY, shape.halfZ)),
                      PrefabRecord(L"VehicleInputStateComponent"), PrefabRecord(L"TrackPositionComponent"),
                      PrefabRecord(L"TrackFollowingComponent"),
                      PrefabRecord(L"TrafficDescriptionComponent")
                          .Float(L"Radius", shape.radius)
                          .Float(L"ChassisRestHeight", shape.restHeight)},
                     {}};
    root.children.push_back(PrefabActor{L"Chassis",
                                        {ScaledTransform(shape.scaleX, shape.scaleY, shape.scaleZ)},
                                        {TrafficAxle(true, shape.wheelRadius), TrafficAxle(false, shape.wheelRadius)}});
    BoxCarLook look;
    look.paint = SamplePaintLook(paint);
    look.body = shape.body;
    // Both calls get only the root, so the chassis has to be in the tree before they run.
    AddSampleBoxCarMeshes(root, look);
    AddSampleCarLighting(root);
    return WritePrefabFile(root);
}

}  // namespace

bool AppendSampleTrafficCars(std::vector<SampleContentFile>& files)
{
    const std::vector<SamplePaint>& paints = SampleTrafficPaints();
    size_t next = 0;
    for (const TrafficShape& shape : kShapes) {
        // The remainder lets a short paint list repeat, but the list needs at least one entry.
        const std::string bytes = MakeTrafficCar(shape, paints[next++ % paints.size()]);
        // Stops at the first failure; cars appended before it stay in the list.
        if (bytes.empty())
            return false;
        files.push_back({std::string("published/cars/traffic/traffic_") + shape.name + ".prefabs.sb", bytes});
    }
    return true;
}

}  // namespace samplecontent
