#pragma once
// Car prefab and model files for the car loader's tests, written from the
// format tables (the track tests' TrackSceneBuilder for the prefab database,
// the model tests' ModelFileBuilder for ".m3g"), never through our own
// writers:
//
//   prefab "root":  root      Transform, RigidBody, RaycastCar ("ChassisRestHeight"),
//                             AmbientLighting
//                     Chassis
//                       MESH_metal/mesh   MeshComponent -> "MESH_metal/mesh/..." of the model
//                       RearAxle          RaycastAxle
//                         Locator_suspension_rear_left|right   RaycastWheel ("Radius")
//                           MESH_wheel_rear_left|right/mesh    the wheel model
//   model:          Group "car" { Group "MESH_metal" { Mesh }, [Group "MESH_metal_lod" { Mesh }],
//                                 [Group "MESH_lod" { Mesh }], Group "MESH_wheel" { Mesh } }
//
// The body meshes have different vertex counts (kMetalVertices ...), so a
// loaded car tells which one the asset filter chose.

#include <string>
#include <vector>

#include "../track/TrackSceneBuilder.h"
#include "qx/componentsold/ComponentType.h"
#include "support/SceneRecord.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"

namespace cartest {

// The component types car prefabs name: the game's registered ones and the
// car's own, which the application does not register yet. Inline, for the
// benchmarks too.
inline void RegisterCarPrefabTypes()
{
    zarn::RegisterComponentTypes();
    for (const qx::componentsold::ComponentType* type :
         {zarn::car::VehicleInputStateComponent::Type(), zarn::car::EngineComponent::Type(),
          zarn::car::RaycastCarComponent::Type(), zarn::car::RaycastAxleComponent::Type(),
          zarn::car::RaycastWheelComponent::Type()})
        qx::componentsold::ComponentType::RegisterComponentType(type);
}

constexpr int kMetalVertices = 3;
constexpr int kMetalLodVertices = 4;
constexpr int kLodVertices = 5;
constexpr int kWheelVertices = 3;

// "TransformComponent" at (x, y, z), no rotation, unit scale.
support::SceneRecord TransformRecord(float x, float y, float z);
// A "MeshComponent" drawing the mesh at meshPath ("MESH_metal/mesh") of the
// model file: its vertices, its indices and its appearance by name.
support::SceneRecord MeshRecord(const std::string& modelFile, const std::string& meshPath,
                                const std::string& appearance);

struct CarModel {
    bool metalLod = false;
    bool lod = false;
};
std::string CarModelFile(const CarModel& model);
// An ".m3g" file whose first object is a one-pixel image.
std::string TextureFile();

struct CarPrefab {
    std::string modelFile;
    // "ChassisRestHeight"; no key when negative.
    float restHeight = 0.55f;
    float wheelRadius = 0.33f;
    bool ambientLighting = true;
    // A "NitroComponent" on the root.
    bool nitro = false;
};
std::string CarPrefabFile(const CarPrefab& car);

}  // namespace cartest
