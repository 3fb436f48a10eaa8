#include "SampleCarLighting.h"

#include <cstdint>
#include <string>

#include "M3GWriter.h"

namespace samplecontent {

namespace {

constexpr int32_t kBlendAlpha = 64;
constexpr int32_t kBlendReplace = 68;
constexpr uint8_t kCullNone = 162;
constexpr uint8_t kWindingCCW = 168;

// The box car's half extents (SampleCar.cpp).
constexpr float kHalfWidth = 0.9f;
constexpr float kHalfHeight = 0.5f;
constexpr float kHalfLength = 2.2f;
// Where the lamps sit on the box, just proud of its front and back faces.
constexpr float kLampX = 0.6f;
constexpr float kLampY = 0.1f;
constexpr float kLampOut = 0.01f;

constexpr int kMapSize = 16;

PrefabRecord Vector(float x, float y, float z)
{
    return PrefabRecord().Float(L"X", x).Float(L"Y", y).Float(L"Z", z);
}

PrefabRecord Asset(const wchar_t* file, const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", file).Text(L"path", path);
}

const wchar_t kLightsAsset[] = L"published/models/cars/box_car_lights.m3g";

// The mesh component of one lamp of the lights model.
PrefabRecord Lamp(const std::wstring& mesh)
{
    return PrefabRecord(L"MeshComponent")
        .Object(L"VertexBuffer", Asset(kLightsAsset, mesh + L"/vertices"))
        .List(L"IndexBuffers", {Asset(kLightsAsset, mesh + L"/indices")})
        .List(L"Appearances", {Asset(kLightsAsset, mesh + L"/lit")});
}

// A quad of half size (w, h) in the X-Y plane as one strip, facing z.
M3GWriter::Ref Quad(M3GWriter& file, float w, float h, float z)
{
    return file.AddVertexArray({}, 3, {-w, -h, z, w, -h, z, -w, h, z, w, h, z});
}

// A flat quad on the ground (X-Z plane) as one strip; the shadow rewrites
// its vertices, so only its appearance matters.
std::string ShadowModel()
{
    M3GWriter file;
    const M3GWriter::Ref positions =
        file.AddVertexArray({}, 3, {-kHalfWidth, 0, -kHalfLength, kHalfWidth, 0, -kHalfLength, -kHalfWidth, 0,
                                    kHalfLength, kHalfWidth, 0, kHalfLength});
    const M3GWriter::Ref vertices = file.AddVertexBuffer({}, positions, 0xFFFFFFFFu);
    const M3GWriter::Ref strip = file.AddTriangleStrips({}, 0, {4});
    // A see-through black: the road shows through the shadow.
    const M3GWriter::Ref compositing = file.AddCompositingMode({}, true, false, kBlendAlpha);
    const M3GWriter::Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const M3GWriter::Ref look =
        file.AddAppearance(M3GWriter::Object{"blob", {}, {}}, compositing, polygon, 0x99000000u);
    const M3GWriter::Ref submesh = file.AddSubmesh({}, strip, look);
    if (!positions || !vertices)
        return std::string();
    const M3GWriter::Ref mesh = file.AddMesh(M3GWriter::Object{"shadow", {}, {}}, vertices, {submesh});
    file.AddGroup(M3GWriter::Object{"car_shadow", {}, {}}, {mesh});
    return file.Build();
}

std::string LightsModel()
{
    M3GWriter file;
    std::vector<M3GWriter::Ref> meshes;
    struct Lamp {
        const char* name;
        uint32_t argb;
    };
    for (const Lamp& lamp : {Lamp{"brakelight", 0xFFFF2020u}, Lamp{"headlight", 0xFFFFF0B0u}}) {
        const M3GWriter::Ref positions = Quad(file, 0.2f, 0.08f, 0.0f);
        const M3GWriter::Ref vertices = file.AddVertexBuffer({}, positions, 0xFFFFFFFFu);
        const M3GWriter::Ref strip = file.AddTriangleStrips({}, 0, {4});
        const M3GWriter::Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
        const M3GWriter::Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
        const M3GWriter::Ref look =
            file.AddAppearance(M3GWriter::Object{"lit", {}, {}}, compositing, polygon, lamp.argb);
        const M3GWriter::Ref submesh = file.AddSubmesh({}, strip, look);
        if (!positions || !vertices)
            return std::string();
        meshes.push_back(file.AddMesh(M3GWriter::Object{lamp.name, {}, {}}, vertices, {submesh}));
    }
    file.AddGroup(M3GWriter::Object{"lights", {}, {}}, meshes);
    return file.Build();
}

// Sky above, scenery below, in the side's colour: the map is read by the
// normals' x and z, so the rows run from behind the car to ahead of it.
std::string EnvironmentMap(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const int dx = 2 * x - (kMapSize - 1);
            const int dy = 2 * y - (kMapSize - 1);
            // Brightest in the middle (straight up), darker to the rim.
            const int fall = (dx * dx + dy * dy) / 4;
            const auto channel = [fall](uint8_t c) { return static_cast<uint8_t>(c > fall ? c - fall : 0); };
            rgba.insert(rgba.end(), {channel(r), channel(g), channel(b), 255});
        }
    }
    M3GWriter file;
    if (!file.AddImage(kMapSize, kMapSize, rgba, {}))
        return std::string();
    return file.Build();
}

}  // namespace

