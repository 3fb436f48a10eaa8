/*
 * Builds the oil slick's three files in memory and adds the roadblock's box to a track model that
 * the caller is writing. MakeSampleGadgetsRoad gathers the slick's files from three helpers, each
 * of which fills a writer of its own and returns the built bytes. The model and image helpers
 * report failure as an empty string. AddSampleRoadblockMesh instead works on the caller's writer,
 * so building that file stays with the caller.
 */
#include "SampleGadgetsRoad.h"

#include <cmath>
#include <cstdint>

#include "ClipTable.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"

namespace samplecontent {

const float kSampleRoadblockHalfExtents[3] = {0.25f, 0.5f, 5.0f};
// Equal to the half height above, so the box's underside lies on the slot: 0.5 - 0.5 = 0. Change
// the two together.
const float kSampleRoadblockCentreHeight = 0.5f;

namespace {

constexpr uint32_t kBarrierRed = 0xFFD02018u;
constexpr uint32_t kOilBlack = 0xC0101010u;
constexpr int kSplatSize = 32;  // texels a side

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;
using F = OldFormatFile;

// A fan of four triangles from the nozzle, opening 1.5 m backwards (+Z)
// and 1 m wide, sloping down to the road.
std::string SprayModel()
{
    // The nozzle comes first, then the far edge from x = -0.5 to 0.5. The edge hangs lowest in the
    // middle, -0.4 against -0.3 at its ends.
    const std::vector<float> positions = {0.0f,  0.0f,  0.0f, -0.5f, -0.3f, 1.5f, -0.25f, -0.35f, 1.5f,
                                          0.0f, -0.4f, 1.5f, 0.25f, -0.35f, 1.5f, 0.5f,   -0.3f,  1.5f};
    M3GWriter file;
    const Ref array = file.AddVertexArray({}, 3, positions);
    const Ref vertices = file.AddVertexBuffer({}, array, kOpaqueWhite);
    // Each triangle joins vertex 0 to two neighbours on the far edge, so its five points give four
    // triangles.
    const Ref indices = file.AddTriangleList({}, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
    const Ref compositing = file.AddCompositingMode({}, true, false, kBlendAlpha);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref look = file.AddAppearance(Object{"fx_oilslick_look", {}, {}}, compositing, polygon, kOilBlack);
    const Ref submesh = file.AddSubmesh({}, indices, look);
    if (!array || !vertices || !indices || !look || !submesh)
        return std::string();
    const Ref mesh = file.AddMesh(Object{"fx_oilslick_mesh", {}, {}}, vertices, {submesh});
    file.AddGroup(Object{"fx_oilslick", {}, {}}, {mesh});
    return file.Build();
}

std::string SprayClips()
{
    OldFormatFile file;
    const std::vector<uint32_t> clips = {AddClip(file, "ACTIVATE", 0, 10, false, "EndActivate"),
                                         AddClip(file, "ACTIVE", 10, 30, true, nullptr),
                                         AddClip(file, "DEACTIVATE", 30, 40, false, "EndDeactivate")};
    // Records are added from the leaves up, because a parent is given the ids that adding its
    // children returned: clips, then model, then root.
    const uint32_t model = file.Add(
        "model", {{"fps", F::F32(kFramesPerSecond)}, {"blended", F::Bool(false)}, {"Children", F::Records(clips)}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

// Dark oil, solid in the middle and clear from the rim outwards.
std::string SplatImage()
{
    std::vector<uint8_t> rgba;
    // 15.5, midway between texels 15 and 16, which keeps the splat symmetric.
    const float centre = 0.5f * static_cast<float>(kSplatSize - 1);
    for (int y = 0; y < kSplatSize; ++y)
        for (int x = 0; x < kSplatSize; ++x) {
            // Distance in units of the centre's offset. Even the border texels nearest the centre,
            // such as (0, 15), come out just above 1, so the image's whole edge is clear.
            const float r = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / centre;
            // The ramp meets both neighbours without a step: 1 at r = 0.6, 0 at r = 1. At r = 0.8
            // alpha is 0.5, stored as 115. Staying within 0 to 1 also keeps the byte below from
            // wrapping.
            const float alpha = r < 0.6f ? 1.0f : r < 1.0f ? (1.0f - r) / 0.4f : 0.0f;
            rgba.insert(rgba.end(), {24, 20, 16, static_cast<uint8_t>(std::lround(alpha * 230.0f))});
        }
    M3GWriter file;
    if (!file.AddImage(kSplatSize, kSplatSize, rgba, {}))
        return std::string();
    return file.Build();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleGadgetsRoad()
{
    const std::string spray = SprayModel();
    const std::string splat = SplatImage();
    // Without the model or the image no file is returned, rather than a partial set.
    if (spray.empty() || splat.empty())
        return {};
    return {
        {"published/models/cars/fx_oilslick.m3g", spray},
        {"published/models/cars/fx_oilslick.bin", SprayClips()},
        {"published/textures/fx/texture_fx_oilslick_splat.m3g", splat},
    };
}

// The box is centred on the origin, so whoever places the mesh has to raise it by the centre
// height. It is only returned here, not put in a group.
M3GWriter::Ref AddSampleRoadblockMesh(M3GWriter& file)
{
    const float w = kSampleRoadblockHalfExtents[0];
    const float h = kSampleRoadblockHalfExtents[1];
    const float d = kSampleRoadblockHalfExtents[2];
    // Six faces, each a strip of four corners; with culling off their
    // winding does not matter.
    const float faces[6][4][3] = {
        {{-w, -h, -d}, {-w, -h, d}, {-w, h, -d}, {-w, h, d}}, {{w, -h, -d}, {w, -h, d}, {w, h, -d}, {w, h, d}},
        {{-w, h, -d}, {-w, h, d}, {w, h, -d}, {w, h, d}},     {{-w, -h, -d}, {-w, -h, d}, {w, -h, -d}, {w, -h, d}},
        {{-w, -h, -d}, {w, -h, -d}, {-w, h, -d}, {w, h, -d}}, {{-w, -h, d}, {w, -h, d}, {-w, h, d}, {w, h, d}},
    };
    // Corners are repeated for each face, 24 in all, so that every strip can use consecutive
    // vertices.
    std::vector<float> positions;
    for (const auto& face : faces)
        for (const auto& corner : face)
            positions.insert(positions.end(), {corner[0], corner[1], corner[2]});
    const Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, file.AddVertexArray({}, 3, positions), kOpaqueWhite);
    // Six strips of four use up the 24 vertices in order, two triangles a face. The lengths must
    // follow any change to the faces.
    const Ref strips = file.AddTriangleStrips({"indices", {}, {}}, 0, {4, 4, 4, 4, 4, 4});
    // Its own modes: the gadget turns this compositing mode to blending.
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, kBarrierRed);
    return file.AddMesh({"roadblock", {}, {}}, vertices, {file.AddSubmesh({}, strips, look)});
}

const std::vector<const char*>& SampleRoadGadgetVoiceLines()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<const char*> lines = {
        "cop/roadblock/activated",   "cop/roadblock/charged",   "cop/roadblock/succeeded",
        "cop/roadblock/failed",      "cop/roadblock/failed_overdrive", "racer/roadblock/activated",
        "racer/roadblock/succeeded", "racer/roadblock/failed",  "racer/roadblock/failed_overdrive",
    };
    return lines;
}

}  // namespace samplecontent
