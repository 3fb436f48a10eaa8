#include "SampleCarLighting.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "PrefabFile.h"

namespace samplecontent {

namespace {

// The box car's half extents (SampleCar.cpp).
constexpr float kHalfWidth = 0.9f;
constexpr float kHalfHeight = 0.5f;
constexpr float kHalfLength = 2.2f;

constexpr int kMapSize = 16;
constexpr int kRaceMapSize = 64;

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, std::wcslen(start), start) == 0;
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

// A race's hemisphere map, added onto the paint and the glass: the sky's
// colour where the normals look up (the middle of the map), fading out to
// nothing where they lie flat (the rim), and a little less on the half
// the faces turned from the camera read, so that the top of a car shines
// and its sides and underside stay dark.
std::string RaceHemisphereMap(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kRaceMapSize; ++y) {
        for (int x = 0; x < kRaceMapSize; ++x) {
            const float dx = (2.0f * x - (kRaceMapSize - 1)) / kRaceMapSize;
            const float dy = (2.0f * y - (kRaceMapSize - 1)) / kRaceMapSize;
            float light = 1.0f - (dx * dx + dy * dy);
            if (light < 0.0f)
                light = 0.0f;
            if (dy < 0.0f)
                light *= 1.0f + 0.5f * dy;
            light *= light;
            const auto channel = [light](uint8_t c) { return static_cast<uint8_t>(c * light + 0.5f); };
            rgba.insert(rgba.end(), {channel(r), channel(g), channel(b), 255});
        }
    }
    M3GWriter file;
    if (!file.AddImage(kRaceMapSize, kRaceMapSize, rgba, {}))
        return std::string();
    return file.Build();
}

}  // namespace

const char kSampleRaceCopHemisphereMapPath[] = "published/textures/envmaps/texture_race_cop.m3g";
const char kSampleRaceRacerHemisphereMapPath[] = "published/textures/envmaps/texture_race_racer.m3g";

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
    std::vector<SampleContentFile> made = {{"published/models/cars/car_shadow.m3g", ShadowModel()}};
    for (const Map& map : maps)
        made.push_back({map.path, EnvironmentMap(map.r, map.g, map.b)});
    made.push_back({kSampleRaceCopHemisphereMapPath, RaceHemisphereMap(70, 90, 130)});
    made.push_back({kSampleRaceRacerHemisphereMapPath, RaceHemisphereMap(110, 90, 80)});
    for (const SampleContentFile& file : made) {
        if (file.m_Bytes.empty())
            return false;
    }
    files.insert(files.end(), made.begin(), made.end());
    return true;
}

void AddSampleCarLighting(PrefabActor& root)
{
    for (PrefabActor& chassis : root.children) {
        if (chassis.name != L"Chassis")
            continue;
        // Each lamp locator holds a child of its own name whose "mesh" is
        // the lamp (SampleCarModels.h).
        std::vector<PrefabRecord> headlights;
        std::vector<PrefabRecord> beams;
        for (PrefabActor& locator : chassis.children) {
            if (locator.children.empty())
                continue;
            // The beams ahead of the car shine with the headlights.
            if (locator.name == L"MESH_lightfx") {
                beams.push_back(PrefabRecord().Text(L"path", locator.name + L"/mesh"));
                continue;
            }
            PrefabActor& lamp = locator.children.front();
            if (StartsWith(locator.name, L"Locator_brakelight_"))
                lamp.components.push_back(
                    PrefabRecord(L"BrakelightComponent").Text(L"LayerName", L"BrakelightComponent"));
            else if (StartsWith(locator.name, L"Locator_headlight_"))
                headlights.push_back(PrefabRecord().Text(L"path", locator.name + L"/" + lamp.name + L"/mesh"));
        }
        headlights.insert(headlights.end(), beams.begin(), beams.end());
        chassis.components.push_back(PrefabRecord(L"LightsComponent").List(L"LightMeshArray", headlights));
    }
    root.children.push_back(
        PrefabActor{L"shadow",
                    {TransformRecord(0.0f, 0.0f, 0.0f),
                     PrefabRecord(L"ShadowComponent")
                         .Object(L"Min", VectorRecord(-kHalfWidth, -kHalfHeight, -kHalfLength))
                         .Object(L"Max", VectorRecord(kHalfWidth, kHalfHeight, kHalfLength))
                         .Text(L"LayerName", L"ShadowComponent")},
                    {}});
}

}  // namespace samplecontent
