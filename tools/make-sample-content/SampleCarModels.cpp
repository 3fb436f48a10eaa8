#include "SampleCarModels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "SampleSoundBank.h"

namespace samplecontent {

const char kSampleBoxCarModelPath[] = "published/models/cars/box_car.m3g";
const char kSampleWheelTexturePath[] = "published/textures/cars/texture_wheels_blurry.m3g";
const char kSampleLockedTexturePath[] = "published/textures/cars/texture_car_locked.m3g";
const wchar_t kSampleBoxCarModelAsset[] = L"/published/models/cars/box_car.m3g";

namespace {

using Ref = M3GWriter::Ref;

constexpr uint8_t kCullBack = 160;
// Quantised values stay within +-32,750, clear of the ends of 16 bits.
constexpr float kQuantRange = 32750.0f;
constexpr float kTexCoordScale = 1.0f / 32000.0f;
constexpr int kWheelSegments = 12;
constexpr float kWheelRadius = 0.33f;
constexpr float kWheelHalfWidth = 0.11f;
constexpr int kTextureSize = 16;

struct Vec {
    float x, y, z;
};

// Model-unit geometry before it is quantised.
struct Geometry {
    std::vector<Vec> positions;
    std::vector<Vec> normals;  // unit length
    std::vector<float> coords;  // s, t per vertex
    std::vector<uint32_t> indices;

    // Four corners c + su u + sv v, counter-clockwise seen from n = u x v.
    void Quad(const Vec& c, const Vec& u, const Vec& v, const Vec& n)
    {
        const uint32_t first = static_cast<uint32_t>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            positions.push_back({c.x + k[0] * u.x + k[1] * v.x, c.y + k[0] * u.y + k[1] * v.y,
                                 c.z + k[0] * u.z + k[1] * v.z});
            normals.push_back(n);
            coords.push_back((k[0] + 1.0f) * 0.5f);
            coords.push_back((k[1] + 1.0f) * 0.5f);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }

