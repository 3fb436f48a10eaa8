#include "SampleShowroom.h"

#include <string>

#include "SampleTextures.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "SceneDatabaseFile.h"

namespace samplecontent {

namespace {

const char kModelPath[] = "published/scenes/showroom.m3g";
const wchar_t kModelAsset[] = L"/published/scenes/showroom.m3g";
const char kCopScenePath[] = "published/scenes/showroom_cop.scene.sb";
const char kRacerScenePath[] = "published/scenes/showroom_racer.scene.sb";

constexpr float kFloorHalf = 12.0f;
constexpr float kBackdropHalfWidth = 14.0f;
constexpr float kBackdropHeight = 10.0f;
constexpr float kLampHalf = 0.6f;
constexpr float kLampHeight = 4.0f;
// 0xAARRGGBB: the floors let the mirror car show through.
constexpr uint32_t kCopFloor = 0x9A3050A0u;
constexpr uint32_t kRacerFloor = 0x9AA05A28u;
// The walls' tint over their concrete: a lit grey.
constexpr uint32_t kBackdrop = 0xFFB4B8C0u;
constexpr uint32_t kLamp = 0xFFF0F0E0u;

using Ref = M3GWriter::Ref;
using V = std::vector<float>;

// A two-triangle strip of four corners, with the given colour.
Ref AddQuad(M3GWriter& file, const std::string& name, const V& corners, uint32_t argb, bool blended)
{
    const Ref compositing = file.AddCompositingMode({}, true, !blended, blended ? kBlendAlpha : kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref positions = file.AddVertexArray({}, 3, corners);
    if (!compositing || !polygon || !positions)
        return 0;
    return file.AddMesh({name, {}, {}}, file.AddVertexBuffer({"vertices", {}, {}}, positions, argb),
                        {file.AddSubmesh({}, file.AddTriangleStrips({"indices", {}, {}}, 0, {4}),
                                         file.AddAppearance({"look", {}, {}}, compositing, polygon, argb))});
}

// Four walls round the mark, kBackdropHalfWidth out and kBackdropHeight
// high, as one list of triangles, faced with the scenery's concrete panels
// (one repeat every kConcreteRepeatMetres) in the colour.
Ref AddWalls(M3GWriter& file, const std::string& name, uint32_t argb)
{
    const float w = kBackdropHalfWidth;
    const float h = kBackdropHeight;
    const float corners[4][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}};
    V positions;
    V coords;
    std::vector<uint32_t> indices;
    for (int i = 0; i < 4; ++i) {
        const float* a = corners[i];
        const float* b = corners[(i + 1) % 4];
        const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
        positions.insert(positions.end(), {a[0], 0.0f, a[1], b[0], 0.0f, b[1], a[0], h, a[1], b[0], h, b[1]});
        const float u = 2.0f * w / kConcreteRepeatMetres, v = h / kConcreteRepeatMetres;
        coords.insert(coords.end(), {0.0f, 0.0f, u, 0.0f, 0.0f, v, u, v});
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 1, first + 3});
    }
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    M3GWriter::VertexBufferParts parts;
    parts.positions = file.AddVertexArray({}, 3, positions);
    parts.texCoords = file.AddVertexArray({}, 2, coords);
    const Ref concrete = AddSampleTexture(file, MakeSampleConcreteImage());
    const Ref triangles = file.AddTriangleList({"indices", {}, {}}, indices);
    if (!compositing || !polygon || !parts.positions || !parts.texCoords || !concrete || !triangles)
        return 0;
    return file.AddMesh({name, {}, {}}, file.AddVertexBuffer({"vertices", {}, {}}, parts),
                        {file.AddSubmesh({}, triangles, file.AddAppearance({"look", {}, {}}, compositing,
                                                                          polygon, argb, {concrete}))});
}

std::string MakeModel()
{
    M3GWriter file;
    const float f = kFloorHalf;
    const Ref copFloor = AddQuad(file, "floor_cop", {-f, 0.0f, -f, f, 0.0f, -f, -f, 0.0f, f, f, 0.0f, f}, kCopFloor, true);
    const Ref racerFloor =
        AddQuad(file, "floor_racer", {-f, 0.0f, -f, f, 0.0f, -f, -f, 0.0f, f, f, 0.0f, f}, kRacerFloor, true);
    const Ref backdrop = AddWalls(file, "backdrop", kBackdrop);
    const float l = kLampHalf;
    const Ref lamp = AddQuad(file, "lamp", {-l, 0.0f, -l, l, 0.0f, -l, -l, 0.0f, l, l, 0.0f, l}, kLamp, false);
    if (!copFloor || !racerFloor || !backdrop || !lamp)
        return std::string();
    file.AddGroup(M3GWriter::Object{"showroom", {}, {}}, {copFloor, racerFloor, backdrop, lamp});
    return file.Build();
}

std::string MakeScene(bool cop)
{
    namespace sf = scenefile;
    sf::DatabaseFile file;
    const sf::Actor actors[] = {
        {L"car_locator", {sf::TransformObject(file, 0.0f, 0.0f, 0.0f)}, {}},
        {L"floor",
         {sf::TransformObject(file, 0.0f, 0.0f, 0.0f), sf::MeshOf(file, kModelAsset, cop ? L"floor_cop" : L"floor_racer")},
         {}},
        {L"backdrop", {sf::TransformObject(file, 0.0f, 0.0f, 0.0f), sf::MeshOf(file, kModelAsset, L"backdrop")}, {}},
        {L"lamp",
         {sf::TransformObject(file, 0.0f, kLampHeight, 0.0f), sf::MeshOf(file, kModelAsset, L"lamp"),
          file.Write(L"M3GAnimatorComponent", sf::Fields())},
         {}},
    };
    std::vector<sf::sb::Object> written;
    for (const sf::Actor& actor : actors)
        written.push_back(sf::WriteTrackActor(file, actor));
    const sf::sb::Object data = file.Bag(sf::Fields().List(L"actors", written));
    file.SetRoot(L"asset", file.Write(L"Asset", sf::Fields().Object(L"data", data)));
    return file.Save();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleShowroom()
{
    const std::string model = MakeModel();
    const std::string cop = MakeScene(true);
    const std::string racer = MakeScene(false);
    if (model.empty() || cop.empty() || racer.empty())
        return {};
    return {SampleContentFile{kModelPath, model}, SampleContentFile{kCopScenePath, cop},
            SampleContentFile{kRacerScenePath, racer}};
}

}  // namespace samplecontent
