/*
 * Builds the police helicopter as two files that belong together: a model of box meshes and
 * spinning groups, and a prefab whose actors refer to the model's objects by name. The model side
 * turns lists of boxes into meshes and adds an empty animated group for each rotor; the prefab
 * side places the meshes and ties the rotor actors to those groups. A name changed on one side
 * must change on the other. A failed piece gives an empty string, and then neither file is
 * appended.
 */
#include "SampleChopper.h"

#include <cmath>
#include <cstdint>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "PrefabFile.h"

namespace samplecontent {

const char kSampleChopperModelPath[] = "published/models/chopper.m3g";
const char kSampleChopperPrefabPath[] = "published/objects/chopper.sb";

// Gathers the boxes into one vertex list, 8 corners a box, and one index list, 36 entries a box,
// so that a mesh of several boxes still needs a single submesh. The names "vertices", "indices"
// and "look" are the ones MeshRecord's paths end in.
M3GWriter::Ref AddSampleBoxMesh(M3GWriter& file, const std::string& name, const std::vector<SampleBox>& boxes,
                                uint32_t argb, int32_t blending, M3GWriter::Ref polygon)
{
    using Ref = M3GWriter::Ref;
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    // The faces by their corners (bit 0: x high, bit 1: y high, bit 2: z high).
    static const uint32_t kFaces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                          {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const SampleBox& b : boxes) {
        // Corners are numbered across all the boxes, so a box's faces count from the corners
        // already stored: for a second box this is 24 / 3 = 8, and its first face becomes 9, 11,
        // 15 and 9, 15, 13.
        const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
        for (uint32_t corner = 0; corner < 8; ++corner) {
            positions.push_back(corner & 1 ? b.highX : b.lowX);
            positions.push_back(corner & 2 ? b.highY : b.lowY);
            positions.push_back(corner & 4 ? b.highZ : b.lowZ);
        }
        // Each face lists its corners counter-clockwise as seen from outside; both triangles start
        // at its first corner and share the diagonal to its third, which keeps that winding.
        for (const auto& face : kFaces)
            indices.insert(indices.end(), {first + face[0], first + face[1], first + face[2], first + face[0],
                                           first + face[2], first + face[3]});
    }
    const Ref array = file.AddVertexArray({}, 3, positions);
    const Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, array, 0xFFFFFFFFu);
    const Ref triangles = file.AddTriangleList({"indices", {}, {}}, indices);
    const Ref compositing = file.AddCompositingMode({}, true, blending != kBlendAlpha, blending);
    const Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, argb);
    if (!array || !vertices || !triangles || !look)
        return 0;
    return file.AddMesh({name, {}, {}}, vertices, {file.AddSubmesh({}, triangles, look)});
}

namespace {

using Ref = M3GWriter::Ref;
using Object = M3GWriter::Object;

const wchar_t kChopperModelAsset[] = L"/published/models/chopper.m3g";
// As a group record names its file: below the root, without the "/".
const wchar_t kModelFile[] = L"published/models/chopper.m3g";

// The codes of the format.
constexpr int32_t kOrientation = 268;

constexpr uint32_t kBodyColour = 0xFF1E2A5Au;      // police blue
constexpr uint32_t kTailColour = 0xFFE0E0E0u;
constexpr uint32_t kRotorColour = 0xFF202020u;
constexpr uint32_t kSearchlightColour = 0x80FFF5C0u;  // half-transparent beam

// A multiple of 4, like the rear rotor's, so that the quarter-turn keys fall on whole
// milliseconds: 0, 100, 200, 300 and 400 here.
constexpr int32_t kMainRotorTurnMilliseconds = 400;
constexpr int32_t kRearRotorTurnMilliseconds = 200;

// An empty group whose clip turns it once about the axis every period,
// looping: four quarter turns, the last key closing the turn.
Ref AddSpinningGroup(M3GWriter& file, const std::string& name, float ax, float ay, float az, int32_t period)
{
    // Each key is a quaternion, the axis times sin(half) and then cos(half), so the axis must have
    // length one. The main rotor's key at 100 ms is about (0, 0.707, 0, 0.707). The fifth key
    // comes out as about (0, 0, 0, -1), the first key's orientation with the sign turned; with +1
    // there, the linear blend from the fourth key would run back the long way instead of finishing
    // the turn.
    std::vector<M3GWriter::Keyframe> keys;
    for (int quarter = 0; quarter <= 4; ++quarter) {
        const float half = 0.7853982f * static_cast<float>(quarter);  // a quarter turn is pi/4 in the half angle
        const float s = std::sin(half);
        keys.push_back({period * quarter / 4, {ax * s, ay * s, az * s, std::cos(half)}});
    }
    const Ref sequence = file.AddKeyframeSequence({name + "_spin", {}, {}}, kLinear, kLoop, period, 4, keys);
    const Ref controller = file.AddAnimationController({"AC_" + name, {}, {}}, 1.0f, 1.0f);
    if (!sequence || !controller)
        return 0;
    const Ref track = file.AddAnimationTrack({}, sequence, controller, kOrientation);
    return track ? file.AddGroup({name, {track}, {}}, {}) : 0;
}

PrefabRecord ChopperAsset(const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", kChopperModelAsset).Text(L"path", path);
}

// The paths lead to the parts AddSampleBoxMesh names in each mesh; for "body" they are
// "body/vertices", "body/indices" and "body/look".
PrefabRecord MeshRecord(const std::wstring& mesh)
{
    return PrefabRecord(L"MeshComponent")
        .Object(L"VertexBuffer", ChopperAsset(mesh + L"/vertices"))
        .List(L"IndexBuffers", {ChopperAsset(mesh + L"/indices")})
        .List(L"Appearances", {ChopperAsset(mesh + L"/look")});
}

// The offset goes on the outer actor and the mesh hangs below it at zero, so RotorPart can add its
// group to the outer actor and leave the mesh's own records alone.
PrefabActor MeshPart(const std::wstring& actor, const std::wstring& mesh, float x, float y, float z)
{
    const PrefabActor meshActor{L"mesh", {TransformRecord(0, 0, 0), MeshRecord(mesh)}, {}};
    return PrefabActor{actor, {TransformRecord(x, y, z)}, {meshActor}};
}

// The group and the mesh are two different objects of the model: the empty animated group, such as
// "main_rotor", and the blades, "main_rotor_blades".
PrefabActor RotorPart(const std::wstring& actor, const std::wstring& group, const std::wstring& mesh, float x,
                      float y, float z)
{
    PrefabActor part = MeshPart(actor, mesh, x, y, z);
    part.components.push_back(PrefabRecord(L"GroupComponent").Text(L"GroupName", group).Text(L"FileName", kModelFile));
    return part;
}

}  // namespace