    // An axis-aligned box, every face outward.
    void Box(const Vec& low, const Vec& high)
    {
        const Vec c{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
        const Vec h{(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2};
        Quad({c.x + h.x, c.y, c.z}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0});
        Quad({c.x - h.x, c.y, c.z}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
        Quad({c.x, c.y + h.y, c.z}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0});
        Quad({c.x, c.y - h.y, c.z}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
        Quad({c.x, c.y, c.z + h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
        Quad({c.x, c.y, c.z - h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
    }

    // A wheel turning about x: the tread, the hub face at +x (outward on a
    // right wheel) and the inner face.
    void Wheel()
    {
        const float step = 6.2831853f / kWheelSegments;
        for (int i = 0; i < kWheelSegments; ++i) {
            const float a0 = step * i;
            const float a1 = step * (i + 1);
            const float am = (a0 + a1) / 2;
            const float half = std::sin(step / 2) * kWheelRadius;
            const float mid = std::cos(step / 2) * kWheelRadius;
            // Tread: the quad at angle am, tangent along the turn.
            Quad({0, mid * std::sin(am), mid * std::cos(am)}, {kWheelHalfWidth, 0, 0},
                 {0, half * std::cos(am), -half * std::sin(am)}, {0, std::sin(am), std::cos(am)});
            for (const float side : {1.0f, -1.0f}) {
                const uint32_t first = static_cast<uint32_t>(positions.size());
                // Counter-clockwise seen from outside the face.
                const float angles[3] = {0.0f, side > 0 ? a1 : a0, side > 0 ? a0 : a1};
                for (int k = 0; k < 3; ++k) {
                    const float r = k == 0 ? 0.0f : kWheelRadius;
                    positions.push_back({side * kWheelHalfWidth, r * std::sin(angles[k]), r * std::cos(angles[k])});
                    normals.push_back({side, 0, 0});
                    coords.push_back(0.5f + 0.5f * (r / kWheelRadius) * std::cos(angles[k]));
                    coords.push_back(0.5f + 0.5f * (r / kWheelRadius) * std::sin(angles[k]));
                }
                indices.insert(indices.end(), {first, first + 1, first + 2});
            }
        }
    }
};

struct MeshLook {
    uint32_t argb;
    int32_t blending;
    float alphaThreshold;
};

// One named mesh of the model: quantised positions and coordinates, byte
// normals, its triangles and its appearance "look".
Ref AddMesh(M3GWriter& file, const std::string& name, const Geometry& g, const MeshLook& look, Ref polygon)
{
    Vec low = g.positions.front();
    Vec high = low;
    for (const Vec& p : g.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1e-3f});
    M3GWriter::VertexBufferParts parts;
    parts.positionScale = extent / (2.0f * kQuantRange);
    parts.positionBias[0] = (low.x + high.x) / 2;
    parts.positionBias[1] = (low.y + high.y) / 2;
    parts.positionBias[2] = (low.z + high.z) / 2;
    std::vector<int32_t> positions;
    std::vector<int32_t> normals;
    std::vector<int32_t> coords;
    for (size_t i = 0; i < g.positions.size(); ++i) {
        const Vec& p = g.positions[i];
        const float values[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
            positions.push_back(static_cast<int32_t>(std::lround((values[k] - parts.positionBias[k]) / parts.positionScale)));
        const Vec& n = g.normals[i];
        for (const float c : {n.x, n.y, n.z})
            normals.push_back(static_cast<int32_t>(std::lround(c * 127.0f)));
    }
    for (float c : g.coords)
        coords.push_back(static_cast<int32_t>(std::lround(c / kTexCoordScale)));
    parts.positions = file.AddIntegerVertexArray({}, 2, 3, positions);
    parts.normals = file.AddIntegerVertexArray({}, 1, 3, normals);
    parts.texCoords = file.AddIntegerVertexArray({}, 2, 2, coords);
    parts.texCoordScale = kTexCoordScale;
    if (!parts.positions || !parts.normals || !parts.texCoords)
        return 0;
    const Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    const Ref triangles = file.AddTriangleList({"indices", {}, {}}, g.indices);
    const Ref compositing = file.AddCompositingMode({}, true, look.blending != kBlendAlpha, look.blending,
                                                    look.alphaThreshold);
    const Ref appearance = file.AddAppearance({"look", {}, {}}, compositing, polygon, look.argb);
    if (!triangles)
        return 0;
    return file.AddMesh({name, {}, {}}, vertices, {file.AddSubmesh({}, triangles, appearance)});
}

Geometry Boxes(std::initializer_list<std::pair<Vec, Vec>> boxes)
{
    Geometry g;
    for (const auto& b : boxes)
        g.Box(b.first, b.second);
    return g;
}

// Body from the sills to the waist, 1.8 m wide and 4.4 m long around the
// chassis origin, as the box collider is.
const std::pair<Vec, Vec> kLowerBody = {{-0.9f, -0.3f, -2.2f}, {0.9f, 0.25f, 2.2f}};

PrefabRecord CarAsset(const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", kSampleBoxCarModelAsset).Text(L"path", path);
}

PrefabRecord LocalTransform(float x, float y, float z, float scaleX)
{
    return PrefabRecord(L"TransformComponent")
        .Object(L"LocalTranslation", PrefabRecord().Float(L"x", x).Float(L"y", y).Float(L"z", z))
        .Object(L"LocalRotation", PrefabRecord().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f))
        .Object(L"LocalScale", PrefabRecord().Float(L"x", scaleX).Float(L"y", 1.0f).Float(L"z", 1.0f));
}

PrefabRecord MeshComponent(const std::wstring& mesh)
{
    return PrefabRecord(L"MeshComponent")
        .Object(L"VertexBuffer", CarAsset(mesh + L"/vertices"))
        .List(L"IndexBuffers", {CarAsset(mesh + L"/indices")})
        .List(L"Appearances", {CarAsset(mesh + L"/look")});
}

PrefabActor MeshActor(const std::wstring& mesh)
{
    return PrefabActor{L"mesh", {LocalTransform(0, 0, 0, 1.0f), MeshComponent(mesh)}, {}};
}

// A lamp locator with the lamp under a child of the locator's own name.
PrefabActor Lamp(const std::wstring& locator, const std::wstring& mesh, float x, float y, float z)
{
    PrefabActor inner{locator, {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(mesh)}};
    return PrefabActor{locator, {LocalTransform(x, y, z, 1.0f)}, {inner}};
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ImageFile(uint32_t light, uint32_t dark, int stripes)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const uint32_t c = ((x * stripes / kTextureSize) + (y * stripes / kTextureSize)) % 2 ? dark : light;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    }
    M3GWriter file;
    if (!file.AddImage(kTextureSize, kTextureSize, rgba, {}))
        return std::string();
    return file.Build();
}

struct Description {
    const char* path;
    const wchar_t* maker;
    const wchar_t* model;
    float acceleration, handling, nitro, speed;
    int32_t red, green, blue;
    // The colour as top-level channels instead of "DefaultCarColor".
    bool topLevelColour;
};

const Description kDescriptions[] = {
    {"published/cars/cop_a.prefabs.sb", L"CAR_MAKER_HALBERD", L"CAR_MODEL_SENTINEL", 5.5f, 6.0f, 4.5f, 6.0f, 235, 235,
     240, false},
    {"published/cars/racer_a.prefabs.sb", L"CAR_MAKER_CORVANE", L"CAR_MODEL_SPARROW", 6.5f, 5.5f, 6.0f, 6.5f, 200,
     100, 50, false},
    {"published/cars/racer_b.prefabs.sb", L"CAR_MAKER_CORVANE", L"CAR_MODEL_MISTRAL", 7.0f, 6.5f, 5.0f, 7.5f, 30, 90,
     200, true},
};

}  // namespace

std::string MakeSampleBoxCarModel()
{
    M3GWriter file;
    const Ref polygon = file.AddPolygonMode({}, kCullBack, kWindingCCW);
    const MeshLook paint{0xFFFFFFFFu, kBlendReplace, 0.0f};
    Geometry wheel;
    wheel.Wheel();
    const struct {
        const char* name;
        Geometry geometry;
        MeshLook look;
    } meshes[] = {
        {"MESH_metal", Boxes({kLowerBody, {{-0.7f, 0.25f, -2.0f}, {0.7f, 0.3f, -0.7f}}}), paint},
        {"MESH_metal_lod", Boxes({kLowerBody}), paint},
        {"MESH_windows", Boxes({{{-0.75f, 0.25f, -0.6f}, {0.75f, 0.65f, 1.0f}}}), {0xFF2A3848u, kBlendReplace, 0.0f}},
        {"MESH_plastic",
         Boxes({{{-0.92f, -0.35f, -2.3f}, {0.92f, -0.1f, -2.15f}}, {{-0.92f, -0.35f, 2.15f}, {0.92f, -0.1f, 2.3f}}}),
         {0xFF1E1E1Eu, kBlendReplace, 0.0f}},
        {"MESH_lights",
         Boxes({{{-0.75f, -0.05f, -2.24f}, {-0.45f, 0.12f, -2.2f}}, {{0.45f, -0.05f, -2.24f}, {0.75f, 0.12f, -2.2f}}}),
         {0xFFDDDDD0u, kBlendReplace, 0.0f}},
        {"MESH_badging", Boxes({{{-0.2f, 0.0f, 2.2f}, {0.2f, 0.1f, 2.22f}}}), {0xFFC8A040u, kBlendReplace, 0.5f}},
        {"MESH_lightfx", Boxes({{{-0.8f, -0.08f, -2.4f}, {0.8f, 0.15f, -2.36f}}}), {0x80FFFFE0u, kBlendAlpha, 0.0f}},
        {"MESH_cop", Boxes({{{-0.5f, 0.65f, 0.1f}, {0.5f, 0.75f, 0.3f}}}), {0xFF2040FFu, kBlendReplace, 0.0f}},
        {"brakelight", Boxes({{{-0.15f, -0.05f, -0.01f}, {0.15f, 0.05f, 0.01f}}}), {0xFFFF2020u, kBlendReplace, 0.0f}},
        {"headlight", Boxes({{{-0.15f, -0.05f, -0.01f}, {0.15f, 0.05f, 0.01f}}}), {0xFFFFFFF0u, kBlendReplace, 0.0f}},
        {"wheel", wheel, {0xFF303030u, kBlendReplace, 0.0f}},
        {"bonnet", Boxes({{{-0.7f, 0.25f, -2.0f}, {0.7f, 0.3f, -0.7f}}}), paint},
    };
    std::vector<Ref> children;
    for (const auto& m : meshes) {
        const Ref mesh = AddMesh(file, m.name, m.geometry, m.look, polygon);
        if (!mesh)
            return std::string();
        children.push_back(mesh);
    }
    file.AddGroup({"box_car", {}, {}}, children);
    return file.Build();
}

std::string MakeSampleWheelTexture()
{
    return ImageFile(0xFF606060u, 0xFF404040u, 4);
}

std::string MakeSampleLockedTexture()
{
    return ImageFile(0xFF505058u, 0xFF202024u, 2);
}

void AddSampleBoxCarMeshes(PrefabActor& root)
{
    for (PrefabActor& chassis : root.children) {
        if (chassis.name != L"Chassis")
            continue;
        for (PrefabActor& axle : chassis.children) {
            for (PrefabActor& locator : axle.children) {
                if (locator.children.empty())
                    continue;
                PrefabActor& pivot = locator.children.front();
                // One wheel mesh serves all four: the left pivots mirror it
                // so that its hub faces outward.
                if (EndsWith(pivot.name, L"_left") && !pivot.components.empty())
                    pivot.components.front() = LocalTransform(0, 0, 0, -1.0f);
                for (PrefabActor& mesh : pivot.children)
                    mesh.components.push_back(MeshComponent(L"wheel"));
            }
        }
        for (const wchar_t* mesh : {L"MESH_metal", L"MESH_windows", L"MESH_plastic", L"MESH_lights", L"MESH_badging",
                                    L"MESH_lightfx", L"MESH_cop"})
            chassis.children.push_back(PrefabActor{mesh, {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(mesh)}});
        chassis.children.push_back(Lamp(L"Locator_brakelight_left", L"brakelight", -0.6f, 0.05f, 2.21f));
        chassis.children.push_back(Lamp(L"Locator_brakelight_right", L"brakelight", 0.6f, 0.05f, 2.21f));
        chassis.children.push_back(Lamp(L"Locator_headlight_left", L"headlight", -0.6f, 0.04f, -2.25f));
        chassis.children.push_back(Lamp(L"Locator_headlight_right", L"headlight", 0.6f, 0.04f, -2.25f));
    }
    root.children.push_back(PrefabActor{L"Bonnet", {LocalTransform(0, 0, 0, 1.0f)}, {MeshActor(L"bonnet")}});
}

bool AddSampleCarModels(std::vector<SampleContentFile>& files)
{
    const std::string model = MakeSampleBoxCarModel();
    const std::string wheels = MakeSampleWheelTexture();
    const std::string locked = MakeSampleLockedTexture();
    if (model.empty() || wheels.empty() || locked.empty())
        return false;
    files.push_back({kSampleBoxCarModelPath, model});
    files.push_back({kSampleWheelTexturePath, wheels});
    files.push_back({kSampleLockedTexturePath, locked});
    const std::string engine(kSampleEngineName);
    for (const Description& d : kDescriptions) {
        PrefabRecord car(L"CarDescriptionComponent");
        car.Text(L"Manufacturer", d.maker)
            .Text(L"Model", d.model)
            .Text(L"PrefabFilename", L"/published/cars/models/box_car.prefabs.sb")
            .Text(L"SoundBaseName", std::wstring(engine.begin(), engine.end()))
            .Float(L"Acceleration", d.acceleration)
            .Float(L"Handling", d.handling)
            .Float(L"Nitro", d.nitro)
            .Float(L"Speed", d.speed);
        if (d.topLevelColour) {
            car.Int(L"Red", d.red).Int(L"Green", d.green).Int(L"Blue", d.blue);
        } else {
            car.Object(L"DefaultCarColor", PrefabRecord().Int(L"Red", d.red).Int(L"Green", d.green).Int(L"Blue", d.blue));
        }
        const std::string bytes = WritePrefabFile(std::vector<PrefabRecord>{car});
        if (bytes.empty())
            return false;
        files.push_back({d.path, bytes});
    }
    return true;
}

}  // namespace samplecontent
