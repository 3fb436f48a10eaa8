#pragma once
// Car prefab and model files for the car loader's tests, written from the
// format tables (SbObjectBuilder for the prefab database, the model tests'
// ModelFileBuilder for ".m3g"), never through our own writers:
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

#include "support/SceneRecord.h"

namespace cartest {

constexpr int kMetalVertices = 3;
constexpr int kMetalLodVertices = 4;
constexpr int kLodVertices = 5;
constexpr int kWheelVertices = 3;

struct PrefabActor {
    std::string name;
    std::vector<support::SceneRecord> components;
    std::vector<PrefabActor> children;
};

// One prefab named prefabName whose actor tree is root.
std::string PrefabFile(const PrefabActor& root, const std::string& prefabName = "root");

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
