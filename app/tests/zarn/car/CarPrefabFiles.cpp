#include "CarPrefabFiles.h"

#include "../../general/models/ModelFileBuilder.h"
#include "support/SbObjectBuilder.h"

namespace cartest {

using support::SbObjectBuilder;
using support::SceneRecord;

namespace {

int WriteActor(SbObjectBuilder& db, const PrefabActor& actor)
{
    const int record = db.Record("Actor");
    db.String(record, "name", actor.name);
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const PrefabActor& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    if (!actor.components.empty()) {
        std::vector<int> components;
        for (const SceneRecord& component : actor.components)
            components.push_back(component.Write(db));
        db.Ref(record, "components", db.Array(components));
    }
    return record;
}

SceneRecord AssetReference(const std::string& file, const std::string& path)
{
    return SceneRecord().String("asset", file).String("path", path);
}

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

PrefabActor Wheel(const std::string& side, float x, const CarPrefab& car)
{
    const std::string pivot = "MESH_wheel_rear_" + side;
    PrefabActor mesh{"mesh", {TransformRecord(0, 0, 0), MeshRecord(car.modelFile, "MESH_wheel/mesh", "tyre")}, {}};
    return PrefabActor{"Locator_suspension_rear_" + side,
                       {TransformRecord(x, 0.1f, 1.3f), SceneRecord("RaycastWheelComponent")
                                                            .Float("Radius", car.wheelRadius)
                                                            .Float("RestLength", 0.3f)},
                       {PrefabActor{pivot, {TransformRecord(0, 0, 0)}, {mesh}}}};
}

}  // namespace

std::string PrefabFile(const PrefabActor& root, const std::string& prefabName)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int actor = WriteActor(db, root);
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", prefabName);
    db.Ref(prefab, "data", actor);
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

SceneRecord TransformRecord(float x, float y, float z)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", y).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 0).Float("pitch", 0).Float("roll", 0))
        .Object("LocalScale", SceneRecord().Float("x", 1).Float("y", 1).Float("z", 1));
}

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
    parts.push_back(file.Group("MESH_wheel", {RowMesh(file, kWheelVertices, "tyre")}));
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
    if (car.restHeight >= 0.0f)
        raycastCar.Float("ChassisRestHeight", car.restHeight);
    PrefabActor root{"root", {TransformRecord(0, 2, 0)}, {}};
    root.components.push_back(SceneRecord("RigidBodyComponent").Float("Mass", 1200).Int("CollisionGroup", 1));
    root.components.push_back(raycastCar);
    if (car.ambientLighting)
        root.components.push_back(SceneRecord("AmbientLightingComponent"));
    if (car.nitro)
        root.components.push_back(SceneRecord("NitroComponent"));
    PrefabActor axle{"RearAxle",
                     {TransformRecord(0, 0, 0), SceneRecord("RaycastAxleComponent").Int("Driven", 1)},
                     {Wheel("left", -0.8f, car), Wheel("right", 0.8f, car)}};
    PrefabActor body{"MESH_metal", {TransformRecord(0, 0, 0)},
                     {PrefabActor{"mesh", {TransformRecord(0, 0, 0), MeshRecord(car.modelFile, "MESH_metal/mesh", "paint")}, {}}}};
    root.children.push_back(PrefabActor{"Chassis", {TransformRecord(0, 0, 0)}, {body, axle}});
    return PrefabFile(root);
}

}  // namespace cartest
