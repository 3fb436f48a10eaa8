/*
 * Builds the content of two car gadgets in memory: a flat model and a clip table for each, a frame
 * picture, two named colours and a list of voice line names. The models go through one mesh
 * helper, and the clip tables come from one function with a switch for the closing clip. A model
 * or picture that cannot be built comes back as an empty string, which makes the whole file list
 * empty. The colours are appended to the caller's layout lists instead.
 */
#include "SampleGadgetsEmpStrip.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ClipTable.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "OldFormatFile.h"

namespace samplecontent {

namespace {

constexpr int kBlastSegments = 16;
constexpr float kBlastRadius = 2.4f;   // metres, round the car
constexpr float kStripHalfWidth = 5.0f;  // across the road
constexpr float kStripHalfDepth = 0.2f;
constexpr float kStripHeight = 0.05f;  // above the road
constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 32;
constexpr int kFrameBorder = 3;  // texels

using Object = M3GWriter::Object;
using Ref = M3GWriter::Ref;
using F = OldFormatFile;

// One mesh of triangles in a group of the model's name.
std::string Mesh(const std::string& name, const std::vector<float>& positions, const std::vector<uint32_t>& triangles,
                 uint32_t argb, int32_t blending)
{
    // Each part is added before the one that refers to it, since the later calls take the earlier
    // refs. The group carries the plain name, while the mesh and its appearance get suffixes that
    // keep the three names apart.
    M3GWriter file;
    const Ref array = file.AddVertexArray({}, 3, positions);
    const Ref vertices = file.AddVertexBuffer({}, array, 0xFFFFFFFFu);
    const Ref indices = file.AddTriangleList({}, triangles);
    const Ref compositing = file.AddCompositingMode({}, true, false, blending);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref look = file.AddAppearance(Object{name + "_look", {}, {}}, compositing, polygon, argb);
    const Ref submesh = file.AddSubmesh({}, indices, look);
    if (!array || !vertices || !indices || !look || !submesh)
        return std::string();
    const Ref mesh = file.AddMesh(Object{name + "_mesh", {}, {}}, vertices, {submesh});
    file.AddGroup(Object{name, {}, {}}, {mesh});
    return file.Build();
}

// A fan round the origin in the ground plane.
std::string BlastModel()
{
    // Vertex 0 is the centre and the rim follows as 1 to 16. The modulo closes the ring: the last
    // segment, i = 15, gives the triangle 0, 16, 1 instead of asking for a vertex 17.
    std::vector<float> positions = {0.0f, 0.1f, 0.0f};
    std::vector<uint32_t> triangles;
    for (int i = 0; i < kBlastSegments; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kBlastSegments;
        positions.insert(positions.end(), {kBlastRadius * std::cos(angle), 0.1f, kBlastRadius * std::sin(angle)});
        triangles.insert(triangles.end(), {0u, 1u + static_cast<uint32_t>(i),
                                           1u + static_cast<uint32_t>((i + 1) % kBlastSegments)});
    }
    return Mesh("fx_emp", positions, triangles, 0xC080C0FFu, kBlendAlphaAdd);
}

std::string StripModel()
{
    // Four corners of a rectangle 10 m by 0.4 m, split into two triangles that share the edge
    // between corners 1 and 2.
    const float w = kStripHalfWidth, d = kStripHalfDepth, y = kStripHeight;
    return Mesh("fx_spikestrip", {-w, y, -d, w, y, -d, -w, y, d, w, y, d}, {0, 1, 2, 1, 3, 2}, 0xFF303030u,
                kBlendAlpha);
}

std::string Clips(bool deactivate)
{
    // The clips lie end to end on one run of frames, 0 to 10, 10 to 30 and 30 to 40, so moving one
    // boundary means changing both its neighbours.
    OldFormatFile file;
    std::vector<uint32_t> clips = {AddClip(file, "ACTIVATE", 0, 10, false, "EndActivate"),
                                   AddClip(file, "ACTIVE", 10, 30, true, nullptr)};
    if (deactivate)
        clips.push_back(AddClip(file, "DEACTIVATE", 30, 40, false, "EndDeactivate"));
    const uint32_t model = file.Add(
        "model", {{"fps", F::F32(kFramesPerSecond)}, {"blended", F::Bool(false)}, {"Children", F::Records(clips)}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({model})}}));
    return file.Build();
}

std::string FrameImage()
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            // With a border of 3, columns 0 to 2 and 61 to 63 are opaque, as are rows 0 to 2 and
            // 29 to 31. The inside stays white at zero alpha, so filtering does not darken the
            // border's inner edge.
            const bool edge = x < kFrameBorder || y < kFrameBorder || x >= kFrameWidth - kFrameBorder ||
                              y >= kFrameHeight - kFrameBorder;
            rgba.insert(rgba.end(), {255, 255, 255, static_cast<uint8_t>(edge ? 255 : 0)});
        }
    M3GWriter file;
    if (!file.AddImage(kFrameWidth, kFrameHeight, rgba, {}))
        return std::string();
    return file.Build();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleGadgetsEmpStrip()
{
    const std::string blast = BlastModel();
    const std::string strip = StripModel();
    const std::string frame = FrameImage();
    if (blast.empty() || strip.empty() || frame.empty())
        return {};
    return {
        {"published/models/cars/fx_emp.m3g", blast},
        {"published/models/cars/fx_emp.bin", Clips(true)},
        {"published/models/cars/fx_spikestrip.m3g", strip},
        {"published/models/cars/fx_spikestrip.bin", Clips(false)},
        {"published/textures/fx/texture_hud_emp_frame.m3g", frame},
    };
}

void AddSampleGadgetColours(LayoutFile& file, LayoutLists& lists)
{
    const struct {
        const wchar_t* id;
        uint32_t argb;
    } colours[] = {{L"UI_RED", 0xFFE02020u}, {L"UI_GREEN", 0xFF20D040u}};
    for (const auto& colour : colours) {
        const sb::Object record = file.Record();
        // Values from 0x80000000 up do not fit a positive int32_t; the cast keeps their bits and
        // stores a negative number.
        file.Text(record, L"colorId", colour.id).Int(record, L"argb", static_cast<int32_t>(colour.argb));
        lists.colours.push_back(record);
    }
}

const std::vector<const char*>& SampleEmpStripVoiceLines()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<const char*> lines = {
        "cop/emp/activated",        "cop/emp/charged",           "cop/emp/succeeded",
        "cop/emp/failed",           "racer/emp/started",         "cop/spikestrip/activated",
        "cop/spikestrip/charged",   "cop/spikestrip/succeeded",  "cop/spikestrip/failed",
        "racer/spikestrip/activated", "racer/spikestrip/succeeded", "racer/spikestrip/failed",
    };
    return lines;
}

}  // namespace samplecontent