bool AppendSampleCarLighting(std::vector<SampleContentFile>& files)
{
    struct Map {
        const char* path;
        uint8_t r, g, b;
    };
    const Map maps[] = {
        {"published/textures/envmaps/texture_frontend_cop.m3g", 90, 120, 200},
        {"published/textures/envmaps/texture_frontend_racer.m3g", 200, 130, 70},
        {"published/textures/envmaps/texture_showroom_cop.m3g", 150, 170, 230},
        {"published/textures/envmaps/texture_showroom_racer.m3g", 230, 180, 120},
    };
    std::vector<SampleContentFile> made = {{"published/models/cars/car_shadow.m3g", ShadowModel()},
                                           {"published/models/cars/box_car_lights.m3g", LightsModel()}};
    for (const Map& map : maps)
        made.push_back({map.path, EnvironmentMap(map.r, map.g, map.b)});
    for (const SampleContentFile& file : made) {
        if (file.m_Bytes.empty())
            return false;
    }
    files.insert(files.end(), made.begin(), made.end());
    return true;
}

void AddSampleCarLighting(PrefabActor& root)
{
    root.children.push_back(
        PrefabActor{L"shadow",
                    {TransformRecord(0.0f, 0.0f, 0.0f),
                     PrefabRecord(L"ShadowComponent")
                         .Object(L"Min", Vector(-kHalfWidth, -kHalfHeight, -kHalfLength))
                         .Object(L"Max", Vector(kHalfWidth, kHalfHeight, kHalfLength))
                         .Text(L"LayerName", L"ShadowComponent")},
                    {}});
    const float front = -kHalfLength - kLampOut;
    PrefabActor lights{L"lights",
                       {TransformRecord(0.0f, 0.0f, 0.0f),
                        PrefabRecord(L"LightsComponent")
                            .List(L"LightMeshArray", {PrefabRecord().Text(L"path", L"headlight_l"),
                                                      PrefabRecord().Text(L"path", L"headlight_r")})},
                       {PrefabActor{L"headlight_l", {TransformRecord(-kLampX, kLampY, front), Lamp(L"headlight")}, {}},
                        PrefabActor{L"headlight_r", {TransformRecord(kLampX, kLampY, front), Lamp(L"headlight")}, {}}}};
    root.children.push_back(lights);
    const float back = kHalfLength + kLampOut;
    for (const float x : {-kLampX, kLampX}) {
        PrefabActor mesh{L"mesh", {TransformRecord(0.0f, 0.0f, 0.0f), Lamp(L"brakelight")}, {}};
        root.children.push_back(PrefabActor{
            x < 0.0f ? L"brakelight_l" : L"brakelight_r",
            {TransformRecord(x, kLampY, back),
             PrefabRecord(L"BrakelightComponent").Text(L"LayerName", L"BrakelightComponent")},
            {mesh}});
    }
}

}  // namespace samplecontent