std::string MakeSampleChopperModel()
{
    M3GWriter file;
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref body = AddSampleBoxMesh(file, "body", {{-1.0f, -0.9f, -1.5f, 1.0f, 0.9f, 2.0f}}, kBodyColour, kBlendReplace,
                                polygon);
    const Ref tail = AddSampleBoxMesh(file, "tail", {{-0.2f, -0.2f, -5.5f, 0.2f, 0.3f, -1.5f},
                                               {-0.05f, 0.3f, -5.5f, 0.05f, 1.1f, -4.9f}},
                                kTailColour, kBlendReplace, polygon);
    // Both rotors' blades are modelled round the origin, so that a turn spins them about their
    // hub. The prefab moves them into place, the main ones to y 1.1, above the body's top at 0.9.
    const Ref mainBlades = AddSampleBoxMesh(file, "main_rotor_blades", {{-4.5f, -0.03f, -0.15f, 4.5f, 0.03f, 0.15f},
                                                                  {-0.15f, -0.03f, -4.5f, 0.15f, 0.03f, 4.5f}},
                                      kRotorColour, kBlendReplace, polygon);
    const Ref rearBlades = AddSampleBoxMesh(file, "rear_rotor_blades", {{-0.03f, -0.8f, -0.08f, 0.03f, 0.8f, 0.08f}},
                                      kRotorColour, kBlendReplace, polygon);
    const Ref searchlight = AddSampleBoxMesh(file, "searchlight", {{-0.6f, -0.6f, -12.0f, 0.6f, 0.6f, 0.0f}},
                                       kSearchlightColour, kBlendAlpha, polygon);
    const Ref mainRotor = AddSpinningGroup(file, "main_rotor", 0.0f, 1.0f, 0.0f, kMainRotorTurnMilliseconds);
    const Ref rearRotor = AddSpinningGroup(file, "rear_rotor", 1.0f, 0.0f, 0.0f, kRearRotorTurnMilliseconds);
    if (!body || !tail || !mainBlades || !rearBlades || !searchlight || !mainRotor || !rearRotor)
        return std::string();
    file.AddGroup({"chopper_model", {}, {}}, {body, tail, mainBlades, rearBlades, searchlight, mainRotor, rearRotor});
    return file.Build();
}

std::string MakeSampleChopperPrefab()
{
    PrefabActor chopper{L"chopper", {TransformRecord(0, 0, 0)}, {}};
    chopper.children.push_back(MeshPart(L"MESH_body", L"body", 0, 0, 0));
    chopper.children.push_back(MeshPart(L"MESH_tail", L"tail", 0, 0, 0));
    chopper.children.push_back(RotorPart(L"MESH_main_rotor", L"main_rotor", L"main_rotor_blades", 0, 1.1f, 0));
    chopper.children.push_back(RotorPart(L"MESH_rear_rotor", L"rear_rotor", L"rear_rotor_blades", 0.25f, 0.5f, -5.2f));
    // The beam's frame looks along its -Z, from under the nose.
    chopper.children.push_back(MeshPart(L"MESH_searchlight_add", L"searchlight", 0, -0.9f, 1.6f));
    const PrefabActor root{L"root",
                           {TransformRecord(0, 0, 0), PrefabRecord(L"TrackPositionComponent"),
                            PrefabRecord(L"ChopperComponent").Text(L"LayerName", L"ChopperComponent")},
                           {chopper}};
    return WritePrefabFile(root);
}

bool AppendSampleChopper(std::vector<SampleContentFile>& files)
{
    const std::string model = MakeSampleChopperModel();
    const std::string prefab = MakeSampleChopperPrefab();
    // Both files are made before either is appended, so a failure leaves the list as it was.
    if (model.empty() || prefab.empty())
        return false;
    files.push_back({kSampleChopperModelPath, model});
    files.push_back({kSampleChopperPrefabPath, prefab});
    return true;
}

}  // namespace samplecontent
