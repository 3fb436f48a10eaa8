/*
 * Produces, as in-memory strings, a car's model file and the prefab that draws from it.
 * CarModelFile wraps row-shaped meshes in named groups, while CarPrefabFile builds an actor tree
 * whose mesh records point into that model by path and appearance name. Only those strings tie the
 * two together, so a group, mesh or appearance renamed on one side must be renamed on the other.
 */
#include "CarPrefabFiles.h"

#include "../../general/models/ModelFileBuilder.h"

namespace cartest {

using support::SceneActor;
using support::SceneRecord;

namespace {

SceneRecord AssetReference(const std::string& file, const std::string& path)
{
    return SceneRecord().String("asset", file).String("path", path);
}

// Vertices zigzag between y = 0 and y = 1, so no three neighbours lie on a line and each triangle
// has area. Five vertices give the triangles (0,1,2), (1,2,3) and (2,3,4); fewer than three give
// none. The fixed name "mesh" is the last part of the paths the prefab uses.
uint32_t RowMesh(modeltest::ModelFileBuilder& file, int vertices, const std::string& appearance)
{
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    for (int i = 0; i < vertices; ++i)
        xyz.insert(xyz.end(), {static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
    for (int i = 0; i + 2 < vertices; ++i)
        indices.insert(indices.end(), {static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1),
                                       static_cast<uint32_t>(i + 2)});
    const uint32_t buffer = file.FloatVertices(xyz);
    const uint32_t submesh = file.Submesh(file.Triangles(indices), file.Appearance(appearance));
    return file.Mesh("mesh", buffer, {submesh});
}

// Both sides draw the same model mesh; side only completes the actor names and x sets the
// position.
SceneActor Wheel(const std::string& side, float x, const CarPrefab& car)
{
    const std::string pivot = "MESH_wheel_rear_" + side;
    SceneActor mesh{"mesh", {TransformRecord(0, 0, 0), MeshRecord(car.modelFile, "MESH_wheel/mesh", "tyre")}, {}};
    return SceneActor{"Locator_suspension_rear_" + side,
                       {TransformRecord(x, 0.1f, 1.3f), SceneRecord("RaycastWheelComponent")
                                                            .Float("Radius", car.wheelRadius)
                                                            .Float("RestLength", 0.3f)},
                       {SceneActor{pivot, {TransformRecord(0, 0, 0)}, {mesh}}}};
}

}  // namespace

SceneRecord TransformRecord(float x, float y, float z)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", y).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 0).Float("pitch", 0).Float("roll", 0))
        .Object("LocalScale", SceneRecord().Float("x", 1).Float("y", 1).Float("z", 1));
}

// One index buffer and one appearance match the single submesh RowMesh writes. "MESH_wheel/mesh"
// with "tyre" refers to "MESH_wheel/mesh/vertices", "MESH_wheel/mesh/indices" and
// "MESH_wheel/mesh/tyre".
SceneRecord MeshRecord(const std::string& modelFile, const std::string& meshPath, const std::string& appearance)
{
    return SceneRecord("MeshComponent")
        .Object("VertexBuffer", AssetReference(modelFile, meshPath + "/vertices"))
        .Objects("IndexBuffers", {AssetReference(modelFile, meshPath + "/indices")})
        .Objects("Appearances", {AssetReference(modelFile, meshPath + "/" + appearance)});
}

std::string CarModelFile(const CarModel& model)
{
    modeltest::ModelFileBuilder file;
    std::vector<uint32_t> parts;
    parts.push_back(file.Group("MESH_metal", {RowMesh(file, kMetalVertices, "paint")}));
    if (model.metalLod)
        parts.push_back(file.Group("MESH_metal_lod", {RowMesh(file, kMetalLodVertices, "paint")}));
    if (model.lod)
        parts.push_back(file.Group("MESH_lod", {RowMesh(file, kLodVertices, "paint")}));
    // Has as many vertices as the metal body, so the count alone can't tell these two apart.
    parts.push_back(file.Group("MESH_wheel", {RowMesh(file, kWheelVertices, "tyre")}));
    // The parent takes its children's ids, so they must be written first.
    file.Group("car", parts);
    return file.Build();
}

std::string TextureFile()
{
    modeltest::ModelFileBuilder file;
    file.Image(200);
    return file.Build();
}

std::string CarPrefabFile(const CarPrefab& car)
{
    SceneRecord raycastCar("RaycastCarComponent");
    // Zero is still written; only a negative height leaves the key out.
    if (car.restHeight >= 0.0f)
        raycastCar.Float("ChassisRestHeight", car.restHeight);
    SceneActor root{"root", {TransformRecord(0, 2, 0)}, {}};
    root.components.push_back(SceneRecord("RigidBodyComponent").Float("Mass", 1200).Int("CollisionGroup", 1));
    root.components.push_back(raycastCar);
    if (car.ambientLighting)
        root.components.push_back(SceneRecord("AmbientLightingComponent"));
    if (car.nitro)
        root.components.push_back(SceneRecord("NitroComponent"));
    SceneActor axle{"RearAxle",
                     {TransformRecord(0, 0, 0), SceneRecord("RaycastAxleComponent").Int("Driven", 1)},
                     {Wheel("left", -0.8f, car), Wheel("right", 0.8f, car)}};
    // Names the plain metal mesh even when the model also holds lod groups.
    SceneActor body{"MESH_metal", {TransformRecord(0, 0, 0)},
                     {SceneActor{"mesh", {TransformRecord(0, 0, 0), MeshRecord(car.modelFile, "MESH_metal/mesh", "paint")}, {}}}};
    // Copies body and axle, so both must be complete by now.
    root.children.push_back(SceneActor{"Chassis", {TransformRecord(0, 0, 0)}, {body, axle}});
    return support::TrackSceneBuilder::Prefab(root);
}

}  // namespace cartest
